/*
 * Composes the Russian message for a failed file read or write by placing the path between two
 * pieces of fixed wording.
 */
#include "toolkit/file_error_text.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

namespace trimelan {

FileErrorWords FileErrorWording(const FileError& error, FileAction action) {
    FileErrorWords words;
    words.beforePath = "Не удалось "_cp;
    words.beforePath += action == FileAction::Read ? "прочитать"_cp : "записать"_cp;
    words.beforePath += " файл «"_cp;
    words.afterPath = "»: "_cp;
    words.afterPath += FileErrorReason(error);
    words.afterPath += '.';
    return words;
}

std::string FileErrorText(const FileError& error, FileAction action) {
    const FileErrorWords words = FileErrorWording(error, action);
    // Only the path is converted: the words are code page 1251 already, and reading them as UTF-8
    // would garble them.
    return words.beforePath + Cp1251FromUtf8(error.path) + words.afterPath;
}

}  // namespace trimelan
