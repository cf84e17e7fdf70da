/*
 * Drives the day calculator through its text fields: a case fills in a mode, a counting rule, the
 * holiday switch, two dates and a count, runs a calculation, and compares the fields and what a
 * recording host was told. Some tests call CalculatePlain or CalculateCounted directly, others go
 * in through RunCalculation, which chooses the path. Counting is inclusive, so the start day is
 * itself day 1 when the rule counts it. Tests that need holidays write yearly files into the
 * fixture's temporary directory before calculating. The later tests cover the page's helpers and
 * the notice about years without holidays.
 */
#include "calculator/calculator.h"

#include "calculator_fixture.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

// The page's three fields in their order: Date1, the count, Date2.
struct Texts {
    // The cases fill these three by position, as in {"01.01.2001", "10", ""}, so reordering the
    // members would silently swap the texts, all being of one type.
    const char* date1;
    const char* count;
    const char* date2;
};

// The fields a case gives, and what they and the result hold afterwards.
struct Case {
    const char* name;
    // An empty optional stands for no mode selected, which the calculation must accept as well.
    std::optional<CalcMode> mode;
    Texts given;
    // All three texts are compared, so a field that the mode only reads must come back exactly as
    // typed, unless the calculation rewrites it, as it does with the count "abc", which becomes
    // "0".
    Texts after;
    const char* result;
};

// The rule and the switch come separately because the same Case type serves the plain tests, where
// they are fixed, and the counted ones, where each row has its own.
CalculatorFields fieldsOf(const Case& c, std::optional<CountRule> rule, bool skipHolidays) {
    CalculatorFields f;
    f.CalcMode = c.mode;
    f.CountRule = rule;
    f.SkipHolidays = skipHolidays;
    f.Date1 = c.given.date1;
    f.Count = c.given.count;
    f.Date2 = c.given.date2;
    // A leftover answer, so a calculation that forgets to set Result shows up as "old" instead of
    // passing on an empty text.
    f.Result = "old";
    return f;
}

// Uses EXPECT, so all differing fields of a case are reported together, each with the case's name,
// and the loop goes on to the next case.
void expectFields(const Case& c, const CalculatorFields& f) {
    EXPECT_EQ(f.Date1, c.after.date1) << c.name;
    EXPECT_EQ(f.Count, c.after.count) << c.name;
    EXPECT_EQ(f.Date2, c.after.date2) << c.name;
    EXPECT_EQ(f.Result, c.result) << c.name;
}

// Shared because three situations end in this text: a plain forward walk that cannot be done, and
// a counted walk that runs out of days in either direction. The _cp suffix gives the text in the
// code page that the messages use.
const std::string kStrange1 =
    std::string("Странная ошибка-1 (видимо программист попался бестолковый)"_cp);

}  // namespace

// 1 January 2001 is a Monday.
TEST(PlainPath, WorkedValues) {
    // Date2 is Date1 plus N - 1 days: 01.01.2001 with 10 gives 10.01.2001, and 365 gives
    // 31.12.2001. N = 0 gives Date1 just as N = 1 does. A count that is no number, empty or
    // negative is rewritten to "0", while "1.5" and "99999999999" stay as typed and are still
    // taken as 0. " 10 " keeps its blanks and is taken as 10. Going back from 10.01.2001, 10 days
    // end on 01.01.2001 and 11 on 31.12.2000.
    const Case cases[] = {
        {.name = "N1GivesDate1",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "1", ""},
         .after = {"01.01.2001", "1", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "N10",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "10", "x"},
         .after = {"01.01.2001", "10", "10.01.2001"},
         .result = "10.01.2001"},
        {.name = "N0GivesDate1",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "0", ""},
         .after = {"01.01.2001", "0", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "WholeYear",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "365", ""},
         .after = {"01.01.2001", "365", "31.12.2001"},
         .result = "31.12.2001"},
        {.name = "TwoDigitYear",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.01", "10", ""},
         .after = {"01.01.01", "10", "10.01.2001"},
         .result = "10.01.2001"},
        {.name = "CountNotANumber",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "abc", ""},
         .after = {"01.01.2001", "0", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "CountEmpty",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "", ""},
         .after = {"01.01.2001", "0", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "CountNegative",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "-5", ""},
         .after = {"01.01.2001", "0", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "CountRealStaysAndReadsAs0",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "1.5", ""},
         .after = {"01.01.2001", "1.5", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "CountTooWideReadsAs0",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "99999999999", ""},
         .after = {"01.01.2001", "99999999999", "01.01.2001"},
         .result = "01.01.2001"},
        {.name = "CountWithBlanks",
         .mode = CalcMode::FindDate1,
         .given = {"", " 10 ", "10.01.2001"},
         .after = {"01.01.2001", " 10 ", "10.01.2001"},
         .result = "01.01.2001"},
        {.name = "EqualDatesCount1",
         .mode = CalcMode::FindCount,
         .given = {"01.01.2001", "77", "01.01.2001"},
         .after = {"01.01.2001", "1", "01.01.2001"},
         .result = "1"},
        {.name = "YearCounts365",
         .mode = CalcMode::FindCount,
         .given = {"01.01.2001", "0", "31.12.2001"},
         .after = {"01.01.2001", "365", "31.12.2001"},
         .result = "365"},
        {.name = "Back10",
         .mode = CalcMode::FindDate1,
         .given = {"x", "10", "10.01.2001"},
         .after = {"01.01.2001", "10", "10.01.2001"},
         .result = "01.01.2001"},
        {.name = "Back11",
         .mode = CalcMode::FindDate1,
         .given = {"", "11", "10.01.2001"},
         .after = {"31.12.2000", "11", "10.01.2001"},
         .result = "31.12.2000"},
        {.name = "Back12",
         .mode = CalcMode::FindDate1,
         .given = {"", "12", "10.01.2001"},
         .after = {"30.12.2000", "12", "10.01.2001"},
         .result = "30.12.2000"},
    };
    for (const Case& c : cases) {
        CalculatorFields f = fieldsOf(c, CountRule::AllDays, false);
        // A new host for each case keeps a message of one case from being blamed on the next.
        RecordingHost host;
        CalculatePlain(f, host);
        expectFields(c, f);
        EXPECT_TRUE(host.messages.empty()) << c.name;
    }
}

TEST(PlainPath, FailuresShowOneMessageAndLeaveTheFailureValues) {
    struct Failure {
        Case c;
        std::string message;
    };
    // A failed calculation puts "?" into Result and into the date it was to find, but a count it
    // was to find becomes "0". The fields it only reads stay as typed, and the message quotes the
    // date untrimmed. Dates before 1583 can be read but not calculated with: three days back from
    // 02.01.1583 would need 31.12.1582, so that is refused too. At the other end, 30.12.65535 with
    // 3 would need a day in 65536.
    const Failure cases[] = {
        {{.name = "Date1Unreadable",
          .mode = CalcMode::FindDate2,
          .given = {"32.01.2001", "5", ""},
          .after = {"32.01.2001", "5", "?"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата1"=32.01.2001 НЕ корректна !)"_cp)},
        {{.name = "Date1AsTypedUntrimmed",
          .mode = CalcMode::FindCount,
          .given = {" 1.1.2001", "5", "01.01.2001"},
          .after = {" 1.1.2001", "0", "01.01.2001"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата1"= 1.1.2001 НЕ корректна !)"_cp)},
        {{.name = "Date2Unreadable",
          .mode = CalcMode::FindDate1,
          .given = {"01.01.2001", "5", "abc"},
          .after = {"?", "5", "abc"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата2"=abc НЕ корректна !)"_cp)},
        {{.name = "Date2BeforeDate1",
          .mode = CalcMode::FindCount,
          .given = {"02.01.2001", "5", "01.01.2001"},
          .after = {"02.01.2001", "0", "01.01.2001"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата2" меньше, чем "Дата1"  !!!)"_cp)},
        {{.name = "CountBefore1583",
          .mode = CalcMode::FindCount,
          .given = {"01.01.1500", "", "01.01.2001"},
          .after = {"01.01.1500", "0", "01.01.2001"},
          .result = "?"},
         std::string("Странная ошибка-3 (видимо программист попался бестолковый)"_cp)},
        {{.name = "AddBefore1583",
          .mode = CalcMode::FindDate2,
          .given = {"01.01.1500", "5", ""},
          .after = {"01.01.1500", "5", "?"},
          .result = "?"},
         kStrange1},
        {{.name = "AddPastYear65535",
          .mode = CalcMode::FindDate2,
          .given = {"30.12.-001", "3", ""},
          .after = {"30.12.-001", "3", "?"},
          .result = "?"},
         kStrange1},
        {{.name = "SubtractBelow1583",
          .mode = CalcMode::FindDate1,
          .given = {"", "3", "02.01.1583"},
          .after = {"?", "3", "02.01.1583"},
          .result = "?"},
         std::string("Странная ошибка-4 (видимо программист попался бестолковый)"_cp)},
    };
    for (const Failure& failure : cases) {
        CalculatorFields f = fieldsOf(failure.c, CountRule::AllDays, false);
        RecordingHost host;
        CalculatePlain(f, host);
        expectFields(failure.c, f);
        // ASSERT rather than EXPECT, because the next line indexes the first message and must not
        // run on an empty list.
        ASSERT_EQ(host.messages.size(), 1u) << failure.c.name;
        EXPECT_EQ(host.messages[0], failure.message) << failure.c.name;
    }
}

TEST(PlainPath, DatesAroundTheYear65535AreCarriedOrRefusedNeverWrapped) {
    // "-001" reads as the 16-bit year 65535: its last day is reachable, the next one is not.
    CalculatorFields f;
    f.CountRule = CountRule::AllDays;
    f.SkipHolidays = false;
    f.CalcMode = CalcMode::FindDate2;
    f.Date1 = "30.12.-001";
    // The start counts as the first day, so 2 moves on by a single day, to the last one that can
    // be represented.
    f.Count = "2";
    RecordingHost host;
    CalculatePlain(f, host);
    EXPECT_EQ(f.Date2, "31.12.65535");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CalendarTest, RunCalculationChoosesThePathAndFramesItWithTheBusyCursor) {
    // 7 January 2001 is a Sunday, which AllDays counts, so only the holiday mark can take it off.
    // With the switch on, the ten days are 1-6 and 8-11 January, hence 11.01.2001 instead of
    // 10.01.2001.
    holidays(2001, {"01:> 7"});
    struct Row {
        const char* name;
        std::optional<CountRule> rule;
        bool skip;
        const char* wantDate2;
    };
    const Row rows[] = {
        {"AllDaysPlainIgnoresHolidays", CountRule::AllDays, false, "10.01.2001"},
        {"AllDaysWithHolidaysCounted", CountRule::AllDays, true, "11.01.2001"},
        {"NoRuleCalculatesNothing", std::nullopt, true, "untouched"},
    };
    for (const Row& row : rows) {
        // The mode is left at its default here, and the wanted values of Date2 hold only while
        // that default is FindDate2.
        CalculatorFields f;
        f.CountRule = row.rule;
        f.SkipHolidays = row.skip;
        f.Date1 = "01.01.2001";
        f.Count = "10";
        f.Date2 = "untouched";
        RecordingHost host;
        RunCalculation(f, calendar(), host);
        EXPECT_EQ(f.Date2, row.wantDate2) << row.name;
        // The order is part of the check, and it holds for the row without a rule too: the busy
        // cursor is set and taken back even when nothing is calculated.
        EXPECT_EQ(host.events, (std::vector<std::string>{"busy", "pending", "idle"})) << row.name;
    }
}

TEST_F(CalendarTest, NoModeSelectedOnlyClearsTheResult) {
    // With the holiday switch off, AllDays can be answered by plain date arithmetic while
    // NoWeekends needs day-by-day rules, so the loop covers both kinds of calculation.
    for (const std::optional<CountRule> rule : {CountRule::AllDays, CountRule::NoWeekends}) {
        CalculatorFields f;
        f.CalcMode = std::nullopt;
        f.CountRule = rule;
        f.SkipHolidays = false;
        f.Date1 = "01.01.2001";
        f.Count = "abc";
        f.Date2 = "x";
        f.Result = "old";
        RunCalculation(f, calendar(), m_host);
        EXPECT_EQ(f.Result, "?");
        // Without a mode the count is not even normalised: "abc" stays, where a calculation that
        // reads it would have left "0".
        EXPECT_EQ(f.Count, "abc");
        EXPECT_EQ(f.Date2, "x");
    }
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(CalendarTest, CountedPathWorkedValues) {
    // In 2001 these fall on a Sunday, a Friday and a Thursday. The Sunday is there to overlap with
    // the rules that already leave Sundays out; the other two are working days that only the
    // holiday switch removes.
    holidays(2001, {"01:> 7", "02:> 23", "03:> 8"});
    holidays(2002, {"01:> 1 2"});
    struct Row {
        std::optional<CountRule> rule;
        bool skip;
        Case c;
    };
    // Unlike the plain path, N = 0 and N = 1 can differ: from Saturday 06.01.2001 without
    // weekends, 0 stays on the Saturday and 1 moves to Monday the 8th. A day is taken off once
    // even if two reasons apply: 1-14 January without Sundays loses only the 7th and 14th, giving
    // 12, although the 7th is also a holiday. Without Saturdays it loses the 6th, 13th and the
    // holiday, giving 11. January to March has 90 days, less three holidays 87. From Monday
    // 31.12.2001 the second working day is 03.01.2002, past two holidays.
    const Row rows[] = {
        {CountRule::NoWeekends,
         false,
         {.name = "SaturdayStartN1",
          .mode = CalcMode::FindDate2,
          .given = {"06.01.2001", "1", ""},
          .after = {"06.01.2001", "1", "08.01.2001"},
          .result = "08.01.2001"}},
        {CountRule::NoWeekends,
         false,
         {.name = "SaturdayStartN0",
          .mode = CalcMode::FindDate2,
          .given = {"06.01.2001", "0", ""},
          .after = {"06.01.2001", "0", "06.01.2001"},
          .result = "06.01.2001"}},
        {CountRule::NoSundays,
         false,
         {.name = "SaturdayCountsN2",
          .mode = CalcMode::FindDate2,
          .given = {"06.01.2001", "2", ""},
          .after = {"06.01.2001", "2", "08.01.2001"},
          .result = "08.01.2001"}},
        {CountRule::NoWeekends,
         false,
         {.name = "WeekWithoutWeekend",
          .mode = CalcMode::FindCount,
          .given = {"01.01.2001", "", "07.01.2001"},
          .after = {"01.01.2001", "5", "07.01.2001"},
          .result = "5"}},
        // A holiday on a day the rule leaves out anyway takes nothing more off the count.
        {CountRule::NoWeekends,
         true,
         {.name = "HolidayOnSkippedSunday",
          .mode = CalcMode::FindCount,
          .given = {"01.01.2001", "", "07.01.2001"},
          .after = {"01.01.2001", "5", "07.01.2001"},
          .result = "5"}},
        {CountRule::NoSundays,
         true,
         {.name = "NoSundaysHolidayOnSunday",
          .mode = CalcMode::FindCount,
          .given = {"01.01.2001", "", "14.01.2001"},
          .after = {"01.01.2001", "12", "14.01.2001"},
          .result = "12"}},
        {CountRule::NoSaturdays,
         true,
         {.name = "NoSaturdaysHolidayOnSunday",
          .mode = CalcMode::FindCount,
          .given = {"01.01.2001", "", "14.01.2001"},
          .after = {"01.01.2001", "11", "14.01.2001"},
          .result = "11"}},
        {CountRule::NoWeekends,
         true,
         {.name = "WalkPassesTheMarkedSunday",
          .mode = CalcMode::FindDate2,
          .given = {"01.01.2001", "5", ""},
          .after = {"01.01.2001", "5", "05.01.2001"},
          .result = "05.01.2001"}},
        {CountRule::AllDays,
         true,
         {.name = "ThreeHolidaysOff",
          .mode = CalcMode::FindCount,
          .given = {"01.01.2001", "", "31.03.2001"},
          .after = {"01.01.2001", "87", "31.03.2001"},
          .result = "87"}},
        {CountRule::AllDays,
         true,
         {.name = "NoHolidayInRangeAsPlain",
          .mode = CalcMode::FindDate2,
          .given = {"01.04.2001", "10", ""},
          .after = {"01.04.2001", "10", "10.04.2001"},
          .result = "10.04.2001"}},
        {CountRule::NoWeekends,
         true,
         {.name = "NextYearsFileIsRead",
          .mode = CalcMode::FindDate2,
          .given = {"31.12.2001", "2", ""},
          .after = {"31.12.2001", "2", "03.01.2002"},
          .result = "03.01.2002"}},
        {CountRule::NoWeekends,
         false,
         {.name = "BackOverWeekend",
          .mode = CalcMode::FindDate1,
          .given = {"", "2", "08.01.2001"},
          .after = {"05.01.2001", "2", "08.01.2001"},
          .result = "05.01.2001"}},
        {CountRule::NoWeekends,
         true,
         {.name = "BackCountNegativeIs0",
          .mode = CalcMode::FindDate1,
          .given = {"", "-3", "07.01.2001"},
          .after = {"07.01.2001", "0", "07.01.2001"},
          .result = "07.01.2001"}},
    };
    for (const Row& row : rows) {
        CalculatorFields f = fieldsOf(row.c, row.rule, row.skip);
        CalculateCounted(f, calendar(), m_host);
        expectFields(row.c, f);
    }
    // The rows share the fixture's host, so one check after the loop covers them all; a message
    // here does not tell which row caused it.
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_TRUE(m_host.fileErrors.empty());
}

// Under every rule, the count of the days from Date1 to the N-th counted day is N, and walking
// N counted days back from there lands on the first counted day from Date1 on.
TEST_F(CalendarTest, CountIsTheInverseOfTheWalksUnderEveryRule) {
    // The marks mix weekdays and weekend days and sit close to both ends of the year, so the walks
    // meet holidays that overlap the rules, runs of days off and the change to the 2002 file.
    holidays(2001, {"01:> 1 2 6 7 8", "03:> 8 10 11", "05:> 1 9", "12:> 29 31"});
    holidays(2002, {"01:> 1 5 6"});
    // Takes the fields by value, so each call starts from the same rule and switch and leaves no
    // answer behind for the next one. Only Result is handed back, which holds the answer whatever
    // the mode.
    const auto run = [&](CalculatorFields f, std::optional<CalcMode> mode, const std::string& d1,
                         std::int32_t n, const std::string& d2) {
        f.CalcMode = mode;
        f.Date1 = d1;
        f.Count = std::to_string(n);
        f.Date2 = d2;
        CalculateCounted(f, calendar(), m_host);
        return f.Result;
    };
    for (const std::optional<CountRule> rule : {CountRule::AllDays, CountRule::NoSundays,
                                                CountRule::NoSaturdays, CountRule::NoWeekends}) {
        for (const bool skip : {false, true}) {
            CalculatorFields f;
            f.CountRule = rule;
            f.SkipHolidays = skip;
            for (std::int32_t day = 0; day < 380; day += 7) {
                // Weekly starts from 25.12.2000 to 07.01.2002, so some lie before the first
                // holiday file and some after the turn into the second.
                const std::string d1 = FormatDate(*AddDays({25, 12, 2000}, day)).text;
                // The way back cannot be expected to reach d1 itself, since d1 may be a day the
                // rule skips. From 01.01.2001 without weekends and holidays, 1 and 2 January are
                // skipped: N = 2 ends on 04.01, the count from 01.01 to 04.01 is 2, and two days
                // back from 04.01 give 03.01, the same day that N = 1 finds.
                const std::string firstCounted = run(f, CalcMode::FindDate2, d1, 1, "");
                for (const std::int32_t n : {1, 2, 5, 13, 40, 200}) {
                    const std::string d2 = run(f, CalcMode::FindDate2, d1, n, "");
                    // The 0 is only a filler for the count, which this mode works out and
                    // overwrites.
                    EXPECT_EQ(run(f, CalcMode::FindCount, d1, 0, d2), std::to_string(n))
                        << "rule " << rule << " skip " << skip << " from " << d1 << " n " << n;
                    EXPECT_EQ(run(f, CalcMode::FindDate1, "", n, d2), firstCounted)
                        << "rule " << rule << " skip " << skip << " from " << d1 << " n " << n;
                }
            }
        }
    }
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(CalendarTest, CountedPathAgreesWithPlainPathOverAllDaysWithoutHolidays) {
    holidays(2001, {"01:> 1 2 3"});  // not skipped: the switch is off
    // A fixed seed makes each run draw the same dates, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator relies on; a
        // signed type would overflow. The low bits of such a generator repeat after short periods,
        // so the shift drops the lowest eight.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 3000; ++i) {
        // Up to 2999999 days after 01.01.1583 reaches a little short of the year 9800, so the
        // dates keep four-digit years and stay far from the upper limit.
        const CalDate start = *AddDays({1, 1, 1583}, static_cast<std::int32_t>(next() % 3000000));
        const std::string d1 = FormatDate(start).text;
        const std::string count = std::to_string(next() % 5000);
        // The offset is never negative, so d2 is not before d1 and FindCount has an answer in each
        // round.
        const std::string d2 =
            FormatDate(*AddDays(start, static_cast<std::int32_t>(next() % 5000))).text;
        for (const std::optional<CalcMode> mode :
             {CalcMode::FindDate2, CalcMode::FindCount, CalcMode::FindDate1}) {
            CalculatorFields plain;
            plain.CountRule = CountRule::AllDays;
            plain.SkipHolidays = false;
            plain.CalcMode = mode;
            plain.Date1 = d1;
            plain.Count = count;
            plain.Date2 = d2;
            // Copied before the plain run changes anything, so both calculations begin with
            // identical fields.
            CalculatorFields counted = plain;
            RecordingHost plainHost;
            CalculatePlain(plain, plainHost);
            CalculateCounted(counted, calendar(), m_host);
            ASSERT_EQ(counted.Result, plain.Result)
                << d1 << " " << count << " " << d2 << " mode " << mode;
            ASSERT_EQ(counted.Count, plain.Count);
        }
    }
    // The drawn cases must not leave the supported years: a walk of 100 days back from 10.01.1583
    // would put a message here. Other seeds or wider ranges have to keep clear of that.
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(CalendarTest, CountedPathFailures) {
    struct Row {
        std::optional<CountRule> rule;
        Case c;
        std::string message;
    };
    // The last two rows run out of days rather than reading a bad date. From 28.12.65535 only four
    // days are left for ten counted ones, and from 03.01.1583 backwards only three. Both
    // directions give the same text here, whereas the plain path has a separate one for going
    // back.
    const Row rows[] = {
        {CountRule::NoWeekends,
         {.name = "Date1Unreadable",
          .mode = CalcMode::FindDate2,
          .given = {"abc", "3", ""},
          .after = {"abc", "3", "?"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата1"=abc НЕ корректна !)"_cp)},
        {CountRule::NoWeekends,
         {.name = "Date2Unreadable",
          .mode = CalcMode::FindDate1,
          .given = {"", "3", "abc"},
          .after = {"?", "3", "abc"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата2"=abc НЕ корректна !)"_cp)},
        {CountRule::NoSundays,
         {.name = "Date2BeforeDate1",
          .mode = CalcMode::FindCount,
          .given = {"02.01.2001", "3", "01.01.2001"},
          .after = {"02.01.2001", "0", "01.01.2001"},
          .result = "?"},
         std::string(R"(Бестолочь. "Дата2" меньше, чем "Дата1"  !!!)"_cp)},
        {CountRule::NoWeekends,
         {.name = "NoAnswerBefore65535Ends",
          .mode = CalcMode::FindDate2,
          .given = {"28.12.-001", "10", ""},
          .after = {"28.12.-001", "10", "?"},
          .result = "?"},
         kStrange1},
        {CountRule::NoWeekends,
         {.name = "NoAnswerFrom1583On",
          .mode = CalcMode::FindDate1,
          .given = {"", "10", "03.01.1583"},
          .after = {"?", "10", "03.01.1583"},
          .result = "?"},
         kStrange1},
    };
    for (const Row& row : rows) {
        // The holiday switch is on although this test writes no year files: a year without a file
        // must not add a message of its own, or the check for exactly one would fail.
        CalculatorFields f = fieldsOf(row.c, row.rule, true);
        RecordingHost host;
        CalculateCounted(f, calendar(), host);
        expectFields(row.c, f);
        ASSERT_EQ(host.messages.size(), 1u) << row.c.name;
        EXPECT_EQ(host.messages[0], row.message) << row.c.name;
    }
}

TEST_F(CalendarTest, UnreadableHolidayFileIsReportedAsAFileErrorAndTheCalculationFails) {
    // A directory under the file's name exists but cannot be read as a file. That differs from an
    // absent file, which simply means a year without holidays.
    std::filesystem::create_directory(m_data.path() / "YE2001.cnv");
    const Case cases[] = {
        {.name = "Walk",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "3", ""},
         .after = {"01.01.2001", "3", "?"},
         .result = "?"},
        {.name = "Count",
         .mode = CalcMode::FindCount,
         .given = {"01.01.2001", "3", "09.01.2001"},
         .after = {"01.01.2001", "0", "09.01.2001"},
         .result = "?"},
    };
    for (const Case& c : cases) {
        CalculatorFields f = fieldsOf(c, CountRule::NoWeekends, true);
        RecordingHost host;
        CalculateCounted(f, calendar(), host);
        expectFields(c, f);
        EXPECT_TRUE(host.messages.empty()) << c.name;
        // The error goes to the host's file errors and not to its messages, and once per
        // calculation. Both cases use the fixture's one calendar, so the second also shows that a
        // failed read is reported again and not remembered as a year without holidays.
        ASSERT_EQ(host.fileErrors.size(), 1u) << c.name;
        // The name is appended to dir() without a separator, so this relies on dir() already
        // ending in one.
        EXPECT_EQ(host.fileErrors[0].path, m_data.dir() + "YE2001.cnv") << c.name;
    }
}

TEST_F(CalendarTest, WithoutTheHolidaySwitchNoYearFileIsRead) {
    // The year's file cannot be read, but nothing of it is needed.
    std::filesystem::create_directory(m_data.path() / "YE2001.cnv");
    // 1 January 2001 is a Monday, so three working days end on the 3rd. From the 1st to the 9th
    // there are seven, the 6th and 7th being a weekend, and three back from Tuesday the 9th are
    // the 9th, 8th and 5th.
    const Case cases[] = {
        {.name = "Walk",
         .mode = CalcMode::FindDate2,
         .given = {"01.01.2001", "3", ""},
         .after = {"01.01.2001", "3", "03.01.2001"},
         .result = "03.01.2001"},
        {.name = "Count",
         .mode = CalcMode::FindCount,
         .given = {"01.01.2001", "", "09.01.2001"},
         .after = {"01.01.2001", "7", "09.01.2001"},
         .result = "7"},
        {.name = "WalkBack",
         .mode = CalcMode::FindDate1,
         .given = {"", "3", "09.01.2001"},
         .after = {"05.01.2001", "3", "09.01.2001"},
         .result = "05.01.2001"},
    };
    for (const Case& c : cases) {
        CalculatorFields f = fieldsOf(c, CountRule::NoWeekends, false);
        RecordingHost host;
        CalculateCounted(f, calendar(), host);
        expectFields(c, f);
        EXPECT_TRUE(host.messages.empty()) << c.name;
        EXPECT_TRUE(host.fileErrors.empty()) << c.name;
    }
}

TEST(PageHelpers, AnswerFieldOfEachMode) {
    EXPECT_EQ(ModeAnswerField(CalcMode::FindDate2), AnswerField::Date2);
    EXPECT_EQ(ModeAnswerField(CalcMode::FindCount), AnswerField::Count);
    EXPECT_EQ(ModeAnswerField(CalcMode::FindDate1), AnswerField::Date1);
    EXPECT_EQ(ModeAnswerField(std::nullopt), AnswerField::None);
    // Index 3 belongs to no mode, so it must give the same as having none selected.
    EXPECT_EQ(ModeAnswerField(CalcModeAt(3)), AnswerField::None);
}

TEST(PageHelpers, TodayGoesIntoTheFieldsTheModeReads) {
    struct Row {
        const char* name;
        std::optional<CalcMode> mode;
        const char* date1;
        const char* date2;
        const char* wantDate1;
        const char* wantDate2;
    };
    // When one date is the answer, today replaces the other even if that already holds a valid
    // date. When the count is the answer both dates are read, and only the unreadable ones are
    // filled: "1.1" is replaced, while "02.01.01" is valid with its two-digit year and stays as
    // typed.
    const Row rows[] = {
        {"Date2Mode", CalcMode::FindDate2, "01.01.2001", "02.01.2001", "20.05.2024", "02.01.2001"},
        {"CountModeFillsOnlyTheInvalid", CalcMode::FindCount, "01.01.2001", "", "01.01.2001",
         "20.05.2024"},
        {"CountModeBothInvalid", CalcMode::FindCount, "abc", "1.1", "20.05.2024", "20.05.2024"},
        {"CountModeBothValid", CalcMode::FindCount, "01.01.2001", "02.01.01", "01.01.2001",
         "02.01.01"},
        {"Date1Mode", CalcMode::FindDate1, "01.01.2001", "02.01.2001", "01.01.2001", "20.05.2024"},
        {"NoMode", std::nullopt, "a", "b", "a", "b"},
    };
    for (const Row& row : rows) {
        CalculatorFields f;
        f.CalcMode = row.mode;
        f.Date1 = row.date1;
        f.Date2 = row.date2;
        ApplyToday(f, "20.05.2024");
        EXPECT_EQ(f.Date1, row.wantDate1) << row.name;
        EXPECT_EQ(f.Date2, row.wantDate2) << row.name;
    }
}

TEST(PageHelpers, SwapAndWeekdayLabels) {
    CalculatorFields f;
    f.Date1 = "01.01.2001";
    f.Date2 = "abc";
    // The texts change places as they are, with no check, so an unreadable one moves as well.
    SwapDates(f);
    EXPECT_EQ(f.Date1, "abc");
    EXPECT_EQ(f.Date2, "01.01.2001");
    EXPECT_EQ(WeekdayLabel(f.Date1), "");
    EXPECT_EQ(WeekdayLabel(f.Date2), "Понедельник"_cp);
    EXPECT_EQ(WeekdayLabel(" 07.01.01 "), "Воскресенье"_cp);
    EXPECT_EQ(WeekdayLabel("01.01.1500"), "???");
    EXPECT_EQ(WeekdayLabel("?"), "");
}

TEST(NoHolidaysNotice, NamesTheYearsInOrderWithRunsJoined) {
    struct Row {
        std::vector<YearSpan> years;
        const char* want;
    };
    // The spans may come unsorted, repeated or overlapping. 2028-2029, 2030 and a second 2028
    // merge into 2028-2030, and 2050-2060 disappears inside 2040-2100. A run of two is still
    // listed with a comma, as in 2030, 2031, and the noun changes between one year and several. No
    // years give an empty text.
    const Row rows[] = {
        {{}, ""},
        {{{2031, 2031}}, "Для 2031 года праздники не заданы"},
        {{{2031, 2031}, {2030, 2030}}, "Для 2030, 2031 годов праздники не заданы"},
        {{{2035, 2035}, {2028, 2029}, {2030, 2030}, {2028, 2028}},
         "Для 2028-2030, 2035 годов праздники не заданы"},
        {{{2040, 2100}, {2050, 2060}}, "Для 2040-2100 годов праздники не заданы"},
    };
    // The wanted texts are plain literals in UTF-8, so they are converted before being compared
    // with the notice, which is in code page 1251.
    for (const Row& row : rows)
        EXPECT_EQ(NoHolidaysNotice(row.years), Cp1251FromUtf8(row.want));
}

TEST_F(CalendarTest, ACountedAnswerNamesTheYearsWithoutHolidaysOnce) {
    // Only 2030 gets a file, so 2031 is the year without holidays that the walks may run into.
    holidays(2030, {"01:> 1"});
    struct Row {
        const char* name;
        std::optional<CalcMode> mode;
        bool skip;
        const char* count;
        const char* date2;
        std::vector<std::string> notices;
    };
    const std::vector<std::string> year2031{std::string("Для 2031 года праздники не заданы"_cp)};
    // 300 working days from 01.01.2030 are about 60 weeks and so end in 2031, while 10 stay within
    // 2030. No notice is due when the switch is off, since holidays then play no part, nor when
    // Date2 lies before Date1 and there is no answer to qualify.
    const Row rows[] = {
        {"IntoAYearWithoutFile", CalcMode::FindDate2, true, "300", "", year2031},
        {"CountAcrossIt", CalcMode::FindCount, true, "0", "10.01.2031", year2031},
        {"WithinAYearWithAFile", CalcMode::FindDate2, true, "10", "", {}},
        {"HolidaysDoNotCount", CalcMode::FindDate2, false, "300", "", {}},
        {"NoAnswer", CalcMode::FindCount, true, "0", "01.01.2029", {}},
    };
    for (const Row& row : rows) {
        CalculatorFields f;
        f.CalcMode = row.mode;
        f.CountRule = CountRule::NoWeekends;
        f.SkipHolidays = row.skip;
        f.Date1 = "01.01.2030";
        f.Count = row.count;
        f.Date2 = row.date2;
        RecordingHost host;
        // The rows share one calendar, so the second one also checks that a year already named in
        // an earlier calculation is named again.
        RunCalculation(f, calendar(), host);
        EXPECT_EQ(host.notices, row.notices) << row.name;
        if (!row.notices.empty()) {
            // The notice must be the last event, after the busy cursor has been taken back.
            EXPECT_EQ(host.events.back(), "notice") << row.name;
        }
    }
}
