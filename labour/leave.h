// Leave by article 120 of the Labour Code, and the days of leave earned by months worked.
//
// A leave is counted in calendar days from its first day. The statutory holidays inside it are
// not counted and so extend it; the transferred days off are counted. A maternity leave (art.
// 255: 140, 156 or 194 days) and a study leave (arts. 173-176) run in calendar days with the
// holidays inside them counted. A child-care leave (art. 256) lasts until the child is 1,5 or 3
// years old: its last day is the day before the child reaches that age, the age reckoned as a
// term in months from the birth (art. 14 part 3: born 29.02.2024, 3 years old on 28.02.2027).
// The employee is back on the first working day after a leave by the five-day week over the
// production calendar.
//
// The days earned for part of a working year: the whole months worked (toolkit/month_steps.h:
// from day d to the day before day d of a later month), with a rest of 15 days or more counted
// as one more month and a shorter rest dropped; then months × annual days / 12, rounded to
// hundredths, a half upwards. The figures are integers throughout, so 5 months of a 28-day
// leave are exactly 11,67.
#pragma once

#include "labour/term.h"
#include "labour/work_calendar.h"
#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace trimelan {

struct LeaveDates {
    CalDate lastDay;
    CalDate backToWork;
};

struct LeaveOutcome {
    std::optional<LeaveDates> days;  // set on success
    LabourError error;
};

// Whether the holidays inside a leave extend it.
enum class LeaveCounting { WithoutHolidays, CalendarDays };

// Fails for fewer than 1 day, a first day before 1583, a day past 31.12.65535, or a year file
// the calendar could not read.
LeaveOutcome FindLeaveDays(CalDate firstDay, std::int32_t days, WorkCalendar& calendar,
                           LeaveCounting counting = LeaveCounting::WithoutHolidays);

// The ages a child-care leave lasts to, in months.
enum class ChildCareAge : std::int32_t { OneAndHalf = 18, Three = 36 };

// The leave to the day before the child's age; fails for a birth before 1583, a day past
// 31.12.65535, or a year file the calendar could not read.
LeaveOutcome FindChildCareLeave(CalDate birth, ChildCareAge age, WorkCalendar& calendar);

struct EarnedLeave {
    std::int64_t wholeMonths = 0;  // the whole months worked
    std::int32_t restDays = 0;     // the days after them, 0..30
    std::int64_t months = 0;       // what counts: the whole months and the rest when 15 or more
    std::int64_t hundredths = 0;   // the days of leave earned, in hundredths of a day
};

inline constexpr std::int32_t MaxAnnualLeaveDays = 366;

// nullopt for an invalid date, `to` before `from`, or annual days outside 1..MaxAnnualLeaveDays.
std::optional<EarnedLeave> FindEarnedLeave(CalDate from, CalDate to, std::int32_t annualDays);

// Hundredths of a day as the clerk writes them: "11,67", "14,00", "0,00".
std::string HundredthsText(std::int64_t hundredths);

}  // namespace trimelan
