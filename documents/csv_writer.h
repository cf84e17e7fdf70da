// A sheet as CSV text by RFC 4180: every row with as many fields as the widest row, CR LF after
// each, a field quoted when it holds the separator, a comma, a tab, a quote, a line end or blanks
// at its ends.
// Dates are dd.mm.yyyy; with «;» as the separator, as Russian spreadsheets use it, a fraction
// has a decimal comma.
#pragma once

#include "documents/sheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace trimelan::documents {

enum class CsvEncoding : std::uint8_t { Cp1251, Utf8WithBom };

inline constexpr std::string_view CsvByteOrderMark = "\xEF\xBB\xBF";

std::string CsvFromSheet(const Sheet& sheet, CsvEncoding encoding, char separator = ';');
// One row of `columns` fields, CR LF after it, for a sheet written a row at a time.
void AppendCsvRow(std::string& out, const std::vector<SheetCell>& cells, std::size_t columns,
                  CsvEncoding encoding, char separator = ';');

}  // namespace trimelan::documents
