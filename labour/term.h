// The end of a term by article 14 of the Labour Code.
//
// - A term in days or weeks runs from the day after the event: N days end N days after it,
//   N weeks 7 N days after it. Calendar days and weeks include the days off.
// - A term in months or years ends on the same-numbered day of its last month, or on that
//   month's last day when it has none (31.01 + 1 month is 28.02 or 29.02).
// - A term in working days counts, from the day after the event, the days the working week
//   counts (by default the five-day week over the production calendar).
// - A term whose last day is not a working day ends on the next working day, unless the move is
//   switched off. A working day is a day the working week counts, so a term in working days is
//   never moved.
// A count of 0 ends on the event day itself.
#pragma once

#include "holidays/day_masks.h"
#include "labour/work_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

enum class TermUnit { Days, Weeks, Months, Years };

struct TermRequest {
    CalDate event;
    std::int32_t count = 0;
    TermUnit unit = TermUnit::Days;
    bool workingDays = false;      // Days only: count working days instead of calendar days
    bool moveToWorkingDay = true;  // «Перенос на рабочий день»
    DaySkips workingWeek = FiveDayWeek;
};

// Why a term's end was moved, code page 1251.
inline constexpr std::string_view MovedReason = "нерабочий день"_cp;

struct TermEnd {
    CalDate last;                      // the term's last day
    std::optional<CalDate> movedFrom;  // the day it fell on before the move, when moved
};

struct TermOutcome {
    std::optional<TermEnd> end;  // set on success
    LabourError error;
};

// Fails for a negative count, an event before 1583, Weeks, Months or Years in working days, a
// day past 31.12.65535, or a year file the calendar could not read.
TermOutcome FindTermEnd(const TermRequest& request, WorkCalendar& calendar);

}  // namespace trimelan
