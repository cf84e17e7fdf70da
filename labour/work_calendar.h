// What the Labour Code's rules need of the production calendar: the WorkCalendar interface
// (holidays/work_calendar.h) and one round of the holiday calendar's walks behind it.
//
// The rules ask two questions: the date that lies n counted days from a start date, forward or
// backward (the start is the first candidate), under a counting rule; and the days of every kind
// between two dates (the hours norm of a period). The rules say which days count: the five-day week
// with the holidays (SkipSaturdays | SkipSundays | SkipHolidays) skips every marked day off and
// counts the working Saturdays and Sundays; all days with the holidays (SkipHolidays alone)
// skip only the statutory holidays. The calendar behind the interface decides how it knows.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "holidays/holiday_calendar.h"
#include "holidays/work_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

// The five-day week over the production calendar: what "a working day" means by default.
inline constexpr DaySkips FiveDayWeek = SkipSaturdays | SkipSundays | SkipHolidays;
// Calendar days without the statutory holidays: the days of a leave.
inline constexpr DaySkips LeaveDays = SkipHolidays;

// The walks of a holiday calendar for one calculation; the calendar is the caller's and must
// outlive this. All its walks are one round of the calendar's files (a HolidayFileSnapshot while
// this lives): each file is looked at once, and the years without holidays are those of every
// walk, not only of the last one.
class HolidayWorkCalendar final : public WorkCalendar {
public:
    explicit HolidayWorkCalendar(HolidayCalendar& calendar)
        : m_calendar(calendar), m_files(calendar) {}
    WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) override;
    WalkResult CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) override;
    RangeCounts CountSpan(CalDate from, CalDate to) override;
    // The years the walks so far needed the holidays of and found neither a year file nor a
    // shipped calendar for (see NoHolidaysNotice).
    const std::vector<YearSpan>& YearsWithoutHolidays() const {
        return m_calendar.YearsWithoutHolidays();
    }

private:
    HolidayCalendar& m_calendar;
    HolidayFileSnapshot m_files;
};

// A failed calculation: the message (code page 1251), or the year file that could not be read.
struct LabourError {
    std::string message;
    std::optional<FileError> file;
};

// An outcome (TermOutcome, LeaveOutcome) that failed with the message.
template <typename Outcome>
Outcome FailedWith(std::string_view message) {
    Outcome outcome;
    outcome.error.message = std::string(message);
    return outcome;
}

// The message when a term or leave would end after the last day there is.
inline constexpr std::string_view PastLastDayMessage = "Срок оканчивается после 31.12.65535 !"_cp;
// The message when a deadline would fall before the first day with a weekday.
inline constexpr std::string_view BeforeFirstDayMessage = "Срок приходится раньше 01.01.1583 !"_cp;

// The walk's day, or nullopt with the failure it stands for in `error`: a file it could not
// read, or no day before the end of the range (`outOfRange`).
std::optional<CalDate> WalkedDay(const WalkResult& walk, LabourError& error,
                                 std::string_view outOfRange = PastLastDayMessage);

}  // namespace trimelan
