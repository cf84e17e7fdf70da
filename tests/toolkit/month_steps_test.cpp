/*
 * Checks month arithmetic on calendar dates: stepping a date by months, finding the last day of a
 * run of whole months, and splitting a span into whole months and left-over days. Spans include
 * both their first and last day. Tables of worked dates pin the rules for short months, and a
 * final sweep checks that the end and count calculations agree with each other. Input without an
 * answer is expected to give std::nullopt.
 */
#include "toolkit/month_steps.h"

#include <gtest/gtest.h>

using namespace trimelan;

namespace {

// Takes day, month, year in the written order and checks nothing, so a test can also pass a date
// that does not exist, such as 30.02.2025.
CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

}  // namespace

TEST(MonthSteps, AddMonthsKeepsTheDayOrTakesTheMonthsLast) {
    struct Case {
        const char* why;
        CalDate from;
        std::int64_t months;
        CalDate expected;
    };
    // The day is fitted to the target month from the original date, not month by month: 29.01.2025
    // plus 2 gives 29.03, where a stop at 28.02 would have led to 28.03.
    const Case cases[] = {
        {"same-numbered day", D(15, 1, 2025), 1, D(15, 2, 2025)},
        {"31st into a common February", D(31, 1, 2025), 1, D(28, 2, 2025)},
        {"30th into a leap February", D(30, 1, 2024), 1, D(29, 2, 2024)},
        {"29th into a common February", D(29, 1, 2025), 1, D(28, 2, 2025)},
        {"the 29th again once the month has it", D(29, 1, 2025), 2, D(29, 3, 2025)},
        {"leap day plus a year", D(29, 2, 2024), 12, D(28, 2, 2025)},
        {"over the year's end", D(31, 10, 2025), 4, D(28, 2, 2026)},
        {"backwards", D(31, 3, 2025), -1, D(28, 2, 2025)},
        {"last month of the range", D(31, 1, 65535), 11, D(31, 12, 65535)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AddMonths(c.from, c.months), c.expected);
    }
    // Three refusals: a result past year 65535, the largest a 16-bit year holds; a start date that
    // does not exist; and a count so large that the year must not wrap round into range.
    EXPECT_EQ(AddMonths(D(1, 12, 65535), 1), std::nullopt);
    EXPECT_EQ(AddMonths(D(30, 2, 2025), 1), std::nullopt);
    EXPECT_EQ(AddMonths(D(1, 1, 2025), std::int64_t{1} << 62), std::nullopt);
}

TEST(MonthSteps, WholeMonthsFromTheLastDaysOfAMonth) {
    struct Case {
        const char* why;
        CalDate start;
        std::int64_t months;
        CalDate end;
    };
    // If the target month has the start's day number, the span ends the day before it; otherwise
    // it ends on that month's last day. Taking a day off the AddMonths result would be wrong for
    // 31.01.2025 plus 1: it gives 27.02, not 28.02.
    const Case cases[] = {
        {"from the 1st: the calendar month", D(1, 2, 2002), 1, D(28, 2, 2002)},
        {"mid-month: to the day before", D(15, 3, 2001), 1, D(14, 4, 2001)},
        {"from the 31st: February has no 31st, its last day", D(31, 1, 2025), 1, D(28, 2, 2025)},
        {"from the 31st: the second month ends the day before 31.03", D(31, 1, 2025), 2,
         D(30, 3, 2025)},
        {"from the 31st: April has no 31st either", D(31, 1, 2025), 3, D(30, 4, 2025)},
        {"from the 30th into a leap February", D(30, 1, 2024), 1, D(29, 2, 2024)},
        {"from the 29th: a leap February has the 29th, so the day before", D(29, 1, 2024), 1,
         D(28, 2, 2024)},
        {"from a leap day: a whole year", D(29, 2, 2024), 12, D(28, 2, 2025)},
        {"twelve months from the 15th", D(15, 3, 2001), 12, D(14, 3, 2002)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WholeMonthsEnd(c.start, c.months), c.end);
    }
    EXPECT_EQ(WholeMonthsEnd(D(1, 12, 65535), 2), std::nullopt);
}

TEST(MonthSteps, CountWholeMonthsAndTheRest) {
    struct Case {
        const char* why;
        CalDate start;
        CalDate end;
        std::int64_t months;
        std::int32_t days;
    };
    // The rest counts both ends, so a single day is 1. For 31.01-29.03.2025 the first month ends
    // on 28.02, leaving 1 to 29 March: 29 days.
    const Case cases[] = {
        {"February from the 1st is one month", D(1, 2, 2002), D(28, 2, 2002), 1, 0},
        {"a year less a day by 30-day months is a whole year", D(15, 3, 2001), D(14, 3, 2002), 12,
         0},
        {"30 days of a 31-day month are no month", D(1, 1, 2000), D(30, 1, 2000), 0, 30},
        {"one day", D(5, 5, 1990), D(5, 5, 1990), 0, 1},
        {"31.01-28.02 is one month", D(31, 1, 2025), D(28, 2, 2025), 1, 0},
        {"31.01-01.03: one month and 01.03", D(31, 1, 2025), D(1, 3, 2025), 1, 1},
        {"31.01-29.03: the second month needs 30.03", D(31, 1, 2025), D(29, 3, 2025), 1, 29},
        {"before 1583 too", D(10, 1, 1500), D(9, 3, 1500), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<WholeMonthCount> count = CountWholeMonths(c.start, c.end);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->months, c.months);
        EXPECT_EQ(count->days, c.days);
    }
    EXPECT_EQ(CountWholeMonths(D(2, 1, 2000), D(1, 1, 2000)), std::nullopt);
}

// Over every start day of four years: the ends of the whole months rise, each one counts as
// exactly its months, and the day before it as one month less and the days since the last end.
TEST(MonthSteps, SweepWholeMonthsAgreeWithTheirCount) {
    for (CalDate start = D(1, 1, 2023); DateKey(start) <= DateKey(D(31, 12, 2026));
         start = *AddDays(start, 1)) {
        // Starting a day before the span makes the first length include the start day itself.
        CalDate previousEnd = *SubtractDays(start, 1);
        for (std::int64_t k = 1; k <= 26; ++k) {
            const CalDate end = *WholeMonthsEnd(start, k);
            const std::int32_t length = *DaysBetween(previousEnd, end);
            ASSERT_GE(length, 28) << start.Day << "." << start.Month << " k=" << k;
            ASSERT_LE(length, 31);
            const std::optional<WholeMonthCount> exact = CountWholeMonths(start, end);
            ASSERT_EQ(exact->months, k);
            ASSERT_EQ(exact->days, 0);
            // One day short, the last month no longer counts: from 31.01.2025 with k=2, the ends
            // are 28.02 and 30.03, 30 days apart, so 29.03 gives 1 month and 29 days.
            const std::optional<WholeMonthCount> short1 =
                CountWholeMonths(start, *SubtractDays(end, 1));
            ASSERT_EQ(short1->months, k - 1);
            ASSERT_EQ(short1->days, length - 1);
            previousEnd = end;
        }
    }
}
