// The last day of a probation by article 70 of the Labour Code.
//
// A probation begins on the first working day under the contract, and that day counts (art. 14
// part 1): 3 months from 15.01.2025 end on 14.04.2025, as a term from its start (term.h). It is
// at most six months (art. 70 part 5, for heads of organisations and chief accountants; the
// usual three months are the employer's to keep to). The days the employee was absent in it -
// sick leave and any other absence - do not count (art. 70 part 7): the probation is extended by
// every day of each absence. Its end is not moved off a non-working day unless asked (art. 14
// part 4 then moves it to the next working day); the caller is told when it falls on one.
#pragma once

#include "holidays/day_masks.h"
#include "labour/absences.h"
#include "labour/term.h"
#include "labour/work_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace trimelan {

// What is said of a last day that falls on a non-working day and is not moved, code page 1251.
inline constexpr std::string_view NotMovedNote =
    "нерабочий день, окончание испытания не переносится"_cp;

struct ProbationRequest {
    CalDate start;  // the first day of the probation
    std::int32_t count = 0;
    TermUnit unit = TermUnit::Months;  // Days, Weeks or Months
    std::vector<DatePeriod> absences;
    bool moveToWorkingDay = false;
    DaySkips workingWeek = FiveDayWeek;
};

struct ProbationEnd {
    CalDate last;                      // the last day, after any move
    std::int32_t absenceDays = 0;      // the days it was extended by
    bool nonWorking = false;           // the last day before any move is not a working day
    std::optional<CalDate> movedFrom;  // the day it fell on before the move, when moved
};

struct ProbationOutcome {
    std::optional<ProbationEnd> end;  // set on success
    LabourError error;
};

// Fails with a message naming the value for a count below 1, a probation longer than six months,
// years, an absence that ends before it begins, lies before the start or after the (extended)
// last day, or overlaps another; for a start before 1583, a day past 31.12.65535, or a year file
// the calendar could not read.
ProbationOutcome FindProbationEnd(const ProbationRequest& request, WorkCalendar& calendar);

}  // namespace trimelan
