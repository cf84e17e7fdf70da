// Reading and writing whole text files as lists of lines, the one way the core touches files.
//
// Lines end at CR LF, a lone LF or a lone CR when read, and every line is written with CR LF.
//
// Reading takes regular files only: the file is opened without blocking and checked before a
// byte is read, so a FIFO, a device, a socket or a folder is refused at once, never waited on.
// The year and settings files have a size limit (SmallFileLimit).
//
// Writing replaces a regular file atomically: the lines go to a temporary file in the file's own
// folder, which is flushed to disk and then renamed over the old file, so a crash, a full disk or
// a failed write leaves either the old file or the new one, never a part of either.
// - A symbolic link is written through: the link stays and its target is replaced in the
//   target's folder. In a folder others may change (group or others may write to it, or it
//   belongs to someone other than the process's user and root), a link may have been planted
//   there to turn the save against the user's own files: it is followed only when the link
//   and the file it reaches belong to the process's user or to root and that file lies in the
//   same folder; otherwise the save fails with ErrorForeignLink and nothing is written. Reads
//   follow links by the same rule, so a planted link cannot make a save read a foreign file
//   either. The folder is looked up once; every later step names the file inside it, so a link
//   put into the path meanwhile cannot turn the save elsewhere.
// - A character device, a FIFO or a terminal (such as /dev/stdout) is written directly, without
//   a rename; a block device, a socket and a folder are refused.
// - A file without any write permission bit (such as 0444) is refused, even for root, and so is
//   a file the process may not write to.
// - The replaced file's permissions, and its owner and group where the process may set them,
//   are kept; a new file gets 0666 less the umask.
// - The temporary name is the file's name, cut so that the whole name fits the folder's name
//   limit, followed by ".tmp-" and six characters. A save first removes the temporary files of
//   the same name that a killed save left: those older than StaleTempAge and locked by no save
//   (a save holds a lock on its temporary file while it writes it).
//
// Paths are the file system's own bytes (not code page 1251); the lines are whatever bytes the
// file holds. Every low-level operation passes one seam that tests can make fail.
#pragma once

#include "toolkit/file_lines.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

// Reasons of this program's own; negative, so that they never meet a system error number.
inline constexpr int ErrorFifo = -1;            // a FIFO (named pipe) where a file is expected
inline constexpr int ErrorDevice = -2;          // a device where a file is expected
inline constexpr int ErrorSocket = -3;          // a socket where a file is expected
inline constexpr int ErrorTooLarge = -4;        // a small file beyond SmallFileLimit
inline constexpr int ErrorReadOnlyFile = -5;    // an output without any write permission bit
inline constexpr int ErrorLockTimeout = -6;     // the folder's lock stayed taken too long
inline constexpr int ErrorNotRegularFile = -7;  // any other kind of file system object
inline constexpr int ErrorForeignLink = -8;     // a link a save may not follow (see above)
inline constexpr int ErrorSymbolicLink = -9;    // a symbolic link where only a file may be

// The reason of a file error in Russian, as code page 1251 text.
std::string FileErrorReason(const FileError& error);

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    Lines lines;      // the file's lines when status is Ok
    FileError error;  // the failure when status is Failed
};

// The small files (a year of holidays, the settings file) are refused beyond 64 MB, which no
// such file comes near, instead of filling the memory.
enum class SizeLimit { None, SmallFile };
inline constexpr std::size_t SmallFileLimit = std::size_t{64} << 20;

// Reads the whole file. A file that does not exist is Missing, not an error; anything but a
// regular file, and a small file beyond SmallFileLimit, is Failed.
ReadResult ReadTextLines(const std::string& path, SizeLimit limit = SizeLimit::None);

// For a file that must be there: the failure of its read, a missing file being ENOENT;
// nullopt when it was read.
std::optional<FileError> RequiredFileError(const std::string& path, ReadStatus status,
                                           const FileError& failure);

struct BytesResult {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;  // the file's bytes when status is Ok
    FileError error;    // the failure when status is Failed
};
// The whole file as it is, for the readers that are not line based; regular files only, as
// above. A file longer than maxBytes is not read to its end: it fails with EFBIG.
BytesResult ReadFileBytes(const std::string& path, std::size_t maxBytes = SIZE_MAX);
// Splits bytes into lines at CR LF, LF and CR; a final line end adds no empty line.
Lines SplitLines(std::string_view bytes);
// The same lines as views into the bytes, copying none.
std::vector<std::string_view> SplitLineViews(std::string_view bytes);
// Joins lines, each followed by CR LF.
std::string JoinLines(const Lines& lines);

// Reads an open file descriptor to its end in blocks of whole lines, handing each block to
// `block` (which returns false to stop early): every block ends right after a line end, except
// the last one, which holds what follows the last line end. A CR LF is never cut in two. A line
// longer than blockBytes makes its block as long as the line. The descriptor stays open.
// nullopt when the file was read to its end or `block` stopped it, else the read error.
std::optional<int> ReadLineBlocks(int fd, std::size_t blockBytes,
                                  const std::function<bool(std::string_view block)>& block);
// The blocks of ReadLineBlocks one at a time, each read into a buffer of the caller's, so that
// several blocks can be in use at once (such as by several threads).
class LineBlockReader {
public:
    LineBlockReader(int fd, std::size_t blockBytes);

    struct Block {
        std::string_view bytes;    // the block's bytes in the buffer; empty at the end of the file
        std::optional<int> error;  // errno of a failed read
    };
    // The next block, read into `buffer`, which is grown as needed and never shrunk: its size
    // is no guide to the block's.
    Block Next(std::string& buffer);

private:
    int m_fd;
    std::size_t m_blockBytes;
    std::string m_carry;  // the start of a line that the last block cut off
    bool m_end = false;
};
// Where a read or a save of a path arrives by the rules above: the folder that holds the file
// (opened for lookups only, and closed with the location) and the file's name in it.
struct FileLocation {
    FileLocation() = default;
    ~FileLocation();
    FileLocation(FileLocation&& other) noexcept;
    FileLocation& operator=(FileLocation&& other) noexcept;
    FileLocation(const FileLocation&) = delete;
    FileLocation& operator=(const FileLocation&) = delete;

    int folderFd = -1;
    std::string folder;  // the folder as the path and its links name it: "" or ending in "/"
    std::string name;
    bool exists = false;  // when false, a save creates the file
    bool direct = false;  // a device or FIFO, reached through `name` however it links there
    unsigned mode = 0;    // the file's mode, owner and group when it exists
    unsigned uid = 0;
    unsigned gid = 0;
};
// 0, or the reason the path leads nowhere a read or a save may go.
int LocateFile(const std::string& path, FileLocation& location);

// Opens a file for ReadLineBlocks: the descriptor, or the error (ENOENT for a missing file, and
// for anything but a regular file the reasons ReadTextLines gives).
struct OpenedFile {
    int fd = -1;
    std::optional<FileError> error;
};
OpenedFile OpenForReading(const std::string& path);
void CloseFile(int fd);

// A file written piece by piece and replaced atomically at the end, as WriteBytesAtomic does at
// once (by the rules above): the pieces go to a temporary file beside the file (the link's
// target), which Commit flushes to disk and renames over it. Until Commit succeeds the old file
// is untouched; a writer destroyed without Commit, or after a failure, removes its temporary
// file. A device or FIFO is written directly from Open on.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file (opens the device or FIFO). nullopt on success.
    std::optional<FileError> Open();
    std::optional<FileError> Write(std::string_view bytes);
    std::optional<FileError> Commit();
    // Removes the temporary file; the old file stays as it was.
    void Discard();

private:
    std::string m_path;
    FileLocation m_location;  // the file replaced or written: the path, or its links' target
    std::string m_temp;       // the temporary file's name in the target's folder
    int m_fd = -1;
    bool m_direct = false;  // a device or FIFO, written without a temporary file
};

// Bytes held back until they are known to be complete: in memory up to a limit, beyond it in an
// unnamed temporary file that disappears with the spool. Then they are copied out at once, or
// read back from their start in blocks of lines, as often as needed (what a run must go through
// twice without holding it). Bytes for a file (the spool's own, once it has one, or the file
// written straight) are gathered into blocks of up to the limit (at most SpoolWriteBlock) and
// written a block at a time. After a failed write every later call fails with the same error,
// until Discard.
inline constexpr std::size_t SpoolWriteBlock = std::size_t{1} << 20;
class OutputSpool {
public:
    explicit OutputSpool(std::size_t memoryLimit = std::size_t{16} << 20);
    ~OutputSpool();
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    // When `fd` is a regular file positioned at its end or opened for appending, the bytes go
    // straight into it instead, and Discard cuts them off again; the null device takes them
    // straight too. Nothing but the last block is then held back. False (and nothing changes)
    // for any other descriptor, such as a pipe or a terminal. Call it before the first Write.
    bool WriteStraightTo(int fd);
    // errno when the bytes could not be kept.
    std::optional<int> Write(std::string_view bytes);
    // Everything written so far, to the descriptor (the last block when written straight), the
    // file's part copied by the kernel; errno on failure.
    std::optional<int> CopyTo(int fd);
    // Everything written so far, from its start, through the spool's file, in blocks of whole
    // lines as ReadLineBlocks hands them; more may be written afterwards. Not for a spool
    // written straight. nullopt when all was read or `block` stopped it, else errno.
    std::optional<int> ReadLineBlocks(std::size_t blockBytes,
                                      const std::function<bool(std::string_view block)>& block);
    // Forgets the bytes; those written straight into a file are cut off it.
    void Discard();

private:
    // Writes the bytes held into the spool's file, made first when there is none.
    std::optional<int> flush();
    std::optional<int> fail(int errorNumber);

    std::size_t m_memoryLimit;
    std::size_t m_blockBytes;  // the bytes gathered for a file before they are written
    std::string m_memory;      // every byte while there is no file, else those not yet written
    std::FILE* m_file = nullptr;
    int m_straight = -1;
    std::int64_t m_straightStart = 0;  // where Discard cuts the file; -1 for the null device
    std::optional<int> m_error;
};

// A temporary file older than this, and locked by no save, was left by a killed save.
inline constexpr std::chrono::minutes StaleTempAge{10};

// Replaces the file with the lines (see above). nullopt on success.
std::optional<FileError> WriteTextLinesAtomic(const std::string& path, const Lines& lines);
std::optional<FileError> WriteBytesAtomic(const std::string& path, std::string_view bytes);

// The file a save of `path` changes: the path itself, or the last target of the symbolic links
// it names (the link's own folder joined to a relative target); the path as it is when the links
// cannot be followed.
std::string SavedFilePath(const std::string& path);

// Size and modification time, to notice a file changed by someone else.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StatFile(const std::string& path);

// The fault seam. Each open, read, write, flush, rename, close and lock counts as one operation;
// a plan makes the operation numbered failAt (from 1) fail, and with failOnward every one after
// it too.
enum class IoOperation { Open, Read, Write, Flush, Rename, Close, Lock };
struct IoFaultPlan {
    std::int64_t failAt = 0;  // 0: nothing fails
    bool failOnward = false;
    int errorNumber = 5;  // EIO
};
// Installs the plan for the calling thread and restarts the count; returns the count so far.
std::int64_t SetIoFaultPlan(const IoFaultPlan& plan);
// Operations counted on the calling thread since the last plan.
std::int64_t IoOperationCount();
// A test hook called on the calling thread with every counted operation before it runs (and
// before the plan can fail it), numbered as the plan counts; nullptr removes it. The tests that
// kill a process in the middle of a save end the process from here.
using IoOperationHook = void (*)(IoOperation operation, std::int64_t number);
void SetIoOperationHook(IoOperationHook hook);
// Counts one operation of the toolkit's file units on the seam: true when the plan makes it fail
// (errno is then set).
bool IoOperationFails(IoOperation operation);

}  // namespace trimelan
