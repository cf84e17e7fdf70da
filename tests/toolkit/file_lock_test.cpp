#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

using namespace trimelan;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "trimelan-lock-XXXXXX").string();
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
    fs::path m_dir;
};

}  // namespace

// Two takers of one folder's lock exclude each other, in one process too; a taker that waits
// too long fails naming the lock file; a released lock can be taken again.
TEST_F(FileLockTest, ExcludesOtherTakersAndWaitsBoundedly) {
    const std::string year = path("YE2001.cnv");
    EXPECT_EQ(LockFilePathFor(year), path(".trimelan.lock"));
    EXPECT_EQ(LockFilePathFor("YE2001.cnv"), ".trimelan.lock");
    FolderLock first;
    ASSERT_EQ(LockFolderOf(year, first), std::nullopt);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(fs::status(path(".trimelan.lock")).permissions() & fs::perms::all, fs::perms(0666));

    FolderLock second;
    const std::optional<FileError> busy = LockFolderOf(path("Trimelan.ini"), second, 50ms);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->path, path(".trimelan.lock"));
    EXPECT_TRUE(busy->folderLock);
    EXPECT_EQ(busy->errorNumber, ErrorLockTimeout);
    EXPECT_FALSE(second.held());

    // Released while the second one waits: it gets the lock.
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        first.release();
    });
    EXPECT_EQ(LockFolderOf(year, second, 10s), std::nullopt);
    releaser.join();
    EXPECT_TRUE(second.held());
}

// A year file linked into a shared folder is locked in that folder, where the programs that
// use the shared folder itself take their lock.
TEST_F(FileLockTest, ALinkedFileIsLockedInItsTargetsFolder) {
    fs::create_directory(m_dir / "shared");
    fs::create_directory(m_dir / "own");
    std::ofstream(path("shared/YE2001.cnv")) << "01:> 1\r\n";
    fs::create_symlink("../shared/YE2001.cnv", path("own/YE2001.cnv"));
    EXPECT_EQ(LockFilePathFor(path("own/YE2001.cnv")), path("own/../shared/.trimelan.lock"));
    FolderLock shared;
    ASSERT_EQ(LockFolderOf(path("shared/YE2001.cnv"), shared), std::nullopt);
    FolderLock own;
    const std::optional<FileError> busy = LockFolderOf(path("own/YE2001.cnv"), own, 20ms);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->errorNumber, ErrorLockTimeout);
    EXPECT_EQ(busy->path, path("own/../shared/.trimelan.lock"));
}

// Whatever stands in the lock file's place is refused by its own name, never followed or
// waited on, and stays as it was.
TEST_F(FileLockTest, ALockThatIsNoFileIsRefusedByName) {
    fs::create_directory(m_dir / "elsewhere");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        int reason;
    } cases[] = {
        {"link", [&](const fs::path& p) { fs::create_symlink(m_dir / "elsewhere" / "x", p); },
         ErrorSymbolicLink},
        {"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0666); }, ErrorFifo},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path lockPath = m_dir / ".trimelan.lock";
        c.make(lockPath);
        FolderLock lock;
        const std::optional<FileError> error = LockFolderOf(path("YE2001.cnv"), lock, 20ms);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->folderLock);
        EXPECT_EQ(error->path, lockPath.string());
        EXPECT_EQ(error->errorNumber, c.reason);
        EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
        fs::remove(lockPath);
    }
}

// A waiter names the process that holds the lock and its user; the lock of a process that is
// killed while it holds it goes with the process.
TEST_F(FileLockTest, AWaiterNamesTheHolderAndAKilledHolderReleasesIt) {
    const std::string year = path("YE2001.cnv");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        if (LockFolderOf(year, lock))
            ::_exit(1);
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    FolderLock lock;
    const std::optional<FileError> busy = LockFolderOf(year, lock, 20ms);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->errorNumber, ErrorLockTimeout);
    EXPECT_EQ(busy->lockHolder, child);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(busy->lockHolderUser, user->pw_name);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(LockFolderOf(year, lock, 10s), std::nullopt);
    ::close(ready[0]);
    ::close(ready[1]);
}

// An edit sees the file as it is now, a missing file as no lines; an edit that changes nothing
// writes nothing; a file that cannot be read is neither edited nor written.
TEST_F(FileLockTest, EditsTheFreshFile) {
    const std::string p = path("Trimelan.ini");
    EditResult created = EditFileLocked(p, [](Lines& lines) {
        EXPECT_TRUE(lines.empty());
        lines.push_back("[ANY]");
        return true;
    });
    ASSERT_EQ(created.error, std::nullopt);
    EXPECT_TRUE(created.written);
    EXPECT_EQ(created.stamp, StatFile(p));
    EXPECT_EQ(contents(p), "[ANY]\r\n");

    struct stat before {};
    ::stat(p.c_str(), &before);
    const EditResult same = EditFileLocked(p, [](Lines& lines) {
        EXPECT_EQ(lines, Lines{"[ANY]"});
        return false;
    });
    ASSERT_EQ(same.error, std::nullopt);
    EXPECT_FALSE(same.written);
    EXPECT_EQ(same.lines, Lines{"[ANY]"});
    struct stat after {};
    ::stat(p.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);

    fs::create_directory(path("folder"));
    bool called = false;
    const EditResult unreadable = EditFileLocked(path("folder"), [&](Lines&) {
        called = true;
        return true;
    });
    ASSERT_TRUE(unreadable.error);
    EXPECT_EQ(unreadable.error->errorNumber, EISDIR);
    EXPECT_FALSE(called);
    EXPECT_TRUE(fs::is_directory(path("folder")));
}

// Many edits at once, each adding its own line to one file: none is lost.
TEST_F(FileLockTest, ConcurrentEditsAllArrive) {
    const std::string p = path("YE2001.cnv");
    constexpr int kEditors = 24;
    std::vector<std::thread> editors;
    std::vector<int> failures(kEditors, 0);
    for (int i = 0; i < kEditors; ++i) {
        editors.emplace_back([&, i] {
            const EditResult r = EditFileLocked(p, [i](Lines& lines) {
                lines.push_back("line " + std::to_string(i));
                return true;
            });
            failures[static_cast<std::size_t>(i)] = r.error ? 1 : 0;
        });
    }
    for (std::thread& t : editors)
        t.join();
    const ReadResult read = ReadTextLines(p);
    ASSERT_EQ(read.status, ReadStatus::Ok);
    EXPECT_EQ(read.lines.size(), static_cast<std::size_t>(kEditors));
    EXPECT_EQ(std::count(failures.begin(), failures.end(), 1), 0);
}
