/*
 * Holds the basic operations on a sheet and its cells: building typed cells, reading and growing
 * rows, and converting between dates and day numbers, positions and cell names, file names and
 * formats. Rows may differ in length, so reading outside them gives an empty cell, while writing
 * extends them. Date cells and both date conversions count from the same day zero.
 */
#include "documents/sheet.h"

#include <cmath>

namespace trimelan::documents {

namespace {

// Day 1 is 31.12.1899, and 01.03.1900 is day 61.
constexpr CalDate kDayZero{30, 12, 1899};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

}  // namespace

SheetCell SheetCell::Text(std::string value) {
    SheetCell cell;
    cell.kind = CellKind::Text;
    cell.text = std::move(value);
    return cell;
}

SheetCell SheetCell::Number(double value) {
    SheetCell cell;
    cell.kind = CellKind::Number;
    cell.number = value;
    return cell;
}

SheetCell SheetCell::Date(CalDate date) {
    SheetCell cell;
    cell.kind = CellKind::Date;
    // A date without a day number is stored as 0, the same as 30.12.1899; callers that must tell
    // them apart ask DayNumberOfDate first.
    cell.number = static_cast<double>(DayNumberOfDate(date).value_or(0));
    return cell;
}

const SheetCell& Sheet::cell(std::size_t row, std::size_t column) const {
    static const SheetCell empty;
    if (row >= rows.size() || column >= rows[row].size())
        return empty;
    return rows[row][column];
}

// Grows the sheet as needed and never shortens it. Growth can move cells, so references obtained
// earlier may become invalid.
SheetCell& Sheet::setCell(std::size_t row, std::size_t column, SheetCell value) {
    if (row >= rows.size())
        rows.resize(row + 1);
    std::vector<SheetCell>& cells = rows[row];
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = std::move(value);
    return cells[column];
}

std::size_t Sheet::columnCount() const {
    std::size_t count = 0;
    for (const std::vector<SheetCell>& cells : rows) {
        // Scans from the right and only down to the widest column found so far: five cells with
        // the last two empty give 3, and a later row of three cells is not examined.
        for (std::size_t c = cells.size(); c > count; --c) {
            if (cells[c - 1].kind != CellKind::Empty) {
                count = c;
                break;
            }
        }
    }
    return count;
}

std::optional<SheetFormat> SheetFormatOfPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    if (equalsIgnoringCase(path.substr(dot + 1), "xls"))
        return SheetFormat::Xls;
    return SheetFormatOfName(path.substr(dot + 1));
}

std::optional<SheetFormat> SheetFormatOfName(std::string_view name) {
    if (equalsIgnoringCase(name, "xlsx"))
        return SheetFormat::Xlsx;
    if (equalsIgnoringCase(name, "ods"))
        return SheetFormat::Ods;
    if (equalsIgnoringCase(name, "csv"))
        return SheetFormat::Csv;
    return std::nullopt;
}

std::string CellName(std::size_t row, std::size_t column) {
    std::string letters;
    // Letters have no zero digit, hence the c - 1 in both places. Column 26 starts with c = 27,
    // gives 'A', then c = 1 gives 'A' again: "AA". Column 701 gives "ZZ".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

std::optional<std::int64_t> DayNumberOfDate(CalDate date) {
    if (date.Year < MinYear || date.Year > 9999)
        return std::nullopt;
    const std::optional<std::int32_t> days = DaysBetween(kDayZero, date);
    if (!days)
        return std::nullopt;
    return *days;
}

std::optional<CalDate> DateOfDayNumber(double dayNumber) {
    // 01.01.1583 is day -115780, 31.12.9999 day 2958465.
    if (!std::isfinite(dayNumber) || dayNumber < -115780 || dayNumber >= 2958466)
        return std::nullopt;
    // Rounds towards the earlier day, so -0.25 falls on day -1 rather than day 0. The range check
    // above keeps the cast within 32 bits.
    const auto days = static_cast<std::int32_t>(std::floor(dayNumber));
    return days >= 0 ? AddDays(kDayZero, days) : SubtractDays(kDayZero, -days);
}

std::string DocumentError::Text() const {
    std::string text = "файл «" + file + "»";
    if (!sheet.empty())
        text += ", лист «" + sheet + "»";
    if (!cell.empty())
        text += ", ячейка " + cell;
    return text + ": " + reason;
}

}  // namespace trimelan::documents
