// The two names most of the program needs of its files: the lines of a text file, and the error
// of a failed file operation. Reading and writing them is toolkit/file_io.h.
#pragma once

#include <string>
#include <vector>

namespace trimelan {

// A text file's lines without their line ends, each the file's own bytes.
using Lines = std::vector<std::string>;

// A failed file operation: which file, and the system's error number or one of the program's
// own reasons (toolkit/file_io.h).
struct FileError {
    std::string path;
    int errorNumber = 0;
    // The path is a data folder's lock file (toolkit/file_lock.h), not the file read or saved.
    bool folderLock = false;
    // Of a lock held too long: the process holding it where the system tells it (else 0) and
    // its user's name (empty when unknown).
    int lockHolder = 0;
    std::string lockHolderUser{};
};

}  // namespace trimelan
