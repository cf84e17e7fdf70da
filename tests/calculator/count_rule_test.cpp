#include "calculator/count_rule.h"

#include <gtest/gtest.h>

using namespace trimelan;

// Each rule is found again by its name and its index, and nothing else is a rule; the names
// read in the table's order, as the help and the messages list them.
TEST(CountRules, NamesAndIndexesFindEachRuleOnce) {
    for (const CountRuleRow& row : CountRules) {
        EXPECT_EQ(CountRuleNamed(row.cliName), row.rule) << row.cliName;
        EXPECT_EQ(CountRuleAt(IndexOf(row.rule)), row.rule) << row.cliName;
    }
    EXPECT_EQ(CountRuleNamed("No-Sundays"), std::nullopt);
    EXPECT_EQ(CountRuleNamed(""), std::nullopt);
    EXPECT_EQ(CountRuleAt(-1), std::nullopt);
    EXPECT_EQ(CountRuleAt(static_cast<int>(CountRules.size())), std::nullopt);
    EXPECT_EQ(IndexOf(std::optional<CountRule>()), -1);
    EXPECT_EQ(CountRuleNames("|"), "all|no-sundays|no-saturdays|no-weekends");
}

TEST(CountRules, SkipsAreTheRulesDaysAndTheHolidaySwitch) {
    EXPECT_EQ(CountRuleSkips(CountRule::AllDays, false), 0);
    EXPECT_EQ(CountRuleSkips(CountRule::AllDays, true), SkipHolidays);
    EXPECT_EQ(CountRuleSkips(CountRule::NoSundays, false), SkipSundays);
    EXPECT_EQ(CountRuleSkips(CountRule::NoSaturdays, true), SkipSaturdays | SkipHolidays);
    EXPECT_EQ(CountRuleSkips(CountRule::NoWeekends, true),
              SkipSaturdays | SkipSundays | SkipHolidays);
}
