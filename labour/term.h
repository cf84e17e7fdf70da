// The end of a term by article 14 of the Labour Code, and the deadlines that lie before a date.
//
// - A term counted from an event (part 2: the rights and duties it ends) runs from the day after
//   the event: N days end N days after it, N weeks 7 N days after it. A term in months or years
//   ends on the same-numbered day of its last month, or on that month's last day when it has
//   none (31.01 + 1 month is 28.02 or 29.02). A count of 0 ends on the event day itself.
// - A term counted from its first day (part 1: the rights and duties it begins, such as a
//   probation) counts that day: N days end N - 1 days after it; N months end the day before the
//   same-numbered day of the last month, or on the last day of a month that has none
//   (15.01 + 3 months is 14.04; 31.01 + 1 month is 28.02). Its count is at least 1.
// - A term in working days counts, from the first day (the day after the event, or the start),
//   the days the working week counts (by default the five-day week over the production
//   calendar).
// - A term whose last day is not a working day ends on the next working day (part 4), unless the
//   move is switched off. A working day is a day the working week counts, so a term in working
//   days is never moved.
// - A deadline N units before a date (leave pay three days before a leave, art. 136; notice of
//   a leave two weeks before it, art. 123; a warning of dismissal two months before, art. 180)
//   is the last day on which the thing can be done: in days, N whole days lie between it and the
//   date (3 days before 12.05 is 08.05: 09, 10, 11 lie between); in weeks, months and years, the
//   same-numbered day (a month that has none: its last day). A deadline that is not a working
//   day is moved back to the working day before it, since a later one would be too late.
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

// How a term is counted from its date.
enum class TermCounting {
    FromEvent,  // the first day is the day after the event
    FromStart,  // the date is the first day
    Before,     // a deadline before the date
};

struct TermRequest {
    CalDate event;  // the event, the first day, or the date the deadline lies before
    std::int32_t count = 0;
    TermUnit unit = TermUnit::Days;
    TermCounting counting = TermCounting::FromEvent;
    bool workingDays = false;      // Days only: count working days instead of calendar days
    bool moveToWorkingDay = true;  // «Перенос на рабочий день»
    DaySkips workingWeek = FiveDayWeek;
};

// Why a term's end was moved, code page 1251: forward past a non-working day, or back before
// one for a deadline.
inline constexpr std::string_view MovedReason = "нерабочий день"_cp;
inline constexpr std::string_view MovedBackReason =
    "нерабочий день, крайний срок - предыдущий рабочий день"_cp;

struct TermEnd {
    CalDate last;                      // the term's last day
    std::optional<CalDate> movedFrom;  // the day it fell on before the move, when moved
};

struct TermOutcome {
    std::optional<TermEnd> end;  // set on success
    LabourError error;
};

// Fails for a negative count (0 from a start), a date before 1583, Weeks, Months or Years in
// working days, working days before a date, a day past 31.12.65535 or before 01.01.1583, or a
// year file the calendar could not read.
TermOutcome FindTermEnd(const TermRequest& request, WorkCalendar& calendar);

}  // namespace trimelan
