#include "labour/work_calendar.h"

#include "holidays/holiday_calendar.h"

namespace trimelan {

WalkResult HolidayWorkCalendar::CountedDay(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.AddCountedDays(skips, start, n);
}

std::optional<CalDate> WalkedDay(const WalkResult& walk, LabourError& error) {
    if (walk.ok)
        return walk.date;
    if (walk.error) {
        error.file = walk.error;
    } else {
        error.message = std::string(PastLastDayMessage);
    }
    return std::nullopt;
}

}  // namespace trimelan
