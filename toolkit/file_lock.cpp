#include "toolkit/file_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

namespace trimelan {

namespace {

// The lock's two bytes: the first is the lock saves take (an open file description lock where
// the system has them), the second a record lock of the holding process beside it, which the
// system reports with that process's number to whoever waits (it reports none for an open file
// description lock). Earlier versions locked the whole file, which both ranges meet.
constexpr off_t kExclusiveByte = 0;
constexpr off_t kHolderByte = 1;

struct flock lockRange(short type, off_t start) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = 1;
    return lock;
}

// The lock file in the folder itself, made when missing, never through a link. -1 with errno;
// `missing` tells whether the failure was to make a missing one.
int openLockFile(int folderFd, bool& missing) {
    const char* name = LockFileName.data();
    constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    for (;;) {
        int fd = ::openat(folderFd, name, kFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            // The umask would keep the other users of a shared folder from taking the lock; the
            // file holds no data, and the folder's own permissions say who may reach it.
            ::fchmod(fd, 0666);
            return fd;
        }
        if (errno == EINTR)
            continue;
        missing = errno != EEXIST;
        if (missing)
            return -1;
        fd = ::openat(folderFd, name, kFlags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // Removed between the two opens: make it again.
    }
}

// Why the lock file could not be opened: a link in its place is named as such.
int openFailure(int folderFd, int reason) {
    struct stat st {};
    if (reason == ELOOP &&
        ::fstatat(folderFd, LockFileName.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return ErrorSymbolicLink;
    return reason;
}

int notRegularLock(mode_t mode) {
    if (S_ISFIFO(mode))
        return ErrorFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return ErrorDevice;
    return ErrorNotRegularFile;
}

bool tryLockExclusive(int fd) {
    struct flock lock = lockRange(F_WRLCK, kExclusiveByte);
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    lock = lockRange(F_WRLCK, kExclusiveByte);
#endif
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// The process that holds a lock on the file, where the system says (else 0), and its user.
void findHolder(int fd, FileError& error) {
    for (const off_t start : {kHolderByte, kExclusiveByte}) {
        struct flock lock = lockRange(F_WRLCK, start);
        if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid > 0) {
            error.lockHolder = lock.l_pid;
            break;
        }
    }
    if (error.lockHolder <= 0)
        return;
    // A process's folder in /proc belongs to its user.
    struct stat st {};
    const std::string proc = "/proc/" + std::to_string(error.lockHolder);
    if (::stat(proc.c_str(), &st) != 0)
        return;
    const passwd* user = ::getpwuid(st.st_uid);
    error.lockHolderUser = user ? std::string(user->pw_name) : std::to_string(st.st_uid);
}

}  // namespace

bool TryLockWholeFile(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    // A system or file system without open file description locks.
    if (errno != EINVAL)
        return false;
#endif
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

FolderLock::~FolderLock() {
    release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FolderLock::release() {
    // Closing the lock file's only descriptor lets the lock go.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string LockFilePathFor(const std::string& path) {
    // The folder of the file a save replaces: in a folder others may change that is the folder
    // itself, as links there lead nowhere else; a year file that its owner linked into a shared
    // folder is locked there, where the programs that use that folder directly lock it too.
    FileLocation location;
    if (LocateFile(path, location) != 0)
        return path.substr(0, path.find_last_of('/') + 1) + std::string(LockFileName);
    return location.folder + std::string(LockFileName);
}

std::optional<FileError> LockFolderOf(const std::string& file, FolderLock& lock,
                                      std::chrono::milliseconds wait) {
    lock.release();
    FileLocation location;
    // The lock needs only the file's folder: what the file itself is, its read says.
    if (const int reason = LocateFile(file, location);
        reason == ErrorForeignLink || location.folderFd < 0)
        return FileError{file, reason};
    FileError lockError{location.folder + std::string(LockFileName), 0, true};
    const auto fail = [&](int reason) {
        lockError.errorNumber = reason;
        return lockError;
    };
    if (IoOperationFails(IoOperation::Open))
        return fail(errno);
    bool missing = false;
    const int fd = openLockFile(location.folderFd, missing);
    // A folder that takes no new file takes no new year or settings file either: that is said
    // of the file. A lock file that is there but cannot be opened is named itself.
    if (fd < 0 && missing && (errno == EACCES || errno == EPERM || errno == EROFS))
        return FileError{file, errno};
    if (fd < 0)
        return fail(openFailure(location.folderFd, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int reason = notRegularLock(st.st_mode);
        ::close(fd);
        return fail(reason);
    }
    if (IoOperationFails(IoOperation::Lock)) {
        const int saved = errno;
        ::close(fd);
        return fail(saved);
    }
    // Polling keeps the wait bounded without signals, which a window's threads must not get;
    // the pause grows to a few milliseconds, far below the time a save holds the lock.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause{200};
    while (!tryLockExclusive(fd)) {
        const int reason = errno;
        const bool taken = reason == EAGAIN || reason == EACCES || reason == EINTR;
        if (!taken || std::chrono::steady_clock::now() >= deadline) {
            if (taken)
                findHolder(fd, lockError);
            ::close(fd);
            return fail(taken ? ErrorLockTimeout : reason);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds{5000});
    }
    // Best effort: without it a waiter learns only that the folder is taken.
    struct flock holder = lockRange(F_RDLCK, kHolderByte);
    ::fcntl(fd, F_SETLK, &holder);
    lock.m_fd = fd;
    return std::nullopt;
}

EditResult EditFileLocked(const std::string& path, const LinesEdit& edit,
                          std::chrono::milliseconds wait) {
    EditResult result;
    FolderLock lock;
    if ((result.error = LockFolderOf(path, lock, wait)))
        return result;
    ReadResult read = ReadTextLines(path, SizeLimit::SmallFile);
    if (read.status == ReadStatus::Failed) {
        result.error = read.error;
        result.readFailed = true;
        return result;
    }
    result.lines = std::move(read.lines);
    if (edit(result.lines)) {
        if ((result.error = WriteTextLinesAtomic(path, result.lines)))
            return result;
        result.written = true;
    }
    result.stamp = StatFile(path);
    return result;
}

}  // namespace trimelan
