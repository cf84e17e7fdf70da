// The clerk's message about a file that could not be read or written, in code page 1251:
// «Не удалось прочитать файл "путь": причина.» and its writing twin.
#pragma once

#include "toolkit/file_lines.h"

#include <string>
#include <string_view>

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
// code page lacks) and its control characters escaped.
std::string FileErrorText(const FileError& error, FileAction action);

// A text as a message shows it: every control character escaped, so that a file name holding a
// line end or an escape sequence can neither split the message nor drive the terminal: \n, \r,
// \t, the others in octal (\033), and the C1 controls of UTF-8 (U+0080..U+009F) by their bytes
// in octal (\302\233). With keepLineBreaks, "\n" stays: a message of several lines.
std::string EscapedControls(std::string_view text, bool keepLineBreaks = false);

}  // namespace trimelan
