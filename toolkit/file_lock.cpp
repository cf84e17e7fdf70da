#include "toolkit/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <thread>

namespace trimelan {

namespace {

int openLockFile(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    for (;;) {
        int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            // The umask would keep the other users of a shared folder from taking the lock; the
            // file holds no data, and the folder's own permissions say who may reach it.
            ::fchmod(fd, 0666);
            return fd;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            return -1;
        fd = ::open(path.c_str(), kFlags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // Removed between the two opens: make it again.
    }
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
    // The folder of the file a save replaces: a year file linked into a shared folder is locked
    // there, where the programs that use that folder directly lock it too.
    const std::string file = SavedFilePath(path);
    const std::size_t slash = file.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return folder + std::string(LockFileName);
}

std::optional<FileError> LockFolderOf(const std::string& file, FolderLock& lock,
                                      std::chrono::milliseconds wait) {
    lock.release();
    if (IoOperationFails(IoOperation::Open))
        return FileError{file, errno};
    const int fd = openLockFile(LockFilePathFor(file));
    if (fd < 0)
        return FileError{file, errno};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError{file, ErrorNotRegularFile};
    }
    if (IoOperationFails(IoOperation::Lock)) {
        const int saved = errno;
        ::close(fd);
        return FileError{file, saved};
    }
    // Polling keeps the wait bounded without signals, which a window's threads must not get;
    // the pause grows to a few milliseconds, far below the time a save holds the lock.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause{200};
    while (!TryLockWholeFile(fd)) {
        const int reason = errno;
        const bool taken = reason == EAGAIN || reason == EACCES || reason == EINTR;
        if (!taken || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return FileError{file, taken ? ErrorLockTimeout : reason};
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds{5000});
    }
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
