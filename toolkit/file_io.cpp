#include "toolkit/file_io.h"

#include "toolkit/cp1251.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace trimelan {

namespace {

struct FaultState {
    IoFaultPlan plan;
    std::int64_t count = 0;
};
thread_local FaultState t_faults;
thread_local IoOperationHook t_hook = nullptr;

// Counts one operation and says whether the plan makes it fail (errno is then set).
bool injectedFault(IoOperation operation) {
    const std::int64_t n = ++t_faults.count;
    if (t_hook)
        t_hook(operation, n);
    const IoFaultPlan& p = t_faults.plan;
    if (p.failAt > 0 && (n == p.failAt || (p.failOnward && n > p.failAt))) {
        errno = p.errorNumber;
        return true;
    }
    return false;
}

int openFile(const std::string& path, int flags, mode_t mode = 0) {
    if (injectedFault(IoOperation::Open))
        return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool closeFile(int fd) {
    if (injectedFault(IoOperation::Close)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    return ::close(fd) == 0;
}

bool writeAll(int fd, std::string_view bytes) {
    // One counted write per call keeps the fault count independent of the file's size.
    if (injectedFault(IoOperation::Write))
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

std::int64_t SetIoFaultPlan(const IoFaultPlan& plan) {
    const std::int64_t before = t_faults.count;
    t_faults = FaultState{plan, 0};
    return before;
}

std::int64_t IoOperationCount() {
    return t_faults.count;
}

void SetIoOperationHook(IoOperationHook hook) {
    t_hook = hook;
}

std::string FileErrorReason(const FileError& error) {
    switch (error.errorNumber) {
        case ENOENT:
            return std::string("нет такого файла или папки"_cp);
        case EACCES:
        case EPERM:
            return std::string("нет прав доступа"_cp);
        case EROFS:
            return std::string("диск защищён от записи"_cp);
        case ENOSPC:
        case EDQUOT:
            return std::string("нет места на диске"_cp);
        case EISDIR:
            return std::string("это папка, а не файл"_cp);
        case ENOTDIR:
            return std::string("часть пути не является папкой"_cp);
        case EIO:
            return std::string("ошибка ввода-вывода"_cp);
        case EFBIG:
            return std::string("файл слишком велик"_cp);
        default:
            return std::string("системная ошибка "_cp) + std::to_string(error.errorNumber);
    }
}

Lines SplitLines(std::string_view bytes) {
    Lines lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(bytes.substr(begin, i - begin));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < bytes.size())
        lines.emplace_back(bytes.substr(begin));
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

BytesResult ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    BytesResult result;
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) {
            result.status = ReadStatus::Missing;
        } else {
            result.error = {path, errno};
        }
        return result;
    }
    std::string& bytes = result.bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.error = {path, EISDIR};
        return result;
    }
    if (st.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[1 << 16];
    for (;;) {
        if (injectedFault(IoOperation::Read)) {
            result.error = {path, errno};
            ::close(fd);
            return result;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = {path, errno};
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
            result.error = {path, EFBIG};
            ::close(fd);
            return result;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

ReadResult ReadTextLines(const std::string& path) {
    BytesResult read = ReadFileBytes(path);
    ReadResult result{read.status, {}, std::move(read.error)};
    if (read.status == ReadStatus::Ok)
        result.lines = SplitLines(read.bytes);
    return result;
}

std::optional<FileError> WriteTextLinesAtomic(const std::string& path, const Lines& lines) {
    return WriteBytesAtomic(path, JoinLines(lines));
}

std::optional<FileError> WriteBytesAtomic(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    if (std::optional<FileError> error = writer.Open())
        return error;
    if (std::optional<FileError> error = writer.Write(bytes))
        return error;
    return writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(std::string path) : m_path(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

std::optional<FileError> AtomicFileWriter::Open() {
    Discard();
    // The temporary file lies beside the target so that the rename stays on one file system.
    m_temp = m_path + ".tmp-XXXXXX";
    if (injectedFault(IoOperation::Open))
        return FileError{m_path, errno};
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_temp.clear();
        return FileError{m_path, errno};
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(m_path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(m_fd, mode) != 0) {
        const int saved = errno;
        Discard();
        return FileError{m_path, saved};
    }
    return std::nullopt;
}

std::optional<FileError> AtomicFileWriter::Write(std::string_view bytes) {
    if (m_fd < 0)
        return FileError{m_path, EBADF};
    if (!writeAll(m_fd, bytes)) {
        const int saved = errno;
        Discard();
        return FileError{m_path, saved};
    }
    return std::nullopt;
}

std::optional<FileError> AtomicFileWriter::Commit() {
    if (m_fd < 0)
        return FileError{m_path, EBADF};
    const auto fail = [&](int errorNumber) {
        Discard();
        return FileError{m_path, errorNumber};
    };
    if (injectedFault(IoOperation::Flush) || ::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (!closeFile(fd))
        return fail(errno);
    if (injectedFault(IoOperation::Rename) || std::rename(m_temp.c_str(), m_path.c_str()) != 0)
        return fail(errno);
    m_temp.clear();
    // Make the rename itself durable; a failure here no longer endangers either file.
    const int dirFd = ::open(directoryOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

void AtomicFileWriter::Discard() {
    const int saved = errno;
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    errno = saved;
}

OpenedFile OpenForReading(const std::string& path) {
    OpenedFile file;
    file.fd = openFile(path, O_RDONLY);
    if (file.fd < 0) {
        file.error = FileError{path, errno};
        return file;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(std::exchange(file.fd, -1));
        file.error = FileError{path, EISDIR};
    }
    return file;
}

void CloseFile(int fd) {
    if (fd >= 0)
        ::close(fd);
}

std::optional<int> ReadLineBlocks(int fd, std::size_t blockBytes,
                                  const std::function<bool(std::string_view block)>& block) {
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    std::string buffer;
    std::size_t filled = 0;
    for (;;) {
        if (buffer.size() < filled + blockBytes)
            buffer.resize(filled + blockBytes);
        if (injectedFault(IoOperation::Read))
            return errno;
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0) {
            if (filled > 0)
                block(std::string_view(buffer.data(), filled));
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
        if (filled < blockBytes)
            continue;
        // Cut after the last line end; a CR at the very end may be the first half of a CR LF.
        std::size_t cut = buffer[filled - 1] == '\r' ? filled - 1 : filled;
        while (cut > 0 && buffer[cut - 1] != '\n' && buffer[cut - 1] != '\r')
            --cut;
        if (cut == 0)
            continue;  // one line longer than the block: read on
        if (!block(std::string_view(buffer.data(), cut)))
            return std::nullopt;
        std::memmove(buffer.data(), buffer.data() + cut, filled - cut);
        filled -= cut;
    }
}

OutputSpool::OutputSpool(std::size_t memoryLimit) : m_memoryLimit(memoryLimit) {}

OutputSpool::~OutputSpool() {
    if (m_file)
        std::fclose(m_file);
}

std::optional<int> OutputSpool::Write(std::string_view bytes) {
    if (!m_file && m_memory.size() + bytes.size() <= m_memoryLimit) {
        m_memory += bytes;
        return std::nullopt;
    }
    if (!m_file) {
        m_file = std::tmpfile();
        if (!m_file)
            return errno;
        if (!writeAll(::fileno(m_file), m_memory))
            return errno;
        std::string().swap(m_memory);
    }
    if (!writeAll(::fileno(m_file), bytes))
        return errno;
    return std::nullopt;
}

std::optional<int> OutputSpool::CopyTo(int fd) {
    if (!m_file) {
        if (!writeAll(fd, m_memory))
            return errno;
        return std::nullopt;
    }
    const int from = ::fileno(m_file);
    if (::lseek(from, 0, SEEK_SET) != 0)
        return errno;
    std::string buffer(std::size_t{1} << 20, '\0');
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return std::nullopt;
        if (!writeAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return errno;
    }
}

FileStamp StatFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace trimelan
