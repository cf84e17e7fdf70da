// A preload library that records the file system calls a program makes, so that a test sees the
// real order of a save (write, fsync of the temporary file, rename, fsync of the folder) rather
// than what the program's own fault seam counts.
//
// With TRIMELAN_SYSCALL_LOG=FILE, every write, fsync, fdatasync and rename (renameat,
// renameat2) is appended to FILE as one line: the call and the absolute paths of the files it
// names ("write /d/YE2024.cnv.tmp-Ab12Cd", "rename /d/a.tmp-x /d/a"). A descriptor is named by
// what /proc/self/fd says of it at the call. With TRIMELAN_SYSCALL_FAIL=fsync, every fsync and
// fdatasync of a regular file fails with EIO instead, as on a failing disk.
//
// Used as LD_PRELOAD=libsyscall_recorder.so on the built programs (tests/robustness).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The log's descriptor, opened at the first call; -1 when there is no log.
int logFd() {
    static const int fd = [] {
        const char* path = std::getenv("TRIMELAN_SYSCALL_LOG");
        if (!path)
            return -1;
        return static_cast<int>(
            ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }();
    return fd;
}

std::string fdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n < 0 ? "fd:" + std::to_string(fd) : std::string(target, static_cast<std::size_t>(n));
}

std::string atPath(int dirFd, const char* path) {
    if (path[0] == '/')
        return path;
    if (dirFd != AT_FDCWD)
        return fdPath(dirFd) + "/" + path;
    char cwd[4096];
    return std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
}

void record(const std::string& line) {
    const int fd = logFd();
    if (fd < 0)
        return;
    const int saved = errno;
    const std::string text = line + "\n";
    // One write of the whole line, past this library's own write.
    ::syscall(SYS_write, fd, text.data(), text.size());
    errno = saved;
}

bool failFsync(int fd) {
    const char* fail = std::getenv("TRIMELAN_SYSCALL_FAIL");
    struct stat st {};
    return fail && std::strcmp(fail, "fsync") == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd != logFd())
        record("write " + fdPath(fd));
    return real(fd, bytes, count);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    record("fsync " + fdPath(fd));
    if (failFsync(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    record("fsync " + fdPath(fd));
    if (failFsync(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    record("rename " + atPath(AT_FDCWD, from) + " " + atPath(AT_FDCWD, to));
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    record("rename " + atPath(fromDir, from) + " " + atPath(toDir, to));
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    record("rename " + atPath(fromDir, from) + " " + atPath(toDir, to));
    return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
