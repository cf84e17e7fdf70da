// The first sheet of an .xlsx or .ods workbook, read from the package's XML parts with libzip
// and expat, each part as a stream.
//
// Read here rather than through a library's document model, which in Debian 12 drops the inline
// strings that common writers use for every text and cannot follow a package's absolute part
// names, so that a sheet written by them would come out empty; it also tells date cells of an
// .ods file from numbers only here.
#pragma once

#include "documents/sheet.h"

#include <string>
#include <string_view>
#include <variant>

namespace trimelan::documents {

// The reason (UTF-8) when the bytes are not a readable workbook of that format.
std::variant<Sheet, std::string> ReadXlsxSheet(std::string_view bytes);
std::variant<Sheet, std::string> ReadOdsSheet(std::string_view bytes);
// The same from an open file, read as it is needed rather than whole.
std::variant<Sheet, std::string> ReadXlsxSheetFile(int fd);
std::variant<Sheet, std::string> ReadOdsSheetFile(int fd);

}  // namespace trimelan::documents
