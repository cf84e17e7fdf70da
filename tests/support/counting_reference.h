// The counting rules as plainly as they can be written, day by day, for the suites that hold the
// walks and counts to them: whether a rule counts one day, from its weekday and its kinds alone.
// Written from the rules, not from day_masks.h. Header-only, no test framework.
#pragma once

#include "holidays/day_masks.h"

#include <cstdint>

namespace trimelan::testing {

// `weekday` is ISO (1 Monday .. 7 Sunday), below 1 before 1583, when no day counts. Skipping the
// holidays skips the statutory holidays (marked, not transferred); with Saturdays and Sundays
// skipped as well it is the five-day week of the production calendar: every marked day off is
// skipped and a worked Saturday or Sunday counts.
inline bool CountsDay(DaySkips skips, std::int32_t weekday, const MonthDays& kinds,
                      std::uint16_t day) {
    if (weekday < 1)
        return false;
    const auto has = [day](std::uint32_t mask) { return ((mask >> day) & 1u) != 0; };
    const bool saturday = weekday == 6;
    const bool sunday = weekday == 7;
    const bool weekend = saturday || sunday;
    const bool off = has(kinds.off);
    const bool holidays = (skips & SkipHolidays) != 0;
    if (holidays && (skips & SkipSaturdays) && (skips & SkipSundays))
        return (!weekend && !off) || (weekend && has(kinds.worked) && !off);
    const bool byWeekday =
        !(saturday && (skips & SkipSaturdays)) && !(sunday && (skips & SkipSundays));
    return byWeekday && !(holidays && off && !has(kinds.transferred));
}

}  // namespace trimelan::testing
