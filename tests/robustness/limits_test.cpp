// The limits that every calculation must hold: dates at 01.01.1583 and 31.12.65535 (31.12.9999
// where a date is typed), counts up to 2^31 - 1, and sums near the 32-bit range, in the plain
// and the counted path of all three modes, the counting walks and the length-of-service spans.
// Run in the sanitizer build, these also show that no arithmetic overflows.
#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "holidays/nv_calendar.h"
#include "robustness_support.h"
#include "service/totals.h"
#include "tests/support/calculator_hosts.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace trimelan;
using namespace robustness;

namespace {

// Drives the calculator, the calendar walks, the month control, the date arithmetic and the span
// sums to the last value that works and, for most of them, one step beyond, where they must
// refuse. The calculator and walk tests share the LimitsTest folder, whose three holidays shift
// the counted results; the other tests need no files. Most expected numbers derive from the day
// totals below, so a change to the range or to the holidays moves many of them together. Two
// conventions run side by side: counted walks take the start day as day 1, while AddDays takes it
// as day 0.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// Has no positive counterpart in 32 bits, so code that negates a count before using it would
// overflow on this value.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Days from 01.01.1583 to 31.12.65535 and to 31.12.9999, both ends counted.
constexpr std::int32_t kAllDays = 23358353;
// 8417 years: 21 cycles of 400 years give 3068037 days, and the 17 years left, four of them leap
// years, give 6209.
constexpr std::int32_t kTypableDays = 3074246;

// The calendar the calculator walks over: holidays on the first Monday of 1583 (03.01), the
// last Friday of 9999 (31.12) and the last Tuesday of 65535 (31.12).
class LimitsTest : public ::testing::Test {
protected:
    // All three holidays fall on weekdays, so each one lowers a Monday-to-Friday count by one. The
    // files are in place before the calendar is pointed at the folder.
    void SetUp() override {
        PutBytes(m_temp.file("YE1583.cnv"), "01:> 3\r\n");
        PutBytes(m_temp.file("YE9999.cnv"), "12:> 31\r\n");
        PutBytes(m_temp.file("YE65535.cnv"), "12:> 31\r\n");
        m_calendar.setFolder(m_temp.dir());
    }

    // Declared before m_calendar and so destroyed after it: the folder object outlives the
    // calendar that was given its path.
    TempDir m_temp;
    HolidayCalendar m_calendar;
};

// One calculation: the fields as entered, then the fields and the message expected afterwards. The
// field being looked for is entered as empty or "0".
struct LimitCase {
    const char* name;
    std::optional<CalcMode> mode;
    std::optional<CountRule> rule;
    bool skipHolidays;
    const char* date1;
    // A std::string and not a literal like the dates, because several counts are built from the
    // constants at run time.
    std::string count;
    const char* date2;
    // The fields afterwards; the message number of "Странная ошибка-N" (0: none, -1: another).
    const char* wantDate1;
    // Differs from count only where the count is what is looked for; in the other modes it must
    // come back as it was entered, even after a failure.
    std::string wantCount;
    const char* wantDate2;
    int strangeError;
};

}  // namespace

TEST_F(LimitsTest, EveryModeAtTheEdgesOfTheCalendar) {
    const std::string all = std::to_string(kAllDays);
    const std::string typable = std::to_string(kTypableDays);
    const std::string max = std::to_string(kMax);
    // The counted rows follow from the plain total. 3074246 days less 439178 Sundays give 2635068,
    // less as many Saturdays 2195890, and less the holidays of 1583 and 9999 2195888. Up to 65535
    // there are 16684537 weekdays, less three holidays 16684534.
    const LimitCase cases[] = {
        // Plain: every day counts.
        {"plainDate2FirstDay", CalcMode::FindDate2, CountRule::AllDays, false, "01.01.1583", "1",
         "", "01.01.1583", "1", "01.01.1583", 0},
        {"plainDate2LastDay", CalcMode::FindDate2, CountRule::AllDays, false, "01.01.1583", all, "",
         "01.01.1583", all, "31.12.65535", 0},
        {"plainDate2PastLastDay", CalcMode::FindDate2, CountRule::AllDays, false, "01.01.1583",
         std::to_string(kAllDays + 1), "", "01.01.1583", std::to_string(kAllDays + 1), "?", 1},
        {"plainDate2LargestCount", CalcMode::FindDate2, CountRule::AllDays, false, "01.01.1583",
         max, "", "01.01.1583", max, "?", 1},
        {"plainDate2Before1583", CalcMode::FindDate2, CountRule::AllDays, false, "31.12.1582", "1",
         "", "31.12.1582", "1", "?", 1},
        {"plainCountWholeRange", CalcMode::FindCount, CountRule::AllDays, false, "01.01.1583", "0",
         "31.12.9999", "01.01.1583", typable, "31.12.9999", 0},
        {"plainCountReversed", CalcMode::FindCount, CountRule::AllDays, false, "31.12.9999", "0",
         "01.01.1583", "31.12.9999", "0", "01.01.1583", -1},
        {"plainCountBefore1583", CalcMode::FindCount, CountRule::AllDays, false, "31.12.1582", "0",
         "01.01.1583", "31.12.1582", "0", "01.01.1583", 3},
        {"plainDate1WholeRange", CalcMode::FindDate1, CountRule::AllDays, false, "", typable,
         "31.12.9999", "01.01.1583", typable, "31.12.9999", 0},
        {"plainDate1PastFirstDay", CalcMode::FindDate1, CountRule::AllDays, false, "",
         std::to_string(kTypableDays + 1), "31.12.9999", "?", std::to_string(kTypableDays + 1),
         "31.12.9999", 4},
        {"plainDate1LargestCount", CalcMode::FindDate1, CountRule::AllDays, false, "", max,
         "31.12.9999", "?", max, "31.12.9999", 4},
        // Counted: Monday to Friday, holidays skipped.
        {"countedDate2FirstDay", CalcMode::FindDate2, CountRule::NoWeekends, true, "01.01.1583",
         "1", "", "01.01.1583", "1", "04.01.1583", 0},
        {"countedDate2LastDay", CalcMode::FindDate2, CountRule::NoWeekends, true, "01.01.1583",
         "16684534", "", "01.01.1583", "16684534", "30.12.65535", 0},
        {"countedDate2PastLastDay", CalcMode::FindDate2, CountRule::NoWeekends, true, "01.01.1583",
         "16684535", "", "01.01.1583", "16684535", "?", 1},
        {"countedDate2LargestCount", CalcMode::FindDate2, CountRule::NoSundays, true, "01.01.1583",
         max, "", "01.01.1583", max, "?", 1},
        {"countedDate1LastDay", CalcMode::FindDate1, CountRule::NoWeekends, true, "", "1",
         "31.12.9999", "30.12.9999", "1", "31.12.9999", 0},
        {"countedDate1WholeRange", CalcMode::FindDate1, CountRule::NoWeekends, true, "", "2195888",
         "31.12.9999", "04.01.1583", "2195888", "31.12.9999", 0},
        {"countedDate1PastFirstDay", CalcMode::FindDate1, CountRule::NoWeekends, true, "",
         "2195889", "31.12.9999", "?", "2195889", "31.12.9999", 1},
        {"countedDate1LargestCount", CalcMode::FindDate1, CountRule::NoSaturdays, false, "", max,
         "31.12.9999", "?", max, "31.12.9999", 1},
        // Counted: the whole typable range under every rule.
        {"countAllDaysNoHolidays", CalcMode::FindCount, CountRule::AllDays, true, "01.01.1583", "0",
         "31.12.9999", "01.01.1583", "3074244", "31.12.9999", 0},
        {"countNoSundays", CalcMode::FindCount, CountRule::NoSundays, false, "01.01.1583", "0",
         "31.12.9999", "01.01.1583", "2635068", "31.12.9999", 0},
        {"countNoSundaysNoHolidays", CalcMode::FindCount, CountRule::NoSundays, true, "01.01.1583",
         "0", "31.12.9999", "01.01.1583", "2635066", "31.12.9999", 0},
        {"countNoSaturdays", CalcMode::FindCount, CountRule::NoSaturdays, false, "01.01.1583", "0",
         "31.12.9999", "01.01.1583", "2635068", "31.12.9999", 0},
        {"countNoWeekends", CalcMode::FindCount, CountRule::NoWeekends, false, "01.01.1583", "0",
         "31.12.9999", "01.01.1583", "2195890", "31.12.9999", 0},
        {"countNoWeekendsNoHolidays", CalcMode::FindCount, CountRule::NoWeekends, true,
         "01.01.1583", "0", "31.12.9999", "01.01.1583", "2195888", "31.12.9999", 0},
        {"countedCountReversed", CalcMode::FindCount, CountRule::NoSundays, true, "31.12.9999", "0",
         "01.01.1583", "31.12.9999", "0", "01.01.1583", -1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that a result or "?" from the case before cannot pass for
        // this one's.
        CalculatorFields fields;
        fields.CalcMode = c.mode;
        fields.CountRule = c.rule;
        fields.SkipHolidays = c.skipHolidays;
        fields.Date1 = c.date1;
        fields.Count = c.count;
        fields.Date2 = c.date2;
        trimelan::testing::RecordingHost host;
        RunCalculation(fields, m_calendar, host);
        EXPECT_EQ(fields.Date1, c.wantDate1);
        EXPECT_EQ(fields.Count, c.wantCount);
        EXPECT_EQ(fields.Date2, c.wantDate2);
        if (c.strangeError == 0) {
            // A success has to be silent on both channels; a right date along with a message would
            // still be a failure.
            EXPECT_TRUE(host.messages.empty());
            EXPECT_TRUE(host.fileErrors.empty());
        } else {
            // Asserted and not just expected, because the next check reads messages[0], which must
            // exist.
            ASSERT_EQ(host.messages.size(), 1u);
            // With -1 a message is required but its text is left open; only a positive number pins
            // down the exact wording.
            if (c.strangeError > 0) {
                EXPECT_EQ(host.messages[0], StrangeErrorMessage(c.strangeError));
            }
        }
    }
}

TEST_F(LimitsTest, WalksAndCountsReachBothEndsOfTheCalendar) {
    // The skips are bit flags joined with |. The calls below that pass 0 skip nothing, so there
    // every calendar day counts.
    const DaySkips weekdays = SkipSaturdays | SkipSundays | SkipHolidays;
    // The last counted day is a Monday, the 31st a holiday Tuesday; nothing lies beyond.
    WalkResult walk = m_calendar.AddCountedDays(weekdays, {30, 12, 65535}, 1);
    // The start day is itself counted when it is not skipped, so a count of 1 from the 30th stays
    // on the 30th.
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.date, (CalDate{30, 12, 65535}));
    // The start is a skipped holiday and the calendar ends there, so not even one day can be
    // found.
    EXPECT_FALSE(m_calendar.AddCountedDays(weekdays, {31, 12, 65535}, 1).ok);
    // The 31st is day 1 and day 2 would be 01.01.65536, so the walk has to fail and not wrap to
    // another year.
    EXPECT_FALSE(m_calendar.AddCountedDays(0, {31, 12, 65535}, 2).ok);
    EXPECT_FALSE(m_calendar.AddCountedDays(0, {1, 1, 1583}, kMax).ok);
    EXPECT_FALSE(m_calendar.AddCountedDays(0, {1, 1, 1583}, -1).ok);
    walk = m_calendar.AddCountedDays(0, {1, 1, 1583}, kAllDays);
    EXPECT_EQ(walk.date, (CalDate{31, 12, 65535}));

    // Mirrors the forward walk: the holiday at the start is skipped, and the 16684534th counted
    // day back is Tuesday 04.01.1583, since the 1st and 2nd are a weekend and the 3rd is a
    // holiday. One day more finds nothing.
    walk = m_calendar.SubtractCountedDays(weekdays, {31, 12, 65535}, 16684534);
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.date, (CalDate{4, 1, 1583}));
    EXPECT_FALSE(m_calendar.SubtractCountedDays(weekdays, {31, 12, 65535}, 16684535).ok);
    EXPECT_FALSE(m_calendar.SubtractCountedDays(0, {31, 12, 65535}, kMax).ok);
    EXPECT_FALSE(m_calendar.SubtractCountedDays(0, {1, 1, 1583}, 2).ok);
    walk = m_calendar.SubtractCountedDays(0, {31, 12, 65535}, kAllDays);
    EXPECT_EQ(walk.date, (CalDate{1, 1, 1583}));

    const RangeCounts range = m_calendar.CountRangeDays({1, 1, 1583}, {31, 12, 65535});
    EXPECT_FALSE(range.error);
    // The first three numbers add up to 23358353, the whole range. The holidays are still included
    // in the 16684537 and not taken off it, unlike in the walks above.
    EXPECT_EQ(range.counts, (DayCounts{16684537, 3336908, 3336908, 3, 3, 0, 0}));
    // Years before 1583 have no weekday and count nowhere.
    EXPECT_EQ(m_calendar.CountRangeDays({1, 1, 1}, {31, 12, 1582}).counts, DayCounts{});
}

TEST(Limits, CalendarControlStopsAtItsLastAndFirstMonth) {
    // nextMonth must leave the date as it is, not move to a thirteenth month or a year 65536.
    nvCalendar calendar({31, 12, 65535}, true);
    calendar.nextMonth();
    EXPECT_EQ(calendar.date(), (CalDate{31, 12, 65535}));
    // The 31st is a Tuesday, so the month starts on a Sunday: 31 days less 5 Sundays and 4
    // Saturdays leave 22.
    EXPECT_EQ(calendar.CountMonthDays().Weekdays, 22);
    // The control accepts years below 1583, down to 0. Such a month can be shown, but it has no
    // weekday name and its counts stay zero.
    calendar.setDate({1, 1, 0});
    calendar.prevMonth();
    EXPECT_EQ(calendar.date(), (CalDate{1, 1, 0}));
    EXPECT_EQ(calendar.DayOfWeekText(), "");
    EXPECT_EQ(calendar.CountMonthDays(), DayCounts{});
}

TEST(Limits, DayArithmeticRefusesWhatLiesBeyondTheCalendar) {
    // The start is day 0 here, so the last day is kAllDays - 1 steps away, where AddCountedDays
    // needs kAllDays.
    EXPECT_EQ(AddDays({1, 1, 1583}, kAllDays - 1), (CalDate{31, 12, 65535}));
    EXPECT_EQ(AddDays({1, 1, 1583}, kAllDays), std::nullopt);
    EXPECT_EQ(AddDays({1, 1, 1583}, kMax), std::nullopt);
    EXPECT_EQ(AddDays({31, 12, 65535}, kMax), std::nullopt);
    // A negative step of the largest size: it must be refused without being negated or added in 32
    // bits.
    EXPECT_EQ(AddDays({1, 1, 1583}, kMin), std::nullopt);
    EXPECT_EQ(SubtractDays({31, 12, 65535}, kAllDays - 1), (CalDate{1, 1, 1583}));
    EXPECT_EQ(SubtractDays({31, 12, 65535}, kAllDays), std::nullopt);
    EXPECT_EQ(SubtractDays({31, 12, 65535}, kMax), std::nullopt);
    EXPECT_EQ(DaysBetween({1, 1, 1583}, {31, 12, 65535}), kAllDays - 1);
    // Reversed dates give a negative distance, here -23358352, and not an error; only a date
    // before 1583 gives no value.
    EXPECT_EQ(DaysBetween({31, 12, 65535}, {1, 1, 1583}), 1 - kAllDays);
    EXPECT_EQ(DaysBetween({31, 12, 1582}, {1, 1, 1583}), std::nullopt);
    // A five-digit year makes the text 11 characters long, one more than the usual dd.mm.yyyy.
    EXPECT_EQ(FormatDate({31, 12, 65535}).text, "31.12.65535");
}

// A span's value in days under the 30-day month: carries never change it.
std::int64_t spanDays(YmdSpan s) {
    // Widened before multiplying: kMax months alone are 64424509410 days, far beyond 32 bits.
    return std::int64_t{s.years} * 360 + std::int64_t{s.months} * 30 + s.days;
}

TEST(Limits, SpansAtTheEdgesOfTheCalendarAndOfThirtyTwoBits) {
    const YmdSpan whole = SpanBetween({1, 1, 1583}, {31, 12, 65535});
    // With both ends counted the dates are 63952 years, 11 months and 31 days apart. 30 of the
    // days make the twelfth month and so another year, which leaves one day.
    EXPECT_EQ(whole, (YmdSpan{63953, 0, 1}));
    // Half of 63953 years is 31976 years and 6 months, and half of the single day comes out as a
    // whole one.
    EXPECT_EQ(HalfBonus(whole, 1.5), (YmdSpan{31976, 6, 1}));
    EXPECT_EQ(AddSpans(whole, HalfBonus(whole, 1.5)), (YmdSpan{95929, 6, 2}));

    struct SumCase {
        const char* name;
        YmdSpan a, b;
        bool subtract;
        bool fits;
    };
    // What must fit is the result after carrying. Twice kMax days is only about 11.9 million years
    // and fits, while 12 months plus 1 carry a year onto kMax and do not. In mostFromNothing 11
    // months and 30 days make one more year, so the result is exactly -2^31 years, the lowest that
    // fits.
    const SumCase cases[] = {
        {"mostDaysTwice", {0, 0, kMax}, {0, 0, kMax}, false, true},
        {"mostMonthsTwice", {0, kMax, 0}, {0, kMax, 0}, false, true},
        {"yearsPastTheTop", {kMax, 0, 0}, {1, 0, 0}, false, false},
        {"monthsCarryPastTheTop", {kMax, 12, 0}, {0, 1, 0}, false, false},
        {"yearsPastTheBottom", {kMin, 0, 0}, {1, 0, 0}, true, false},
        {"mostFromNothing", {0, 0, 0}, {kMax, 11, 30}, true, true},
        {"leastMinusMost", {kMin, 0, 0}, {kMax, 0, 0}, true, false},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<YmdSpan> checked =
            c.subtract ? CheckedSubtractSpan(c.a, c.b) : CheckedAddSpans(c.a, c.b);
        ASSERT_EQ(checked.has_value(), c.fits);
        // Value and unchecked functions are compared only where the sum fits, so AddSpans and
        // SubtractSpan are not called on a sum that would overflow.
        if (checked) {
            const std::int64_t want =
                c.subtract ? spanDays(c.a) - spanDays(c.b) : spanDays(c.a) + spanDays(c.b);
            // Compared in days, so the check does not depend on how the result is split into
            // years, months and days.
            EXPECT_EQ(spanDays(*checked), want);
            EXPECT_EQ(c.subtract ? SubtractSpan(c.a, c.b) : AddSpans(c.a, c.b), *checked);
        }
    }
}

TEST(Limits, ServiceTotalsStopAtThirtyTwoBitsLineByLine) {
    // 3074246 days at 1.5 are 4611369 days a line; 465 lines fit in 32 bits, the 466th not.
    for (const char* coefficient : {"+1.5", "-1.5"}) {
        SCOPED_TRACE(coefficient);
        Lines protocol;
        for (int i = 1; i <= 470; ++i) {
            protocol.push_back(std::to_string(i) + "  01.01.1583  31.12.9999  " + coefficient +
                               ":>");
        }
        // The protocol is changed in place: refused lines get an Error ending and result lines are
        // added after the 470 periods, which is why the checks below read it again.
        const ServiceTotals totals = CalculateServiceTotals(protocol);
        const std::int64_t sign = coefficient[0] == '-' ? -1 : 1;
        // 465 lines make 2144286585, under 2147483647; one more would make 2148897954. A refused
        // line adds nothing, so the total stays there through the last five lines, with either
        // sign.
        EXPECT_EQ(totals.totalDays, sign * 465 * 4611369);
        for (int i = 0; i < 470; ++i) {
            const bool wrong = protocol[i].ends_with(":>  Error");
            // i starts at 0, so index 465 is the 466th line, the first one refused.
            EXPECT_EQ(wrong, i >= 465) << protocol[i];
        }
        // The 465 adding periods that count all overlap, and their notes follow the result and
        // the reading of its 12 months as a year.
        EXPECT_EQ(protocol.size(), sign > 0 ? 473u + MaxOverlapNotes + 1u : 472u);
    }
}
