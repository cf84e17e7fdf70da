// The first sheet of an old binary workbook (.xls, BIFF 2-8) read with libfreexl: texts as UTF-8,
// numbers, and date cells as day numbers. Such a book is read only; it is saved as .xlsx.
#pragma once

#include "documents/sheet.h"

#include <string>
#include <variant>

namespace trimelan::documents {

// The reason (UTF-8) when the file is not a readable .xls workbook.
std::variant<Sheet, std::string> ReadXlsSheet(const std::string& path);

}  // namespace trimelan::documents
