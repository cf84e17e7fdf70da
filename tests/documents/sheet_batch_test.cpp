/*
 * Runs the batch calculation over a sheet held in memory and checks what it writes back. The
 * fixture tests fill m_sheet through row(), may change the counting rule or the holiday switch,
 * and then start the calculation, which edits m_sheet in place. Results are read from the sheet
 * itself, from the returned outcome and from m_failures, where run() collects the failing rows. A
 * row holds its number in A, the first date in B, the day count in C and the second date in D; the
 * batch works out the one of the last three that is absent.
 */
#include "documents/sheet_batch.h"

#include "calculator/calculator.h"
#include "tests/calculator/calculator_fixture.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::documents;
using namespace trimelan::testing;

namespace {

SheetCell date(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return SheetCell::Date(CalDate{day, month, year});
}

// Sets the day number directly, so a test can make a date cell for a day far outside the usual
// range: 36892 would be 01.01.2001, and -150000 falls in the 15th century.
SheetCell dayNumber(double number) {
    SheetCell cell = SheetCell::Number(number);
    cell.kind = CellKind::Date;
    return cell;
}

SheetCell text(const char* value) {
    return SheetCell::Text(value);
}

class SheetBatchTest : public CalendarTest {
protected:
    SheetBatchTest() { m_sheet.name = "Лист1"; }
    // Cells go in from column A on. An empty `{}` keeps the place of its column, so the cells
    // after it do not shift left.
    void row(std::size_t r, std::vector<SheetCell> cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            m_sheet.setCell(r, c, std::move(cells[c]));
    }
    SheetBatchOutcome run() {
        return CalculateSheet(m_sheet, "случаи.xlsx", m_countRule, m_skipHolidays, calendar(),
                              [&](std::size_t row, const BatchMessage& message) {
                                  m_failures.emplace_back(row, message.text);
                              });
    }

    std::optional<CountRule> m_countRule = CountRule::AllDays;
    bool m_skipHolidays = false;
    Sheet m_sheet;
    std::vector<std::pair<std::size_t, std::string>> m_failures;
};

}  // namespace

TEST_F(SheetBatchTest, CompletesEveryRowAndKeepsTheOtherCells) {
    row(0, {text("№"), text("Дата1"), text("Дней"), text("Дата2"), text("Кто")});
    // Both end dates count: ten days from 01.01 end on 10.01, 01.01 to 31.01 makes 31, and five
    // days ending on 05.02 begin on 01.02. Row 4 is never filled, row 6 has its dates in the wrong
    // order, and row 7 gives the count alone, from which neither date follows.
    row(1, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(10), {}, text("Иванов")});
    row(2, {text("2"), text("1.1.2001"), text("?"), text(" 31.01.2001 ")});
    row(3, {SheetCell::Number(3), text("?"), text("5"), date(5, 2, 2001)});
    row(5, {{}, {}, {}, {}, text("итого")});  // nothing in A..D: left alone
    row(6, {SheetCell::Number(7), date(10, 5, 2001), {}, date(1, 5, 2001)});
    row(7, {SheetCell::Number(8), {}, SheetCell::Number(3), {}});

    const SheetBatchOutcome outcome = run();
    ASSERT_FALSE(outcome.error) << outcome.error->Text();
    // The widest rows reach column E (index 4), so the new error column is the first one after
    // them, F.
    EXPECT_EQ(outcome.errorColumn, 5u);
    EXPECT_EQ(m_sheet.cell(0, 5), text("Ошибка"));
    EXPECT_EQ(m_sheet.cell(0, 4), text("Кто"));
    EXPECT_EQ(m_sheet.cell(1, 0), SheetCell::Number(1));
    EXPECT_EQ(m_sheet.cell(1, 3), date(10, 1, 2001));
    EXPECT_EQ(m_sheet.cell(1, 4), text("Иванов"));
    EXPECT_EQ(m_sheet.cell(1, 5).kind, CellKind::Empty);
    // Cells that already say what came out stay as the clerk typed them.
    EXPECT_EQ(m_sheet.cell(2, 0), text("2"));
    EXPECT_EQ(m_sheet.cell(2, 1), text("1.1.2001"));
    EXPECT_EQ(m_sheet.cell(2, 2), SheetCell::Number(31));
    EXPECT_EQ(m_sheet.cell(2, 3), text(" 31.01.2001 "));
    EXPECT_EQ(m_sheet.cell(3, 1), date(1, 2, 2001));
    EXPECT_EQ(m_sheet.cell(3, 2), text("5"));
    EXPECT_EQ(m_sheet.cell(5, 4), text("итого"));
    EXPECT_EQ(m_sheet.cell(5, 5).kind, CellKind::Empty);
    // The calculator's message, as the text batch gives it, goes into the row's error cell.
    const std::string message = "Бестолочь. \"Дата2\" меньше, чем \"Дата1\"  !!!";
    EXPECT_EQ(m_sheet.cell(6, 5), text(message.c_str()));
    // A row the batch cannot classify says so and keeps its cells.
    EXPECT_EQ(m_sheet.cell(7, 1).kind, CellKind::Empty);
    EXPECT_EQ(m_sheet.cell(7, 3).kind, CellKind::Empty);
    EXPECT_EQ(m_sheet.cell(7, 5).text.find("не рассчитана"), 0u);
    // Both failing rows, by their index in the sheet, in order.
    ASSERT_EQ(m_failures.size(), 2u);
    // The callback gets the message in code page 1251, while the cell holds it in UTF-8. A row
    // that could not be classified is reported with an empty text.
    EXPECT_EQ(m_failures[0], (std::pair<std::size_t, std::string>{6, Cp1251FromUtf8(message)}));
    EXPECT_EQ(m_failures[1], (std::pair<std::size_t, std::string>{7, ""}));
    // What changed, row by row, for the save of the workbook.
    EXPECT_EQ(outcome.changes.at(2), (std::vector<CellChange>{{2, SheetCell::Number(31)}}));
    EXPECT_EQ(outcome.changes.count(5), 0u);

    // Five rows are cases (1, 2, 3, 6 and 7), since row 5 is skipped. Three other lines come
    // before them and one after, so the first case is at index 3 and the last at 7.
    ASSERT_EQ(outcome.table.size(), 3u + 5u + 1u);
    EXPECT_EQ(outcome.table[3], "   1 01.01.2001   10 10.01.2001");
    EXPECT_EQ(outcome.table[7], "   8 ?    3 ? -> Error");
}

TEST_F(SheetBatchTest, WithoutHeaderTheFirstRowIsACase) {
    row(0, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(1), {}});
    ASSERT_FALSE(run().error);
    EXPECT_EQ(m_sheet.cell(0, 3), date(1, 1, 2001));
    EXPECT_EQ(m_sheet.cell(0, 4).kind, CellKind::Empty);
}

TEST_F(SheetBatchTest, TitleRowsAboveTheHeaderAreKept) {
    row(0, {text("Отпуска отдела кадров за 2001 год")});  // a merged title
    row(2, {{}, {}, {}, {}, text("составил: Петрова")});
    row(3, {text("№"), text("Дата1"), text("Дней"), text("Дата2")});
    row(4, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(1), {}});
    const Sheet before = m_sheet;
    ASSERT_FALSE(run().error);
    EXPECT_EQ(m_sheet.rows[0], before.rows[0]);
    EXPECT_EQ(m_sheet.rows[2], before.rows[2]);
    // The header is four cells wide, but the line above it reaches column E, so the error column
    // has to be F to clear every row.
    EXPECT_EQ(m_sheet.cell(3, 5), text("Ошибка"));
    EXPECT_EQ(m_sheet.cell(4, 3), date(1, 1, 2001));
}

TEST_F(SheetBatchTest, CalculatedAgainTheErrorColumnIsReused) {
    row(0, {text("№"), text("Дата1"), text("Дней"), text("Дата2"), text("Ошибка"), text("Кто")});
    row(1, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(1), {}, text("старая")});
    // The old text shares its beginning with the new one; the check for "нужны" below is what
    // shows that it was written afresh.
    row(2, {SheetCell::Number(2), {}, {}, date(1, 1, 2001), text("не рассчитана: …")});
    const SheetBatchOutcome outcome = run();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.errorColumn, 4u);
    EXPECT_EQ(m_sheet.cell(1, 4).kind, CellKind::Empty);  // the row succeeds now
    EXPECT_EQ(m_sheet.cell(2, 4).text.find("не рассчитана: нужны"), 0u);
    EXPECT_EQ(m_sheet.cell(0, 6).kind, CellKind::Empty);
}

// 36892 is the day number of 01.01.2001, yet it is refused in B because the cell is a plain
// number: the kind of the cell decides, not its value. The same holds the other way round in C,
// where a date cell is refused as a count.
TEST_F(SheetBatchTest, GarbageMarksItsRowAndTheOthersAreCalculated) {
    struct Case {
        const char* name;
        std::vector<SheetCell> cells;
        const char* cell;
    } cases[] = {
        {"text row number after the header", {text("два"), date(1, 1, 2001), {}, {}}, "A3"},
        {"row number with a fraction", {SheetCell::Number(2.5), date(1, 1, 2001), {}, {}}, "A3"},
        {"words for a date", {SheetCell::Number(2), text("первое января"), {}, {}}, "B3"},
        {"a date of another shape", {SheetCell::Number(2), text("2001/01/01"), {}, {}}, "B3"},
        {"plain number for a date", {SheetCell::Number(2), SheetCell::Number(36892), {}, {}}, "B3"},
        {"words for N", {SheetCell::Number(2), date(1, 1, 2001), text("десять"), {}}, "C3"},
        {"N with a fraction",
         {SheetCell::Number(2), date(1, 1, 2001), SheetCell::Number(1.5), {}},
         "C3"},
        {"N too large", {SheetCell::Number(2), date(1, 1, 2001), SheetCell::Number(3e9), {}}, "C3"},
        {"a date for N", {SheetCell::Number(2), {}, date(1, 1, 2001), {}}, "C3"},
        {"date cell before 1583", {SheetCell::Number(2), {}, {}, dayNumber(-150000)}, "D3"},
        {"no row number", {{}, date(1, 1, 2001), SheetCell::Number(1), {}}, "A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sheet.rows.clear();
        m_failures.clear();
        row(0, {text("№")});
        row(1, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(1), {}});
        row(2, c.cells);
        const Sheet before = m_sheet;
        const SheetBatchOutcome outcome = run();
        ASSERT_FALSE(outcome.error);
        EXPECT_EQ(m_sheet.cell(1, 3), date(1, 1, 2001));
        for (std::size_t column = 0; column < 4; ++column)
            EXPECT_EQ(m_sheet.cell(2, column), before.cell(2, column));
        EXPECT_EQ(m_sheet.cell(2, 4).text.find(std::string(c.cell) + ": "), 0u)
            << m_sheet.cell(2, 4).text;
        ASSERT_EQ(m_failures.size(), 1u);
        EXPECT_EQ(m_failures[0].first, 2u);
    }
}

// Only the shape of the text is judged, so 31.02.2001 passes through unchanged, and no value comes
// back when the shape is unknown. A two-digit year is taken in the dotted form, 09.01.25 giving
// 2025, but not in the dashed one.
TEST(SheetBatchDates, TextsAsTheClerkTypesThem) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"09.01.2025", "09.01.2025"}, {"9.1.2025", "09.01.2025"},   {" 9.01.2025 ", "09.01.2025"},
        {"09.01.25", "09.01.2025"},   {"2025-01-09", "09.01.2025"}, {"2025-1-9", "09.01.2025"},
        {"31.02.2001", "31.02.2001"},  // the batch's own rules judge the day
        {"25-01-09", std::nullopt},   {"2025/01/09", std::nullopt}, {"9.1.202", std::nullopt},
        {"123.1.2001", std::nullopt}, {"1.2.3.4", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BatchDateText(text), expected) << text;
}

TEST_F(SheetBatchTest, SheetWithoutCasesIsAnError) {
    row(0, {text("№"), text("Дата1")});
    const SheetBatchOutcome outcome = run();
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->cell.empty());
    EXPECT_NE(outcome.error->Text().find("нет ни одной строки данных"), std::string::npos);
}

TEST_F(SheetBatchTest, CountedRuleAndHolidaysAsInTheTextBatch) {
    // 01.01.2001 is a Monday. With 1 and 2 January off and the weekend of the 6th and 7th left
    // out, the five days are 3, 4, 5, 8 and 9 January.
    holidays(2001, {"01:> 1 2"});
    m_countRule = CountRule::NoWeekends;
    m_skipHolidays = true;
    row(0, {SheetCell::Number(1), date(1, 1, 2001), SheetCell::Number(5), {}});
    ASSERT_FALSE(run().error);
    EXPECT_EQ(m_sheet.cell(0, 3), date(9, 1, 2001));
}

// Progress is told every block of rows; when it says stop, the rest is left as it was.
TEST_F(SheetBatchTest, ProgressStopsTheSheet) {
    const std::size_t rows = 3 * BatchProgressLines;
    for (std::size_t r = 0; r < rows; ++r)
        row(r, {SheetCell::Number(static_cast<double>(r + 1)),
                date(1, 1, 2001),
                SheetCell::Number(1),
                {}});
    std::vector<std::size_t> told;
    const SheetBatchOutcome outcome =
        CalculateSheet(m_sheet, "случаи.xlsx", m_countRule, m_skipHolidays, calendar(), {}, false,
                       [&](std::size_t done, std::size_t total) {
                           EXPECT_EQ(total, rows);
                           told.push_back(done);
                           return told.size() < 2;
                       });
    EXPECT_TRUE(outcome.stopped);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(m_sheet.cell(0, 3), date(1, 1, 2001));
    // The number done is also the index of the first row not yet touched, as the rows start at 0.
    // Rows finished before the stop keep their results; nothing is rolled back.
    EXPECT_EQ(m_sheet.cell(told[1], 3).kind, CellKind::Empty);
    EXPECT_EQ(m_sheet.cell(rows - 1, 3).kind, CellKind::Empty);
}
