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
