/*
 * Checks the last day of a leave, the day of return to work, and the leave earned by months
 * worked. Tables of dated cases go through FindLeaveDays and FindChildCareLeave with a
 * ReferenceCalendar, which answers day by day from the official holidays. Refusals are compared by
 * their exact message. FindEarnedLeave takes no calendar: it works from two dates and a yearly
 * allowance alone.
 */
#include "labour/leave.h"

#include "labour_cases.h"
#include "production_calendar.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::testing;

TEST(Leave, CasesOverTheProductionCalendar) {
    ReferenceCalendar calendar;
    for (const LeaveCase& c : LeaveCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome = FindLeaveDays(c.first, c.days, calendar);
        // A fatal check, because the next lines dereference the optional; it ends the test at the
        // first case without a result and prints the message that came instead.
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
}

TEST(Leave, CalendarDaysAndChildCare) {
    ReferenceCalendar calendar;
    for (const LeaveCase& c : CalendarDayLeaveCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome =
            FindLeaveDays(c.first, c.days, calendar, LeaveCounting::CalendarDays);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
    // Child care leave is set by the birth date and the age reached, so there is no count of days
    // to pass.
    for (const ChildCareCase& c : ChildCareCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome = FindChildCareLeave(c.birth, c.age, calendar);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
    EXPECT_EQ(FindChildCareLeave(D(1, 1, 1500), ChildCareAge::Three, calendar).error.message,
              "Дата рождения должна быть не раньше 01.01.1583 !"_cp);
    // The third birthday would fall in 65536, one year past the last year a date can hold.
    EXPECT_EQ(FindChildCareLeave(D(1, 6, 65533), ChildCareAge::Three, calendar).error.message,
              PastLastDayMessage);
}

TEST(Leave, Failures) {
    ReferenceCalendar calendar;
    // Zero days is refused outright, not treated as a leave that ends before it starts.
    EXPECT_EQ(FindLeaveDays(D(1, 3, 2025), 0, calendar).error.message,
              "Отпуск должен быть не короче одного дня !"_cp);
    EXPECT_EQ(FindLeaveDays(D(1, 3, 1500), 5, calendar).error.message,
              "Первый день отпуска должен быть не раньше 01.01.1583 !"_cp);
    // The last day of the range is a leave's last day, but no day is left to come back on.
    EXPECT_EQ(FindLeaveDays(D(31, 12, 65535), 1, calendar).error.message, PastLastDayMessage);
}

// Whole months are counted from the starting date, not from the first of the calendar month. A
// remaining 15 days or more adds a month and a shorter rest is dropped. The allowance is then
// multiplied by the months and divided by 12.
TEST(Leave, EarnedByMonthsWorked) {
    struct Case {
        const char* why;
        CalDate from;
        CalDate to;
        std::int32_t annual;
        std::int64_t months;
        std::string_view days;
    };
    // The expected text is rounded to the nearest hundredth and uses a decimal comma: 5 x 28 / 12
    // = 11.666... gives 11,67, while 28 / 12 = 2.333... gives 2,33. The pairs on 14 and 15 days
    // pin both sides of the rounding to a month.
    const Case cases[] = {
        {"5 whole months and a rest of 14 days, dropped: 5 x 28 / 12 = 11.666...", D(1, 1, 2025),
         D(14, 6, 2025), 28, 5, "11,67"},
        {"5 whole months and a rest of 15 days, which counts as a month: 6 x 28 / 12",
         D(1, 1, 2025), D(15, 6, 2025), 28, 6, "14,00"},
        {"from the 10th: a month to 09.04, then 10-24.04 is 15 days: 2 x 28 / 12 = 4.666...",
         D(10, 3, 2025), D(24, 4, 2025), 28, 2, "4,67"},
        {"from the 31st: a month to 28.02, then 01-14.03 is 14 days: 28 / 12 = 2.333...",
         D(31, 1, 2025), D(14, 3, 2025), 28, 1, "2,33"},
        {"a whole year earns the whole leave", D(1, 1, 2025), D(31, 12, 2025), 28, 12, "28,00"},
        {"7 months of 31 days a year: 217 / 12 = 18.083...", D(1, 1, 2025), D(31, 7, 2025), 31, 7,
         "18,08"},
        {"14 days alone earn nothing", D(1, 2, 2025), D(14, 2, 2025), 28, 0, "0,00"},
        {"15 days alone are a month: 44 / 12 = 3.666...", D(1, 2, 2025), D(15, 2, 2025), 44, 1,
         "3,67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<EarnedLeave> earned = FindEarnedLeave(c.from, c.to, c.annual);
        ASSERT_TRUE(earned);
        EXPECT_EQ(earned->months, c.months);
        EXPECT_EQ(HundredthsText(earned->hundredths), c.days);
    }
    // There is no result when the period ends before it begins, or when the allowance is zero or
    // one above MaxAnnualLeaveDays. A valid period that earns nothing is different: it gives 0
    // months and 0,00, as in the table above.
    EXPECT_FALSE(FindEarnedLeave(D(2, 1, 2025), D(1, 1, 2025), 28));
    EXPECT_FALSE(FindEarnedLeave(D(1, 1, 2025), D(1, 2, 2025), 0));
    EXPECT_FALSE(FindEarnedLeave(D(1, 1, 2025), D(1, 2, 2025), MaxAnnualLeaveDays + 1));
    // The longest span: 63953 years of 366 days, exactly, with no rounding error.
    EXPECT_EQ(HundredthsText(FindEarnedLeave(D(1, 1, 1583), D(31, 12, 65535), 366)->hundredths),
              "23406798,00");
}
