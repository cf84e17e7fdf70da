#include "labour/work_calendar.h"

#include "holidays/nv_calendar.h"

namespace trimelan {

WalkResult HolidayWorkCalendar::CountedDay(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.AddCountedDays(skips, start.Year, start.Month, start.Day, n);
}

WalkResult HolidayWorkCalendar::CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.SubtractCountedDays(skips, start.Year, start.Month, start.Day, n);
}

RangeCounts HolidayWorkCalendar::CountDays(CalDate from, CalDate to) {
    return m_calendar.CountRangeDays(from.Year, from.Month, from.Day, to.Year, to.Month, to.Day);
}

std::optional<CalDate> WalkedDay(const WalkResult& walk, LabourError& error,
                                 std::string_view outOfRange) {
    if (walk.ok)
        return walk.date;
    if (walk.error) {
        error.file = walk.error;
    } else {
        error.message = std::string(outOfRange);
    }
    return std::nullopt;
}

}  // namespace trimelan
