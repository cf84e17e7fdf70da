/*
 * Drives nvCalendar through its public methods and checks the date, the grid, the drawing rule,
 * the marks on days and the yearly text files behind them. Tests of the control alone build it in
 * design mode, where it reads and writes no file; the others go through the CalendarTest fixture,
 * whose live controls work in a temporary folder and whose callbacks write down the order of
 * notifications. A mark changes the day sets in memory; leaving the month, destroying the control
 * or SaveHolidays carries it to the file, and the next month is then read from there. The last
 * tests make file operations fail and check what is left of the file and of the marks.
 */
#include "holidays/nv_calendar.h"

#include "tests/support/fault_sweep.h"
#include "tests/support/privileges.h"

#include "holiday_test_support.h"
#include "holidays/month_statistics.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

using namespace trimelan;
using holiday_test::days;
using holiday_test::TempDir;

namespace {

CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

// A calendar on a date whose files live in a temporary directory, with its notifications
// recorded in order.
class CalendarTest : public ::testing::Test {
protected:
    // The fault plan is not part of the fixture and would outlive a test that stops at an ASSERT;
    // clearing it here keeps its failures out of the tests that follow.
    void TearDown() override { SetIoFaultPlan({}); }

    std::unique_ptr<nvCalendar> open(CalDate date) {
        auto calendar = std::make_unique<nvCalendar>(date);
        // The control is built without a folder and loads again when it gets one. Callbacks are
        // attached last, so m_events and m_errors hold nothing from opening: a test that wants to
        // see a load fail has to cause it after this call.
        calendar->setHolidayNameDirDays(m_files.dir());
        listen(*calendar);
        return calendar;
    }
    // The callbacks hold this fixture, and the destructor of a control can still report a failed
    // save, so a control must die before the fixture does. Locals and unique_ptrs in a test body
    // do.
    void listen(nvCalendar& c) {
        c.OnChange = [this] { m_events.push_back("change"); };
        c.BeforeUpDate = [this](nvCalendar&) { m_events.push_back("before"); };
        c.OnRepaint = [this] { m_events.push_back("repaint"); };
        c.OnFileError = [this](const FileError& e, bool writing) {
            m_errors.push_back(e);
            m_events.push_back(writing ? "writeError" : "readError");
        };
    }

    TempDir m_files;
    std::vector<std::string> m_events;
    std::vector<FileError> m_errors;
};

using Events = std::vector<std::string>;

}  // namespace

// ---- The date, the grid and the drawing rule ----

TEST(CalendarDate, WritingElementsClampsIgnoresAndNotifies) {
    struct Case {
        const char* name;
        CalDate start;
        std::function<void(nvCalendar&)> write;
        CalDate expected;
        // True means exactly one OnChange and one BeforeUpDate, false means none of either.
        bool changes;
    };
    // A day that does not exist in the month is ignored, but a new month or year cuts the day to
    // fit: 31 January and setMonth(2) give 28 February, 29.2.2004 and setYear(2001) give
    // 28.2.2001. setDay and setYear with the current value are silent, while setDate notifies even
    // for an equal date. Stepping past month 12 of 65535 or before month 1 of year 0 is refused,
    // or the 16-bit year would wrap.
    const Case cases[] = {
        {"daySameValue", D(5, 5, 2001), [](nvCalendar& c) { c.setDay(5); }, D(5, 5, 2001), false},
        {"dayInMonth", D(5, 5, 2001), [](nvCalendar& c) { c.setDay(26); }, D(26, 5, 2001), true},
        {"dayBeyondMonth", D(5, 4, 2001), [](nvCalendar& c) { c.setDay(31); }, D(5, 4, 2001),
         false},
        {"dayZero", D(5, 4, 2001), [](nvCalendar& c) { c.setDay(0); }, D(5, 4, 2001), false},
        {"monthClampsDay", D(31, 1, 2001), [](nvCalendar& c) { c.setMonth(2); }, D(28, 2, 2001),
         true},
        {"monthOutOfRange", D(31, 1, 2001), [](nvCalendar& c) { c.setMonth(13); }, D(31, 1, 2001),
         false},
        {"yearClampsLeapDay", D(29, 2, 2004), [](nvCalendar& c) { c.setYear(2001); },
         D(28, 2, 2001), true},
        {"yearSameValue", D(29, 2, 2004), [](nvCalendar& c) { c.setYear(2004); }, D(29, 2, 2004),
         false},
        {"wholeDate", D(1, 1, 2001), [](nvCalendar& c) { c.setDate(D(8, 3, 2001)); }, D(8, 3, 2001),
         true},
        {"wholeDateSameValueNotifies", D(8, 3, 2001),
         [](nvCalendar& c) { c.setDate(D(8, 3, 2001)); }, D(8, 3, 2001), true},
        {"wholeDateInvalid", D(1, 1, 2001), [](nvCalendar& c) { c.setDate(D(30, 2, 2001)); },
         D(1, 1, 2001), false},
        {"nextMonthCutsDay", D(31, 1, 2001), [](nvCalendar& c) { c.nextMonth(); }, D(28, 2, 2001),
         true},
        {"nextMonthOverYearEnd", D(31, 12, 2001), [](nvCalendar& c) { c.nextMonth(); },
         D(31, 1, 2002), true},
        {"prevMonthOverYearStart", D(31, 1, 2001), [](nvCalendar& c) { c.prevMonth(); },
         D(31, 12, 2000), true},
        {"prevMonthCutsDay", D(31, 3, 2004), [](nvCalendar& c) { c.prevMonth(); }, D(29, 2, 2004),
         true},
        {"nextMonthAtTheLastMonth", D(31, 12, 65535), [](nvCalendar& c) { c.nextMonth(); },
         D(31, 12, 65535), false},
        {"prevMonthAtTheFirstMonth", D(1, 1, 0), [](nvCalendar& c) { c.prevMonth(); }, D(1, 1, 0),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nvCalendar calendar(c.start, true);
        int changes = 0;
        int layouts = 0;
        calendar.OnChange = [&] { ++changes; };
        calendar.BeforeUpDate = [&](nvCalendar&) { ++layouts; };
        c.write(calendar);
        EXPECT_EQ(calendar.date(), c.expected);
        EXPECT_EQ(changes, c.changes ? 1 : 0);
        EXPECT_EQ(layouts, c.changes ? 1 : 0);
        EXPECT_EQ(calendar.LoadedYear(), c.expected.Year);
        EXPECT_EQ(calendar.LoadedMonth(), c.expected.Month);
    }
}

TEST(CalendarDate, InvalidTodayIsBroughtIntoRange) {
    // The constructor has no earlier date to fall back on, so it clamps where setDate refuses.
    // Each part goes to its nearest valid value: month 14 becomes 12, day 0 becomes 1, and day 31
    // becomes 28 in February 2001.
    EXPECT_EQ(nvCalendar(D(31, 2, 2001), true).date(), D(28, 2, 2001));
    EXPECT_EQ(nvCalendar(D(0, 0, 2001), true).date(), D(1, 1, 2001));
    EXPECT_EQ(nvCalendar(D(9, 14, 2001), true).date(), D(9, 12, 2001));
}

TEST(CalendarGrid, HeaderAndEveryDayInItsWeekdayColumn) {
    nvCalendar calendar(D(1, 5, 2001), true);
    EXPECT_EQ(calendar.StartOfWeek(), 1);
    // The captions stand in one string of two letters each, one byte a letter in this encoding, so
    // column 2 starts at byte 4.
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(calendar.CellText(column, 0), "ПнВтСрЧтПтСбВс"_cp.substr(2 * column, 2))
            << column;
    }
    // May 2001 begins on a Tuesday.
    EXPECT_EQ(calendar.CellText(0, 1), "");
    EXPECT_EQ(calendar.CellText(1, 1), "1");
    // One blank cell precedes the 1st, so the 31st has index 1 + 30 = 31: column 31 % 7 = 3 and
    // row 31 / 7 + 1 = 5, with row 0 taken by the header.
    EXPECT_EQ(calendar.CellOfDay(31), std::make_pair(3, 5));
    EXPECT_EQ(calendar.CellText(4, 5), "");
    EXPECT_EQ(calendar.CellText(0, 6), "");
    EXPECT_EQ(calendar.CellText(7, 1), "");
    EXPECT_EQ(calendar.CellText(-1, 0), "");
    EXPECT_EQ(calendar.DayAtCell(1, 0), std::nullopt);
    EXPECT_EQ(calendar.CellOfDay(32), std::make_pair(-1, -1));

    calendar.setStartOfWeek(0);
    EXPECT_EQ(calendar.CellText(0, 0), "Вс"_cp);
    EXPECT_EQ(calendar.CellText(2, 1), "1");
    calendar.setStartOfWeek(7);  // not a weekday: ignored
    EXPECT_EQ(calendar.StartOfWeek(), 0);

    // Every day of forty years sits in its weekday's column, rows in order, texts matching.
    calendar.setStartOfWeek(1);
    for (std::uint16_t year = 2000; year < 2040; ++year) {
        for (std::uint16_t month = 1; month <= 12; ++month) {
            calendar.setDate(D(1, month, year));
            // Row 0 is the header, so days start in row 1. Each day stays in the row of the day
            // before or goes one down, and six rows are enough: 31 days starting in the last
            // column end at index 6 + 30 = 36, row 36 / 7 + 1 = 6.
            int lastRow = 1;
            for (std::uint16_t day = 1; day <= calendar.DaysInMonth(); ++day) {
                const auto [column, row] = calendar.CellOfDay(day);
                ASSERT_EQ(column + 1, WeekdayIso(day, month, year))
                    << day << '.' << month << '.' << year;
                ASSERT_TRUE(row == lastRow || row == lastRow + 1);
                ASSERT_LE(row, 6);
                ASSERT_EQ(calendar.CellText(column, row), std::to_string(day));
                ASSERT_EQ(calendar.DayAtCell(column, row), day);
                lastRow = row;
            }
        }
    }
}

TEST(CalendarDrawing, HolidayColoursWinAndSelectionDrawsAsTheBase) {
    // May 2001: 1 Tuesday, 5 Saturday, 6 Sunday. Distinct colours show which property is used.
    nvCalendar calendar(D(2, 5, 2001), true);
    calendar.setHolidayColor(1);
    calendar.setHolidayBkColor(2);
    calendar.setSaturdayColor(3);
    calendar.setSaturdayBkColor(4);
    calendar.setSundayColor(5);
    calendar.setSundayBkColor(6);
    // A weekday, a Sunday and a Saturday are marked, so the holiday colours are tried against each
    // kind of day; the 5th and the 13th stay unmarked for the weekend colours.
    for (int d : {1, 6, 12})
        ASSERT_TRUE(calendar.MarkHoliday(static_cast<std::uint16_t>(d)));

    const CellStyle base;
    // Fields are asBase, background, text: the background comes first, the reverse of the order in
    // which the properties are set above.
    const CellStyle holiday{false, 2, 1};
    struct Case {
        const char* name;
        int column, row;
        CellState state;
        CellStyle expected;
    };
    const auto cell = [&](int day) { return calendar.CellOfDay(static_cast<std::uint16_t>(day)); };
    // The state flags are, in order, selected, focused and header. Any one of them gives the base
    // style, even on a marked day or a Sunday. The blank cell lies in the Monday column before the
    // 1st.
    const Case cases[] = {
        {"markedSunday", cell(6).first, cell(6).second, {}, holiday},
        {"markedSaturday", cell(12).first, cell(12).second, {}, holiday},
        {"markedTuesday", cell(1).first, cell(1).second, {}, holiday},
        {"plainSunday", cell(13).first, cell(13).second, {}, {false, 6, 5}},
        {"plainSaturday", cell(5).first, cell(5).second, {}, {false, 4, 3}},
        {"plainWeekday", cell(2).first, cell(2).second, {}, base},
        {"selectedHoliday", cell(1).first, cell(1).second, {true, false, false}, base},
        {"focusedSunday", cell(13).first, cell(13).second, {false, true, false}, base},
        {"headerRow", 5, 0, {false, false, true}, base},
        {"blankCell", 0, 1, {}, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendar.DrawCellStyle(c.column, c.row, c.state), c.expected);
    }
}

TEST(CalendarDrawing, BeforeTheFirstYearOnlyMarksAreColoured) {
    // Weekdays are not worked out for this year, so weekends get no colour, DayOfWeekText is empty
    // and the counts are zero even with the 3rd marked. A mark needs no weekday and is still drawn
    // in colour.
    nvCalendar calendar(D(1, 6, 1500), true);
    ASSERT_TRUE(calendar.MarkHoliday(3));
    for (std::uint16_t day = 1; day <= 30; ++day) {
        const auto [column, row] = calendar.CellOfDay(day);
        EXPECT_EQ(calendar.DrawCellStyle(column, row, {}).asBase, day != 3) << day;
    }
    EXPECT_EQ(calendar.CountMonthDays(), DayCounts{});
    EXPECT_EQ(calendar.DayOfWeekText(), "");
}

TEST(CalendarProperties, DefaultsAndRepaintOnlyOnChange) {
    nvCalendar calendar(D(1, 1, 2001), true);
    EXPECT_EQ(calendar.HolidayColor(), 16777215u);
    EXPECT_EQ(calendar.HolidayBkColor(), 255u);
    EXPECT_EQ(calendar.SaturdayColor(), 0u);
    EXPECT_EQ(calendar.SaturdayBkColor(), 16777215u);
    EXPECT_EQ(calendar.SundayColor(), 255u);
    EXPECT_EQ(calendar.SundayBkColor(), 16777215u);
    EXPECT_EQ(calendar.HolidayNameDirDays(), "");
    EXPECT_EQ(calendar.HolidayFileExtDays(), "");
    EXPECT_TRUE(calendar.HolidayYesAutoSaveToFile());
    EXPECT_FALSE(calendar.WalkInProgress());
    EXPECT_TRUE(calendar.DesignMode());

    int repaints = 0;
    calendar.OnRepaint = [&] { ++repaints; };
    calendar.setSundayColor(255);
    calendar.setHolidayBkColor(255);
    EXPECT_EQ(repaints, 0);
    calendar.setSundayColor(0);
    calendar.setSaturdayBkColor(1);
    EXPECT_EQ(repaints, 2);
}

TEST(CalendarProperties, FileNamesNormaliseTheExtensionInPlace) {
    struct Case {
        const char* ext;
        const char* name;
        const char* stored;
    };
    // The extension is trimmed and cut to three characters, and an empty one falls back to cnv in
    // the name without being stored. A leading dot counts as a character: .txt becomes .tx and the
    // name gets two dots.
    const Case cases[] = {
        {"", "YE2001.cnv", ""},
        {"   ", "YE2001.cnv", ""},
        {"txt", "YE2001.txt", "txt"},
        {" dat ", "YE2001.dat", "dat"},
        {"holidays", "YE2001.hol", "hol"},
        {".txt", "YE2001..tx", ".tx"},
    };
    nvCalendar calendar(D(1, 1, 2001), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        calendar.setHolidayFileExtDays(c.ext);
        EXPECT_EQ(calendar.HolidayFileName(2001), c.name);
        EXPECT_EQ(calendar.HolidayFileExtDays(), c.stored);
    }
    calendar.setHolidayFileExtDays("");
    EXPECT_EQ(calendar.HolidayFileName(65535), "YE65535.cnv");
    EXPECT_EQ(calendar.HolidayFileName(5), "YE5.cnv");
}

// ---- Marks and counts ----

TEST(CalendarMarks, RefusalsChangeNothingAndMarksRewriteTheLine) {
    nvCalendar calendar(D(10, 4, 2001), true);
    int layouts = 0;
    calendar.BeforeUpDate = [&](nvCalendar&) { ++layouts; };
    EXPECT_FALSE(calendar.MarkHoliday(0));
    EXPECT_FALSE(calendar.MarkHoliday(31));
    EXPECT_FALSE(calendar.UnmarkHoliday(3));
    EXPECT_EQ(layouts, 0);
    EXPECT_TRUE(calendar.HolidayLines().empty());

    EXPECT_TRUE(calendar.MarkSelectedDay());
    EXPECT_TRUE(calendar.MarkHoliday(30));
    EXPECT_EQ(layouts, 2);
    EXPECT_EQ(calendar.HolidayLines(), Lines{"04:> 10 30"});
    const Lines before = calendar.HolidayLines();
    EXPECT_FALSE(calendar.MarkHoliday(30));
    EXPECT_EQ(calendar.HolidayLines(), before);
    EXPECT_TRUE(calendar.IsHoliday(30));
    EXPECT_FALSE(calendar.IsHoliday(29));
    EXPECT_FALSE(calendar.IsHoliday(300));

    EXPECT_TRUE(calendar.UnmarkSelectedDay());
    EXPECT_TRUE(calendar.UnmarkHoliday(30));
    // The month's line stays with the marker alone.
    EXPECT_EQ(calendar.HolidayLines(), Lines{"04:>"});
    EXPECT_EQ(calendar.HolidaySet(), 0u);
}

TEST(CalendarMarks, EachKindClearsTheKindsItCannotGoWith) {
    // April 2024: Friday 26, Saturday 27, Sunday 28, Monday 29, Tuesday 30.
    nvCalendar calendar(D(1, 4, 2024), true);
    using Mark = bool (nvCalendar::*)(std::uint16_t);
    struct Step {
        const char* name;
        Mark mark;
        std::uint16_t day;
        bool changes;
        // Order of the sets: off, transferred, worked, shortened. A transferred day is in both of
        // the first two.
        MonthDays after;
    };
    // The steps run on one control and each starts from what the last one left, so their order
    // matters. Worked takes Saturdays and Sundays alone; shortened takes a working day, thus the
    // 27th after it is worked but not before. Day 27 then goes the round: transferred clears
    // worked and shortened, worked clears off and transferred, and the shortened mark does not
    // come back by itself.
    const Step steps[] = {
        {"workedWeekday", &nvCalendar::MarkWorkedDay, 29, false, {}},
        {"shortenedRestingSaturday", &nvCalendar::MarkShortenedDay, 27, false, {}},
        {"worked", &nvCalendar::MarkWorkedDay, 27, true, {0, 0, days({27}), 0}},
        {"workedAgain", &nvCalendar::MarkWorkedDay, 27, false, {0, 0, days({27}), 0}},
        {"shortenedWorkedSaturday",
         &nvCalendar::MarkShortenedDay,
         27,
         true,
         {0, 0, days({27}), days({27})}},
        {"transferred",
         &nvCalendar::MarkTransferredDay,
         29,
         true,
         {days({29}), days({29}), days({27}), days({27})}},
        {"shortenedMarked",
         &nvCalendar::MarkShortenedDay,
         29,
         false,
         {days({29}), days({29}), days({27}), days({27})}},
        {"shortenedWeekday",
         &nvCalendar::MarkShortenedDay,
         26,
         true,
         {days({29}), days({29}), days({27}), days({26, 27})}},
        {"holidayTakesShortened",
         &nvCalendar::MarkHoliday,
         26,
         true,
         {days({26, 29}), days({29}), days({27}), days({27})}},
        {"holidayOverTransferred",
         &nvCalendar::MarkHoliday,
         29,
         true,
         {days({26, 29}), 0, days({27}), days({27})}},
        {"holidayAgain",
         &nvCalendar::MarkHoliday,
         29,
         false,
         {days({26, 29}), 0, days({27}), days({27})}},
        {"transferredTakesWorked",
         &nvCalendar::MarkTransferredDay,
         27,
         true,
         {days({26, 27, 29}), days({27}), 0, 0}},
        {"workedTakesTheMark",
         &nvCalendar::MarkWorkedDay,
         27,
         true,
         {days({26, 29}), 0, days({27}), 0}},
        {"unmarkClearsEveryKind", &nvCalendar::UnmarkHoliday, 27, true, {days({26, 29}), 0, 0, 0}},
        {"unmarkNothing", &nvCalendar::UnmarkHoliday, 28, false, {days({26, 29}), 0, 0, 0}},
        {"beyondTheMonth", &nvCalendar::MarkTransferredDay, 31, false, {days({26, 29}), 0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Lines before = calendar.HolidayLines();
        EXPECT_EQ((calendar.*step.mark)(step.day), step.changes);
        EXPECT_EQ(calendar.LoadedMonthDays(), step.after);
        EXPECT_EQ(calendar.HolidaySet(), step.after.off);
        if (!step.changes) {
            EXPECT_EQ(calendar.HolidayLines(), before);
        }
        // The lines are what a save writes, so reading them back must give the sets held in
        // memory, also after a refused step.
        EXPECT_EQ(ReadMonthDays(calendar.HolidayLines(), 2024, 4), step.after);
    }
    // Lines of kinds that have become empty stay as their markers.
    EXPECT_EQ(calendar.HolidayLines(), (Lines{"04:> 26 29", "04:T>", "04:W>", "04:S>"}));
}

TEST(CalendarDrawing, KindsOfDaysDrawDistinctlyAndSayWhatTheyAre) {
    nvCalendar calendar(D(1, 4, 2024), true);
    const auto [column, row] = calendar.CellOfDay(27);
    const CellStyle saturday = calendar.DrawCellStyle(column, row, {});
    EXPECT_FALSE(saturday.asBase);
    EXPECT_EQ(calendar.DayKindText(27), "");
    calendar.MarkWorkedDay(27);
    EXPECT_EQ(calendar.DrawCellStyle(column, row, {}),
              (CellStyle{false, ColorWorkedBk, ColorBlack}));
    EXPECT_EQ(calendar.DayKindText(27), "Рабочий день"_cp);
    calendar.MarkShortenedDay(27);
    EXPECT_EQ(calendar.DayKindText(27), "Рабочий день, сокращенный"_cp);
    calendar.MarkTransferredDay(27);
    EXPECT_EQ(calendar.DrawCellStyle(column, row, {}),
              (CellStyle{false, ColorTransferredBk, ColorBlack}));
    EXPECT_EQ(calendar.DayKindText(27), "Перенесенный выходной"_cp);
    calendar.MarkHoliday(27);
    EXPECT_EQ(calendar.DrawCellStyle(column, row, {}),
              (CellStyle{false, calendar.HolidayBkColor(), calendar.HolidayColor()}));
    EXPECT_EQ(calendar.DayKindText(27), "Праздник"_cp);
    // What a day cannot take is said, and what it can is not.
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Worked, 26),
              "не суббота и не воскресенье: рабочим выходным он быть не может"_cp);
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Shortened, 27),
              "отмечен нерабочим: сократить его нельзя"_cp);
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Shortened, 28),
              "выходной: сократить можно только рабочий день"_cp);
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Shortened, 26), "");
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Worked, 28), "");
    EXPECT_EQ(calendar.MarkRefusal(DayKind::Transferred, 31), "нет в этом месяце"_cp);
}

TEST(CalendarCounts, KindsOfDaysInTheShownMonth) {
    // May 2001: a holiday on Tuesday the 1st and on Saturday the 5th.
    nvCalendar calendar(D(1, 5, 2001), true);
    const std::array<StatisticsRow, 7> empty = MonthStatistics(calendar.CountMonthDays());
    // 31 days from a Tuesday hold five Tuesdays, Wednesdays and Thursdays and four of each other
    // day: 3 * 5 + 2 * 4 = 23 weekdays, 4 Saturdays, 4 Sundays.
    const std::int32_t emptyValues[] = {23, 4, 4, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(empty[i].value, emptyValues[i]) << i;

    calendar.MarkHoliday(1);
    calendar.MarkHoliday(5);
    const DayCounts month = calendar.CountMonthDays();
    EXPECT_EQ(month, (DayCounts{23, 4, 4, 2, 1, 1, 0}));
    // Bounds beyond the month are cut to it, so 0 to 40 gives the whole month. When the first day
    // lies after the last, the last one alone is counted, so 10 to 5 yields the 5th; 1 to 0 ends
    // on no day and yields nothing.
    EXPECT_EQ(calendar.CountDays(0, 40), month);
    EXPECT_EQ(calendar.CountDays(10, 5), (DayCounts{0, 1, 0, 1, 0, 1, 0}));  // day 5 alone
    EXPECT_EQ(calendar.CountDays(6, 6), (DayCounts{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(calendar.CountDays(1, 0), DayCounts{});
    EXPECT_EQ(calendar.DayOfWeekText(), "вторник"_cp);
    calendar.setDay(26);
    EXPECT_EQ(calendar.DayOfWeekText(), "суббота"_cp);
    calendar.setDay(27);
    EXPECT_EQ(calendar.DayOfWeekText(), "воскресенье"_cp);
}

// ---- Yearly files and the lifecycle ----

TEST_F(CalendarTest, HandWrittenLinesAreReadAndRewrittenInPlace) {
    // Untidy input that must still be read: a month without its zero, commas and empty items
    // between days, and three kinds of line end, CR LF, a lone LF and a lone CR.
    const std::string handWritten =
        "; comment\r\n 5:>1,2;;3\n03:> 9\r03:> 4\r\n01:> 1 2 7\r\nno marker here\r\n";
    m_files.put("YE2001.cnv", handWritten);
    auto calendar = open(D(10, 5, 2001));
    EXPECT_EQ(calendar->HolidaySet(), days({1, 2, 3}));
    // Nothing marked or unmarked: nothing written.
    ASSERT_EQ(calendar->SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_files.get("YE2001.cnv"), handWritten);
    // Saving one changed month rewrites the file with CR LF throughout and puts the May line into
    // the writer's form; the comment and the line without a marker keep their text and place.
    calendar->MarkHoliday(4);
    ASSERT_EQ(calendar->SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_files.get("YE2001.cnv"),
              "; comment\r\n05:> 1 2 3 4\r\n03:> 9\r\n03:> 4\r\n01:> 1 2 7\r\n"
              "no marker here\r\n");

    // Only the first of two March lines is read and rewritten; a first save of June appends.
    calendar->setDay(1);
    calendar->setMonth(3);
    EXPECT_EQ(calendar->HolidaySet(), days({9}));
    calendar->MarkHoliday(8);
    calendar->setMonth(6);
    EXPECT_EQ(m_files.get("YE2001.cnv"),
              "; comment\r\n05:> 1 2 3 4\r\n03:> 8 9\r\n03:> 4\r\n01:> 1 2 7\r\n"
              "no marker here\r\n");
    calendar->MarkHoliday(12);
    calendar.reset();
    EXPECT_EQ(m_files.get("YE2001.cnv"),
              "; comment\r\n05:> 1 2 3 4\r\n03:> 8 9\r\n03:> 4\r\n01:> 1 2 7\r\n"
              "no marker here\r\n06:> 12\r\n");
}

// Two controls on one folder, as a window and another program: each save gives the file only
// the days that control touched, with all their kinds, over what the other one saved.
TEST_F(CalendarTest, TwoControlsKeepEachOthersDaysOfEveryKind) {
    m_files.put("YE2024.cnv", "; shared\r\n04:> 29 30\r\n04:T> 29 30\r\n");
    // Both controls read the file before either saves, so from here on each holds a copy that the
    // other's save makes stale.
    auto window = open(D(1, 4, 2024));
    auto other = open(D(1, 4, 2024));
    ASSERT_TRUE(other->MarkWorkedDay(27));  // a Saturday
    ASSERT_TRUE(other->MarkShortenedDay(27));
    ASSERT_EQ(other->SaveHolidays(), std::nullopt);

    ASSERT_TRUE(window->MarkTransferredDay(8));
    // The window touched days 8 and 30, so its save takes these from its own sets and the rest
    // from the file as it now stands: {29, 30} plus 8 less 30 gives {8, 29}, and the other's
    // worked and shortened 27th survives.
    ASSERT_TRUE(window->UnmarkHoliday(30));
    ASSERT_EQ(window->SaveHolidays(), std::nullopt);
    const MonthDays both{days({8, 29}), days({8, 29}), days({27}), days({27})};
    EXPECT_EQ(ReadMonthDays(SplitLines(m_files.get("YE2024.cnv")), 2024, 4), both);
    EXPECT_EQ(window->LoadedMonthDays(), both);  // the window now shows the other's days

    // The other one still holds day 30 as it read it; leaving the month writes nothing.
    other->setMonth(5);
    // Coming back reads the file anew. Had leaving April written the stale copy, day 30 would be a
    // day off again.
    other->setMonth(4);
    EXPECT_EQ(other->LoadedMonthDays(), both);
    window.reset();
    other.reset();
    EXPECT_EQ(ReadMonthDays(SplitLines(m_files.get("YE2024.cnv")), 2024, 4), both);
    EXPECT_TRUE(m_files.get("YE2024.cnv").starts_with("; shared\r\n04:> 8 29\r\n"));
}

TEST_F(CalendarTest, KindLinesLoadAndSaveWithTheMonth) {
    // The lines of a month's kinds may stand in any order and apart from each other. The 1st is in
    // the T line but not among the days off, and is dropped from the transferred set.
    m_files.put("YE2024.cnv",
                "; kinds\r\n04:W> 27 26\r\n04:> 29 30\r\n05:S> 8\r\n04:T>29,30,1\r\n");
    auto calendar = open(D(1, 4, 2024));
    // The 26th is a Friday: no working weekend day, dropped.
    EXPECT_EQ(calendar->LoadedMonthDays(),
              (MonthDays{days({29, 30}), days({29, 30}), days({27}), 0}));
    calendar->MarkShortenedDay(27);
    calendar->setMonth(5);  // saves April, loads May
    EXPECT_EQ(calendar->LoadedMonthDays(), (MonthDays{0, 0, 0, days({8})}));
    // Each line in its place, in the writer's form; the new one after the month's last line.
    EXPECT_EQ(m_files.get("YE2024.cnv"),
              "; kinds\r\n04:W> 27\r\n04:> 29 30\r\n05:S> 8\r\n04:T> 29 30\r\n04:S> 27\r\n");
}

TEST_F(CalendarTest, InvalidDaysAreDroppedByTheNextSave) {
    m_files.put("YE2001.cnv", "02:> 28 29 30 x\r\n");
    auto calendar = open(D(1, 2, 2001));
    // February 2001 ends on the 28th, so 29, 30 and the x are skipped at reading; they leave the
    // file once a changed month rewrites the line.
    EXPECT_EQ(calendar->HolidaySet(), days({28}));
    calendar->MarkHoliday(1);
    ASSERT_EQ(calendar->SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_files.get("YE2001.cnv"), "02:> 1 28\r\n");
}

TEST_F(CalendarTest, EachYearHasItsOwnFile) {
    m_files.put("YE2001.cnv", "01:> 1 2\r\n");
    auto calendar = open(D(1, 1, 2001));
    EXPECT_EQ(calendar->HolidaySet(), days({1, 2}));
    // The lines belong to one year, so a new year must start without those of 2001, or they would
    // be saved into its file.
    calendar->setYear(2002);
    EXPECT_EQ(calendar->HolidaySet(), 0u);
    EXPECT_TRUE(calendar->HolidayLines().empty());
    calendar->setYear(2003);
    EXPECT_FALSE(m_files.has("YE2002.cnv"));  // nothing marked in 2002: nothing written
    calendar->MarkHoliday(1);
    calendar->setYear(2004);
    EXPECT_EQ(m_files.get("YE2003.cnv"), "01:> 1\r\n");
    EXPECT_EQ(m_files.get("YE2001.cnv"), "01:> 1 2\r\n");
}

TEST_F(CalendarTest, DayMovesStayInTheMonthMonthMovesSaveBeforeLoading) {
    auto calendar = open(D(10, 1, 2001));
    m_events.clear();
    SetIoFaultPlan({});
    calendar->setDay(20);
    EXPECT_EQ(m_events, (Events{"before", "repaint", "change"}));
    EXPECT_EQ(IoOperationCount(), 0);  // neither saved nor loaded

    calendar->MarkHoliday(15);
    m_events.clear();
    // The save has to come before the load: the lines hold the whole year, and a file read first
    // would lack January's 15th.
    calendar->setMonth(2);
    EXPECT_EQ(m_events, (Events{"before", "repaint", "change"}));
    // February was read from the file that January's save had just written.
    EXPECT_EQ(calendar->HolidayLines(), Lines{"01:> 15"});
    EXPECT_EQ(m_files.get("YE2001.cnv"), "01:> 15\r\n");
    EXPECT_EQ(calendar->LoadedMonth(), 2);
}

TEST_F(CalendarTest, WithoutAutoSaveLeavingWritesNothingAndUnsavedMarksAreLost) {
    auto calendar = open(D(10, 1, 2001));
    calendar->setHolidayYesAutoSaveToFile(false);
    calendar->MarkHoliday(15);
    // Leaving January drops the mark from memory, and coming back finds no file to load, so the
    // set is empty. The destructor follows the same setting.
    calendar->setMonth(2);
    calendar->setMonth(1);
    EXPECT_EQ(calendar->HolidaySet(), 0u);
    calendar.reset();
    EXPECT_TRUE(m_files.snapshot().empty());
}

// Started in the files' folder without a directory (the working directory's files), or
// started elsewhere with the folder given: the calendar reads and writes only that folder's
// file, and in design mode none at all.
TEST_F(CalendarTest, ConstructionLoadsFromItsDirectoryAndDestructionSavesThere) {
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given directory" : "working directory");
        TempDir elsewhere;
        elsewhere.put("YE2001.cnv", "03:> 1\r\n");
        m_files.put("YE2001.cnv", "03:> 8\r\n");
        const std::string dir = given ? m_files.dir() : std::string();
        // The working directory belongs to the process, so it is put back after the round for the
        // sake of the other tests.
        const std::string home = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir((given ? elsewhere : m_files).dir().c_str()), 0);
        {
            // The control lives in an inner block because its destructor saves by a relative name
            // when no folder is given, and must run before the process leaves this directory.
            nvCalendar calendar(D(8, 3, 2001), false, dir);
            EXPECT_EQ(calendar.HolidayNameDirDays(), dir);
            EXPECT_EQ(calendar.UnreadableYearError(), std::nullopt);
            EXPECT_EQ(calendar.HolidaySet(), days({8}));
            calendar.MarkHoliday(9);
        }
        EXPECT_EQ(m_files.get("YE2001.cnv"), "03:> 8 9\r\n");
        {
            // In design mode marks work in memory, but the month move, the explicit save and the
            // destructor touch no file, and SaveHolidays reports no error.
            nvCalendar designed(D(8, 3, 2001), true, dir);
            EXPECT_EQ(designed.HolidaySet(), 0u);
            designed.MarkHoliday(10);
            designed.setMonth(4);
            EXPECT_EQ(designed.SaveHolidays(), std::nullopt);
        }
        ASSERT_EQ(::chdir(home.c_str()), 0);
        EXPECT_EQ(m_files.get("YE2001.cnv"), "03:> 8 9\r\n");
        EXPECT_EQ(m_files.snapshot().size(), 1u);
        EXPECT_EQ(elsewhere.get("YE2001.cnv"), "03:> 1\r\n");
    }
}

TEST_F(CalendarTest, ANewDirectoryDropsTheLoadedLinesUnsaved) {
    TempDir other;
    m_files.put("YE2001.cnv", "03:> 8\r\n");
    other.put("YE2001.cnv", "03:> 1\r\n; other's\r\n");
    auto calendar = open(D(8, 3, 2001));
    calendar->MarkHoliday(9);

    // The same directory spelt otherwise keeps the loaded month; the property is normalised
    // at the next load or save.
    const std::string sameDir = "  " + m_files.dir().substr(0, m_files.dir().size() - 1) + " ";
    // The name differs by spaces and a missing final slash. Taking it for another folder would
    // reload the month and lose the unsaved 9th.
    calendar->setHolidayNameDirDays(sameDir);
    EXPECT_EQ(calendar->HolidaySet(), days({8, 9}));
    EXPECT_EQ(calendar->HolidayFileName(2001), "YE2001.cnv");

    m_events.clear();
    // A truly different folder reloads the month at once. The unsaved 9th goes to neither file,
    // and as the date stays the same there is a repaint but no change event.
    calendar->setHolidayNameDirDays(other.dir());
    EXPECT_EQ(m_events, Events{"repaint"});
    EXPECT_EQ(calendar->HolidaySet(), days({1}));
    EXPECT_EQ(calendar->HolidayLines(), (Lines{"03:> 1", "; other's"}));
    EXPECT_EQ(m_files.get("YE2001.cnv"), "03:> 8\r\n");
    EXPECT_EQ(other.get("YE2001.cnv"), "03:> 1\r\n; other's\r\n");

    calendar->MarkHoliday(2);
    calendar.reset();
    EXPECT_EQ(other.get("YE2001.cnv"), "03:> 1 2\r\n; other's\r\n");
    EXPECT_EQ(m_files.get("YE2001.cnv"), "03:> 8\r\n");
}

// ---- File-system failures ----

TEST_F(CalendarTest, SaveIntoAMissingDirectoryFailsAndKeepsTheMonth) {
    const std::string gone = m_files.file("gone") + "/";
    auto calendar = open(D(8, 3, 2001));
    calendar->setHolidayNameDirDays(gone);
    ASSERT_TRUE(m_errors.empty());  // a missing file is a year without holidays
    calendar->MarkHoliday(8);

    // An explicit save returns its error and does not call OnFileError, which is why m_errors
    // holds a single entry at the end of the test.
    const std::optional<FileError> error = calendar->SaveHolidays();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, gone + "YE2001.cnv");
    EXPECT_EQ(error->errorNumber, ENOENT);
    EXPECT_EQ(calendar->HolidaySet(), days({8}));

    std::filesystem::create_directory(m_files.file("gone"));
    // The failed save kept the day as still to be written, so a second try needs no new mark.
    EXPECT_EQ(calendar->SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_files.get("gone/YE2001.cnv"), "03:> 8\r\n");

    // A failing save on destruction is reported as a write error.
    std::filesystem::remove_all(m_files.file("gone"));
    // Without a pending change the destructor would have nothing to write and could not fail.
    calendar->UnmarkHoliday(8);
    calendar.reset();
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_events.back(), "writeError");
    EXPECT_EQ(m_errors[0].path, gone + "YE2001.cnv");
}

TEST_F(CalendarTest, SaveIntoAReadOnlyDirectoryLeavesTheOldFile) {
    m_files.put("YE2001.cnv", "03:> 8\r\n; kept\r\n");
    auto calendar = open(D(8, 3, 2001));
    calendar->MarkHoliday(9);
    namespace fs = std::filesystem;
    // Read and search rights without write: the year file can still be read, but no file can be
    // created beside it or renamed over it.
    fs::permissions(m_files.dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // Under root the save runs as nobody, whom the folder's permissions stop.
    const int result = trimelan::test::RunWithoutPrivileges([&] {
        // The result code tells the cases apart: 1 for a missing or wrong error, 2 for marks lost
        // from memory, 0 when both are as expected.
        const std::optional<FileError> error = calendar->SaveHolidays();
        if (!error || error->path != m_files.dir() + "YE2001.cnv" || error->errorNumber != EACCES)
            return 1;
        return calendar->HolidaySet() == days({8, 9}) ? 0 : 2;
    });
    fs::permissions(m_files.dir(), fs::perms::owner_all);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_files.get("YE2001.cnv"), "03:> 8\r\n; kept\r\n");
}

// Each operation of the save fails in turn: the old file stays whole or the new one is written,
// the error names the file, and the next save after a failure writes the marks.
TEST_F(CalendarTest, AnInterruptedSaveLeavesTheOldFileWhole) {
    const std::string oldBytes = "; kept\r\n03:> 8\r\n";
    m_files.put("YE2001.cnv", oldBytes);
    auto calendar = open(D(8, 3, 2001));
    calendar->MarkHoliday(9);
    const std::string newBytes = "; kept\r\n03:> 8 9\r\n";
    std::optional<FileError> error;
    int failures = 0;  // of faults alone
    test_support::ForEveryFault(
        [&] {
            // The control still holds {8, 9} from the round before, but the file is put back to
            // the 8th alone. Marking a day again counts as touching it, without which the save
            // would have nothing to write.
            m_files.put("YE2001.cnv", oldBytes);
            calendar->MarkHoliday(9);  // marked again: the save writes it
        },
        [&] {
            error = calendar->SaveHolidays();
            return error.has_value();
        },
        [&](const test_support::FaultRun& run) {
            if (run.failed) {
                failures += run.plan.failOnward ? 0 : 1;
                // The save also takes a lock in the folder; when that step fails the error names
                // the lock file instead of the year file.
                EXPECT_EQ(error->path,
                          m_files.dir() + (error->folderLock ? ".trimelan.lock" : "YE2001.cnv"));
                EXPECT_EQ(m_files.get("YE2001.cnv"), oldBytes);
                EXPECT_EQ(calendar->HolidaySet(), days({8, 9}));
                ASSERT_EQ(calendar->SaveHolidays(), std::nullopt);
            }
            EXPECT_EQ(m_files.get("YE2001.cnv"), newBytes);
            EXPECT_EQ(m_files.snapshot().size(), 1u);  // no temporary file is left behind
        },
        ENOSPC);
    EXPECT_GE(failures, 4);  // open, write, flush and rename at least
}

// A year file that exists but cannot be read must never be replaced by the few lines the
// control holds for it.
TEST_F(CalendarTest, AnUnreadableYearIsNeverWrittenOver) {
    const std::string bytes = "01:> 1 2 7\r\n; do not lose\r\n";
    m_files.put("YE2002.cnv", bytes);
    auto calendar = open(D(31, 12, 2001));
    // With autosave off the move to 2002 makes no save first, so the second file operation is the
    // read of the new year.
    calendar->setHolidayYesAutoSaveToFile(false);
    SetIoFaultPlan({2, false, EIO});  // the open succeeds, the read fails
    calendar->setDate(D(1, 1, 2002));
    SetIoFaultPlan({});
    ASSERT_EQ(m_errors.size(), 1u);
    // The error was reported before the final change event, so a listener of OnChange can already
    // ask UnreadableYearError.
    EXPECT_EQ(m_events.back(), "change");
    EXPECT_EQ(m_errors[0].path, m_files.dir() + "YE2002.cnv");
    EXPECT_EQ(m_errors[0].errorNumber, EIO);
    ASSERT_TRUE(calendar->UnreadableYearError());
    EXPECT_EQ(calendar->HolidaySet(), 0u);

    // The month stays usable, but its lines reach no file.
    EXPECT_TRUE(calendar->MarkHoliday(3));
    // Faults are off by now and the write itself could succeed; the refusal comes from the failed
    // load. Writing here would leave the 3rd alone in place of days 1, 2 and 7 and the comment
    // line.
    const std::optional<FileError> refused = calendar->SaveHolidays();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->path, m_files.dir() + "YE2002.cnv");
    // Leaving the month writes nothing and repeats no error.
    calendar->setHolidayYesAutoSaveToFile(true);
    m_events.clear();
    calendar->setMonth(2);
    EXPECT_EQ(m_files.get("YE2002.cnv"), bytes);
    EXPECT_EQ(m_events, (Events{"before", "repaint", "change"}));

    // February's load read the file: the year is trusted again and saves write.
    EXPECT_FALSE(calendar->UnreadableYearError());
    calendar->setMonth(1);
    EXPECT_EQ(calendar->HolidaySet(), days({1, 2, 7}));
    EXPECT_EQ(m_files.get("YE2002.cnv"), bytes);  // February was not changed: not written
    // This time the lines came from the file, so the save adds the 8th and keeps the comment line.
    calendar->MarkHoliday(8);
    calendar.reset();
    EXPECT_EQ(m_files.get("YE2002.cnv"), "01:> 1 2 7 8\r\n; do not lose\r\n");
}

TEST_F(CalendarTest, ADirectoryUnderARegularFileIsReportedAndNotWritten) {
    m_files.put("plain", "not a directory");
    auto calendar = open(D(8, 3, 2001));
    // A path through a regular file fails with ENOTDIR, which unlike a missing file does not count
    // as a year without holidays: it is reported at load, and a later save returns the same error
    // number.
    calendar->setHolidayNameDirDays(m_files.file("plain"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].path, m_files.file("plain") + "/YE2001.cnv");
    EXPECT_EQ(m_errors[0].errorNumber, ENOTDIR);
    EXPECT_EQ(calendar->HolidayNameDirDays(), m_files.file("plain") + "/");
    const std::optional<FileError> error = calendar->SaveHolidays();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorNumber, ENOTDIR);
    EXPECT_EQ(m_files.get("plain"), "not a directory");
}
