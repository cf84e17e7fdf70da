// The spreadsheet readers on any bytes: .xlsx, .ods and .csv give a sheet or a reason, never a
// crash; a sheet they give comes back from CSV (UTF-8 with a byte order mark) with every text cell
// as it was, and from .ods with every cell as it was (dates to the day; texts that XML can
// carry), its own .ods always reading again.
//
// Input: a byte choosing the format (its value modulo 3: xlsx, ods, csv), then the file's bytes.
#include "documents/csv_writer.h"
#include "documents/sheet_reader.h"
#include "documents/sheet_writer.h"
#include "documents/text_code.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

using namespace trimelan::documents;
using fuzz_support::Check;

namespace {

// UTF-8 without the characters that XML 1.0 cannot carry: controls other than tab and line feed,
// U+FFFE and U+FFFF.
bool fitsXml(const std::string& text) {
    return IsValidUtf8(text) && text.find("\xEF\xBF\xBE") == std::string::npos &&
           text.find("\xEF\xBF\xBF") == std::string::npos &&
           std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';
           });
}

void checkOdsRoundTrip(const Sheet& sheet) {
    const std::optional<std::string> ods = OdsFromSheet(sheet);
    Check(ods.has_value(), "the sheet is written as .ods");
    const auto again = ReadSheetBytes(*ods, "again", SheetFormat::Ods);
    Check(std::holds_alternative<Sheet>(again), "its own .ods reads again");
    const Sheet& back = std::get<Sheet>(again);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const SheetCell& cell = sheet.rows[r][c];
            const SheetCell& read = back.cell(r, c);
            if (cell.kind == CellKind::Date && DateOfDayNumber(cell.number))
                Check(read.kind == CellKind::Date &&
                          DateOfDayNumber(read.number) == DateOfDayNumber(cell.number),
                      "a date cell survives .ods");
            else if (cell.kind == CellKind::Number && std::isfinite(cell.number))
                Check(read.kind == CellKind::Number && read.number == cell.number,
                      "a number survives .ods");
            else if (cell.kind == CellKind::Text && fitsXml(cell.text))
                Check(read == cell, "a text cell survives .ods");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr SheetFormat formats[] = {SheetFormat::Xlsx, SheetFormat::Ods, SheetFormat::Csv};
    const SheetFormat format = formats[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto read = ReadSheetBytes(bytes, "fuzz", format);
    if (const DocumentError* error = std::get_if<DocumentError>(&read)) {
        Check(!error->reason.empty(), "a failure says why");
        return 0;
    }
    const Sheet& sheet = std::get<Sheet>(read);
    const auto again =
        ReadSheetBytes(CsvFromSheet(sheet, CsvEncoding::Utf8WithBom), "again", SheetFormat::Csv);
    Check(std::holds_alternative<Sheet>(again), "its own CSV reads again");
    const Sheet& back = std::get<Sheet>(again);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const SheetCell& cell = sheet.rows[r][c];
            if (cell.kind == CellKind::Text && !cell.text.empty())
                Check(back.cell(r, c) == cell, "a text cell survives CSV");
        }
    }
    checkOdsRoundTrip(sheet);
    return 0;
}
