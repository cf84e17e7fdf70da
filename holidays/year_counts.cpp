#include "holidays/year_counts.h"

#include "toolkit/date.h"

#include <bit>

namespace trimelan {

namespace {

// Every layout from the years 2000..2027: 28 years without a skipped leap year hold all fourteen.
std::array<YearLayout, YearLayoutCount> buildLayouts() {
    std::array<YearLayout, YearLayoutCount> layouts{};
    for (std::uint16_t year = 2000; year < 2028; ++year) {
        YearLayout& layout = layouts[YearLayoutIndex(year)];
        layout.yearDays = {};
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const MonthMasks masks = MonthMasksOf(year, month);
            const KindCounts days = CountKinds(masks, masks.days);
            layout.months[month - 1] = masks;
            layout.monthDays[month - 1] = days;
            layout.yearDays += days;
            layout.before[month] = layout.yearDays;
        }
    }
    return layouts;
}

using CycleTables = std::array<std::array<std::int16_t, YearsPerCycle>, 4>;

// By the weekend bits of the rule; 2000 is the first year of a cycle.
CycleTables buildCycleTables() {
    CycleTables tables{};
    for (std::size_t weekends = 0; weekends < tables.size(); ++weekends) {
        const CountingRule rule(static_cast<DaySkips>(weekends << 1));
        for (std::int32_t i = 0; i < YearsPerCycle; ++i) {
            const auto year = static_cast<std::uint16_t>(2000 + i);
            const YearLayout& layout = YearLayouts()[YearLayoutIndex(year)];
            tables[weekends][i] = static_cast<std::int16_t>(rule.counted(layout.yearDays));
        }
    }
    return tables;
}

}  // namespace

KindCounts CountKinds(const MonthMasks& month, std::uint32_t days) {
    return {CountDays(days & month.weekdays), CountDays(days & month.saturdays),
            CountDays(days & month.sundays)};
}

const std::array<YearLayout, YearLayoutCount>& YearLayouts() {
    static const std::array<YearLayout, YearLayoutCount> layouts = buildLayouts();
    return layouts;
}

const std::array<std::int16_t, YearsPerCycle>& CycleYearDays(DaySkips skips) {
    static const CycleTables tables = buildCycleTables();
    return tables[(skips & (SkipSaturdays | SkipSundays)) >> 1];
}

namespace {

// Prefix sums over one 400-year cycle (2000 is its first year): before[k] holds the years
// 2000..2000+k-1, so every span of years is whole cycles and two table entries.
struct CyclePrefix {
    std::array<CyclePrefixSums, 4> counted{};
    std::array<KindCounts, YearsPerCycle + 1> days{};
};

CyclePrefix buildCyclePrefix() {
    CyclePrefix prefix;
    for (std::int32_t i = 0; i < YearsPerCycle; ++i) {
        for (std::size_t weekends = 0; weekends < prefix.counted.size(); ++weekends)
            prefix.counted[weekends][i + 1] =
                prefix.counted[weekends][i] +
                CycleYearDays(static_cast<DaySkips>(weekends << 1))[static_cast<std::size_t>(i)];
        const KindCounts& year =
            YearLayouts()[YearLayoutIndex(static_cast<std::uint16_t>(2000 + i))].yearDays;
        const KindCounts& before = prefix.days[i];
        prefix.days[i + 1] = {before.weekdays + year.weekdays, before.saturdays + year.saturdays,
                              before.sundays + year.sundays};
    }
    return prefix;
}

const CyclePrefix& cyclePrefix() {
    static const CyclePrefix prefix = buildCyclePrefix();
    return prefix;
}

}  // namespace

const CyclePrefixSums& CycleCountedBefore(DaySkips skips) {
    return cyclePrefix().counted[(skips & (SkipSaturdays | SkipSundays)) >> 1];
}

KindCounts PlainYearDays(std::int32_t from, std::int32_t to) {
    const std::array<KindCounts, YearsPerCycle + 1>& p = cyclePrefix().days;
    const auto before = [&](std::int32_t year, std::int32_t KindCounts::*kind) {
        return year / YearsPerCycle * (p[YearsPerCycle].*kind) + p[year % YearsPerCycle].*kind;
    };
    KindCounts days;
    for (std::int32_t KindCounts::*kind :
         {&KindCounts::weekdays, &KindCounts::saturdays, &KindCounts::sundays})
        days.*kind = before(to, kind) - before(from, kind);
    return days;
}

namespace {

int layoutByWeekday(std::uint16_t year) {
    return 2 * (WeekdayIso(1, 1, year) - 1) + (IsGregorianLeap(year) ? 1 : 0);
}

// The layouts repeat every 400 years, which are whole weeks: a table of one cycle (from 2000)
// spares the walks a weekday calculation at every jump.
std::array<std::int8_t, YearsPerCycle> buildCycleLayouts() {
    std::array<std::int8_t, YearsPerCycle> layouts{};
    for (std::int32_t i = 0; i < YearsPerCycle; ++i)
        layouts[static_cast<std::size_t>(i)] =
            static_cast<std::int8_t>(layoutByWeekday(static_cast<std::uint16_t>(2000 + i)));
    return layouts;
}

}  // namespace

int YearLayoutIndex(std::uint16_t year) {
    if (year < MinYear)
        return layoutByWeekday(year);
    static const std::array<std::int8_t, YearsPerCycle> layouts = buildCycleLayouts();
    return layouts[year % YearsPerCycle];
}

MarkCounts CountMarks(const MonthMasks& month, const MonthDays& days) {
    // Most months of a year file have a few days off and no other kind: they are counted
    // without the population counts of the kinds.
    MarkCounts counts;
    if (days.off != 0)
        counts.off = CountKinds(month, days.off);
    if ((days.transferred | days.worked | days.shortened) == 0)
        return counts;
    const std::uint32_t worked = days.worked & (month.saturdays | month.sundays) & ~days.off;
    const std::uint32_t fiveDayWeek = (month.weekdays & ~days.off) | worked;
    counts.transferred = CountKinds(month, days.off & days.transferred);
    counts.worked = CountDays(worked & month.days);
    counts.shortened = CountDays(days.shortened & fiveDayWeek);
    return counts;
}

HolidayYear MakeHolidayYear(std::uint16_t year, const YearDays& days) {
    HolidayYear holidays;
    holidays.days = days;
    if (year < MinYear)
        return holidays;
    const YearLayout& layout = YearLayouts()[YearLayoutIndex(year)];
    for (std::size_t m = 0; m < 12; ++m) {
        holidays.year += CountMarks(layout.months[m], days[m]);
        holidays.before[m + 1] = holidays.year;
    }
    return holidays;
}

}  // namespace trimelan
