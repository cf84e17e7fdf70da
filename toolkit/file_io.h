// Reading and writing whole text files as lists of lines, the one way the core touches files.
//
// Lines end at CR LF, a lone LF or a lone CR when read, and every line is written with CR LF.
// A write replaces the file atomically: the lines go to a temporary file in the same directory,
// which is flushed to disk and then renamed over the old file, so a crash, a full disk or a
// failed write leaves either the old file or the new one, never a part of either.
//
// Paths are the file system's own bytes (not code page 1251); the lines are whatever bytes the
// file holds. Every low-level operation passes one seam that tests can make fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

using Lines = std::vector<std::string>;

// A failed file operation: which file, and the system's error number.
struct FileError {
    std::string path;
    int errorNumber = 0;
};

// The reason of a file error in Russian, as code page 1251 text.
std::string FileErrorReason(const FileError& error);

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    Lines lines;      // the file's lines when status is Ok
    FileError error;  // the failure when status is Failed
};

// Reads the whole file. A file that does not exist is Missing, not an error.
ReadResult ReadTextLines(const std::string& path);

struct BytesResult {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;  // the file's bytes when status is Ok
    FileError error;    // the failure when status is Failed
};
// The whole file as it is, for the readers that are not line based. A file longer than maxBytes
// (or a device that never ends) is not read to its end: it fails with EFBIG.
BytesResult ReadFileBytes(const std::string& path, std::size_t maxBytes = SIZE_MAX);
// Splits bytes into lines at CR LF, LF and CR; a final line end adds no empty line.
Lines SplitLines(std::string_view bytes);
// Joins lines, each followed by CR LF.
std::string JoinLines(const Lines& lines);

// Reads an open file descriptor to its end in blocks of whole lines, handing each block to
// `block` (which returns false to stop early): every block ends right after a line end, except
// the last one, which holds what follows the last line end. A CR LF is never cut in two. A line
// longer than blockBytes makes its block as long as the line. The descriptor stays open.
// nullopt when the file was read to its end or `block` stopped it, else the read error.
std::optional<int> ReadLineBlocks(int fd, std::size_t blockBytes,
                                  const std::function<bool(std::string_view block)>& block);
// Opens a file for ReadLineBlocks: the descriptor, or the error (ENOENT for a missing file,
// EISDIR for a folder).
struct OpenedFile {
    int fd = -1;
    std::optional<FileError> error;
};
OpenedFile OpenForReading(const std::string& path);
void CloseFile(int fd);

// A file written piece by piece and replaced atomically at the end, as WriteBytesAtomic does at
// once: the pieces go to a temporary file beside it, which Commit flushes to disk and renames
// over the file. Until Commit succeeds the old file is untouched; a writer destroyed without
// Commit, or after a failure, removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file. nullopt on success.
    std::optional<FileError> Open();
    std::optional<FileError> Write(std::string_view bytes);
    std::optional<FileError> Commit();
    // Removes the temporary file; the old file stays as it was.
    void Discard();

private:
    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
};

// Bytes held back until they are known to be complete, then copied out at once: in memory up
// to a limit, beyond it in an unnamed temporary file that disappears with the spool.
class OutputSpool {
public:
    explicit OutputSpool(std::size_t memoryLimit = std::size_t{16} << 20);
    ~OutputSpool();
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    // errno when the bytes could not be kept.
    std::optional<int> Write(std::string_view bytes);
    // Everything written so far, to the descriptor; errno on failure.
    std::optional<int> CopyTo(int fd);

private:
    std::size_t m_memoryLimit;
    std::string m_memory;
    std::FILE* m_file = nullptr;
};

// Replaces the file with the lines, atomically. nullopt on success.
std::optional<FileError> WriteTextLinesAtomic(const std::string& path, const Lines& lines);
std::optional<FileError> WriteBytesAtomic(const std::string& path, std::string_view bytes);

// Size and modification time, to notice a file changed by someone else.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StatFile(const std::string& path);

// The fault seam. Each open, read, write, flush, rename and close counts as one operation; a plan
// makes the operation numbered failAt (from 1) fail, and with failOnward every one after it too.
enum class IoOperation { Open, Read, Write, Flush, Rename, Close };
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

}  // namespace trimelan
