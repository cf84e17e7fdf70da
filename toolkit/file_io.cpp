#include "toolkit/file_io.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace trimelan {

namespace {

struct FaultState {
    IoFaultPlan plan;
    std::int64_t count = 0;
};
thread_local FaultState t_faults;
thread_local IoOperationHook t_hook = nullptr;

// Symbolic links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaxLinkHops = 40;
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempRandomChars = 6;
// A spool's memory is reserved whole up to this limit, grown as needed beyond it.
constexpr std::size_t kSpoolReserveLimit = std::size_t{64} << 20;

bool closeFile(int fd) {
    if (IoOperationFails(IoOperation::Close)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    return ::close(fd) == 0;
}

bool writeAll(int fd, std::string_view bytes) {
    // One counted write per call keeps the fault count independent of the file's size.
    if (IoOperationFails(IoOperation::Write))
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

// The folder part of a path as it was written, with its final "/", or "" for the working folder.
std::string folderPrefix(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The reason for refusing a file system object that is not a regular file.
int notRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return EISDIR;
    if (S_ISFIFO(mode))
        return ErrorFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return ErrorDevice;
    if (S_ISSOCK(mode))
        return ErrorSocket;
    return ErrorNotRegularFile;
}

// Temporary files named like this save's, left by a killed save: older than StaleTempAge and
// locked by no save. Best effort; a failure leaves the file where it is.
void removeStaleTemps(int folderFd, std::string_view namePrefix) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const int dirFd = ::dirfd(dir);
    const std::time_t limit =
        std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(StaleTempAge).count();
    const std::size_t nameLength = namePrefix.size() + kTempMarker.size() + kTempRandomChars;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != nameLength || !name.starts_with(namePrefix) ||
            name.substr(namePrefix.size(), kTempMarker.size()) != kTempMarker)
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_mtim.tv_sec > limit)
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (TryLockWholeFile(fd))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Six characters for a temporary name, different at each call and in each process.
std::string randomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::uint64_t state = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    state = state * 6364136223846793005ULL + 1442695040888963407ULL +
            static_cast<std::uint64_t>(now.tv_nsec) +
            (static_cast<std::uint64_t>(::getpid()) << 32);
    std::uint64_t bits = state ^ (state >> 29);
    std::string suffix;
    for (std::size_t i = 0; i < kTempRandomChars; ++i) {
        suffix += kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return suffix;
}

int openAt(int folderFd, const std::string& name, int flags, mode_t mode = 0) {
    if (IoOperationFails(IoOperation::Open))
        return -1;
    int fd;
    do {
        fd = ::openat(folderFd, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Whose links and files a save may follow in a folder others may change: its own and root's.
bool trustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// A folder opened for lookups only: it needs no read permission, only the right to pass.
int openFolder(int base, const std::string& path) {
    return openAt(base, path.empty() ? std::string(".") : path, O_PATH | O_DIRECTORY);
}

// A folder others may change: group or others may write to it, or it belongs to someone other
// than this process's user and root. A link in it may have been planted.
bool sharedFolder(int folderFd) {
    struct stat st {};
    if (::fstat(folderFd, &st) != 0)
        return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || !trustedOwner(st.st_uid);
}

bool sameFolder(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The final component of a path and the folder part before it (with its "/").
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::string prefix = folderPrefix(path);
    return {prefix, path.substr(prefix.size())};
}

void keepStat(FileLocation& location, const struct stat& st) {
    location.exists = true;
    location.mode = st.st_mode;
    location.uid = st.st_uid;
    location.gid = st.st_gid;
}

// Whether the process may write to the existing regular file; 0 or the reason.
int writePermission(const FileLocation& location) {
    // Root may write anywhere; a file that no one may write to still says it is not to change.
    if ((location.mode & 0222) == 0)
        return ErrorReadOnlyFile;
    if (::faccessat(location.folderFd, location.name.c_str(), W_OK, AT_EACCESS) != 0 &&
        errno == EACCES)
        return EACCES;
    return 0;
}

// Gives the new file the replaced one's owner and group, or its group alone where only that may
// be set; false when neither could be kept.
bool keepOwner(int fd, uid_t uid, gid_t gid) {
    if (uid == ::geteuid() && gid == ::getegid())
        return true;
    return ::fchown(fd, uid, gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), gid) == 0;
}

std::size_t nameLimit(int folderFd) {
    const long limit = ::fpathconf(folderFd, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// Flushes the folder's entries to disk, so that a rename in it survives a crash too.
void syncFolder(int folderFd) {
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FileLocation::~FileLocation() {
    if (folderFd >= 0)
        ::close(folderFd);
}

FileLocation::FileLocation(FileLocation&& other) noexcept
    : folderFd(std::exchange(other.folderFd, -1)),
      folder(std::move(other.folder)),
      name(std::move(other.name)),
      exists(other.exists),
      direct(other.direct),
      mode(other.mode),
      uid(other.uid),
      gid(other.gid) {}

FileLocation& FileLocation::operator=(FileLocation&& other) noexcept {
    if (this != &other) {
        if (folderFd >= 0)
            ::close(folderFd);
        folderFd = std::exchange(other.folderFd, -1);
        folder = std::move(other.folder);
        name = std::move(other.name);
        exists = other.exists;
        direct = other.direct;
        mode = other.mode;
        uid = other.uid;
        gid = other.gid;
    }
    return *this;
}

int LocateFile(const std::string& path, FileLocation& location) {
    location = FileLocation();
    auto [folder, name] = splitPath(path);
    if (name.empty() || name == "." || name == "..") {
        // A folder named as a file; what it is, is said as for any other object.
        struct stat st {};
        return ::stat(path.empty() ? "." : path.c_str(), &st) != 0 ? errno
                                                                   : notRegularReason(st.st_mode);
    }
    int folderFd = openFolder(AT_FDCWD, folder);
    if (folderFd < 0)
        return errno;
    location.folderFd = folderFd;
    // Whether a link of a folder others may change led here: the file reached must then be the
    // process's user's or root's too.
    bool viaSharedLink = false;
    for (int hops = 0;; ++hops) {
        location.folder = folder;
        location.name = name;
        struct stat st {};
        if (::fstatat(location.folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A new file, or the missing target of a link: created where the path says.
            return errno == ENOENT ? 0 : errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (viaSharedLink && !trustedOwner(st.st_uid))
                return ErrorForeignLink;
            if (!S_ISREG(st.st_mode)) {
                if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
                    return notRegularReason(st.st_mode);
                location.direct = true;
            }
            keepStat(location, st);
            return 0;
        }
        const bool shared = sharedFolder(location.folderFd);
        if (shared && !trustedOwner(st.st_uid))
            return ErrorForeignLink;
        if (hops == kMaxLinkHops)
            return ELOOP;
        // A link to something other than a regular file (such as /dev/stdout, whose target may
        // be a pipe without any path) is written through the link itself; in a folder others
        // may change, only a link within the folder is followed, so it is followed as any other.
        struct stat to {};
        if (!shared && ::fstatat(location.folderFd, name.c_str(), &to, 0) == 0 &&
            !S_ISREG(to.st_mode)) {
            if (!S_ISCHR(to.st_mode) && !S_ISFIFO(to.st_mode))
                return notRegularReason(to.st_mode);
            location.direct = true;
            keepStat(location, to);
            return 0;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(location.folderFd, name.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) >= link.size())
            return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(n));
        auto [linkFolder, linkName] = splitPath(link);
        if (linkName.empty() || linkName == "." || linkName == "..")
            return EISDIR;
        viaSharedLink = viaSharedLink || shared;
        name = linkName;
        if (linkFolder.empty())
            continue;  // a link within its own folder
        const int next = openFolder(location.folderFd, linkFolder);
        if (next < 0)
            return errno;
        const bool inside = sameFolder(next, location.folderFd);
        ::close(std::exchange(location.folderFd, next));
        if (shared && !inside)
            return ErrorForeignLink;
        folder = link.starts_with('/') ? linkFolder : folder + linkFolder;
    }
}

bool IoOperationFails(IoOperation operation) {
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
    std::string_view text;
    switch (error.errorNumber) {
        case ErrorFifo:
            text = "это канал (FIFO), а не обычный файл"_cp;
            break;
        case ErrorDevice:
            text = "это устройство, а не обычный файл"_cp;
            break;
        case ErrorSocket:
            text = "это сокет, а не обычный файл"_cp;
            break;
        case ErrorNotRegularFile:
            text = "это не обычный файл"_cp;
            break;
        case ErrorTooLarge:
            text = "файл слишком велик (больше 64 МБ)"_cp;
            break;
        case ErrorForeignLink:
            text =
                "символическая ссылка ведёт за пределы своей папки (или принадлежит другому пользователю)"_cp;
            break;
        case ErrorSymbolicLink:
            text = "это символическая ссылка, а не обычный файл"_cp;
            break;
        case ErrorReadOnlyFile:
            text = "файл только для чтения"_cp;
            break;
        case ErrorLockTimeout:
            text = "файл занят: другая программа слишком долго держит блокировку папки"_cp;
            break;
        case ENOENT:
            text = "нет такого файла или папки"_cp;
            break;
        case EACCES:
        case EPERM:
            text = "нет прав доступа"_cp;
            break;
        case EROFS:
            text = "диск защищён от записи"_cp;
            break;
        case ENOSPC:
        case EDQUOT:
            text = "нет места на диске"_cp;
            break;
        case EISDIR:
            text = "это папка, а не файл"_cp;
            break;
        case ENOTDIR:
            text = "часть пути не является папкой"_cp;
            break;
        case EIO:
            text = "ошибка ввода-вывода"_cp;
            break;
        case ELOOP:
            text = "слишком много символических ссылок (ссылка на саму себя?)"_cp;
            break;
        case ENAMETOOLONG:
            text = "слишком длинное имя файла"_cp;
            break;
        case EFBIG:
            text = "файл слишком велик"_cp;
            break;
        case EEXIST:
            text = "файл уже существует"_cp;
            break;
        case EBUSY:
        case ETXTBSY:
            text = "файл занят"_cp;
            break;
        case EMFILE:
        case ENFILE:
            text = "открыто слишком много файлов"_cp;
            break;
        case ENOMEM:
            text = "не хватает памяти"_cp;
            break;
        case ENXIO:
        case ENODEV:
            text = "устройство недоступно или из канала никто не читает"_cp;
            break;
        case EXDEV:
            text = "файл на другом диске"_cp;
            break;
        case EAGAIN:
            text = "ресурс временно недоступен"_cp;
            break;
        case EINTR:
            text = "операция прервана"_cp;
            break;
        case EINVAL:
            text = "недопустимый аргумент"_cp;
            break;
        case ENOLCK:
            text = "блокировка файлов недоступна"_cp;
            break;
        case ESTALE:
            text = "файл на сетевом диске устарел"_cp;
            break;
        case ETIMEDOUT:
            text = "время ожидания истекло"_cp;
            break;
        case EPIPE:
            text = "канал закрыт читающей стороной"_cp;
            break;
        case EOPNOTSUPP:
            text = "операция не поддерживается"_cp;
            break;
        default:
            return std::string("системная ошибка "_cp) + std::to_string(error.errorNumber);
    }
    return std::string(text);
}

Lines SplitLines(std::string_view bytes) {
    const std::vector<std::string_view> views = SplitLineViews(bytes);
    return Lines(views.begin(), views.end());
}

std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
    std::vector<std::string_view> lines;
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

namespace {

// The whole regular file, failing with `tooLarge` beyond maxBytes.
BytesResult readBytes(const std::string& path, std::size_t maxBytes, int tooLarge) {
    BytesResult result;
    const OpenedFile opened = OpenForReading(path);
    if (opened.error) {
        if (opened.error->errorNumber == ENOENT) {
            result.status = ReadStatus::Missing;
        } else {
            result.error = *opened.error;
        }
        return result;
    }
    const int fd = opened.fd;
    const auto fail = [&](int errorNumber) {
        ::close(fd);
        result.bytes.clear();
        result.error = {path, errorNumber};
        return std::move(result);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return fail(tooLarge);
    std::string& bytes = result.bytes;
    if (st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        if (IoOperationFails(IoOperation::Read))
            return fail(errno);
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the limit too.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size())
            return fail(tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

}  // namespace

BytesResult ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    return readBytes(path, maxBytes, EFBIG);
}

std::optional<FileError> RequiredFileError(const std::string& path, ReadStatus status,
                                           const FileError& failure) {
    switch (status) {
        case ReadStatus::Ok:
            return std::nullopt;
        case ReadStatus::Missing:
            return FileError{path, ENOENT};
        case ReadStatus::Failed:
            break;
    }
    return failure;
}

ReadResult ReadTextLines(const std::string& path, SizeLimit limit) {
    BytesResult read = limit == SizeLimit::SmallFile
                           ? readBytes(path, SmallFileLimit, ErrorTooLarge)
                           : readBytes(path, SIZE_MAX, EFBIG);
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
    if (const int reason = LocateFile(m_path, m_location))
        return FileError{m_path, reason};
    const FileLocation& target = m_location;
    if (target.direct) {
        // Without O_NONBLOCK a FIFO nobody reads would hold the open for ever; it fails instead.
        m_fd = openAt(target.folderFd, target.name, O_WRONLY | O_NONBLOCK);
        if (m_fd < 0)
            return FileError{m_path, errno};
        // Opened without truncating, so a regular file put in its place meanwhile is refused
        // untouched rather than written over from its start.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
            Discard();
            return FileError{m_path, ErrorNotRegularFile};
        }
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
        m_direct = true;
        return std::nullopt;
    }
    if (target.exists) {
        if (const int reason = writePermission(target))
            return FileError{m_path, reason};
    }

    // The temporary file lies beside the file it replaces so that the rename stays on one file
    // system; its name is cut to fit the folder's name limit. Every name is looked up in the
    // folder found above, so nothing put in the path meanwhile can turn the save elsewhere.
    std::string name = target.name;
    const std::size_t tail = kTempMarker.size() + kTempRandomChars;
    const std::size_t limit = nameLimit(target.folderFd);
    if (name.size() + tail > limit)
        name.resize(limit > tail ? limit - tail : 0);
    removeStaleTemps(target.folderFd, name);

    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        m_temp = name + std::string(kTempMarker) + randomSuffix();
        // 0666 less the umask for a new file, as any program creates one.
        m_fd = openAt(target.folderFd, m_temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            const int saved = errno;
            m_temp.clear();
            return FileError{m_path, saved};
        }
    }
    if (m_fd < 0) {
        m_temp.clear();
        return FileError{m_path, EEXIST};
    }
    // Marks the temporary file as in use, so that no other save takes it for a killed one's.
    TryLockWholeFile(m_fd);
    if (target.exists) {
        // The owner first: changing it clears the set-user and set-group bits of the mode.
        keepOwner(m_fd, target.uid, target.gid);
        if (::fchmod(m_fd, target.mode & 07777) != 0) {
            const int saved = errno;
            Discard();
            return FileError{m_path, saved};
        }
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
    if (m_direct) {
        m_direct = false;
        if (!closeFile(std::exchange(m_fd, -1)))
            return fail(errno);
        return std::nullopt;
    }
    if (IoOperationFails(IoOperation::Flush) || ::fsync(m_fd) != 0)
        return fail(errno);
    if (!closeFile(std::exchange(m_fd, -1)))
        return fail(errno);
    const int folderFd = m_location.folderFd;
    if (IoOperationFails(IoOperation::Rename) ||
        ::renameat(folderFd, m_temp.c_str(), folderFd, m_location.name.c_str()) != 0)
        return fail(errno);
    m_temp.clear();
    // Make the rename itself durable; a failure here no longer endangers either file.
    syncFolder(folderFd);
    return std::nullopt;
}

void AtomicFileWriter::Discard() {
    const int saved = errno;
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temp.empty())
        ::unlinkat(m_location.folderFd, m_temp.c_str(), 0);
    m_temp.clear();
    m_direct = false;
    errno = saved;
}

OpenedFile OpenForReading(const std::string& path) {
    OpenedFile file;
    FileLocation location;
    if (const int reason = LocateFile(path, location)) {
        file.error = FileError{path, reason};
        return file;
    }
    if (!location.exists) {
        file.error = FileError{path, ENOENT};
        return file;
    }
    // Without blocking (opening a FIFO for reading would otherwise wait for a writer), and
    // checked before a byte is read. A regular file is opened by its name in its folder, never
    // through a link put there since it was found.
    const int nofollow = location.direct ? 0 : O_NOFOLLOW;
    file.fd = openAt(location.folderFd, location.name, O_RDONLY | O_NONBLOCK | nofollow);
    if (file.fd < 0) {
        file.error = FileError{path, errno};
        return file;
    }
    struct stat st {};
    const int reason = ::fstat(file.fd, &st) != 0 ? errno
                       : S_ISREG(st.st_mode)      ? 0
                                                  : notRegularReason(st.st_mode);
    if (reason != 0) {
        ::close(std::exchange(file.fd, -1));
        file.error = FileError{path, reason};
    }
    return file;
}

void CloseFile(int fd) {
    if (fd >= 0)
        ::close(fd);
}

LineBlockReader::LineBlockReader(int fd, std::size_t blockBytes)
    : m_fd(fd), m_blockBytes(std::max<std::size_t>(blockBytes, 1)) {}

LineBlockReader::Block LineBlockReader::Next(std::string& buffer) {
    if (m_end)
        return {};
    if (buffer.size() < m_carry.size())
        buffer.resize(m_carry.size());
    std::memcpy(buffer.data(), m_carry.data(), m_carry.size());
    std::size_t filled = m_carry.size();
    m_carry.clear();
    // The bytes before this hold no line end a block could be cut after: each byte is looked at
    // once however long its line, which keeps a line of a gigabyte linear.
    std::size_t scanned = 0;
    for (;;) {
        // Up to the block's size, or a block more for a line longer than that: the blocks are
        // the same whatever buffers they are read into.
        const std::size_t wanted = filled < m_blockBytes ? m_blockBytes - filled : m_blockBytes;
        if (buffer.size() < filled + wanted)
            buffer.resize(filled + wanted);
        if (IoOperationFails(IoOperation::Read)) {
            m_end = true;
            return {{}, errno};
        }
        const ssize_t n = ::read(m_fd, buffer.data() + filled, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_end = true;
            return {{}, errno};
        }
        if (n == 0) {
            m_end = true;
            return {std::string_view(buffer.data(), filled), std::nullopt};
        }
        filled += static_cast<std::size_t>(n);
        if (filled < m_blockBytes)
            continue;
        // Cut after the last line end; a CR at the very end may be the first half of a CR LF.
        const std::size_t end = buffer[filled - 1] == '\r' ? filled - 1 : filled;
        std::size_t cut = end;
        while (cut > scanned && buffer[cut - 1] != '\n' && buffer[cut - 1] != '\r')
            --cut;
        if (cut == scanned) {
            scanned = end;
            continue;  // one line longer than the block: read on
        }
        m_carry.assign(buffer.data() + cut, filled - cut);
        return {std::string_view(buffer.data(), cut), std::nullopt};
    }
}

std::optional<int> ReadLineBlocks(int fd, std::size_t blockBytes,
                                  const std::function<bool(std::string_view block)>& block) {
    LineBlockReader reader(fd, blockBytes);
    std::string buffer;
    for (;;) {
        const LineBlockReader::Block next = reader.Next(buffer);
        if (next.error)
            return next.error;
        if (next.bytes.empty() || !block(next.bytes))
            return std::nullopt;
    }
}

OutputSpool::OutputSpool(std::size_t memoryLimit)
    : m_memoryLimit(memoryLimit), m_blockBytes(std::min(memoryLimit, SpoolWriteBlock)) {}

OutputSpool::~OutputSpool() {
    if (m_file)
        std::fclose(m_file);
}

bool OutputSpool::WriteStraightTo(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // What goes to the null device is gone whether it is held back or not.
    if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {
        m_straight = fd;
        m_straightStart = -1;
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    // A file opened for appending is written at its end wherever its offset stands; any other
    // must stand at its end, or its later bytes would be overwritten beyond taking back.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    if ((flags & O_APPEND) == 0) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || at != st.st_size)
            return false;
    }
    m_straight = fd;
    m_straightStart = st.st_size;
    return true;
}

void OutputSpool::Discard() {
    std::string().swap(m_memory);
    m_error.reset();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_straight >= 0 && m_straightStart >= 0) {
        if (::ftruncate(m_straight, static_cast<off_t>(m_straightStart)) == 0)
            ::lseek(m_straight, static_cast<off_t>(m_straightStart), SEEK_SET);
    }
}

std::optional<int> OutputSpool::fail(int errorNumber) {
    m_error = errorNumber;
    return m_error;
}

std::optional<int> OutputSpool::flush() {
    int fd = m_straight;
    if (fd < 0) {
        if (!m_file && !(m_file = std::tmpfile()))
            return fail(errno);
        fd = ::fileno(m_file);
        // A read back leaves the offset anywhere.
        if (::lseek(fd, 0, SEEK_END) < 0)
            return fail(errno);
    }
    if (m_memory.empty())
        return std::nullopt;
    if (!writeAll(fd, m_memory))
        return fail(errno);
    // The memory held before the file was made is given back; a block's is kept for the next.
    if (m_memory.capacity() > m_blockBytes)
        std::string().swap(m_memory);
    else
        m_memory.clear();
    return std::nullopt;
}

std::optional<int> OutputSpool::Write(std::string_view bytes) {
    if (m_error)
        return m_error;
    const bool toFile = m_file || m_straight >= 0;
    // A piece as large as a batch's block of table goes to the file as it is, after what is
    // held: gathering it would only copy it once more.
    constexpr std::size_t straightPiece = std::size_t{64} << 10;
    if (toFile && bytes.size() >= straightPiece) {
        if (const std::optional<int> error = flush())
            return error;
        if (!writeAll(m_straight >= 0 ? m_straight : ::fileno(m_file), bytes))
            return fail(errno);
        return std::nullopt;
    }
    const std::size_t limit = toFile ? m_blockBytes : m_memoryLimit;
    if (m_memory.size() + bytes.size() <= limit) {
        // Reserved whole at once: growing step by step would copy the bytes again and again.
        if (m_memory.capacity() < limit && limit <= kSpoolReserveLimit)
            m_memory.reserve(limit);
        m_memory += bytes;
        return std::nullopt;
    }
    if (const std::optional<int> error = flush())
        return error;
    if (bytes.size() < m_blockBytes) {
        m_memory.reserve(m_blockBytes);
        m_memory += bytes;
        return std::nullopt;
    }
    if (!writeAll(m_straight >= 0 ? m_straight : ::fileno(m_file), bytes))
        return fail(errno);
    return std::nullopt;
}

std::optional<int> OutputSpool::CopyTo(int fd) {
    if (m_error)
        return m_error;
    if (m_straight >= 0)
        return flush();
    if (!m_file) {
        if (!writeAll(fd, m_memory))
            return errno;
        return std::nullopt;
    }
    if (const std::optional<int> error = flush())
        return error;
    // The kernel copies the file to the descriptor without passing it through this process;
    // where it cannot (an old kernel, a descriptor it does not take), the bytes are read back.
    const int from = ::fileno(m_file);
    if (IoOperationFails(IoOperation::Write))
        return errno;
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::sendfile(fd, from, &at, std::size_t{1} << 30);
        if (n > 0)
            continue;
        if (n == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if ((errno != EINVAL && errno != ENOSYS) || at != 0)
            return errno;
        break;
    }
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

std::optional<int> OutputSpool::ReadLineBlocks(
    std::size_t blockBytes, const std::function<bool(std::string_view block)>& block) {
    if (m_error)
        return m_error;
    if (m_straight >= 0)
        return EBADF;
    // Read through the file even when all is still in memory: one way, whatever the size.
    if (const std::optional<int> error = flush())
        return error;
    const int fd = ::fileno(m_file);
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    return trimelan::ReadLineBlocks(fd, blockBytes, block);
}

std::string SavedFilePath(const std::string& path) {
    FileLocation location;
    if (LocateFile(path, location) != 0)
        return path;
    return location.folder + location.name;
}

FileStamp StatFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace trimelan
