// Whole months and whole years counted at once, so that the walks step over them with a few
// additions instead of looking at their days.
//
// From 1583 on a year has one of fourteen weekday layouts: the weekday of 1 January, and whether
// it is a leap year. The masks of each month and the number of days of each kind in each month
// and in the whole year are tables of the layout. A year's days by kind give the marked days of
// each kind of day, the transferred, worked and shortened days per month and per year, counted
// once when the year is read (HolidayYear). A counting rule turns the two into counted days.
// Owns nothing but the constant layout tables.
#pragma once

#include "holidays/day_masks.h"
#include "holidays/holiday_file.h"
#include "toolkit/date.h"

#include <array>
#include <cstdint>

namespace trimelan {

// Days, or marked days, of each kind: Monday to Friday, Saturdays, Sundays.
struct KindCounts {
    std::int32_t weekdays = 0;
    std::int32_t saturdays = 0;
    std::int32_t sundays = 0;
    friend bool operator==(const KindCounts&, const KindCounts&) = default;
};

// How many of `days` fall on each kind of day of the month.
KindCounts CountKinds(const MonthMasks& month, std::uint32_t days);

// One weekday layout: the masks of its months and its days of each kind.
struct YearLayout {
    std::array<MonthMasks, 12> months{};
    std::array<KindCounts, 12> monthDays{};
    KindCounts yearDays;
    // The days of each kind in the first m months (before[0] none, before[12] the year), as
    // counters without marks: any run of whole months is the difference of two.
    std::array<DayCounts, 13> before{};
    // The days a rule counts in them when nothing is marked, by its weekend bits.
    std::array<std::array<std::int16_t, 13>, 4> countedBefore{};
};
inline constexpr int YearLayoutCount = 14;

constexpr bool IsGregorianLeap(std::int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// From the layout of `year` the layout of the year after it: 365 days are 52 weeks and a day.
constexpr int NextYearLayout(int layout, std::int32_t year) {
    const int january1 = (layout / 2 + 1 + layout % 2) % 7;
    return 2 * january1 + (IsGregorianLeap(year + 1) ? 1 : 0);
}
// From the layout of `year` the layout of the year before it.
constexpr int PreviousYearLayout(int layout, std::int32_t year) {
    const int previousLeap = IsGregorianLeap(year - 1) ? 1 : 0;
    const int january1 = (layout / 2 + 6 - previousLeap) % 7;
    return 2 * january1 + previousLeap;
}

// Without holidays 400 years count the same under any rule: they are 146097 days, exactly
// 20871 weeks.
inline constexpr std::int32_t YearsPerCycle = 400;
inline constexpr std::int32_t WeeksPerCycle = 20871;

using CyclePrefixSums = std::array<std::int64_t, YearsPerCycle + 1>;

// The constant tables of the layouts and of the 400-year cycle (2000 is its first year), built
// when the program is compiled: read through the functions below.
struct YearCountTables {
    std::array<YearLayout, YearLayoutCount> layouts{};
    std::array<std::int8_t, YearsPerCycle> cycleLayouts{};
    std::array<std::array<std::int16_t, YearsPerCycle>, 4> cycleDays{};  // by weekend bits
    std::array<CyclePrefixSums, 4> cycleCounted{};
    std::array<KindCounts, YearsPerCycle + 1> cycleKinds{};
};
extern const YearCountTables TheYearCountTables;

// The fourteen layouts, numbered as YearLayoutIndex numbers them.
inline const std::array<YearLayout, YearLayoutCount>& YearLayouts() {
    return TheYearCountTables.layouts;
}
// The number the same formula gives a year before 1583, from its weekday (which it lacks).
int LayoutByWeekday(std::uint16_t year);
// The layout of a year from 1583 on: 2 x (weekday of 1 January - 1) + 1 for a leap year. The
// layouts repeat every 400 years, which are whole weeks.
inline int YearLayoutIndex(std::uint16_t year) {
    if (year < MinYear)
        return LayoutByWeekday(year);
    return TheYearCountTables.cycleLayouts[year % YearsPerCycle];
}

// The days a rule counts without holidays in each year of the 400-year cycle, by year % 400;
// only the weekend bits of `skips` matter.
inline const std::array<std::int16_t, YearsPerCycle>& CycleYearDays(DaySkips skips) {
    return TheYearCountTables.cycleDays[(skips & (SkipSaturdays | SkipSundays)) >> 1];
}

// The prefix sums of CycleYearDays: entry k holds the first k years of the cycle. A search that
// asks for many spans takes the table of its rule once and counts with PlainCountedBefore.
inline const CyclePrefixSums& CycleCountedBefore(DaySkips skips) {
    return TheYearCountTables.cycleCounted[(skips & (SkipSaturdays | SkipSundays)) >> 1];
}
// The days a rule counts when nothing is marked in the years before `year`, as if the cycle ran
// back to year 0: the difference of two is the days of the years between them.
inline std::int64_t PlainCountedBefore(const CyclePrefixSums& prefix, std::int32_t year) {
    return year / YearsPerCycle * prefix[YearsPerCycle] + prefix[year % YearsPerCycle];
}

// The days a rule counts in the years [from, to) (from 1583 on) when nothing is marked, and the
// days of each kind in them: from the 400-year cycle's prefix sums, at the same cost for a year
// or for sixty thousand. Only the weekend bits of `skips` matter.
inline std::int64_t PlainCountedDays(DaySkips skips, std::int32_t from, std::int32_t to) {
    const CyclePrefixSums& prefix = CycleCountedBefore(skips);
    return PlainCountedBefore(prefix, to) - PlainCountedBefore(prefix, from);
}
KindCounts PlainYearDays(std::int32_t from, std::int32_t to);

// The marked days of a month or a year by the kind of day they fall on, those of them that are
// transferred days off, the worked Saturdays and Sundays, and the shortened days that are
// working days of the five-day week.
struct MarkCounts {
    KindCounts off;
    KindCounts transferred;
    std::int32_t worked = 0;
    std::int32_t shortened = 0;
    friend bool operator==(const MarkCounts&, const MarkCounts&) = default;
};
MarkCounts CountMarks(const MonthMasks& month, const MonthDays& days);

// Counts add and subtract member by member; inline, since a count takes the differences of
// prefix sums.
constexpr KindCounts& operator+=(KindCounts& totals, const KindCounts& more) {
    totals.weekdays += more.weekdays;
    totals.saturdays += more.saturdays;
    totals.sundays += more.sundays;
    return totals;
}
constexpr KindCounts& operator-=(KindCounts& totals, const KindCounts& less) {
    totals.weekdays -= less.weekdays;
    totals.saturdays -= less.saturdays;
    totals.sundays -= less.sundays;
    return totals;
}
inline MarkCounts& operator+=(MarkCounts& totals, const MarkCounts& more) {
    totals.off += more.off;
    totals.transferred += more.transferred;
    totals.worked += more.worked;
    totals.shortened += more.shortened;
    return totals;
}
inline MarkCounts& operator-=(MarkCounts& totals, const MarkCounts& less) {
    totals.off -= less.off;
    totals.transferred -= less.transferred;
    totals.worked -= less.worked;
    totals.shortened -= less.shortened;
    return totals;
}
// The counters of days of each kind, whose marks are `marks`.
constexpr DayCounts DayCountsOf(const KindCounts& days, const MarkCounts& marks) {
    return {.Weekdays = days.weekdays,
            .Saturdays = days.saturdays,
            .Sundays = days.sundays,
            .Holidays = marks.off.weekdays + marks.off.saturdays + marks.off.sundays,
            .HolidaysOnWeekdays = marks.off.weekdays,
            .HolidaysOnSaturdays = marks.off.saturdays,
            .HolidaysOnSundays = marks.off.sundays,
            .Worked = marks.worked,
            .TransferredOnWeekdays = marks.transferred.weekdays,
            .TransferredOnSaturdays = marks.transferred.saturdays,
            .TransferredOnSundays = marks.transferred.sundays,
            .Shortened = marks.shortened};
}

// A year's days by kind, January first, and their counts in the whole year and in its first m
// months, so that any run of whole months is the difference of two. Before 1583 no day has a
// weekday, so every count is 0.
struct HolidayYear {
    MarkCounts year;  // first: the whole-year steps read nothing else
    // The marks of the first m months (before[0] none, before[12] the year), as counters
    // without days: added to a layout's, the counters of those months.
    std::array<DayCounts, 13> before{};
    // What the marks of the first m months change in the days counted by the rule with
    // SkipHolidays and these weekend bits: added to the layout's countedBefore, its count.
    std::array<std::array<std::int16_t, 13>, 4> markedBefore{};
    YearDays days{};

    // The counts of month 1..12.
    MarkCounts month(std::int32_t month) const {
        DayCounts counts = before[static_cast<std::size_t>(month)];
        counts -= before[static_cast<std::size_t>(month - 1)];
        return {.off = {counts.HolidaysOnWeekdays, counts.HolidaysOnSaturdays,
                        counts.HolidaysOnSundays},
                .transferred = {counts.TransferredOnWeekdays, counts.TransferredOnSaturdays,
                                counts.TransferredOnSundays},
                .worked = counts.Worked,
                .shortened = counts.Shortened};
    }
};
HolidayYear MakeHolidayYear(std::uint16_t year, const YearDays& days);

// A DaySkips set as the days it counts. Without SkipHolidays: the kinds of day it counts. With
// it, the rule without Saturdays and Sundays is the five-day week of the production calendar:
// the weekdays that are not marked and the worked Saturdays and Sundays; every other rule skips
// only the statutory holidays, the marked days that are not transferred, and ignores the worked
// days.
class CountingRule {
public:
    explicit constexpr CountingRule(DaySkips skips)
        : m_skips(skips),
          m_saturdays((skips & SkipSaturdays) == 0 ? 1 : 0),
          m_sundays((skips & SkipSundays) == 0 ? 1 : 0),
          m_holidays((skips & SkipHolidays) != 0 ? 1 : 0),
          m_fiveDayWeek(m_holidays != 0 && m_saturdays == 0 && m_sundays == 0) {}

    DaySkips skips() const { return m_skips; }
    bool skipsHolidays() const { return m_holidays != 0; }
    // The counted days among `days`, whose marks are `marks`.
    constexpr std::int32_t counted(const KindCounts& days, const MarkCounts& marks) const {
        if (m_fiveDayWeek)
            return days.weekdays - marks.off.weekdays + marks.worked;
        return kinds(days) - m_holidays * (kinds(marks.off) - kinds(marks.transferred));
    }
    // The counted days among `days` when nothing is marked.
    constexpr std::int32_t counted(const KindCounts& days) const { return kinds(days); }
    // The counted days of 400 years when no holiday is skipped.
    std::int64_t perCycle() const {
        return std::int64_t{WeeksPerCycle} * (5 + m_saturdays + m_sundays);
    }

private:
    constexpr std::int32_t kinds(const KindCounts& c) const {
        return c.weekdays + m_saturdays * c.saturdays + m_sundays * c.sundays;
    }

    DaySkips m_skips;
    std::int32_t m_saturdays;
    std::int32_t m_sundays;
    std::int32_t m_holidays;
    bool m_fiveDayWeek;
};

}  // namespace trimelan
