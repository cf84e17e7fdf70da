/*
 * Proves that stepping from one year's layout to the next reaches the same index as working it out
 * afresh, and that the month masks and yearly day counts stored once per layout are right for
 * every year that shares it.
 */
#include "holidays/year_counts.h"

#include "toolkit/date.h"

#include <gtest/gtest.h>

using namespace trimelan;

// Every year's layout, reached by stepping from 1583 to 65535 and back, against the masks of
// its months from the calendar itself.
TEST(YearLayouts, EveryYearStepsToItsOwnLayout) {
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    int layout = YearLayoutIndex(MinYear);
    // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and the loop
    // would never end.
    for (std::int32_t year = MinYear; year <= MaxYear; ++year) {
        const auto y = static_cast<std::uint16_t>(year);
        ASSERT_EQ(layout, YearLayoutIndex(y)) << year;
        if (year > MinYear) {
            ASSERT_EQ(PreviousYearLayout(layout, year), YearLayoutIndex(y - 1)) << year;
        }
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const MonthMasks expected = MonthMasksOf(y, month);
            const MonthMasks& got = layouts[layout].months[month - 1];
            ASSERT_EQ(got.days, expected.days) << year << '.' << month;
            ASSERT_EQ(got.weekdays, expected.weekdays) << year << '.' << month;
            ASSERT_EQ(got.saturdays, expected.saturdays) << year << '.' << month;
            ASSERT_EQ(got.sundays, expected.sundays) << year << '.' << month;
        }
        const KindCounts& days = layouts[layout].yearDays;
        ASSERT_EQ(days.weekdays + days.saturdays + days.sundays, IsLeapYear(y) ? 366 : 365);
        layout = NextYearLayout(layout, year);
    }
}
