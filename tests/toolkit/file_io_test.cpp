#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

using namespace trimelan;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "trimelan-io-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        SetIoFaultPlan({});
        fs::remove_all(m_dir);
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    fs::path m_dir;
};

}  // namespace

TEST(Lines, SplitAtEveryLineEndAndJoinWithCrLf) {
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("a"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("\r\n\r\n"), (Lines{"", ""}));
    EXPECT_EQ(SplitLines("a\n\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines(std::string("x\0y\n", 4)), Lines{std::string("x\0y", 3)});
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
}

TEST_F(FileIoTest, ReadsMissingExistingAndUnreadableFiles) {
    EXPECT_EQ(ReadTextLines(path("none.txt")).status, ReadStatus::Missing);

    put(path("a.txt"), "one\r\ntwo\nthree");
    const ReadResult ok = ReadTextLines(path("a.txt"));
    ASSERT_EQ(ok.status, ReadStatus::Ok);
    EXPECT_EQ(ok.lines, (Lines{"one", "two", "three"}));

    const ReadResult dir = ReadTextLines(m_dir.string());
    EXPECT_EQ(dir.status, ReadStatus::Failed);
    EXPECT_EQ(dir.error.path, m_dir.string());
    EXPECT_EQ(dir.error.errorNumber, EISDIR);
    EXPECT_FALSE(FileErrorReason(dir.error).empty());
}

TEST_F(FileIoTest, ReadsBytesUpToALimit) {
    const std::string bytes("\xFF\xFE<\0\r\0\n\0", 8);
    put(path("b.xml"), bytes);
    const BytesResult whole = ReadFileBytes(path("b.xml"), 8);
    ASSERT_EQ(whole.status, ReadStatus::Ok);
    EXPECT_EQ(whole.bytes, bytes);

    const BytesResult longer = ReadFileBytes(path("b.xml"), 7);
    EXPECT_EQ(longer.status, ReadStatus::Failed);
    EXPECT_EQ(longer.error.errorNumber, EFBIG);
    // A device without an end stops at the limit too.
    EXPECT_EQ(ReadFileBytes("/dev/zero", 1 << 20).error.errorNumber, EFBIG);
    EXPECT_EQ(ReadFileBytes(path("none.xml")).status, ReadStatus::Missing);
}

TEST_F(FileIoTest, WritesAtomicallyKeepingPermissions) {
    const std::string p = path("out.txt");
    ASSERT_EQ(WriteTextLinesAtomic(p, {"a", "b"}), std::nullopt);
    EXPECT_EQ(contents(p), "a\r\nb\r\n");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(WriteTextLinesAtomic(p, {}), std::nullopt);
    EXPECT_EQ(contents(p), "");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing but the file itself remains in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    const std::optional<FileError> missingDir = WriteTextLinesAtomic(path("no/such.txt"), {"x"});
    ASSERT_TRUE(missingDir);
    EXPECT_EQ(missingDir->path, path("no/such.txt"));
    EXPECT_EQ(missingDir->errorNumber, ENOENT);
}

// Every operation of a save fails in turn, alone and from there on: the old file stays byte for
// byte or the new one is whole, the error names the file, and no temporary file is left.
TEST_F(FileIoTest, EveryInjectedFaultLeavesOldOrNewFile) {
    const std::string p = path("year.cnv");
    const std::string oldBytes = "01:> 1 2\r\nremark\r\n";
    const Lines newLines = {"01:> 1 2 7", "remark"};
    put(p, oldBytes);
    SetIoFaultPlan({});
    ASSERT_EQ(WriteTextLinesAtomic(p, newLines), std::nullopt);
    const std::int64_t operations = IoOperationCount();
    ASSERT_GT(operations, 3);

    for (bool onward : {false, true}) {
        for (std::int64_t n = 1; n <= operations + 1; ++n) {
            put(p, oldBytes);
            SetIoFaultPlan({n, onward, ENOSPC});
            const std::optional<FileError> error = WriteTextLinesAtomic(p, newLines);
            SetIoFaultPlan({});
            const std::string now = contents(p);
            if (error) {
                EXPECT_EQ(error->path, p);
                EXPECT_EQ(now, oldBytes) << "operation " << n;
            } else {
                EXPECT_EQ(now, JoinLines(newLines)) << "operation " << n;
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        }
    }

    SetIoFaultPlan({1, false, EACCES});
    const ReadResult failed = ReadTextLines(p);
    EXPECT_EQ(failed.status, ReadStatus::Failed);
    EXPECT_EQ(failed.error.errorNumber, EACCES);
}

TEST_F(FileIoTest, StampsChangeWithTheFile) {
    const std::string p = path("s.txt");
    EXPECT_FALSE(StatFile(p).exists);
    put(p, "abc");
    const FileStamp a = StatFile(p);
    EXPECT_TRUE(a.exists);
    EXPECT_EQ(a.size, 3);
    put(p, "abcd");
    EXPECT_NE(StatFile(p), a);
}

TEST_F(FileIoTest, ReadsInBlocksOfWholeLines) {
    const std::string bytes = "ab\r\ncdefghij\r\n\r\nk\rl\nmn";
    put(path("a.txt"), bytes);
    for (const std::size_t blockBytes : {1, 3, 4, 5, 64}) {
        SCOPED_TRACE(blockBytes);
        const OpenedFile file = OpenForReading(path("a.txt"));
        ASSERT_FALSE(file.error);
        std::vector<std::string> blocks;
        EXPECT_EQ(ReadLineBlocks(file.fd, blockBytes,
                                 [&](std::string_view b) {
                                     blocks.emplace_back(b);
                                     return true;
                                 }),
                  std::nullopt);
        CloseFile(file.fd);
        std::string joined;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            joined += blocks[i];
            if (i + 1 < blocks.size()) {
                // Each block but the last ends at a line end, and a CR LF stays whole.
                EXPECT_TRUE(blocks[i].back() == '\n' || blocks[i].back() == '\r') << blocks[i];
                EXPECT_NE(blocks[i + 1].front(), '\n');
            }
        }
        EXPECT_EQ(joined, bytes);
    }
    EXPECT_EQ(OpenForReading(path("none.txt")).error->errorNumber, ENOENT);
    EXPECT_EQ(OpenForReading(m_dir.string()).error->errorNumber, EISDIR);
}

TEST_F(FileIoTest, PiecewiseWriteReplacesOnlyOnCommit) {
    put(path("t.txt"), "old");
    {
        AtomicFileWriter writer(path("t.txt"));
        ASSERT_FALSE(writer.Open());
        ASSERT_FALSE(writer.Write("new "));
        ASSERT_FALSE(writer.Write("table"));
        EXPECT_EQ(contents(path("t.txt")), "old");
    }  // dropped without Commit
    EXPECT_EQ(contents(path("t.txt")), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    AtomicFileWriter writer(path("t.txt"));
    ASSERT_FALSE(writer.Open());
    ASSERT_FALSE(writer.Write("new "));
    ASSERT_FALSE(writer.Write("table"));
    ASSERT_FALSE(writer.Commit());
    EXPECT_EQ(contents(path("t.txt")), "new table");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, SpoolKeepsBytesInMemoryAndBeyondItInAFile) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{6}, std::size_t{1000}}) {
        OutputSpool spool(limit);
        ASSERT_FALSE(spool.Write("abc"));
        ASSERT_FALSE(spool.Write("defgh"));
        ASSERT_FALSE(spool.Write(""));
        const int fd = ::open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(spool.CopyTo(fd));
        ::close(fd);
        EXPECT_EQ(contents(path("out.txt")), "abcdefgh") << limit;
    }
}
