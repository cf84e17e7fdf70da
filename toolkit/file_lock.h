// The lock of a data folder and the read-modify-write of the shared files kept there.
//
// Several programs may share one folder of holiday years and settings (an office share, a
// window left open beside scripts). Every save of such a file takes the folder's lock, reads the
// file afresh, applies only its own change, writes the file atomically and lets the lock go, so
// no save undoes what another program saved meanwhile. Readers take no lock: the atomic rename
// keeps every read whole.
//
// The lock is a write lock over the first byte of the empty file ".trimelan.lock" in the folder
// of the file itself (a symbolic link's target, where its owner links it into a shared folder;
// links of a folder others may change lead nowhere else, toolkit/file_io.h): an open file
// description lock where the system has them (so two saves of one process exclude each other
// too), a classic POSIX record lock otherwise. Such locks work on local disks and on NFSv4 and
// SMB mounts, and the lock of a killed process goes with it. The lock file is opened in the
// folder itself and never through a link; anything but a regular file there is refused. Waiting
// is bounded (LockWait); then the save fails with ErrorLockTimeout, naming the lock file and,
// where the system tells it, the process holding it.
#pragma once

#include "toolkit/file_io.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

inline constexpr std::string_view LockFileName = ".trimelan.lock";
inline constexpr std::chrono::milliseconds LockWait{10000};

// A held folder lock; released when destroyed.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_fd >= 0; }
    void release();

private:
    friend std::optional<FileError> LockFolderOf(const std::string&, FolderLock&,
                                                 std::chrono::milliseconds);
    int m_fd = -1;
};

// A write lock over the whole open file, without waiting (see above); false when it is taken.
bool TryLockWholeFile(int fd);

// The lock file of the folder that holds the file a save of `path` replaces (SavedFilePath: a
// symbolic link's target), in that folder as the path or the link names it.
std::string LockFilePathFor(const std::string& path);
// Takes the lock of the folder that holds `file`, waiting at most `wait`; the lock file is made
// when missing, writable for all so that every user of a shared folder can take it. An error of
// the lock file names it (FileError::folderLock); a link to `file` that may not be followed, and
// a folder that takes no new file, are errors of `file`.
std::optional<FileError> LockFolderOf(const std::string& file, FolderLock& lock,
                                      std::chrono::milliseconds wait = LockWait);

// Changes the lines it is given and says whether it changed anything.
using LinesEdit = std::function<bool(Lines& lines)>;
struct EditResult {
    std::optional<FileError> error;
    Lines lines;              // the file's lines after the edit (when there is no error)
    FileStamp stamp;          // the file's stamp after the edit, taken under the lock
    bool written = false;     // whether the file was written
    bool readFailed = false;  // the error is the file's read error (else the lock's or write's)
};
// The read-modify-write of a small shared file: under the folder's lock, reads the file (a
// missing one has no lines), applies the edit, writes the lines atomically when the edit changed
// them, and lets the lock go. A file that cannot be read is left as it is, with its read error.
EditResult EditFileLocked(const std::string& path, const LinesEdit& edit,
                          std::chrono::milliseconds wait = LockWait);

}  // namespace trimelan
