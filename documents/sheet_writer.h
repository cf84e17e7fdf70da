// Writes a sheet as a file: .xlsx through libxlsxwriter (in its constant-memory mode), .ods as an
// OpenDocument package zipped by libzip, .csv by the rows of csv_writer. The file is replaced
// atomically, as every file of the program: a failure leaves the old file as it was. Number formats
// of the cells are kept in .xlsx; .ods keeps the values, with dates as date cells shown dd.mm.yyyy.
#pragma once

#include "documents/csv_writer.h"
#include "documents/sheet.h"

#include <memory>
#include <optional>
#include <string>

namespace trimelan::documents {

// The bytes of an .ods file of the sheet; nullopt when memory runs out. Control characters other
// than tab and line feed cannot be written in XML and are left out of texts.
std::optional<std::string> OdsFromSheet(const Sheet& sheet);

// A sheet written a row at a time, so that it need not be held: rows that hold cells, in order
// (the empty ones between them are the writer's). The file is replaced by Finish; a writer given
// up before leaves nothing.
class SheetRowWriter {
public:
    virtual ~SheetRowWriter() = default;
    // Before the first row: the sheet's name and the width of its widest row.
    virtual std::optional<DocumentError> Begin(const std::string& name, std::size_t columns) = 0;
    virtual std::optional<DocumentError> Row(std::size_t row,
                                             const std::vector<SheetCell>& cells) = 0;
    virtual std::optional<DocumentError> Finish() = 0;
};
std::unique_ptr<SheetRowWriter> SheetFileWriter(const std::string& path, SheetFormat format,
                                                CsvEncoding encoding);

std::optional<DocumentError> WriteSheetFile(const std::string& path, SheetFormat format,
                                            const Sheet& sheet,
                                            CsvEncoding encoding = CsvEncoding::Cp1251);

}  // namespace trimelan::documents
