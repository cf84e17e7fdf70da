// Reads the first sheet of a spreadsheet file: .xlsx and .ods by workbook_reader, .csv here (by
// RFC 4180: liborcus's CSV parser in Debian 12 takes the CR of a CR LF line end into the last
// field and fails on a quoted last field).
//
// A CSV file is UTF-8 when it starts with a byte order mark or is valid UTF-8 throughout, code
// page 1251 otherwise; its separator is the first of «;», tab and «,» that its first line holds
// outside quotes («;» when it holds none). Every CSV cell is text.
//
// A file that is not what its format says (damaged, encrypted with a password, an old binary
// workbook, without a sheet) is an error naming the file and the reason.
#pragma once

#include "documents/sheet.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace trimelan::documents {

std::variant<Sheet, DocumentError> ReadSheetFile(const std::string& path, SheetFormat format);
// The same over bytes already read; path only names the file in an error.
std::variant<Sheet, DocumentError> ReadSheetBytes(std::string_view bytes, const std::string& path,
                                                  SheetFormat format);

// The rows of a CSV file that hold a field, in order, each handed to `sink` as it is read
// rather than gathered into a sheet.
using SheetRowSink = std::function<void(std::size_t row, const std::vector<SheetCell>& cells)>;
std::optional<DocumentError> ReadCsvRows(const std::string& path, const SheetRowSink& sink);

// The error for an open file that cannot be a workbook of that format by its first bytes (an
// old binary workbook, no zip package at all); nullopt when it may be one.
std::optional<DocumentError> RefusedWorkbookFile(int fd, const std::string& path,
                                                 SheetFormat format);

// Whether a number format shows a date: it has a day or a year outside quotes and brackets.
// Built-in formats without text come as their number (14..17, 22, 27..36, 50..58 show dates).
bool IsDateFormat(std::string_view code, std::size_t builtinId);

}  // namespace trimelan::documents
