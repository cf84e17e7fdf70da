#include "toolkit/file_io.h"

#include "tests/support/fault_sweep.h"
#include "tests/support/privileges.h"
#include "tests/support/temp_dir.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

using namespace trimelan;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    void TearDown() override { SetIoFaultPlan({}); }
    std::string path(const char* name) const { return m_temp.file(name); }
    static std::string contents(const std::string& p) {
        return test_support::ReadBytes(p).value_or("");
    }
    static void put(const std::string& p, const std::string& bytes) {
        test_support::PutBytes(p, bytes);
    }
    // The names in the test's folder, sorted.
    std::vector<std::string> names(const fs::path& dir) const {
        std::vector<std::string> all;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    test_support::TempDir m_temp;
    const fs::path& m_dir = m_temp.path();
};

std::vector<IoOperation> t_operations;
void recordOperation(IoOperation operation, std::int64_t) {
    t_operations.push_back(operation);
}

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

    // For a file that must be there one error covers both: missing is ENOENT with its path.
    EXPECT_EQ(RequiredFileError(path("a.txt"), ok.status, ok.error), std::nullopt);
    const std::optional<FileError> missing =
        RequiredFileError(path("none.txt"), ReadStatus::Missing, FileError{});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->path, path("none.txt"));
    EXPECT_EQ(missing->errorNumber, ENOENT);
    EXPECT_EQ(RequiredFileError(m_dir.string(), dir.status, dir.error)->errorNumber, EISDIR);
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
    // A device without an end is refused before a byte is read.
    EXPECT_EQ(ReadFileBytes("/dev/zero", 1 << 20).error.errorNumber, ErrorDevice);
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
    std::optional<FileError> error;
    test_support::ForEveryFault(
        [&] { put(p, oldBytes); },
        [&] {
            error = WriteTextLinesAtomic(p, newLines);
            return error.has_value();
        },
        [&](const test_support::FaultRun& run) {
            const std::string now = contents(p);
            if (run.failed) {
                EXPECT_EQ(error->path, p);
                EXPECT_EQ(now, oldBytes);
            } else {
                EXPECT_EQ(now, JoinLines(newLines));
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        },
        ENOSPC);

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

// Nothing but a regular file is read: each of these fails at once (a FIFO without a writer
// would block a plain open for ever; ctest's timeout guards that), with its own reason.
TEST_F(FileIoTest, ReadsOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("sock");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/zero", path("zero-link"));
    const struct {
        const char* name;
        std::string path;
        int reason;
    } cases[] = {
        {"fifo", path("fifo"), ErrorFifo},
        {"character device", "/dev/null", ErrorDevice},
        {"link to an endless device", path("zero-link"), ErrorDevice},
        {"folder", m_dir.string(), EISDIR},
    };
    for (const auto& c : cases) {
        for (SizeLimit limit : {SizeLimit::None, SizeLimit::SmallFile}) {
            const ReadResult read = ReadTextLines(c.path, limit);
            EXPECT_EQ(read.status, ReadStatus::Failed) << c.name;
            EXPECT_EQ(read.error.path, c.path) << c.name;
            EXPECT_EQ(read.error.errorNumber, c.reason) << c.name;
        }
        EXPECT_EQ(ReadFileBytes(c.path).error.errorNumber, c.reason) << c.name;
        const OpenedFile opened = OpenForReading(c.path);
        EXPECT_EQ(opened.fd, -1) << c.name;
        ASSERT_TRUE(opened.error) << c.name;
        EXPECT_EQ(opened.error->errorNumber, c.reason) << c.name;
    }
    // A socket cannot even be opened; the reason is the system's.
    const ReadResult socketRead = ReadTextLines(socketPath);
    EXPECT_EQ(socketRead.status, ReadStatus::Failed);
    ::close(sock);
}

TEST_F(FileIoTest, SmallFilesHaveASizeLimit) {
    const std::string p = path("big.cnv");
    put(p, "");
    fs::resize_file(p, SmallFileLimit + 1);  // sparse: no disk space used
    const ReadResult big = ReadTextLines(p, SizeLimit::SmallFile);
    EXPECT_EQ(big.status, ReadStatus::Failed);
    EXPECT_EQ(big.error.errorNumber, ErrorTooLarge);
    fs::resize_file(p, SmallFileLimit);
    EXPECT_EQ(ReadTextLines(p, SizeLimit::SmallFile).status, ReadStatus::Ok);
}

// Every reason reads as Russian text of its own, not the number of a system error.
TEST(FileErrorReasons, AreRussianTexts) {
    const struct {
        int reason;
        std::string_view text;
    } cases[] = {
        {ErrorReadOnlyFile, "файл только для чтения"_cp},
        {ELOOP, "слишком много символических ссылок (ссылка на саму себя?)"_cp},
        {ENAMETOOLONG, "слишком длинное имя файла"_cp},
        {ErrorFifo, "это канал (FIFO), а не обычный файл"_cp},
        {ErrorDevice, "это устройство, а не обычный файл"_cp},
        {ErrorSocket, "это сокет, а не обычный файл"_cp},
        {ErrorTooLarge, "файл слишком велик (больше 64 МБ)"_cp},
        {ErrorSymbolicLink, "это символическая ссылка, а не обычный файл"_cp},
        {ErrorForeignLink,
         "символическая ссылка ведёт за пределы своей папки (или принадлежит другому "
         "пользователю)"_cp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorReason({"f", c.reason}), c.text) << c.reason;
    const std::string unknownPrefix(std::string_view("системная ошибка "_cp));
    for (int reason : {ErrorNotRegularFile, ErrorLockTimeout, EEXIST, EBUSY, EMFILE, ENOMEM, ENXIO,
                       EXDEV, EAGAIN, EINVAL, ENOLCK, ESTALE, ETIMEDOUT, EFBIG, EPIPE})
        EXPECT_FALSE(FileErrorReason({"f", reason}).starts_with(unknownPrefix)) << reason;
    EXPECT_EQ(FileErrorReason({"f", 4000}), unknownPrefix + "4000");
}

// A link stays a link: its target is replaced in the target's own folder, a dangling link's
// target is created, and a loop of links is refused.
TEST_F(FileIoTest, WritesThroughSymbolicLinks) {
    fs::create_directory(m_dir / "shared");
    put(path("shared/YE2001.cnv"), "01:> 1\r\n");
    fs::create_symlink("shared/YE2001.cnv", path("YE2001.cnv"));
    fs::create_symlink("YE2001.cnv", path("second-link"));
    ASSERT_EQ(WriteTextLinesAtomic(path("second-link"), {"01:> 1 2"}), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(path("YE2001.cnv")));
    EXPECT_TRUE(fs::is_symlink(path("second-link")));
    EXPECT_EQ(contents(path("shared/YE2001.cnv")), "01:> 1 2\r\n");
    EXPECT_EQ(names(m_dir / "shared"), std::vector<std::string>{"YE2001.cnv"});

    fs::create_symlink("shared/YE2002.cnv", path("YE2002.cnv"));
    ASSERT_EQ(WriteTextLinesAtomic(path("YE2002.cnv"), {"02:> 3"}), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(path("YE2002.cnv")));
    EXPECT_EQ(contents(path("shared/YE2002.cnv")), "02:> 3\r\n");

    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    const std::optional<FileError> loop = WriteTextLinesAtomic(path("loop-a"), {"x"});
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->errorNumber, ELOOP);
    EXPECT_EQ(loop->path, path("loop-a"));
}

// In a folder others may write to, a link is followed only when it and the file it reaches are
// the user's (or root's) and that file lies in the same folder; reads keep the same rule. In a
// folder only its owner may write to, every link is written through. A refused save changes
// nothing, there or where the link leads.
TEST_F(FileIoTest, FollowsLinksOfASharedFolderOnlyWithinItAndOnlyTheUsersOwn) {
    struct Case {
        const char* name;
        const char* target;     // the link's target, from the data folder
        bool foreignLink;       // the link belongs to another user
        bool foreignTarget;     // the file it leads to belongs to another user
        bool insideWhenShared;  // followed in a shared folder too
    };
    const Case cases[] = {
        {"own link within the folder", "real.cnv", false, false, true},
        {"own link out of the folder", "../victim/keys", false, false, false},
        {"own dangling link out of the folder", "../victim/new", false, false, false},
        {"another user's link within the folder", "real.cnv", true, false, false},
        {"own link to another user's file", "real.cnv", false, true, false},
        {"own link out through a folder link", "door/keys", false, false, false},
    };
    const bool root = ::geteuid() == 0;
    for (const mode_t folderMode : {mode_t{0700}, mode_t{0777}, mode_t{01777}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in a folder " + std::to_string(folderMode));
            if ((c.foreignLink || c.foreignTarget) && !root)
                continue;  // only root can give a file to another user
            test_support::TempDir temp;
            fs::create_directory(temp.path() / "victim");
            temp.put("victim/keys", "ssh-ed25519 AAAA clerk\n");
            fs::create_directory(temp.path() / "data");
            fs::permissions(temp.path() / "data", fs::perms(folderMode));
            const fs::path data = temp.path() / "data";
            test_support::PutBytes(data / "real.cnv", "01:> 1\r\n");
            fs::create_symlink("../victim", data / "door");
            const fs::path link = data / "YE2001.cnv";
            fs::create_symlink(c.target, link);
            using trimelan::test::kNobody;
            if (c.foreignLink) {
                ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
            }
            if (c.foreignTarget) {
                ASSERT_EQ(::chown((data / "real.cnv").c_str(), kNobody, kNobody), 0);
            }
            const auto victim = test_support::ReadBytes(temp.path() / "victim" / "keys");
            const bool shared = folderMode != 0700;
            const bool followed = !shared || c.insideWhenShared;

            const ReadResult read = ReadTextLines(link.string());
            const std::optional<FileError> error = WriteTextLinesAtomic(link.string(), {"01:> 2"});
            EXPECT_TRUE(fs::is_symlink(link));
            if (followed) {
                EXPECT_NE(read.status, ReadStatus::Failed);
                EXPECT_EQ(error, std::nullopt);
                continue;
            }
            EXPECT_EQ(read.status, ReadStatus::Failed);
            EXPECT_EQ(read.error.errorNumber, ErrorForeignLink);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorNumber, ErrorForeignLink);
            EXPECT_EQ(error->path, link.string());
            EXPECT_EQ(test_support::ReadBytes(data / "real.cnv"), "01:> 1\r\n");
            EXPECT_EQ(test_support::ReadBytes(temp.path() / "victim" / "keys"), victim);
            EXPECT_EQ(names(temp.path() / "victim"), std::vector<std::string>{"keys"});
            EXPECT_EQ(names(data), (std::vector<std::string>{"YE2001.cnv", "door", "real.cnv"}));
        }
    }
}

// Outputs that are not regular files are written directly and stay what they are; those that
// cannot take a file's bytes are refused without waiting.
TEST_F(FileIoTest, WritesDevicesAndFifosDirectly) {
    ASSERT_EQ(WriteTextLinesAtomic("/dev/null", {"a"}), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody reads yet: refused at once instead of waiting for a reader.
    const std::optional<FileError> unread = WriteTextLinesAtomic(fifo, {"a"});
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->errorNumber, ENXIO);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink("fifo", path("fifo-link"));
    ASSERT_EQ(WriteTextLinesAtomic(path("fifo-link"), {"a", "b"}), std::nullopt);
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer), "a\r\nb\r\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(path("fifo-link")));

    const std::optional<FileError> folder = WriteTextLinesAtomic(m_dir.string(), {"a"});
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->errorNumber, EISDIR);
}

// A file without a write permission bit is refused, by root too, and stays as it was; a file
// the process may not write to is refused with the system's reason.
TEST_F(FileIoTest, RefusesFilesWithoutWritePermission) {
    const std::string p = path("YE2001.cnv");
    put(p, "01:> 1\r\n");
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::optional<FileError> error = WriteTextLinesAtomic(p, {"01:> 1 2"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, p);
    EXPECT_EQ(error->errorNumber, ErrorReadOnlyFile);
    EXPECT_EQ(contents(p), "01:> 1\r\n");

    // Writable by its group but not by its owner: no write permission for the owner, nor for
    // anyone else (root runs this part as nobody).
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write |
                           fs::perms::others_read);
    fs::permissions(m_dir, fs::perms::all);
    const int result = test::RunWithoutPrivileges([&] {
        const std::optional<FileError> denied = WriteTextLinesAtomic(p, {"01:> 1 2"});
        return denied && denied->errorNumber == EACCES ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contents(p), "01:> 1\r\n");
}

// The owner and group of a replaced file are kept where the process may set them (root may).
TEST_F(FileIoTest, KeepsTheOwnerOfAReplacedFile) {
    const std::string p = path("YE2001.cnv");
    put(p, "01:> 1\r\n");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(p.c_str(), test::kNobody, test::kNobody), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    ASSERT_EQ(WriteTextLinesAtomic(p, {"01:> 1 2"}), std::nullopt);
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// A name at the folder's limit still gets a temporary file that fits beside it.
TEST_F(FileIoTest, LongNamesGetShortEnoughTemporaryNames) {
    const std::string name(250, 'x');
    const std::string p = (m_dir / name).string();
    ASSERT_EQ(WriteTextLinesAtomic(p, {"a"}), std::nullopt);
    ASSERT_EQ(WriteTextLinesAtomic(p, {"b"}), std::nullopt);
    EXPECT_EQ(contents(p), "b\r\n");
    EXPECT_EQ(names(m_dir), std::vector<std::string>{name});
}

// A save removes the temporary files of its own name that a killed save left: only those older
// than StaleTempAge that no save holds.
TEST_F(FileIoTest, RemovesStaleTemporaryFilesOfTheSameName) {
    const std::string p = path("YE2001.cnv");
    const auto old = fs::file_time_type::clock::now() - StaleTempAge - std::chrono::minutes(1);
    for (const char* temp : {"YE2001.cnv.tmp-aaaaaa", "YE2001.cnv.tmp-held00",
                             "YE2001.cnv.tmp-fresh0", "YE2002.cnv.tmp-bbbbbb"}) {
        put(path(temp), "part");
        fs::last_write_time(path(temp), old);
    }
    fs::last_write_time(path("YE2001.cnv.tmp-fresh0"), fs::file_time_type::clock::now());
    const int held = ::open(path("YE2001.cnv.tmp-held00").c_str(), O_RDWR);
    ASSERT_TRUE(TryLockWholeFile(held));
    ASSERT_EQ(WriteTextLinesAtomic(p, {"a"}), std::nullopt);
    ::close(held);
    EXPECT_EQ(names(m_dir),
              (std::vector<std::string>{"YE2001.cnv", "YE2001.cnv.tmp-fresh0",
                                        "YE2001.cnv.tmp-held00", "YE2002.cnv.tmp-bbbbbb"}));
}

// The bytes reach the disk before the new file takes the old one's place: the last write, the
// flush, the close and the rename come in this order.
TEST_F(FileIoTest, FlushesBeforeTheRename) {
    const std::string p = path("YE2001.cnv");
    put(p, "old\r\n");
    t_operations.clear();
    SetIoOperationHook(recordOperation);
    const std::optional<FileError> error = WriteTextLinesAtomic(p, {"new"});
    SetIoOperationHook(nullptr);
    ASSERT_EQ(error, std::nullopt);
    const auto at = [&](IoOperation operation) {
        return std::find(t_operations.rbegin(), t_operations.rend(), operation) -
               t_operations.rbegin();
    };
    // Distances from the end: the rename is last, then the close, the flush, the last write.
    ASSERT_LT(at(IoOperation::Write), static_cast<std::ptrdiff_t>(t_operations.size()));
    EXPECT_EQ(at(IoOperation::Rename), 0);
    EXPECT_EQ(at(IoOperation::Close), 1);
    EXPECT_EQ(at(IoOperation::Flush), 2);
    EXPECT_EQ(at(IoOperation::Write), 3);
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

TEST_F(FileIoTest, SpoolWritesStraightIntoAFileAtItsEndAndCutsItOffOnDiscard) {
    put(path("out.txt"), "kept ");
    const int fd = ::open(path("out.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 0, SEEK_END);
    {
        OutputSpool spool(0);
        ASSERT_TRUE(spool.WriteStraightTo(fd));
        ASSERT_FALSE(spool.Write("table"));
        EXPECT_EQ(contents(path("out.txt")), "kept table");
        spool.Discard();
        EXPECT_EQ(contents(path("out.txt")), "kept ");
    }
    OutputSpool spool(0);
    ASSERT_TRUE(spool.WriteStraightTo(fd));
    ASSERT_FALSE(spool.Write("table"));
    EXPECT_FALSE(spool.CopyTo(fd));
    ::close(fd);
    EXPECT_EQ(contents(path("out.txt")), "kept table");
}

// Written straight in blocks: the copy completes the file with the last block, and Discard cuts
// the file back to its old bytes whether or not the copy came first. A piece as large as a block
// of a batch's table goes in between the bytes held, in its place.
TEST_F(FileIoTest, SpoolWrittenStraightInBlocksIsCompletedByTheCopy) {
    const std::string large(std::size_t{70} << 10, 'x');
    for (const std::size_t limit : {std::size_t{0}, std::size_t{4}, std::size_t{1000}}) {
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(::testing::Message() << limit << (copied ? " copied" : ""));
            put(path("out.txt"), "kept ");
            const int fd = ::open(path("out.txt").c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            OutputSpool spool(limit);
            ASSERT_TRUE(spool.WriteStraightTo(fd));
            ASSERT_FALSE(spool.Write("the "));
            ASSERT_FALSE(spool.Write(large));
            ASSERT_FALSE(spool.Write("table"));
            if (copied) {
                EXPECT_FALSE(spool.CopyTo(fd));
                EXPECT_EQ(contents(path("out.txt")), "kept the " + large + "table");
            }
            spool.Discard();
            EXPECT_EQ(contents(path("out.txt")), "kept ");
            ::close(fd);
        }
    }
}

// Held-back bytes never reach an output that cannot take them back (a pipe), whether they were
// kept in memory or spilled into the spool's file; a regular file gets them straight and loses
// them again; a file whose later bytes a write would overwrite is not written straight.
TEST_F(FileIoTest, SpoolOutputsNothingBeforeCopyOnEveryKindOfOutput) {
    const auto drained = [](int fd) {
        std::string bytes;
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    };
    for (const bool copied : {false, true}) {
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}}) {
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            {
                OutputSpool spool(limit);
                EXPECT_FALSE(spool.WriteStraightTo(pipeFds[1]));
                ASSERT_FALSE(spool.Write("piped "));
                ASSERT_FALSE(spool.Write("table"));
                if (copied)
                    EXPECT_FALSE(spool.CopyTo(pipeFds[1]));
                else
                    spool.Discard();
            }
            ::close(pipeFds[1]);
            EXPECT_EQ(drained(pipeFds[0]), copied ? "piped table" : "") << limit;
            ::close(pipeFds[0]);
        }

        // A fresh ">>": appended at the end although the offset stands at 0.
        put(path("log.txt"), "kept ");
        int fd = ::open(path("log.txt").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        {
            OutputSpool spool(0);
            ASSERT_TRUE(spool.WriteStraightTo(fd));
            ASSERT_FALSE(spool.Write("table"));
            EXPECT_EQ(contents(path("log.txt")), "kept table");
            if (copied)
                EXPECT_FALSE(spool.CopyTo(fd));
            else
                spool.Discard();
        }
        ::close(fd);
        EXPECT_EQ(contents(path("log.txt")), copied ? "kept table" : "kept ");

        fd = ::open("/dev/null", O_WRONLY);
        ASSERT_GE(fd, 0);
        {
            OutputSpool spool(0);
            EXPECT_TRUE(spool.WriteStraightTo(fd));
            ASSERT_FALSE(spool.Write("gone"));
            if (copied)
                EXPECT_FALSE(spool.CopyTo(fd));
            else
                spool.Discard();
        }
        ::close(fd);
    }

    // Offset 0 of a file with bytes, without O_APPEND: held back, the bytes stay until copied.
    put(path("over.txt"), "old bytes");
    const int fd = ::open(path("over.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    OutputSpool spool(0);
    EXPECT_FALSE(spool.WriteStraightTo(fd));
    ASSERT_FALSE(spool.Write("new"));
    EXPECT_EQ(contents(path("over.txt")), "old bytes");
    EXPECT_FALSE(spool.CopyTo(fd));
    ::close(fd);
    EXPECT_EQ(contents(path("over.txt")), "new bytes");
}

// A spool read back, in memory or spilled: every byte in order, in blocks that end at line ends
// (a CR LF whole), as often as asked and with more written between the reads; a copy after a
// read still starts at the first byte.
TEST_F(FileIoTest, SpoolIsReadBackInLineBlocksAsOftenAsAsked) {
    const auto readBack = [](OutputSpool& spool) {
        std::string all;
        std::vector<std::string> blocks;
        EXPECT_FALSE(spool.ReadLineBlocks(4, [&](std::string_view block) {
            blocks.emplace_back(block);
            all += block;
            return true;
        }));
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            EXPECT_TRUE(blocks[i].ends_with('\n') ||
                        (blocks[i].ends_with('\r') && !blocks[i + 1].starts_with('\n')))
                << "block " << i << " of " << all;
        }
        return all;
    };
    for (const std::size_t limit : {std::size_t{0}, std::size_t{6}, std::size_t{1000}}) {
        SCOPED_TRACE(limit);
        OutputSpool spool(limit);
        ASSERT_FALSE(spool.Write("one\r\ntwo\n"));
        ASSERT_FALSE(spool.Write("three\r"));
        ASSERT_FALSE(spool.Write("\nfour"));
        EXPECT_EQ(readBack(spool), "one\r\ntwo\nthree\r\nfour");
        EXPECT_EQ(readBack(spool), "one\r\ntwo\nthree\r\nfour");
        ASSERT_FALSE(spool.Write("\r\nfive"));
        EXPECT_EQ(readBack(spool), "one\r\ntwo\nthree\r\nfour\r\nfive");
        const int fd = ::open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(spool.CopyTo(fd));
        ::close(fd);
        EXPECT_EQ(contents(path("out.txt")), "one\r\ntwo\nthree\r\nfour\r\nfive");
    }
}

// A block the spool failed to write is never passed over: every later write, read and copy
// fails with its error, so that no one reads a table with a hole as a whole one.
TEST_F(FileIoTest, SpoolFailsEveryCallAfterAFailedWrite) {
    const std::string bytes = "line 1\r\nline 2\r\nline 3\r\n";
    const auto fill = [&](OutputSpool& spool) {
        std::optional<int> error;
        for (std::size_t at = 0; at < bytes.size() && !error; at += 5)
            error = spool.Write(std::string_view(bytes).substr(at, 5));
        return error;
    };
    SetIoFaultPlan({});
    {
        OutputSpool spool(8);
        ASSERT_FALSE(fill(spool));
    }
    const std::int64_t writes = IoOperationCount();
    ASSERT_GT(writes, 2);
    for (std::int64_t n = 1; n <= writes; ++n) {
        SCOPED_TRACE(n);
        OutputSpool spool(8);
        SetIoFaultPlan({n, false, EIO});
        const std::optional<int> failed = fill(spool);
        EXPECT_EQ(failed, EIO);
        EXPECT_EQ(spool.Write("more\r\n"), EIO);
        std::string read;
        EXPECT_EQ(spool.ReadLineBlocks(64,
                                       [&](std::string_view block) {
                                           read += block;
                                           return true;
                                       }),
                  EIO);
        EXPECT_EQ(read, "");
        const int fd = ::open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(spool.CopyTo(fd), EIO);
        ::close(fd);
        SetIoFaultPlan({});
        spool.Discard();
        EXPECT_FALSE(spool.Write("fresh\r\n"));
    }
}
