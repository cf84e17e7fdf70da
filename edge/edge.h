// The edge between the core and Qt: the one place where code page 1251 becomes Unicode and back,
// where the core's file paths meet QString, and where file errors become the clerk's messages.
// The desktop program and the command-line tool both use it; the core never does.
#pragma once

#include "toolkit/file_io.h"

#include <QString>

#include <string>
#include <string_view>

namespace trimelan {

// Code page 1251 bytes to Unicode; every byte has a character.
QString fromCp1251(std::string_view bytes);
// Unicode to code page 1251; a character the code page lacks becomes "?".
std::string toCp1251(const QString& text);

// The core's paths are the file system's own bytes.
QString pathToQString(const std::string& path);
std::string pathFromQString(const QString& path);

// "Не удалось прочитать файл «…»: причина." and its writing twin.
enum class FileAction { Read, Write };
QString fileErrorText(const FileError& error, FileAction action);

}  // namespace trimelan
