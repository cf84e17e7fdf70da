// Writes a sheet as a file: .xlsx through libxlsxwriter, .ods as an OpenDocument package zipped
// by libzip, .csv by CsvFromSheet. The file is replaced atomically, as every file of the program:
// a failure leaves the old file as it was. Number formats of the cells are kept in .xlsx; .ods
// keeps the values, with dates as date cells shown dd.mm.yyyy.
#pragma once

#include "documents/csv_writer.h"
#include "documents/sheet.h"

#include <optional>
#include <string>

namespace trimelan::documents {

// The bytes of an .ods file of the sheet; nullopt when memory runs out. Control characters other
// than tab and line feed cannot be written in XML and are left out of texts.
std::optional<std::string> OdsFromSheet(const Sheet& sheet);

std::optional<DocumentError> WriteSheetFile(const std::string& path, SheetFormat format,
                                            const Sheet& sheet,
                                            CsvEncoding encoding = CsvEncoding::Cp1251);

}  // namespace trimelan::documents
