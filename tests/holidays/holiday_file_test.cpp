#include "holidays/holiday_file.h"

#include "holiday_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace trimelan;
using holiday_test::days;

namespace {

struct ReadCase {
    const char* name;
    Lines lines;
    std::uint16_t year;
    std::uint16_t month;
    std::uint32_t expected;
};

std::string manyZeros(int count, const char* tail) {
    std::string line = "01:>";
    for (int i = 0; i < count; ++i)
        line += " 0";
    return line + tail;
}

}  // namespace

TEST(HolidayFileReader, LenientMonthLines) {
    const ReadCase cases[] = {
        {"handWrittenSeparators", {"5:>1,2;;3"}, 2001, 5, days({1, 2, 3})},
        {"blanksAroundKeyAndDays", {" 05 :> 1 2 "}, 2001, 5, days({1, 2})},
        {"leadingZerosInKey", {"0005:>1"}, 2001, 5, days({1})},
        {"separatorsAtBothEnds", {"05:>,; 5 ;,"}, 2001, 5, days({5})},
        {"daysBeyondCommonFebruary", {"02:> 28 29 30"}, 2001, 2, days({28})},
        {"daysOfLeapFebruary", {"02:> 28 29 30"}, 2004, 2, days({28, 29})},
        {"badFieldsIgnored", {"05:> 0 -1 32 7x 3 +4 1.5"}, 2001, 5, days({3, 4})},
        {"tabIsNoSeparator", {"05:> 1\t2 3"}, 2001, 5, days({3})},
        {"secondMarkerIsAField", {"05:> 1 :> 2"}, 2001, 5, days({1, 2})},
        {"markerOnly", {"04:>"}, 2001, 4, 0},
        {"noMarker", {"05 1 2"}, 2001, 5, 0},
        {"keyNotANumber", {"x5:> 1", "5a:> 2", ":> 3"}, 2001, 5, 0},
        {"otherMonth", {"06:> 1"}, 2001, 5, 0},
        {"firstOfDuplicates", {"03:> 9", "3:> 1 2", "03:> 4"}, 2001, 3, days({9})},
        {"damagedLineDoesNotHideNext", {"O3:> 9", "03:> 4"}, 2001, 3, days({4})},
        {"blankLinesAndComments", {"", "   ", "; holidays", "07:> 4"}, 2001, 7, days({4})},
        {"field255Counts", {manyZeros(254, " 5")}, 2001, 1, days({5})},
        {"field256Ignored", {manyZeros(255, " 5")}, 2001, 1, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMonthHolidays(c.lines, c.year, c.month), c.expected);
        // The one-pass reader of a whole year agrees with the reader of one month.
        EXPECT_EQ(ReadYearHolidays(c.lines, c.year)[c.month - 1], c.expected);
    }
}

TEST(HolidayFileReader, WholeYearTakesTheFirstLineOfEveryMonth) {
    const Lines lines = {"12:> 31", "; note",  "01:> 1 2 7", "13:> 1",
                         "0:> 2",   "12:> 25", "02:>29",     "11:> 7 8"};
    const YearHolidays year = ReadYearHolidays(lines, 2001);
    for (std::uint16_t m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(year[m - 1], ReadMonthHolidays(lines, 2001, m));
    }
    EXPECT_EQ(year[11], days({31}));
    EXPECT_EQ(year[1], 0u);  // 29 February does not exist in 2001
}

TEST(HolidayFileWriter, MonthLinesInTheWritersForm) {
    EXPECT_EQ(MonthLine(1, days({1, 2, 7})), "01:> 1 2 7");
    EXPECT_EQ(MonthLine(3, days({8})), "03:> 8");
    EXPECT_EQ(MonthLine(11, days({8, 7})), "11:> 7 8");
    EXPECT_EQ(MonthLine(4, 0), "04:>");
    EXPECT_EQ(MonthLine(12, days({31, 1, 10})), "12:> 1 10 31");
}

TEST(HolidayFileWriter, StoreReplacesTheFirstLineInPlaceOrAppends) {
    Lines lines = {"; comment", " 3 :> 1,2", "05:> 9", "03:> 4"};
    StoreMonthLine(lines, 3, days({8}));
    EXPECT_EQ(lines, (Lines{"; comment", "03:> 8", "05:> 9", "03:> 4"}));

    StoreMonthLine(lines, 1, 0);
    EXPECT_EQ(lines, (Lines{"; comment", "03:> 8", "05:> 9", "03:> 4", "01:>"}));

    // A line whose key does not read stays; the month gets a fresh line.
    Lines damaged = {"O7:> 4"};
    StoreMonthLine(damaged, 7, days({4}));
    EXPECT_EQ(damaged, (Lines{"O7:> 4", "07:> 4"}));

    const Lines before = lines;
    StoreMonthLine(lines, 0, days({1}));
    StoreMonthLine(lines, 13, days({1}));
    EXPECT_EQ(lines, before);
}

TEST(HolidayFileWriter, WrittenLinesReadBackForEveryDaySet) {
    // Every single day and a few dense sets, each in every month of a leap and a common year.
    for (std::uint16_t year : {2000, 2001}) {
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const auto length = MonthLength(year, month);
            std::vector<std::uint32_t> sets = {0, DayRange(1, length),
                                               days({1, 15}) & DayRange(1, length)};
            for (int d = 1; d <= length; ++d)
                sets.push_back(days({d}));
            for (std::uint32_t set : sets) {
                Lines lines = {"; kept"};
                StoreMonthLine(lines, month, set);
                ASSERT_EQ(ReadMonthHolidays(lines, year, month), set) << lines.back();
            }
        }
    }
}
