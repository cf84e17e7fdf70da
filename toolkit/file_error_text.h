// The clerk's message about a file that could not be read or written, in code page 1251:
// «Не удалось прочитать файл "путь": причина.» and its writing twin.
#pragma once

#include "toolkit/file_lines.h"

#include <string>

namespace trimelan {

enum class FileAction { Read, Write };

// The message's words before and after the path. A path is the file system's bytes (UTF-8 on
// this system), not code page 1251, so the caller puts it in, spelled for its own output.
struct FileErrorWords {
    std::string beforePath;
    std::string afterPath;
};
FileErrorWords FileErrorWording(const FileError& error, FileAction action);

// The whole message in code page 1251, the path converted from UTF-8 ("?" for a character the
// code page lacks).
std::string FileErrorText(const FileError& error, FileAction action);

}  // namespace trimelan
