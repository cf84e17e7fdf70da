// What the Labour Code's rules need of the production calendar, as a small interface, and its
// implementation over the holiday calendar's counting walks.
//
// The rules ask one question: the date that lies n counted days from a start date (the start is
// the first candidate), under a counting rule. The rules say which days count: the five-day week
// with the holidays (SkipSaturdays | SkipSundays | SkipHolidays) skips every marked day off and
// counts the working Saturdays and Sundays; all days with the holidays (SkipHolidays alone)
// skip only the statutory holidays. The calendar behind the interface decides how it knows.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "toolkit/date.h"

#include <cstdint>

namespace trimelan {

class nvCalendar;

// The five-day week over the production calendar: what "a working day" means by default.
inline constexpr DaySkips FiveDayWeek = SkipSaturdays | SkipSundays | SkipHolidays;
// Calendar days without the statutory holidays: the days of a leave.
inline constexpr DaySkips LeaveDays = SkipHolidays;

class WorkCalendar {
public:
    virtual ~WorkCalendar() = default;
    // The n-th counted day from `start` on (n = 0: the start itself), as AddCountedDays.
    virtual WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) = 0;
};

// The walks of a holiday calendar; the calendar is the caller's and must outlive this.
class HolidayWorkCalendar final : public WorkCalendar {
public:
    explicit HolidayWorkCalendar(nvCalendar& calendar) : m_calendar(calendar) {}
    WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) override;

private:
    nvCalendar& m_calendar;
};

}  // namespace trimelan
