/*
 * Passes the date walks and day counts of the labour rules on to the holiday calendar, and turns a
 * walk's result into a date or an error.
 */
#include "labour/work_calendar.h"

#include "holidays/holiday_calendar.h"

namespace trimelan {

WalkResult HolidayWorkCalendar::CountedDay(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.AddCountedDays(skips, start, n);
}

WalkResult HolidayWorkCalendar::CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) {
    return m_calendar.SubtractCountedDays(skips, start, n);
}

RangeCounts HolidayWorkCalendar::CountSpan(CalDate from, CalDate to) {
    return m_calendar.CountRangeDays(from, to);
}

std::optional<CalDate> WalkedDay(const WalkResult& walk, LabourError& error,
                                 std::string_view outOfRange) {
    if (walk.ok)
        return walk.date;
    // A file error wins over the range message, and the message is then left untouched.
    if (walk.error) {
        error.file = walk.error;
    } else {
        error.message = std::string(outOfRange);
    }
    return std::nullopt;
}

}  // namespace trimelan
