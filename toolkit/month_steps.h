// Steps by calendar months: the date a number of months later, and whole months counted from a
// start day. Terms in months and years, earned leave and the calendar method of the length of
// service all reckon months this way.
//
// A whole month from day d of a month runs to the day before day d of the next month; when that
// month has no day d (d is 29, 30 or 31), it runs to that month's last day. So from the 1st a
// whole month is the calendar month, from 15.03 it ends on 14.04, and from 31.01 or 30.01 it ends
// on 28.02 (29.02 in a leap year). The k-th whole month is reckoned from the start day itself,
// not from the end of the month before it: from 31.01 the whole months end on 28.02, 30.03,
// 30.04, 30.05, and so on. Twelve whole months make a whole year, so 29.02.2024–28.02.2025 is one.
//
// The functions work for every year the date record holds, and fail only where a result would
// leave it.
#pragma once

#include "toolkit/date.h"

#include <cstdint>
#include <optional>

namespace trimelan {

// The day with the same number `months` months after `date` (a negative count goes back), or
// that month's last day when it is shorter: 31.01 + 1 is 28.02 or 29.02. nullopt for an invalid
// date or a result outside the years 0..65535.
std::optional<CalDate> AddMonths(CalDate date, std::int64_t months);

// The last day of `months` whole months from `start` (months >= 1); nullopt when it would fall
// after 31.12.65535 or for an invalid start.
std::optional<CalDate> WholeMonthsEnd(CalDate start, std::int64_t months);

struct WholeMonthCount {
    std::int64_t months = 0;  // the whole months from the start that end on or before the end
    std::int32_t days = 0;    // the days after them up to the end, both counted; 0..30
};

// The whole months and the remaining days from `start` to `end`, both counted in. nullopt for an
// invalid date or an end before the start.
std::optional<WholeMonthCount> CountWholeMonths(CalDate start, CalDate end);

}  // namespace trimelan
