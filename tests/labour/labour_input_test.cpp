/*
 * Checks how typed dates, counts and lists of absence periods are turned into values. A reading
 * carries an optional value and a message, so accepted input is compared by its value and refused
 * input by the exact wording shown to the user. That wording quotes the offending text, which ties
 * each refusal to its input.
 */
#include "labour/labour_input.h"

#include <gtest/gtest.h>

using namespace trimelan;

TEST(LabourInput, DatesAsThePagesReadThem) {
    EXPECT_EQ(ReadLabourDate(" 08.03.2025 ").date, (CalDate{8, 3, 2025}));
    // The second argument settles the century of a two-digit year: with 2026, 45 becomes 2045
    // while 46 falls back to 1946.
    EXPECT_EQ(ReadLabourDate("08.03.45", 2026).date, (CalDate{8, 3, 2045}));
    EXPECT_EQ(ReadLabourDate("08.03.46", 2026).date, (CalDate{8, 3, 1946}));
    for (const std::string_view bad : {"31.02.2025", "01.01.1500", "", "8.3.2025", "abc"}) {
        SCOPED_TRACE(bad);
        const DateReading reading = ReadLabourDate(bad);
        EXPECT_FALSE(reading.date);
        EXPECT_EQ(reading.message, std::string("Бестолочь! Это=\""_cp) + std::string(bad) +
                                       std::string("\" НЕ корректная Дата !"_cp));
    }
}

TEST(LabourInput, CountsAreDigitsWithinTheirRange) {
    EXPECT_EQ(ReadLabourCount(" 28 ", 1, 366).count, 28);
    EXPECT_EQ(ReadLabourCount("0", 0, MaxLabourCount).count, 0);
    EXPECT_EQ(ReadLabourCount("2147483647", 0, MaxLabourCount).count, MaxLabourCount);
    // The lower bound here is 1, so "0" is refused although the same text passes above with a
    // bound of 0; 2147483648 is one past the upper bound.
    for (const std::string_view bad :
         {"-1", "+5", "1e3", "2.5", "", "2147483648", "99999999999999999999", "0"}) {
        SCOPED_TRACE(bad);
        const CountReading reading = ReadLabourCount(bad, 1, MaxLabourCount);
        EXPECT_FALSE(reading.count);
        EXPECT_EQ(
            reading.message,
            std::string("Бестолочь! Это=\""_cp) + std::string(bad) +
                std::string("\" НЕ корректное количество (целое число от 1 до 2147483647) !"_cp));
    }
}

TEST(LabourInput, PeriodsOfAbsence) {
    const PeriodsReading two =
        ReadLabourPeriods(" 03.02.2025-07.02.2025; 10.03.25 - 11.03.2025 ,", 2026);
    ASSERT_TRUE(two.periods) << two.message;
    const std::vector<DatePeriod> expected = {{{3, 2, 2025}, {7, 2, 2025}},
                                              {{10, 3, 2025}, {11, 3, 2025}}};
    EXPECT_EQ(*two.periods, expected);
    // Blank input is a success with an empty list, not a missing value.
    EXPECT_EQ(ReadLabourPeriods("  ", 2026).periods, std::vector<DatePeriod>{});
    EXPECT_EQ(ReadLabourPeriods("03.02.2025", 2026).message,
              "Бестолочь! Это=\"03.02.2025\" НЕ период отсутствия (нужно ДАТА-ДАТА) !"_cp);
    // Only the bad half of the period is quoted.
    EXPECT_EQ(ReadLabourPeriods("03.02.2025-31.02.2025", 2026).message,
              "Бестолочь! Это=\"31.02.2025\" НЕ корректная Дата !"_cp);
}
