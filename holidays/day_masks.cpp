/*
 * Turns a month into 32-bit masks in which bit d stands for day d, then combines those masks with
 * the marks of the days to find which days a rule counts. MonthMasksOf supplies the weekday,
 * Saturday and Sunday masks; CountedDays applies a rule to them directly. AddDayCounts instead
 * adds up totals by kind, from which CountedDaysInRange works out the figure for a rule later,
 * without the masks. On x86-64 builds with GCC or Clang, the bit counting picks an implementation
 * once, according to the processor.
 */
#include "holidays/day_masks.h"

#include "toolkit/date.h"

#include <array>
#include <bit>

namespace trimelan {

namespace {

// Bits s, s + 7, s + 14, ... up to bit 31: the days of one weekday when day s is the first.
constexpr std::uint32_t everySeventh(int s) {
    std::uint32_t mask = 0;
    for (int d = s; d <= 31; d += 7)
        mask |= std::uint32_t{1} << d;
    return mask;
}
// Entry 0 is padding, so that the first day, 1 to 7, is the index itself.
constexpr std::array<std::uint32_t, 8> kEverySeventh = {
    0,
    everySeventh(1),
    everySeventh(2),
    everySeventh(3),
    everySeventh(4),
    everySeventh(5),
    everySeventh(6),
    everySeventh(7),
};

// The first day of the month that falls on weekday `target`, when day 1 falls on `first`
// (both 1 Monday .. 7 Sunday).
constexpr int firstDayOn(std::int32_t first, int target) {
    // Adding 7 keeps the dividend positive, since % takes the sign of its left operand. With day 1
    // on a Wednesday (3), Monday gives 1 + 5 % 7 = 6 and Saturday 1 + 10 % 7 = 4.
    return 1 + (target - first + 7) % 7;  // [1, 7]
}

std::int32_t portableCount(std::uint32_t mask) {
    return std::popcount(mask);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Built with an instruction that baseline x86-64 lacks, so it may run only after chooseCount has
// found the processor supports it.
__attribute__((target("popcnt"))) std::int32_t instructionCount(std::uint32_t mask) {
    return __builtin_popcount(mask);
}

using CountFunction = std::int32_t (*)(std::uint32_t);
CountFunction chooseCount() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? instructionCount : portableCount;
}
#endif

}  // namespace

std::int32_t CountDays(std::uint32_t mask) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Chosen at the first call, so that no order of static initialisation can come before it.
    static const CountFunction chosen = chooseCount();
    return chosen(mask);
#else
    return portableCount(mask);
#endif
}

MonthMasks MonthMasksOf(std::uint16_t year, std::uint16_t month) {
    const std::int32_t length = MonthLength(year, month);
    if (length < 0)
        return {};
    MonthMasks m;
    m.days = DayRange(1, length);
    // Such a month has its days but no weekday masks, so no rule counts anything in it.
    if (year < MinYear)
        return m;
    const std::int32_t first = WeekdayIso(1, month, year);  // [1, 7]
    // The table runs up to bit 31, so the month's length must cut it: in a 30-day month starting
    // on a Thursday, the Saturdays 3, 10, 17, 24 and 31 lose the 31.
    m.saturdays = kEverySeventh[firstDayOn(first, 6)] & m.days;
    m.sundays = kEverySeventh[firstDayOn(first, 7)] & m.days;
    m.weekdays = m.days & ~(m.saturdays | m.sundays);
    return m;
}

std::uint32_t CountedDays(const MonthMasks& month, const MonthDays& days, DaySkips skips) {
    constexpr DaySkips kFiveDayWeek = SkipSaturdays | SkipSundays | SkipHolidays;
    // In the five-day week a day off is skipped even when transferred, and a worked weekend day
    // counts unless it is also off. Other rules ignore the worked marks.
    if ((skips & kFiveDayWeek) == kFiveDayWeek) {
        const std::uint32_t weekend = month.saturdays | month.sundays;
        return (month.weekdays & ~days.off) | (days.worked & weekend & ~days.off);
    }
    std::uint32_t counted = month.weekdays;
    if ((skips & SkipSaturdays) == 0)
        counted |= month.saturdays;
    if ((skips & SkipSundays) == 0)
        counted |= month.sundays;
    // Here a transferred day off still counts; only days off without that mark are removed.
    if ((skips & SkipHolidays) != 0)
        counted &= ~(days.off & ~days.transferred);
    return counted;
}

// Must agree with CountedDays for the same days. For the five-day week, 22 weekdays with 2
// holidays on them and 1 worked Saturday give 22 - 2 + 1 = 21.
std::int32_t CountedDaysInRange(const DayCounts& counts, DaySkips skips) {
    const bool saturdays = (skips & SkipSaturdays) == 0;
    const bool sundays = (skips & SkipSundays) == 0;
    const bool holidays = (skips & SkipHolidays) != 0;
    if (holidays && !saturdays && !sundays)
        return counts.Weekdays - counts.HolidaysOnWeekdays + counts.Worked;
    std::int32_t days = counts.Weekdays;
    if (saturdays)
        days += counts.Saturdays;
    if (sundays)
        days += counts.Sundays;
    if (holidays) {
        // Transferred holidays stay counted, so only the rest are taken away: 3 holidays on
        // weekdays, 1 of them transferred, remove 2 days. Weekend holidays are subtracted only if
        // their weekday was added above.
        days -= counts.HolidaysOnWeekdays - counts.TransferredOnWeekdays;
        if (saturdays)
            days -= counts.HolidaysOnSaturdays - counts.TransferredOnSaturdays;
        if (sundays)
            days -= counts.HolidaysOnSundays - counts.TransferredOnSundays;
    }
    return days;
}

void AddDayCounts(DayCounts& totals, const MonthMasks& month, std::uint32_t holidays,
                  std::uint32_t range) {
    AddDayCounts(totals, month, MonthDays{holidays}, range);
}

namespace {

// The body of AddDayCounts for a way of counting the days of a mask; inlined into each caller,
// so that the population-count instruction goes straight into the one built for it.
template <typename Count>
[[gnu::always_inline]] inline void addDayCountsWith(DayCounts& totals, const MonthMasks& month,
                                                    const MonthDays& kinds, std::uint32_t range,
                                                    Count count) {
    const std::uint32_t days = range & month.days;
    const std::uint32_t marked = days & kinds.off;
    totals.Weekdays += count(days & month.weekdays);
    totals.Saturdays += count(days & month.saturdays);
    totals.Sundays += count(days & month.sundays);
    // Transferred marks need no test here, because they matter only on days that are also off.
    if (((kinds.off | kinds.worked | kinds.shortened) & days) == 0)
        return;  // most days of a year have no kind
    const std::int32_t onWeekdays = count(marked & month.weekdays);
    const std::int32_t onSaturdays = count(marked & month.saturdays);
    const std::int32_t onSundays = count(marked & month.sundays);
    totals.HolidaysOnWeekdays += onWeekdays;
    totals.HolidaysOnSaturdays += onSaturdays;
    totals.HolidaysOnSundays += onSundays;
    totals.Holidays += onWeekdays + onSaturdays + onSundays;
    const std::uint32_t transferred = marked & kinds.transferred;
    // A worked mark on a weekday adds nothing, as that day is already in Weekdays, and a day off
    // wins over a worked mark.
    const std::uint32_t worked = days & kinds.worked & (month.saturdays | month.sundays) & ~marked;
    totals.Worked += count(worked);
    totals.TransferredOnWeekdays += count(transferred & month.weekdays);
    totals.TransferredOnSaturdays += count(transferred & month.saturdays);
    totals.TransferredOnSundays += count(transferred & month.sundays);
    // A shortened day counts only if the five-day week works on it: a shortened Saturday needs a
    // worked mark too, and a shortened day off is left out.
    const std::uint32_t fiveDayWeek = (month.weekdays & ~marked) | worked;
    totals.Shortened += count(days & kinds.shortened & fiveDayWeek);
}

using AddFunction = void (*)(DayCounts&, const MonthMasks&, const MonthDays&, std::uint32_t);

void portableAdd(DayCounts& totals, const MonthMasks& month, const MonthDays& kinds,
                 std::uint32_t range) {
    addDayCountsWith(totals, month, kinds, range, portableCount);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("popcnt"))) void instructionAdd(DayCounts& totals, const MonthMasks& month,
                                                      const MonthDays& kinds, std::uint32_t range) {
    addDayCountsWith(totals, month, kinds, range,
                     [](std::uint32_t mask) -> std::int32_t { return __builtin_popcount(mask); });
}

AddFunction chooseAdd() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? instructionAdd : portableAdd;
}
#endif

}  // namespace

// Adds to the totals without clearing them, so several months can be summed into one DayCounts.
void AddDayCounts(DayCounts& totals, const MonthMasks& month, const MonthDays& kinds,
                  std::uint32_t range) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Thirteen population counts: the whole function is built for the instruction.
    static const AddFunction chosen = chooseAdd();
    chosen(totals, month, kinds, range);
#else
    portableAdd(totals, month, kinds, range);
#endif
}

}  // namespace trimelan
