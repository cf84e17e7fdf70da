// The code pages of spreadsheet texts: cells are Unicode (UTF-8), the calculator's texts code page
// 1251, and a CSV file may be either.
#pragma once

#include <string>
#include <string_view>

namespace trimelan::documents {

std::string Utf8FromCp1251(std::string_view cp1251);
// A character that code page 1251 lacks becomes "?".
std::string Cp1251FromUtf8(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);

}  // namespace trimelan::documents
