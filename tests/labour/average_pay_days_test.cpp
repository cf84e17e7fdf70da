// The days for average pay under Regulation 922 (п. 4: the 12 calendar months before the month
// of the event; п. 10: 29,3 a whole month, 29,3 / calendar days × days left otherwise; п. 6: the
// 12 months before a period whose every day is excluded), worked by hand.
#include "labour/average_pay_days.h"

#include "labour/leave.h"
#include "labour_cases.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::testing;

TEST(AveragePayDays, HandWorkedPeriods) {
    struct Case {
        const char* why;
        CalDate event;
        // Both ends belong to a period: 10-30.06 is 21 days and leaves 9 of June's 30.
        std::vector<DatePeriod> excluded;
        DatePeriod period;
        // How many 12-month periods were passed over because their every day was excluded. For the
        // event of 10.04.2025 these are April 2024-March 2025 and April 2023-March 2024, hence 2.
        std::size_t fullyExcluded;
        // Compared as printed, with a decimal comma and two digits; the total itself is held in
        // hundredths, 35160 for 351,60.
        std::string_view total;
    };
    const Case cases[] = {
        {"a whole year: 12 x 29,3 (п. 10); March to February before an event in March",
         D(15, 3, 2025),
         {},
         {D(1, 3, 2024), D(28, 2, 2025)},
         0,
         "351,60"},
        {"a sick leave of 21 days in June: 29,3 / 30 x 9 = 8,79; 11 x 29,3 + 8,79",
         D(15, 3, 2025),
         {{D(10, 6, 2024), D(30, 6, 2024)}},
         {D(1, 3, 2024), D(28, 2, 2025)},
         0,
         "331,09"},
        {"one day left in March and in May: 2 x 29,3 / 31 = 1,8903..., rounded once with "
         "10 x 29,3: 294,89 (each month rounded first would give 294,90)",
         D(15, 3, 2025),
         {{D(2, 3, 2024), D(31, 3, 2024)}, {D(1, 5, 2024), D(30, 5, 2024)}},
         {D(1, 3, 2024), D(28, 2, 2025)},
         0,
         "294,89"},
        {"February 2024 has 29 days: 20 left are 29,3 / 29 x 20 = 20,2068...; 11 x 29,3 + that",
         D(1, 1, 2025),
         {{D(1, 2, 2024), D(9, 2, 2024)}},
         {D(1, 1, 2024), D(31, 12, 2024)},
         0,
         "342,51"},
        {"every day excluded: the 12 months before take their place (п. 6)",
         D(15, 3, 2025),
         {{D(1, 3, 2024), D(28, 2, 2025)}},
         {D(1, 3, 2023), D(29, 2, 2024)},
         1,
         "351,60"},
        {"a child-care leave from 16.03.2023: two periods back, then March 2023 with 15 days "
         "left: 29,3 / 31 x 15 = 14,1774...; 11 x 29,3 + that = 336,477...",
         D(10, 4, 2025),
         {{D(16, 3, 2023), D(31, 3, 2025)}},
         {D(1, 4, 2022), D(31, 3, 2023)},
         2,
         "336,48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const AveragePayDaysOutcome outcome = FindAveragePayDays(c.event, c.excluded);
        // ASSERT ends the whole test, later cases included, because the lines below read
        // outcome.days, which is empty after an error.
        ASSERT_TRUE(outcome.days) << outcome.error;
        EXPECT_EQ(outcome.days->period.first, c.period.first);
        EXPECT_EQ(outcome.days->period.last, c.period.last);
        EXPECT_EQ(outcome.days->fullyExcluded.size(), c.fullyExcluded);
        // A partly excluded month gives a smaller share but keeps its place among the twelve.
        EXPECT_EQ(outcome.days->months.size(), 12u);
        EXPECT_EQ(HundredthsText(outcome.days->totalHundredths), c.total);
    }
}

TEST(AveragePayDays, BadInputIsNamed) {
    struct Case {
        const char* why;
        CalDate event;
        std::vector<DatePeriod> excluded;
        std::string_view error;
    };
    // A period starts 12 months before the first of the event's month, so 31.12.1583 would need
    // 01.12.1582. For 01.06.1585 the periods from 01.06.1584 and 01.06.1583 are both wholly
    // excluded, and a third would start in 1582. The overlapping pair is passed later one first,
    // while the message names them in date order.
    const Case cases[] = {
        {"an event in 1583: its period would start in 1582",
         D(31, 12, 1583),
         {},
         "Событие 31.12.1583 раньше 1584 года: расчётный период начался бы до 1583 года !"},
        {"an exclusion that ends before it starts",
         D(15, 3, 2025),
         {{D(20, 6, 2024), D(10, 6, 2024)}},
         "Период 20.06.2024–10.06.2024 кончается раньше, чем начинается !"},
        {"two exclusions sharing a day",
         D(15, 3, 2025),
         {{D(10, 6, 2024), D(30, 6, 2024)}, {D(1, 6, 2024), D(10, 6, 2024)}},
         "Периоды 01.06.2024–10.06.2024 и 10.06.2024–30.06.2024 пересекаются !"},
        {"excluded back to 1583",
         D(1, 6, 1585),
         {{D(1, 1, 1583), D(31, 5, 1585)}},
         "Все дни исключены вплоть до 1583 года !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const AveragePayDaysOutcome outcome = FindAveragePayDays(c.event, c.excluded);
        // A refusal carries a message and no days at all, not a partial result.
        EXPECT_FALSE(outcome.days);
        // The expected texts are UTF-8 and the program's messages CP1251, so they are converted
        // before the comparison.
        EXPECT_EQ(outcome.error, Cp1251FromUtf8(c.error));
    }
}
