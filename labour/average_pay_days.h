// The days that average pay is divided by, under п. 4, 6 and 10 of Regulation 922.
//
// The settlement period is the 12 calendar months before the month of the event. A month with no
// excluded days (sick leave, leave, business trips and the other periods of п. 5) counts 29,3
// days; a month with excluded days counts 29,3 / its calendar days × the days left. Each month's
// figure is kept exact and the total is rounded once, to hundredths (a half upwards). When every
// day of the period is excluded, the 12 months before it take its place (п. 6), as often as it
// takes.
#pragma once

#include "labour/working_years.h"
#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trimelan {

struct AveragePayMonth {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::int32_t calendarDays = 0;
    std::int32_t excludedDays = 0;
    std::int64_t hundredths = 0;  // the month's figure to hundredths, for showing it only
};

struct AveragePayDays {
    // The periods of 12 months whose every day was excluded, latest first; the settlement period
    // used comes after the last of them.
    std::vector<DatePeriod> fullyExcluded;
    DatePeriod period;
    std::vector<AveragePayMonth> months;
    std::int64_t totalHundredths = 0;  // the exact sum rounded once
};

struct AveragePayDaysOutcome {
    std::optional<AveragePayDays> days;
    std::string error;  // code page 1251, when days is empty
};

// Fails for an event before 1584 (its period would start before 1583), an exclusion that ends
// before it starts, two exclusions that share a day, or periods excluded back to 1583.
AveragePayDaysOutcome FindAveragePayDays(CalDate event, const std::vector<DatePeriod>& excluded);

}  // namespace trimelan
