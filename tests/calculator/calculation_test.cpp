/*
 * Runs a table of date calculations through Calculate and checks each outcome field by field. A
 * row carries its dates as text; the helper parses them, hands Calculate both the parsed dates and
 * the raw texts, and returns the outcome. The rows share the fixture's calendar, so the 2001
 * holidays and the blocked 2003 entry must be set up before the loop starts.
 */
#include "calculator/calculation.h"

#include "calculator_fixture.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace trimelan;
using trimelan::testing::CalendarTest;

namespace {

// A case as texts; its dates are read when it is calculated.
struct Given {
    std::optional<CalcMode> mode;
    const char* date1;
    std::int32_t n;
    const char* date2;
    std::optional<CountRule> rule;
    bool skip;
};

// The defaults suit the holiday-aware rows; plain calendar arithmetic needs AllDays and false
// spelled out.
Given caseOf(std::optional<CalcMode> mode, const char* date1, std::int32_t n, const char* date2,
             std::optional<CountRule> rule = CountRule::NoWeekends, bool skip = true) {
    return {mode, date1, n, date2, rule, skip};
}

// A text that does not parse becomes a null pointer, while its raw text still goes along, so the
// expected message can quote it. The pointers refer to the local optionals, which outlive the
// call.
CalculationOutcome calculate(const Given& g, HolidayCalendar& calendar) {
    const std::optional<CalDate> date1 = ParseDate(g.date1);
    const std::optional<CalDate> date2 = ParseDate(g.date2);
    return Calculate({g.mode, date1 ? &*date1 : nullptr, g.n, date2 ? &*date2 : nullptr, g.date1,
                      g.date2, g.rule, g.skip},
                     calendar);
}

}  // namespace

// What the adapters rely on: a case without a rule is not calculated at all, a mode outside the
// three is calculated to nothing, and a failure has no answer, only its message, with a file
// that could not be read kept apart from the texts.
TEST_F(CalendarTest, OutcomeIsADateACountOrAMessage) {
    holidays(2001, {"01:> 1 2"});
    // A directory takes the name of the year's file, so reading it as a file fails even though the
    // path exists.
    std::filesystem::create_directory(m_data.path() / "YE2003.cnv");  // unreadable
    struct Row {
        const char* name;
        Given c;
        bool calculated;
        std::optional<CalDate> date;
        std::int32_t count;
        std::string message;
        bool fileError;
    };
    // Both end dates count. With 1 and 2 January 2001 as holidays and the 6th and 7th a weekend,
    // the days left up to the 9th are 3, 4, 5, 8 and 9: five in either direction, against nine
    // when all days count. Five plain days back from 02.01.1583 reach 29.12.1582.
    const Row rows[] = {
        {"noRule", caseOf(CalcMode::FindDate2, "01.01.2001", 5, "", std::nullopt), false,
         std::nullopt, 0, "", false},
        {"ruleBeyondTheFour",
         caseOf(CalcMode::FindCount, "01.01.2001", 0, "09.01.2001", CountRuleAt(4)), false,
         std::nullopt, 0, "", false},
        {"noMode", caseOf(std::nullopt, "01.01.2001", 5, "09.01.2001"), true, std::nullopt, 0, "",
         false},
        {"walk", caseOf(CalcMode::FindDate2, "01.01.2001", 5, ""), true, CalDate{9, 1, 2001}, 0, "",
         false},
        {"walkBack", caseOf(CalcMode::FindDate1, "", 5, "09.01.2001"), true, CalDate{3, 1, 2001}, 0,
         "", false},
        {"plainCount",
         caseOf(CalcMode::FindCount, "01.01.2001", 0, "09.01.2001", CountRule::AllDays, false),
         true, std::nullopt, 9, "", false},
        {"count", caseOf(CalcMode::FindCount, "01.01.2001", 0, "09.01.2001"), true, std::nullopt, 5,
         "", false},
        {"unreadableDate1", caseOf(CalcMode::FindDate2, "1.13.2001", 5, ""), true, std::nullopt, 0,
         Date1ErrorMessage("1.13.2001"), false},
        {"unreadableDate2", caseOf(CalcMode::FindCount, "01.01.2001", 0, "x"), true, std::nullopt,
         0, Date2ErrorMessage("x"), false},
        {"datesReversed", caseOf(CalcMode::FindCount, "09.01.2001", 0, "01.01.2001"), true,
         std::nullopt, 0, std::string(Date2BeforeDate1Message()), false},
        {"plainBefore1583",
         caseOf(CalcMode::FindDate1, "", 5, "02.01.1583", CountRule::AllDays, false), true,
         std::nullopt, 0, StrangeErrorMessage(4), false},
        {"unreadableYear", caseOf(CalcMode::FindDate2, "01.03.2003", 5, ""), true, std::nullopt, 0,
         "", true},
    };
    for (const Row& row : rows) {
        // Names the row in a failure, since the expectations below are shared by them all.
        SCOPED_TRACE(row.name);
        const CalculationOutcome out = calculate(row.c, calendar());
        EXPECT_EQ(out.calculated, row.calculated);
        EXPECT_EQ(out.date, row.date);
        EXPECT_EQ(out.count, row.count);
        EXPECT_EQ(out.message.text, row.message);
        // Only the presence of a file error is compared, not its content.
        EXPECT_EQ(out.message.fileError.has_value(), row.fileError);
    }
}
