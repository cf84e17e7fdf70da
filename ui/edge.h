// The edge between the core and Qt, for the window and the print module: code page 1251 and
// UTF-8 text and the core's file paths as QString, its dates as QDate, and the core's file error
// messages for the window. The conversions are the core's own (toolkit/cp1251.h,
// toolkit/file_error_text.h); the core never uses this.
#pragma once

#include "toolkit/date.h"
#include "toolkit/file_error_text.h"
#include "toolkit/file_lines.h"

#include <QDate>
#include <QString>

#include <string>
#include <string_view>

namespace trimelan {

// Code page 1251 bytes to Unicode; every byte has a character.
QString fromCp1251(std::string_view bytes);
// Unicode to code page 1251; a character the code page lacks becomes "?".
std::string toCp1251(const QString& text);

// UTF-8 text (the documents' texts, the print job's lines) both ways; a malformed sequence
// becomes U+FFFD.
QString fromUtf8(std::string_view utf8);
std::string toUtf8(const QString& text);

// The core's paths are the file system's own bytes.
QString pathToQString(const std::string& path);
std::string pathFromQString(const QString& path);

// Dates both ways. A QDate the core cannot hold (invalid, or a year outside 1..65535) becomes
// the invalid date 0.0.0; a CalDate that is no date of the calendar becomes an invalid QDate.
CalDate calDateOf(const QDate& date);
QDate qDateOf(CalDate date);

// "Не удалось прочитать файл «…»: причина." and its writing twin, the path as the file system
// spells it.
QString fileErrorText(const FileError& error, FileAction action);

}  // namespace trimelan
