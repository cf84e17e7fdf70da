#include "labour/work_calendar.h"

#include "holidays/nv_calendar.h"

namespace trimelan {

WalkResult HolidayWorkCalendar::CountedDay(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.AddCountedDays(skips, start.Year, start.Month, start.Day, n);
}

}  // namespace trimelan
