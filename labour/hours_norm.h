// The hours norm of any period for any working week: the production calendar's norm (the
// five-day week's working days × a fifth of the weekly hours, less an hour for each shortened
// day before a holiday, art. 95), for a month, a quarter or any accounting period of summarised
// working time (art. 104), less the norm of the worker's own absences inside it.
#pragma once

#include "labour/absences.h"
#include "labour/work_calendar.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trimelan {

// The weekly hours in tenths: 1 hour to 40 hours (art. 91).
inline constexpr std::int32_t MinWeeklyTenths = 10;
inline constexpr std::int32_t MaxWeeklyTenths = 400;

struct NormRequest {
    DatePeriod period;
    std::int32_t weeklyTenths = MaxWeeklyTenths;
    std::vector<DatePeriod> absences;
};

// The five-day week's working days of a span, its shortened days, and their norm.
struct SpanNorm {
    DatePeriod span;
    std::int32_t workingDays = 0;
    std::int32_t shortenedDays = 0;
    std::int64_t hundredths = 0;  // hours in hundredths
};

struct HoursNorm {
    SpanNorm period;
    std::vector<SpanNorm> absences;   // in date order
    std::int64_t hundredthsLeft = 0;  // the period's norm less the absences'
};

struct NormOutcome {
    std::optional<HoursNorm> norm;  // set on success
    LabourError error;
};

// Fails with a message naming the value for a period that ends before it begins, weekly hours
// outside 1..40, an absence outside the period, ending before it begins or overlapping another;
// for a date before 1583, or a year file the calendar could not read.
NormOutcome FindHoursNorm(const NormRequest& request, WorkCalendar& calendar);

}  // namespace trimelan
