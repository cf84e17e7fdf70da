#include "documents/sheet_batch.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_error_text.h"
#include "toolkit/str.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace trimelan::documents {

namespace {

constexpr std::size_t kRowColumn = 0;
constexpr std::size_t kDate1Column = 1;
constexpr std::size_t kCountColumn = 2;
constexpr std::size_t kDate2Column = 3;
constexpr std::size_t kBatchColumns = 4;
constexpr std::string_view kMissing = "?";

bool allOf(std::string_view text, std::string_view members) {
    return text.find_first_not_of(members) == std::string_view::npos;
}

bool isWholeNumber(double value, double limit) {
    return std::isfinite(value) && std::floor(value) == value && std::fabs(value) <= limit;
}

std::string wholeNumberText(double value) {
    return std::to_string(static_cast<std::int64_t>(value));
}

// A cell's value as a field of a batch line, or the reason it cannot be one.
struct Field {
    std::string text;
    std::string_view problem;
};

Field rowNumberField(const SheetCell& cell) {
    if (cell.kind == CellKind::Number && cell.number >= 0 && isWholeNumber(cell.number, 1e15))
        return {wholeNumberText(cell.number), {}};
    if (cell.kind == CellKind::Text) {
        const std::string_view text = TrimmedBlanks(cell.text);
        if (!text.empty() && allOf(text, "0123456789"))
            return {std::string(text), {}};
    }
    return {{}, "номер строки должен быть целым числом"};
}

Field dateField(const SheetCell& cell) {
    switch (cell.kind) {
        case CellKind::Empty:
            return {std::string(kMissing), {}};
        case CellKind::Date:
            if (const std::optional<CalDate> date = DateOfDayNumber(cell.number))
                return {FormatDate(*date).text, {}};
            return {{}, "дата вне 1583-9999 годов"};
        case CellKind::Number:
            return {{}, "число вместо даты: нужна дата или текст дд.мм.гггг"};
        case CellKind::Text:
            break;
    }
    const std::string_view text = TrimmedBlanks(cell.text);
    if (text.empty() || text == kMissing)
        return {std::string(kMissing), {}};
    // The batch's own rules judge a date text; only what could not be one is refused here.
    if (text.size() <= 10 && allOf(text, "0123456789."))
        return {std::string(text), {}};
    return {{}, "не дата: нужна дата, текст дд.мм.гггг, пустая ячейка или «?»"};
}

Field countField(const SheetCell& cell) {
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    switch (cell.kind) {
        case CellKind::Empty:
            return {std::string(kMissing), {}};
        case CellKind::Number:
            if (isWholeNumber(cell.number, limit))
                return {wholeNumberText(cell.number), {}};
            return {{}, "число дней должно быть целым, не больше 2147483647"};
        case CellKind::Date:
            return {{}, "дата вместо числа дней"};
        case CellKind::Text:
            break;
    }
    const std::string_view text = TrimmedBlanks(cell.text);
    if (text.empty() || text == kMissing)
        return {std::string(kMissing), {}};
    const std::string_view digits =
        text.front() == '-' || text.front() == '+' ? text.substr(1) : text;
    if (!digits.empty() && digits.size() <= 10 && allOf(digits, "0123456789"))
        return {std::string(text), {}};
    return {{}, "не число дней: нужно целое число, пустая ячейка или «?»"};
}

bool batchColumnsEmpty(const Sheet& sheet, std::size_t row) {
    for (std::size_t c = 0; c < kBatchColumns; ++c) {
        const SheetCell& cell = sheet.cell(row, c);
        if (cell.kind != CellKind::Empty &&
            !(cell.kind == CellKind::Text && TrimmedBlanks(cell.text).empty()))
            return false;
    }
    return true;
}

SheetCell dateCell(std::string_view text) {
    const std::optional<CalDate> date = text.size() == 10 ? ParseDate(text) : std::nullopt;
    if (!date || !DayNumberOfDate(*date))
        return SheetCell::Text(std::string(text));
    return SheetCell::Date(*date);
}

}  // namespace

std::string RowErrorText(const BatchMessage& message) {
    if (message.fileError)
        return Utf8FromCp1251(FileErrorText(*message.fileError, FileAction::Read));
    if (!message.text.empty())
        return Utf8FromCp1251(message.text);
    return "не рассчитана: нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2";
}

SheetBatchOutcome CalculateSheet(Sheet& sheet, const std::string& fileName,
                                 std::optional<CountRule> countRule, bool skipHolidays,
                                 HolidayCalendar& calendar, const SheetRowFailure& failure) {
    SheetBatchOutcome outcome;
    const auto fail = [&](std::size_t row, std::size_t column, std::string_view reason) {
        outcome.error =
            DocumentError{fileName, sheet.name, CellName(row, column), std::string(reason)};
        return outcome;
    };

    // Every row is checked before anything is calculated, so a bad cell changes nothing.
    std::vector<std::size_t> dataRows;
    Lines& lines = outcome.table;
    lines.emplace_back(BatchClosingLine());
    std::optional<std::size_t> header;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        if (batchColumnsEmpty(sheet, row))
            continue;
        const Field number = rowNumberField(sheet.cell(row, kRowColumn));
        if (!number.problem.empty() && dataRows.empty() && !header) {
            header = row;
            continue;
        }
        if (!number.problem.empty())
            return fail(row, kRowColumn, number.problem);
        const Field date1 = dateField(sheet.cell(row, kDate1Column));
        if (!date1.problem.empty())
            return fail(row, kDate1Column, date1.problem);
        const Field count = countField(sheet.cell(row, kCountColumn));
        if (!count.problem.empty())
            return fail(row, kCountColumn, count.problem);
        const Field date2 = dateField(sheet.cell(row, kDate2Column));
        if (!date2.problem.empty())
            return fail(row, kDate2Column, date2.problem);
        dataRows.push_back(row);
        lines.push_back(number.text + ' ' + date1.text + ' ' + count.text + ' ' + date2.text);
    }
    if (dataRows.empty()) {
        outcome.error =
            DocumentError{fileName,
                          sheet.name,
                          {},
                          "нет ни одной строки данных (номер, Дата1, Кол-во Дней, Дата2)"};
        outcome.table.clear();
        return outcome;
    }
    lines.emplace_back(BatchClosingLine());

    // One sheet is one command of the clerk, as one text batch: its rows see the year files as
    // they were when it first needed each of them.
    const HolidayFileSnapshot files(calendar);
    BatchCalculator calculator(countRule, skipHolidays, calendar);
    std::vector<std::string> rowErrors(lines.size());
    for (std::size_t line = 1; line + 1 < lines.size(); ++line) {
        std::string tableLine;
        BatchMessage message;
        if (!calculator.AppendDataLine(lines[line], tableLine, message)) {
            rowErrors[line] = RowErrorText(message);
            if (failure)
                failure(dataRows[line - 1], message);
        }
        lines[line] = std::move(tableLine);
    }
    // The printed table has the text batch's heading in place of the opening frame line.
    const std::array<std::string_view, 3> heading = BatchHeading();
    Lines table(heading.begin(), heading.end());
    table.insert(table.end(), lines.begin() + 1, lines.end());

    outcome.errorColumn = std::max(sheet.columnCount(), kBatchColumns);
    if (header)
        sheet.setCell(*header, outcome.errorColumn, SheetCell::Text("Ошибка"));
    static const CharSet blanks(" ");
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        const std::size_t row = dataRows[i];
        const std::size_t line = i + 1;
        const std::vector<std::string_view> parts = SplitFields(blanks, lines[line], 6);
        const auto part = [&](std::size_t k) {
            return k < parts.size() ? parts[k] : std::string_view{};
        };
        sheet.setCell(row, kDate1Column, dateCell(part(1)));
        sheet.setCell(row, kDate2Column, dateCell(part(3)));
        sheet.setCell(row, kCountColumn, SheetCell::Number(CountValue(part(2))));
        if (!rowErrors[line].empty())
            sheet.setCell(row, outcome.errorColumn, SheetCell::Text(std::move(rowErrors[line])));
    }
    outcome.table = std::move(table);
    return outcome;
}

}  // namespace trimelan::documents
