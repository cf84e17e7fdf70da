// A spreadsheet's first sheet as the batch reads and writes it: rows of typed cells, the sheet's
// name, and what went wrong when a file could not be read or written.
//
// Texts here are UTF-8, as spreadsheets hold them; only the batch's own columns pass through the
// calculator's code page 1251. A date cell holds a day number counted from 30.12.1899 (day 0),
// the count both xlsx and ods files use for every date from 01.03.1900 on; earlier dates get
// negative numbers, and a fraction is the time of day.
#pragma once

#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::documents {

enum class CellKind : std::uint8_t { Empty, Text, Number, Date };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    double number = 0;         // Number; Date: the day number
    std::string text;          // Text, UTF-8
    std::string numberFormat;  // how the file showed a Number or Date cell; may be empty

    static SheetCell Text(std::string value);
    static SheetCell Number(double value);
    static SheetCell Date(CalDate date);
    friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

struct Sheet {
    std::string name;  // UTF-8; "" for a CSV file, which has no sheet names
    std::vector<std::vector<SheetCell>> rows;

    const SheetCell& cell(std::size_t row, std::size_t column) const;
    SheetCell& setCell(std::size_t row, std::size_t column, SheetCell value);
    // One past the last column that holds a cell in any row.
    std::size_t columnCount() const;
};

// Xls, an old binary workbook, is read only.
enum class SheetFormat : std::uint8_t { Xlsx, Ods, Csv, Xls };

// The format a file name's extension names (case does not matter); nullopt for any other.
std::optional<SheetFormat> SheetFormatOfPath(std::string_view path);
// The format of --format: "xlsx", "ods" or "csv" (what can be written).
std::optional<SheetFormat> SheetFormatOfName(std::string_view name);

// "A1" for row 0, column 0; "AA10" for row 9, column 26.
std::string CellName(std::size_t row, std::size_t column);

// The day number of a date and back; nullopt for an invalid date or one outside
// 01.01.1583..31.12.9999. The time of a day number is dropped.
std::optional<std::int64_t> DayNumberOfDate(CalDate date);
std::optional<CalDate> DateOfDayNumber(double dayNumber);

// What went wrong with a spreadsheet file, in UTF-8: the file, the sheet and the cell when they
// are known, and the reason. Text() joins them into the one line the clerk reads.
struct DocumentError {
    std::string file;
    std::string sheet;
    std::string cell;
    std::string reason;

    std::string Text() const;
};

}  // namespace trimelan::documents
