// Days of a month as bit masks (bit d stands for day d; bit 0 is never set), and the counting of
// days by kind over a whole month at once with population counts. Owns nothing; every function
// is pure. The counting walks and the calendar's month statistics both count through here.
#pragma once

#include "holidays/holiday_file.h"

#include <cstdint>

namespace trimelan {

// Signed counters, the first seven always in this order. Weekdays, Saturdays and Sundays include
// the marked days among them; Holidays is the sum of the three after it. The kinds follow: the
// worked Saturdays and Sundays, the marked days that are transferred days off (by the kind of
// day they fall on), and the shortened days among the working days of the five-day week.
struct DayCounts {
    std::int32_t Weekdays = 0;
    std::int32_t Saturdays = 0;
    std::int32_t Sundays = 0;
    std::int32_t Holidays = 0;
    std::int32_t HolidaysOnWeekdays = 0;
    std::int32_t HolidaysOnSaturdays = 0;
    std::int32_t HolidaysOnSundays = 0;
    std::int32_t Worked = 0;
    std::int32_t TransferredOnWeekdays = 0;
    std::int32_t TransferredOnSaturdays = 0;
    std::int32_t TransferredOnSundays = 0;
    std::int32_t Shortened = 0;

    friend bool operator==(const DayCounts&, const DayCounts&) = default;
};
// Adds or subtracts every counter of the other; inline, since counts are differences of sums.
constexpr DayCounts& operator+=(DayCounts& totals, const DayCounts& more) {
    totals.Weekdays += more.Weekdays;
    totals.Saturdays += more.Saturdays;
    totals.Sundays += more.Sundays;
    totals.Holidays += more.Holidays;
    totals.HolidaysOnWeekdays += more.HolidaysOnWeekdays;
    totals.HolidaysOnSaturdays += more.HolidaysOnSaturdays;
    totals.HolidaysOnSundays += more.HolidaysOnSundays;
    totals.Worked += more.Worked;
    totals.TransferredOnWeekdays += more.TransferredOnWeekdays;
    totals.TransferredOnSaturdays += more.TransferredOnSaturdays;
    totals.TransferredOnSundays += more.TransferredOnSundays;
    totals.Shortened += more.Shortened;
    return totals;
}

constexpr DayCounts& operator-=(DayCounts& totals, const DayCounts& less) {
    totals.Weekdays -= less.Weekdays;
    totals.Saturdays -= less.Saturdays;
    totals.Sundays -= less.Sundays;
    totals.Holidays -= less.Holidays;
    totals.HolidaysOnWeekdays -= less.HolidaysOnWeekdays;
    totals.HolidaysOnSaturdays -= less.HolidaysOnSaturdays;
    totals.HolidaysOnSundays -= less.HolidaysOnSundays;
    totals.Worked -= less.Worked;
    totals.TransferredOnWeekdays -= less.TransferredOnWeekdays;
    totals.TransferredOnSaturdays -= less.TransferredOnSaturdays;
    totals.TransferredOnSundays -= less.TransferredOnSundays;
    totals.Shortened -= less.Shortened;
    return totals;
}

// The counting rules of the walks, a byte of bits; an empty set counts every day.
using DaySkips = std::uint8_t;
inline constexpr DaySkips SkipSaturdays = 2;
inline constexpr DaySkips SkipSundays = 4;
inline constexpr DaySkips SkipHolidays = 8;

// A month of a year by its kinds of day. Before 1583 no day has a weekday, so only `days` is set.
struct MonthMasks {
    std::uint32_t days = 0;       // 1..the month's length
    std::uint32_t weekdays = 0;   // Monday to Friday
    std::uint32_t saturdays = 0;  // weekday 6
    std::uint32_t sundays = 0;    // weekday 7
};

// The number of days in a mask. The build may assume only the first x86-64 processors, which
// lack a population-count instruction; where the processor has one it is used, chosen once when
// the program starts.
std::int32_t CountDays(std::uint32_t mask);

// The masks of a month 1..12 (any other month gives empty masks).
MonthMasks MonthMasksOf(std::uint16_t year, std::uint16_t month);

// Days first..last, bit d for day d (first raised to 1, last cut to 31; empty when last < first).
constexpr std::uint32_t DayRange(std::int32_t first, std::int32_t last) {
    if (first < 1)
        first = 1;
    if (last > 31)
        last = 31;
    if (last < first)
        return 0;
    const std::uint64_t upTo = (std::uint64_t{1} << (last + 1)) - 1;  // bits 0..last
    const std::uint64_t below = (std::uint64_t{1} << first) - 1;      // bits 0..first-1
    return static_cast<std::uint32_t>(upTo & ~below);
}

// The days of the month that the rule counts, given the month's days by kind. Without
// SkipHolidays the kinds of day the rule counts. With it: skipping Saturdays and Sundays, the
// five-day week's working days, the weekdays that are not marked and the worked Saturdays and
// Sundays; under every other rule its kinds of day less the statutory holidays (the marked days
// that are not transferred).
std::uint32_t CountedDays(const MonthMasks& month, const MonthDays& days, DaySkips skips);

// The number of days of a range that the walks would count under the rule, from the range's
// counters (see CountedDays): without Saturdays and Sundays the five-day week's working days;
// under the other rules a statutory holiday takes a day off the total only when it falls on a
// day the rule counts. Linear in the counters: the count of a range is the sum of its days'.
std::int32_t CountedDaysInRange(const DayCounts& counts, DaySkips skips);

// Adds the days of `range` to the counters by their kind; days without a weekday count nowhere.
void AddDayCounts(DayCounts& totals, const MonthMasks& month, const MonthDays& days,
                  std::uint32_t range);
// The same for a month with marked days only.
void AddDayCounts(DayCounts& totals, const MonthMasks& month, std::uint32_t holidays,
                  std::uint32_t range);

}  // namespace trimelan
