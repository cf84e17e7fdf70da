/*
 * Calculates a spreadsheet's rows with the calculator of the text batches. The first four cells of
 * a row are checked and joined into one batch line; the line that comes back is split again and
 * compared with the cells, and only the differences are returned as changes. SheetBatch needs its
 * calls in order: Look over the rows to find the heading and the first data row, Looked to fix the
 * error column and create the calculator, then Edit for the rows. CalculateSheet runs this on a
 * sheet in memory through EditSheet, collecting the printed table and the changes.
 */
#include "documents/sheet_batch.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_error_text.h"
#include "toolkit/str.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace trimelan::documents {

namespace {

constexpr std::size_t kRowColumn = 0;
constexpr std::size_t kDate1Column = 1;
constexpr std::size_t kCountColumn = 2;
constexpr std::size_t kDate2Column = 3;
// Also the leftmost place the error column can take, so errors never overwrite the batch's own
// cells.
constexpr std::size_t kBatchColumns = 4;
// Means a missing value both in a cell and in the batch line built from it.
constexpr std::string_view kMissing = "?";
constexpr std::string_view kErrorHeading = "Ошибка";

// True for empty text as well, so callers test for that separately.
bool allOf(std::string_view text, std::string_view members) {
    return text.find_first_not_of(members) == std::string_view::npos;
}

// Refuses NaN and infinities; the limit applies to negative values too and keeps the later
// conversion to an integer in range.
bool isWholeNumber(double value, double limit) {
    return std::isfinite(value) && std::floor(value) == value && std::fabs(value) <= limit;
}

std::string wholeNumberText(double value) {
    return std::to_string(static_cast<std::int64_t>(value));
}

// A row may hold fewer cells than the sheet has columns; the absent ones read as empty.
const SheetCell& cellAt(const std::vector<SheetCell>& cells, std::size_t column) {
    static const SheetCell empty;
    return column < cells.size() ? cells[column] : empty;
}

// A cell's value as a field of a batch line, or the reason it cannot be one.
struct Field {
    std::string text;
    // Empty when the text is usable. It views string literals only, so nothing has to be kept
    // alive for it.
    std::string_view problem;
};

// Decides both whether a row is data (in Look) and what number the calculator gets. 12.0 becomes
// "12" and 12.5 is refused; digits typed as text stay as typed, so "007" keeps its zeros.
Field rowNumberField(const SheetCell& cell) {
    if (cell.kind == CellKind::Number && cell.number >= 0 && isWholeNumber(cell.number, 1e15))
        return {wholeNumberText(cell.number), {}};
    if (cell.kind == CellKind::Text) {
        const std::string_view text = TrimmedBlanks(cell.text);
        if (!text.empty() && text.size() <= 15 && allOf(text, "0123456789"))
            return {std::string(text), {}};
    }
    return {{}, "номер строки должен быть целым числом"};
}

bool missingText(std::string_view text) {
    const std::string_view trimmed = TrimmedBlanks(text);
    return trimmed.empty() || trimmed == kMissing;
}

// A plain number is refused even where it could be a day number: 45000 in a Date cell is
// 15.03.2023, but in a Number cell it is reported as a problem.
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
    if (missingText(cell.text))
        return {std::string(kMissing), {}};
    // Only the form is checked here; a text such as 31.02.2024 passes and is left to the
    // calculator.
    if (std::optional<std::string> date = BatchDateText(cell.text))
        return {std::move(*date), {}};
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
    if (missingText(cell.text))
        return {std::string(kMissing), {}};
    const std::string_view text = TrimmedBlanks(cell.text);
    // The text cannot be empty here, since missingText has already caught that, so front() is
    // valid.
    const std::string_view digits =
        text.front() == '-' || text.front() == '+' ? text.substr(1) : text;
    // The length is the only bound on the size: a ten-digit text above the 32-bit limit still goes
    // on to the calculator, whereas a Number cell is held to the limit above.
    if (!digits.empty() && digits.size() <= 10 && allOf(digits, "0123456789"))
        return {std::string(text), {}};
    return {{}, "не число дней: нужно целое число, пустая ячейка или «?»"};
}

// Cells to the right of the fourth do not count: a row holding only a remark there is skipped by
// both Look and Edit. A text of blanks is empty, the number 0 is not.
bool batchColumnsEmpty(const std::vector<SheetCell>& cells) {
    for (std::size_t c = 0; c < kBatchColumns; ++c) {
        const SheetCell& cell = cellAt(cells, c);
        if (cell.kind != CellKind::Empty &&
            !(cell.kind == CellKind::Text && TrimmedBlanks(cell.text).empty()))
            return false;
    }
    return true;
}

SheetCell dateCell(std::string_view text) {
    // The length test keeps "?" and other short texts away from the parser; whatever is no date
    // with a day number stays text.
    const std::optional<CalDate> date = text.size() == 10 ? ParseDate(text) : std::nullopt;
    if (!date || !DayNumberOfDate(*date))
        return SheetCell::Text(std::string(text));
    return SheetCell::Date(*date);
}

// Whether the cell already holds the date (or the «?») that the calculation gave.
bool holdsDate(const SheetCell& cell, const SheetCell& date) {
    // The result is no date, so the cell matches only if both sides are missing values; an empty
    // cell then equals «?» and is left untouched.
    if (date.kind == CellKind::Text)
        return (cell.kind == CellKind::Empty || cell.kind == CellKind::Text) &&
               missingText(cell.text) && missingText(date.text);
    // The time of day is ignored: 45000.5 holds the date 45000.
    if (cell.kind == CellKind::Date)
        return std::floor(cell.number) == date.number;
    if (cell.kind == CellKind::Text) {
        const std::optional<std::string> text = BatchDateText(cell.text);
        // Both sides come from dateCell, so the comparison of whole cells comes down to the date.
        return text && dateCell(*text) == date;
    }
    return false;
}

bool holdsCount(const SheetCell& cell, std::int32_t count) {
    if (cell.kind == CellKind::Number)
        return cell.number == count;
    if (cell.kind != CellKind::Text)
        return false;
    std::string_view text = TrimmedBlanks(cell.text);
    // from_chars does not accept a leading plus, though countField lets one through.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "5 x" is not 5; a value too large for 32 bits sets the
    // error.
    return error == std::errc{} && end == text.data() + text.size() && value == count;
}

// Blanks around the word are ignored, but its case matters.
bool isErrorHeading(const SheetCell& cell) {
    return cell.kind == CellKind::Text && TrimmedBlanks(cell.text) == kErrorHeading;
}

// At most `most` digits.
std::optional<unsigned> datePart(std::string_view text, std::size_t most) {
    if (text.empty() || text.size() > most || !allOf(text, "0123456789"))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Expects a value below 100; 7 gives "07".
std::string twoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

// Brings "5.3.2024" and "2024-03-05" alike to "05.03.2024". Whether the day exists in that month
// is not checked; nullopt means only that the form is wrong.
std::optional<std::string> BatchDateText(std::string_view text) {
    text = TrimmedBlanks(text);
    std::array<std::string_view, 3> parts;
    // A single hyphen anywhere selects the year-first form.
    const char separator = text.find('-') != std::string_view::npos ? '-' : '.';
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part takes all the remaining text, so a surplus part makes it too long or
        // non-numeric and it is refused below: "1.2.2024.5" ends in "2024.5".
        const std::size_t end = i + 1 < parts.size() ? text.find(separator, at) : text.size();
        if (end == std::string_view::npos)
            return std::nullopt;
        parts[i] = text.substr(at, end - at);
        at = end + 1;
    }
    std::optional<unsigned> day;
    std::optional<unsigned> month;
    std::optional<unsigned> year;
    if (separator == '-') {
        // ISO 8601: yyyy-mm-dd.
        year = parts[0].size() == 4 ? datePart(parts[0], 4) : std::nullopt;
        month = datePart(parts[1], 2);
        day = datePart(parts[2], 2);
    } else {
        day = datePart(parts[0], 2);
        month = datePart(parts[1], 2);
        // The year needs exactly two or four digits; three leave it unset and the text is refused.
        // The century of a two-digit year depends on the current year, so the same text can mean
        // another date later.
        if (parts[2].size() == 2) {
            if (const std::optional<unsigned> yy = datePart(parts[2], 2))
                year = static_cast<unsigned>(ShortFormYear(*yy, CurrentYear()));
        } else if (parts[2].size() == 4) {
            year = datePart(parts[2], 4);
        }
    }
    if (!day || !month || !year)
        return std::nullopt;
    return twoDigits(*day) + '.' + twoDigits(*month) + '.' + std::to_string(*year / 1000 % 10) +
           std::to_string(*year / 100 % 10) + twoDigits(*year % 100);
}

// A file error takes precedence over the message's text. Both arrive in code page 1251 and are
// converted; the closing fallback covers a row that failed without a message and is already UTF-8.
std::string RowErrorText(const BatchMessage& message) {
    if (message.fileError)
        return Utf8FromCp1251(FileErrorText(*message.fileError, FileAction::Read));
    if (!message.text.empty())
        return Utf8FromCp1251(message.text);
    return "не рассчитана: нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2";
}

SheetBatch::SheetBatch(std::string fileName, std::optional<CountRule> countRule, bool skipHolidays,
                       HolidayCalendar& calendar, SheetRowFailure failure, SheetTableLine tableLine)
    : m_fileName(std::move(fileName)),
      m_countRule(countRule),
      m_skipHolidays(skipHolidays),
      m_calendar(calendar),
      m_failure(std::move(failure)),
      m_tableLine(std::move(tableLine)) {}

SheetBatch::~SheetBatch() = default;

// Each non-blank row before the first data row replaces the previous one as heading, so with a
// title, a heading and then row number 1, the heading is kept. Once a data row is found, later
// calls do nothing.
void SheetBatch::Look(std::size_t row, const std::vector<SheetCell>& cells) {
    if (m_firstCase || batchColumnsEmpty(cells))
        return;
    if (rowNumberField(cellAt(cells, kRowColumn)).problem.empty()) {
        m_firstCase = row;
        return;
    }
    m_header = row;
    m_headerCells = cells;
}

std::optional<DocumentError> SheetBatch::Looked(std::size_t columnCount,
                                                const std::string& sheetName) {
    if (!m_firstCase)
        return DocumentError{m_fileName,
                             sheetName,
                             {},
                             "нет ни одной строки данных (номер, Дата1, Кол-во Дней, Дата2)"};
    m_columnCount = columnCount;
    // By default the first column past the sheet's own, but not before the fifth: 3 columns give
    // index 4, and 7 give index 7.
    m_errorColumn = std::max(columnCount, kBatchColumns);
    // An error heading already present is reused, so calculating a sheet again does not add a
    // second error column.
    for (std::size_t c = kBatchColumns; c < m_headerCells.size(); ++c) {
        if (isErrorHeading(m_headerCells[c])) {
            m_errorColumn = c;
            break;
        }
    }
    m_headerCells.clear();
    // One sheet is one command of the clerk, as one text batch: its rows see the year files as
    // they were when it first needed each of them.
    m_files = std::make_unique<HolidayFileSnapshot>(m_calendar);
    m_calculator = std::make_unique<BatchCalculator>(m_countRule, m_skipHolidays, m_calendar);
    return std::nullopt;
}

// With a heading row the width includes the error column, whose heading goes there: a sheet of 4
// columns without one gives 5.
std::size_t SheetBatch::EditColumns() const {
    return m_header ? std::max(m_errorColumn + 1, m_columnCount)
                    : std::max(m_columnCount, kBatchColumns);
}

// Leaves the given cells as they are and returns what should differ. Looked must have succeeded
// first, because the calculator is created there.
std::vector<CellChange> SheetBatch::Edit(std::size_t row, const std::vector<SheetCell>& cells) {
    std::vector<CellChange> changes;
    const SheetCell& errorCell = cellAt(cells, m_errorColumn);
    // False for any row when no heading was found. The heading is added even if no row fails
    // later.
    if (row == m_header && !isErrorHeading(errorCell))
        changes.push_back({m_errorColumn, SheetCell::Text(std::string(kErrorHeading))});
    if (!m_firstCase || row < *m_firstCase || batchColumnsEmpty(cells))
        return changes;

    const Field number = rowNumberField(cellAt(cells, kRowColumn));
    const Field date1 = dateField(cellAt(cells, kDate1Column));
    const Field count = countField(cellAt(cells, kCountColumn));
    const Field date2 = dateField(cellAt(cells, kDate2Column));
    std::string_view problem;
    std::size_t problemColumn = 0;
    // Keeps the leftmost problem only: once one is found, the later fields are passed over.
    for (const auto& [field, column] : {std::pair{&number, kRowColumn},
                                        {&date1, kDate1Column},
                                        {&count, kCountColumn},
                                        {&date2, kDate2Column}}) {
        if (problem.empty() && !field->problem.empty())
            problem = field->problem, problemColumn = column;
    }

    BatchMessage message;
    std::string tableLine;
    bool calculated = false;
    if (problem.empty()) {
        calculated = m_calculator->AppendDataLine(
            number.text + ' ' + date1.text + ' ' + count.text + ' ' + date2.text, tableLine,
            message);
    } else {
        // The table shows the row as one no mode fits; the reason goes to its error cell.
        m_calculator->AppendDataLine((number.problem.empty() ? number.text : "0") + " ? ? ?",
                                     tableLine, message);
        // Converted to code page 1251 because RowErrorText converts the text back. A bad date in
        // row 2, column 1 is reported under "B3".
        message =
            BatchMessage{Cp1251FromUtf8(CellName(row, problemColumn) + ": " + std::string(problem)),
                         std::nullopt};
    }
    // Called for failed rows as well, so the table has a line for each data row calculated or
    // refused.
    if (m_tableLine)
        m_tableLine(tableLine);

    if (calculated) {
        static const CharSet blanks(" ");
        // The results are read back from the printed line, which keeps the sheet and the table in
        // agreement. The parts are views into tableLine, so it must not change while they are in
        // use.
        const std::vector<std::string_view> parts = SplitFields(blanks, tableLine, 6);
        const auto part = [&](std::size_t k) {
            return k < parts.size() ? parts[k] : std::string_view{};
        };
        const SheetCell newDate1 = dateCell(part(1));
        const std::int32_t newCount = CountValue(part(2));
        const SheetCell newDate2 = dateCell(part(3));
        // When texts are to be typed, a text cell counts as different even if its value is right,
        // and is replaced by a real date or number.
        const auto typed = [&](std::size_t column) {
            return !m_typeTexts || cellAt(cells, column).kind != CellKind::Text;
        };
        // A cell that already holds the result gets no change, so a time of day or a short year
        // written there is kept.
        if (!(typed(kDate1Column) && holdsDate(cellAt(cells, kDate1Column), newDate1)))
            changes.push_back({kDate1Column, newDate1});
        if (!(typed(kCountColumn) && holdsCount(cellAt(cells, kCountColumn), newCount)))
            changes.push_back({kCountColumn, SheetCell::Number(newCount)});
        if (!(typed(kDate2Column) && holdsDate(cellAt(cells, kDate2Column), newDate2)))
            changes.push_back({kDate2Column, newDate2});
        // Clears an error left from an earlier calculation, now that the row succeeds.
        if (errorCell.kind != CellKind::Empty)
            changes.push_back({m_errorColumn, {}});
        return changes;
    }
    ++m_failedRows;
    if (m_failure)
        m_failure(row, message);
    const std::string text = RowErrorText(message);
    // A failed row changes nothing but its error cell, and not even that if it already shows the
    // same reason.
    if (!(errorCell.kind == CellKind::Text && errorCell.text == text))
        changes.push_back({m_errorColumn, SheetCell::Text(text)});
    return changes;
}

SheetBatchOutcome CalculateSheet(Sheet& sheet, const std::string& fileName,
                                 std::optional<CountRule> countRule, bool skipHolidays,
                                 HolidayCalendar& calendar, const SheetRowFailure& failure,
                                 bool typeTexts, const BatchProgress& progress) {
    SheetBatchOutcome outcome;
    const std::array<std::string_view, 3> heading = BatchHeading();
    outcome.table.assign(heading.begin(), heading.end());
    // The callback writes into the outcome, which is declared before the batch and therefore
    // outlives it.
    SheetBatch batch(fileName, countRule, skipHolidays, calendar, failure,
                     [&](std::string_view line) { outcome.table.emplace_back(line); });
    if (typeTexts)
        batch.TypeTexts();
    // The changes are recorded as they are made, then made in the sheet.
    class Recorder final : public SheetRowEditor {
    public:
        Recorder(SheetBatch& batch, SheetBatchOutcome& outcome, const BatchProgress& progress,
                 std::size_t rows)
            : m_batch(batch), m_outcome(outcome), m_progress(progress), m_rows(rows) {}
        void Look(std::size_t row, const std::vector<SheetCell>& cells) override {
            m_batch.Look(row, cells);
        }
        std::optional<DocumentError> Looked(std::size_t columnCount,
                                            const std::string& sheetName) override {
            return m_batch.Looked(columnCount, sheetName);
        }
        std::size_t EditColumns() const override { return m_batch.EditColumns(); }
        std::vector<CellChange> Edit(std::size_t row,
                                     const std::vector<SheetCell>& cells) override {
            // After a stop the remaining rows are passed over without being calculated; changes
            // recorded before it stay in the outcome.
            if (m_outcome.stopped)
                return {};
            // The caller is asked once per BatchProgressLines rows, before the row is calculated,
            // so the row at which it answers false is not calculated either.
            if (m_progress && ++m_edited % BatchProgressLines == 0 && !m_progress(row, m_rows)) {
                m_outcome.stopped = true;
                return {};
            }
            std::vector<CellChange> changes = m_batch.Edit(row, cells);
            // Rows without changes get no entry.
            if (!changes.empty())
                m_outcome.changes[row] = changes;
            return changes;
        }

    private:
        SheetBatch& m_batch;
        SheetBatchOutcome& m_outcome;
        const BatchProgress& m_progress;
        std::size_t m_rows;
        std::size_t m_edited = 0;
    } recorder(batch, outcome, progress, sheet.rows.size());
    // After an error the table is emptied, so the caller never gets one without its closing line.
    if (std::optional<DocumentError> error = EditSheet(sheet, recorder)) {
        outcome.error = std::move(error);
        outcome.table.clear();
        return outcome;
    }
    outcome.table.emplace_back(BatchClosingLine());
    // Read only now, because the column is settled in Looked, which runs inside EditSheet.
    outcome.errorColumn = batch.errorColumn();
    return outcome;
}

}  // namespace trimelan::documents
