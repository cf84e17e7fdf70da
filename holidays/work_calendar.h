// What a rule asks of the production calendar, as a small interface: the date that lies n
// counted days from a start date, forward or backward (the start is the first candidate) under a
// counting rule, and the days of every kind between two dates. The calendar behind it decides
// how it knows which days are marked.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "toolkit/date.h"

#include <cstdint>

namespace trimelan {

class WorkCalendar {
public:
    virtual ~WorkCalendar() = default;
    // The n-th counted day from `start` on (n = 0: the start itself), walking forward.
    virtual WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) = 0;
    // The n-th counted day from `start` back (n = 0: the start itself), walking backward.
    virtual WalkResult CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) = 0;
    // The days of every kind from `from` to `to`, both counted, the holidays included.
    virtual RangeCounts CountSpan(CalDate from, CalDate to) = 0;
};

}  // namespace trimelan
