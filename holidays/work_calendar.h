// What a rule asks of the production calendar, as a small interface: the date that lies n
// counted days from a start date (the start is the first candidate) under a counting rule. The
// calendar behind it decides how it knows which days are marked.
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
};

}  // namespace trimelan
