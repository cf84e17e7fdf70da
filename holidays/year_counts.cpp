/*
 * Builds the day counts of the weekday layouts and of the 400-year cycle at compile time, then
 * counts a year's marked days against them. The layouts are made first, because the cycle loop
 * takes each year's totals from its layout. MakeHolidayYear picks the layout of its year, hands
 * the month masks to CountMarks and keeps running sums. Both sides store prefix sums with a zero
 * entry in front, so the plain days and the marks of the same months can be added.
 */
#include "holidays/year_counts.h"

#include "toolkit/date.h"

#include <bit>

namespace trimelan {

namespace {

constexpr std::array<std::int32_t, 12> kMonthLengths = {31, 28, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};

// The days of a month that fall on weekday `target` when day 1 falls on `first` (both 1 Monday
// .. 7 Sunday).
constexpr std::uint32_t daysOn(std::int32_t first, std::int32_t target, std::uint32_t days) {
    std::uint32_t mask = 0;
    // Adding 7 keeps the remainder from going negative when target comes before first. With first
    // 3 and target 6 the days are 4, 11, 18 and 25; the loop may pass the end of a short month,
    // and the final mask cuts that off.
    for (std::int32_t d = 1 + (target - first + 7) % 7; d <= 31; d += 7)
        mask |= std::uint32_t{1} << d;
    return mask & days;
}

// The layout of a year whose 1 January falls on `january1` (1 Monday .. 7 Sunday).
constexpr YearLayout makeLayout(std::int32_t january1, bool leap) {
    YearLayout layout{};
    std::int32_t first = january1;
    for (std::size_t m = 0; m < 12; ++m) {
        const std::int32_t length = kMonthLengths[m] + (m == 1 && leap ? 1 : 0);
        MonthMasks& masks = layout.months[m];
        // Bit d stands for day d and bit 0 stays clear. A 31-day month shifts by 32, which a
        // 32-bit operand does not allow, hence the 64-bit one.
        masks.days = static_cast<std::uint32_t>((std::uint64_t{1} << (length + 1)) - 2);
        masks.saturdays = daysOn(first, 6, masks.days);
        masks.sundays = daysOn(first, 7, masks.days);
        masks.weekdays = masks.days & ~(masks.saturdays | masks.sundays);
        layout.monthDays[m] = {std::popcount(masks.weekdays), std::popcount(masks.saturdays),
                               std::popcount(masks.sundays)};
        layout.yearDays += layout.monthDays[m];
        layout.before[m + 1] = DayCountsOf(layout.yearDays, MarkCounts{});
        // The index holds the two weekend bits of DaySkips moved down by one, so shifting it back
        // gives the rule; readers of these tables must index them the same way.
        for (std::size_t weekends = 0; weekends < 4; ++weekends)
            layout.countedBefore[weekends][m + 1] = static_cast<std::int16_t>(
                CountingRule(static_cast<DaySkips>(weekends << 1)).counted(layout.yearDays));
        // The weekday moves on by the month's length: after a 31-day month that began on 3, (2 +
        // 31) % 7 + 1 = 6.
        first = (first - 1 + length) % 7 + 1;
    }
    return layout;
}

constexpr YearCountTables buildTables() {
    YearCountTables tables{};
    for (int i = 0; i < YearLayoutCount; ++i)
        tables.layouts[static_cast<std::size_t>(i)] = makeLayout(i / 2 + 1, i % 2 == 1);
    std::int32_t january1 = 6;  // 1 January 2000 was a Saturday
    // Since 2000 is a multiple of 400, i equals year % 400, the index the lookups use.
    for (std::size_t i = 0; i < YearsPerCycle; ++i) {
        const bool leap = IsGregorianLeap(2000 + static_cast<std::int32_t>(i));
        // This must match the numbering of the loop above: 2000 gives 2 * 5 + 1 = 11, and layout
        // 11 was made with weekday 6 and leap.
        const int layout = 2 * (january1 - 1) + (leap ? 1 : 0);
        tables.cycleLayouts[i] = static_cast<std::int8_t>(layout);
        const KindCounts& year = tables.layouts[static_cast<std::size_t>(layout)].yearDays;
        for (std::size_t weekends = 0; weekends < 4; ++weekends) {
            const CountingRule rule(static_cast<DaySkips>(weekends << 1));
            tables.cycleDays[weekends][i] = static_cast<std::int16_t>(rule.counted(year));
            tables.cycleCounted[weekends][i + 1] =
                tables.cycleCounted[weekends][i] + tables.cycleDays[weekends][i];
        }
        tables.cycleKinds[i + 1] = tables.cycleKinds[i];
        tables.cycleKinds[i + 1] += year;
        january1 = (january1 - 1 + (leap ? 366 : 365)) % 7 + 1;
    }
    return tables;
}

}  // namespace

// constinit makes the compiler refuse a table not built at compile time, so static initializers
// elsewhere can already read it.
constinit const YearCountTables TheYearCountTables = buildTables();

KindCounts CountKinds(const MonthMasks& month, std::uint32_t days) {
    return {CountDays(days & month.weekdays), CountDays(days & month.saturdays),
            CountDays(days & month.sundays)};
}

KindCounts PlainYearDays(std::int32_t from, std::int32_t to) {
    const std::array<KindCounts, YearsPerCycle + 1>& p = TheYearCountTables.cycleKinds;
    const auto before = [&](std::int32_t year, std::int32_t KindCounts::*kind) {
        // Whole cycles plus the part of the last one; the division has to come before the
        // multiplication. For 2000 to 2001 the five full cycles cancel and p[1] - p[0] remains,
        // the year 2000 alone.
        return year / YearsPerCycle * (p[YearsPerCycle].*kind) + p[year % YearsPerCycle].*kind;
    };
    KindCounts days;
    for (std::int32_t KindCounts::*kind :
         {&KindCounts::weekdays, &KindCounts::saturdays, &KindCounts::sundays})
        days.*kind = before(to, kind) - before(from, kind);
    return days;
}

int LayoutByWeekday(std::uint16_t year) {
    return 2 * (WeekdayIso(1, 1, year) - 1) + (IsGregorianLeap(year) ? 1 : 0);
}

MarkCounts CountMarks(const MonthMasks& month, const MonthDays& days) {
    // Most months of a year file have a few days off and no other kind: they are counted
    // without the population counts of the kinds.
    MarkCounts counts;
    if (days.off != 0)
        counts.off = CountKinds(month, days.off);
    if ((days.transferred | days.worked | days.shortened) == 0)
        return counts;
    // A day off wins over a worked mark on the same day. A worked mark on a weekday is dropped,
    // because that day is already in the weekday count and would be counted twice.
    const std::uint32_t worked = days.worked & (month.saturdays | month.sundays) & ~days.off;
    const std::uint32_t fiveDayWeek = (month.weekdays & ~days.off) | worked;
    // A transferred mark counts only on a day that is also off, so transferred cannot exceed off
    // for any kind of day.
    counts.transferred = CountKinds(month, days.off & days.transferred);
    counts.worked = CountDays(worked & month.days);
    counts.shortened = CountDays(days.shortened & fiveDayWeek);
    return counts;
}

HolidayYear MakeHolidayYear(std::uint16_t year, const YearDays& days) {
    HolidayYear holidays;
    holidays.days = days;
    // The day masks are already stored, so an early year keeps its marks while its counts stay
    // zero.
    if (year < MinYear)
        return holidays;
    const YearLayout& layout = YearLayouts()[YearLayoutIndex(year)];
    for (std::size_t m = 0; m < 12; ++m) {
        holidays.year += CountMarks(layout.months[m], days[m]);
        holidays.before[m + 1] = DayCountsOf(KindCounts{}, holidays.year);
        // Counting with no plain days leaves just the change made by the marks, often negative: 8
        // weekdays off and 1 worked Saturday give -7 under the five-day week.
        for (std::size_t weekends = 0; weekends < 4; ++weekends)
            holidays.markedBefore[weekends][m + 1] = static_cast<std::int16_t>(
                CountingRule(static_cast<DaySkips>(SkipHolidays | weekends << 1))
                    .counted(KindCounts{}, holidays.year));
    }
    return holidays;
}

}  // namespace trimelan
