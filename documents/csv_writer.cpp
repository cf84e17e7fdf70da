/*
 * Builds CSV text by appending to one string. Each cell goes through three steps in a fixed order:
 * its kind decides the text, the text is recoded if cp1251 is wanted, and quoting comes last. The
 * byte order mark is written by the whole-sheet call alone, so code that writes row by row has to
 * put it first itself.
 */
#include "documents/csv_writer.h"

#include "toolkit/cp1251.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trimelan::documents {

namespace {

std::string numberText(double value, char separator) {
    // The bound keeps the cast inside the range of int64. Without this branch 100000 would come
    // out as the shorter 1e+05.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return std::to_string(static_cast<std::int64_t>(value));
    // std::to_chars, unlike printf, ignores the locale: the window runs under the clerk's.
    char buffer[32];
    // The shortest text that reads back as the same double fits the buffer. No terminating zero is
    // written, so the string is cut at the returned end.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (separator == ';') {
        for (char& c : text) {
            if (c == '.')
                c = ',';
        }
    }
    return text;
}

std::string dateText(double dayNumber) {
    const std::optional<CalDate> date = DateOfDayNumber(dayNumber);
    if (!date)
        return numberText(dayNumber, '.');
    std::string text = FormatDate(*date).text;
    // floor keeps the fraction from going below zero for negative day numbers. A fraction of 0.75
    // gives 64800 seconds, printed as 18:00:00; a whole day number stays a bare date.
    const double fraction = dayNumber - std::floor(dayNumber);
    const auto seconds = static_cast<int>(std::lround(fraction * 86400));
    if (seconds > 0 && seconds < 86400) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        text += buffer;
    }
    return text;
}

std::string fieldText(const SheetCell& cell, char separator) {
    switch (cell.kind) {
        case CellKind::Text:
            return cell.text;
        case CellKind::Number:
            return numberText(cell.number, separator);
        case CellKind::Date:
            return dateText(cell.number);
        case CellKind::Empty:
            break;
    }
    return {};
}

// A quote inside a quoted field is doubled: a"b is written as "a""b". With «;» as the separator
// the number 2,5 holds a comma and so is quoted too.
void appendField(std::string& out, const std::string& text, char separator) {
    // Commas and tabs are quoted whatever the separator, so that a reader guessing the separator
    // from the first line cannot take them for it.
    const bool quote = text.find_first_of(std::string{separator, ',', '\t', '"', '\r', '\n'}) !=
                           std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

// A row shorter than `columns` is filled up with empty fields; cells beyond `columns` are left
// out.
void AppendCsvRow(std::string& out, const std::vector<SheetCell>& cells, std::size_t columns,
                  CsvEncoding encoding, char separator) {
    static const SheetCell empty;
    for (std::size_t column = 0; column < columns; ++column) {
        if (column > 0)
            out += separator;
        const std::string text =
            fieldText(column < cells.size() ? cells[column] : empty, separator);
        // cp1251 keeps the ASCII codes, so the quoting test works the same on recoded bytes.
        appendField(out, encoding == CsvEncoding::Cp1251 ? Cp1251FromUtf8(text) : text, separator);
    }
    out += "\r\n";
}

std::string CsvFromSheet(const Sheet& sheet, CsvEncoding encoding, char separator) {
    const std::size_t columns = sheet.columnCount();
    std::string out;
    if (encoding == CsvEncoding::Utf8WithBom)
        out += CsvByteOrderMark;
    for (const std::vector<SheetCell>& cells : sheet.rows)
        AppendCsvRow(out, cells, columns, encoding, separator);
    return out;
}

}  // namespace trimelan::documents
