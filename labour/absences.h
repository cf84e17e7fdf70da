// Periods of absence from work, given to the probation and hours-norm rules: read as first and
// last day, both counted, checked to be in order and apart. Messages are code page 1251.
#pragma once

#include "toolkit/date.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trimelan {

// A period of days, both ends counted in.
struct DatePeriod {
    CalDate first;
    CalDate last;
    friend bool operator==(const DatePeriod&, const DatePeriod&) = default;
};

// "01.02.2025-05.02.2025".
std::string PeriodText(const DatePeriod& period);

// The days of a period whose last day is not before its first: last - first + 1.
std::int32_t PeriodDays(const DatePeriod& period);

// Puts the periods in date order. The message when one ends before it begins or two overlap
// (each named by its dates), or empty when they are sound.
std::string SortAbsences(std::vector<DatePeriod>& absences);

}  // namespace trimelan
