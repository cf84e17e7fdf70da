/*
 * Checks the month bit masks, in which bit d stands for day d, against slower day-by-day work. A
 * sweep rebuilds masks and counts from the weekday of each day. Fixed cases then cover the first
 * year with weekdays, the skip rules and clamped ranges, and the bit counter is compared with a
 * plain shift loop.
 */
#include "holidays/day_masks.h"

#include "holiday_test_support.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

using namespace trimelan;
using holiday_test::days;

// Every month of six centuries and of the last years: the masks split the month's days by the
// weekday of each day, and the counts from masks equal the counts day by day.
TEST(DayMasks, SweepAgreesWithTheWeekdayOfEveryDay) {
    const auto check = [](std::uint16_t year, std::uint16_t month) {
        const MonthMasks m = MonthMasksOf(year, month);
        const std::int32_t length = MonthLength(year, month);
        // A failed ASSERT returns only from this lambda, so the sweep still goes on to the next
        // month.
        ASSERT_EQ(m.days, DayRange(1, length));
        // Every third day marked, shifted by the month, so marks fall on every weekday.
        const std::uint32_t marked = 0x49249248u >> (month % 3) & m.days;
        DayCounts expected;
        for (int d = 1; d <= length; ++d) {
            const std::uint32_t bit = std::uint32_t{1} << d;
            const std::int32_t w = WeekdayIso(static_cast<std::uint16_t>(d), month, year);
            ASSERT_EQ((m.weekdays & bit) != 0, w >= 1 && w <= 5)
                << d << '.' << month << '.' << year;
            ASSERT_EQ((m.saturdays & bit) != 0, w == 6);
            ASSERT_EQ((m.sundays & bit) != 0, w == 7);
            const bool h = (marked & bit) != 0;
            std::int32_t& kind = w == 6   ? expected.Saturdays
                                 : w == 7 ? expected.Sundays
                                          : expected.Weekdays;
            std::int32_t& onKind = w == 6   ? expected.HolidaysOnSaturdays
                                   : w == 7 ? expected.HolidaysOnSundays
                                            : expected.HolidaysOnWeekdays;
            ++kind;
            if (h) {
                ++onKind;
                // A marked day counts twice, in the total and under its weekday group, so Holidays
                // equals the sum of the three HolidaysOn fields.
                ++expected.Holidays;
            }
        }
        DayCounts counted;
        // The window is 31 days long for each month; in a February of 28 days, bits 29 to 31 must
        // add nothing.
        AddDayCounts(counted, m, marked, DayRange(1, 31));
        ASSERT_EQ(counted, expected);
    };
    for (std::uint16_t year = 1583; year <= 2200; ++year) {
        for (std::uint16_t month = 1; month <= 12; ++month)
            check(year, month);
    }
    // A condition of year <= 65535 would hold for every 16-bit value and never end the loop.
    for (std::uint16_t year = 65500; year != 0; ++year) {  // up to 65535, then wraps to 0
        for (std::uint16_t month = 1; month <= 12; ++month)
            check(year, month);
    }
}

TEST(DayMasks, NoWeekdayBeforeTheFirstYearAndRulesByMask) {
    const MonthMasks old = MonthMasksOf(1582, 12);
    EXPECT_EQ(old.days, DayRange(1, 31));
    EXPECT_EQ(old.weekdays | old.saturdays | old.sundays, 0u);
    DayCounts none;
    // Even with every day marked and in the window nothing is counted, as a day without a weekday
    // belongs to no group.
    AddDayCounts(none, old, old.days, old.days);
    EXPECT_EQ(none, DayCounts{});
    EXPECT_EQ(CountedDays(old, MonthDays{}, 0), 0u);
    EXPECT_EQ(MonthMasksOf(2001, 13).days, 0u);

    // January 2001 begins on a Monday: Saturdays 6, 13, 20, 27; Sundays 7, 14, 21, 28.
    const MonthMasks jan = MonthMasksOf(2001, 1);
    const std::uint32_t sat = days({6, 13, 20, 27});
    const std::uint32_t sun = days({7, 14, 21, 28});
    // One mark each on a Monday, a Saturday and a Sunday: skipping Saturdays alone drops the 6th
    // but keeps the 1st and 7th.
    const std::uint32_t marked = days({1, 6, 7});
    EXPECT_EQ(CountedDays(jan, MonthDays{marked}, 0), jan.days);
    EXPECT_EQ(CountedDays(jan, MonthDays{marked}, SkipSaturdays), jan.days & ~sat);
    EXPECT_EQ(CountedDays(jan, MonthDays{marked}, SkipSundays | SkipSaturdays),
              jan.days & ~sat & ~sun);
    EXPECT_EQ(CountedDays(jan, MonthDays{marked}, SkipHolidays), jan.days & ~marked);

    // A reversed range is empty, and ends outside 1 to 31 are cut to it, so -4 to 2 leaves days 1
    // and 2.
    EXPECT_EQ(DayRange(5, 3), 0u);
    EXPECT_EQ(DayRange(-4, 2), days({1, 2}));
    EXPECT_EQ(DayRange(31, 99), days({31}));
}

TEST(DayMasks, CountDaysCountsEveryBit) {
    // Unsigned arithmetic wraps modulo 2^32, so each run goes through the same 64 masks.
    std::uint32_t mask = 0x9E3779B9u;
    for (int i = 0; i < 64; ++i) {
        int bits = 0;
        for (std::uint32_t m = mask; m != 0; m >>= 1)
            bits += static_cast<int>(m & 1u);
        EXPECT_EQ(CountDays(mask), bits) << mask;
        mask = mask * 1664525u + 1013904223u;
    }
    EXPECT_EQ(CountDays(0), 0);
    EXPECT_EQ(CountDays(0xFFFFFFFFu), 32);
}
