// Leave by article 120 of the Labour Code, and the days of leave earned by months worked.
//
// A leave is counted in calendar days from its first day. The statutory holidays inside it are
// not counted and so extend it; the transferred days off are counted. The employee is back on
// the first working day after it by the five-day week over the production calendar.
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

// Fails for fewer than 1 day, a first day before 1583, a day past 31.12.65535, or a year file
// the calendar could not read.
LeaveOutcome FindLeaveDays(CalDate firstDay, std::int32_t days, WorkCalendar& calendar);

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
