/*
 * Finds the last day of a leave with the day of return, and the leave earned over a time worked.
 * FindLeaveDays and FindChildCareLeave settle the last day in their own ways, then both pass it to
 * endingOn for the return day. Calendar errors travel back in the outcome, while FindEarnedLeave
 * uses no calendar and answers bad input with nullopt.
 */
#include "labour/leave.h"

#include "toolkit/month_steps.h"

namespace trimelan {

namespace {

// The leave that ends on `last`, with the first working day after it.
LeaveOutcome endingOn(CalDate last, WorkCalendar& calendar) {
    LeaveOutcome outcome;
    const std::optional<CalDate> after = AddDays(last, 1);
    if (!after)
        return FailedWith<LeaveOutcome>(PastLastDayMessage);
    // The count of 1 starts on the day after the leave, so that day is itself the return day when
    // it is a working day.
    const std::optional<CalDate> back =
        WalkedDay(calendar.CountedDay(FiveDayWeek, *after, 1), outcome.error);
    if (!back)
        return outcome;
    outcome.days = LeaveDates{last, *back};
    return outcome;
}

}  // namespace

LeaveOutcome FindLeaveDays(CalDate firstDay, std::int32_t days, WorkCalendar& calendar,
                           LeaveCounting counting) {
    if (days < 1)
        return FailedWith<LeaveOutcome>("Отпуск должен быть не короче одного дня !"_cp);
    if (firstDay.Year < MinYear || !DaysBetween(firstDay, firstDay))
        return FailedWith<LeaveOutcome>(
            "Первый день отпуска должен быть не раньше 01.01.1583 !"_cp);
    LeaveOutcome outcome;
    // An empty set of skips counts each calendar day; LeaveDays passes over the holidays, which
    // moves the last day later.
    const DaySkips counted = counting == LeaveCounting::CalendarDays ? DaySkips{0} : LeaveDays;
    const std::optional<CalDate> last =
        WalkedDay(calendar.CountedDay(counted, firstDay, days), outcome.error);
    if (!last)
        return outcome;
    return endingOn(*last, calendar);
}

LeaveOutcome FindChildCareLeave(CalDate birth, ChildCareAge age, WorkCalendar& calendar) {
    if (birth.Year < MinYear || !DaysBetween(birth, birth))
        return FailedWith<LeaveOutcome>("Дата рождения должна быть не раньше 01.01.1583 !"_cp);
    // The enumerator's value is the number of months. A birth on 10.05.2024 with 18 months reaches
    // 10.11.2025, so the last day is 09.11.2025.
    const std::optional<CalDate> reached = AddMonths(birth, static_cast<std::int32_t>(age));
    const std::optional<CalDate> last = reached ? SubtractDays(*reached, 1) : std::nullopt;
    if (!last)
        return FailedWith<LeaveOutcome>(PastLastDayMessage);
    return endingOn(*last, calendar);
}

std::optional<EarnedLeave> FindEarnedLeave(CalDate from, CalDate to, std::int32_t annualDays) {
    if (annualDays < 1 || annualDays > MaxAnnualLeaveDays)
        return std::nullopt;
    const std::optional<WholeMonthCount> worked = CountWholeMonths(from, to);
    if (!worked)
        return std::nullopt;
    EarnedLeave earned;
    earned.wholeMonths = worked->months;
    earned.restDays = worked->days;
    // A rest of 14 days adds nothing and one of 15 adds a month. In the rounding below, 5 months
    // of 28 days give (14000 + 6) / 12 = 1167.
    earned.months = worked->months + (worked->days >= 15 ? 1 : 0);
    // months × annual × 100 / 12 to the nearest hundredth, a half up; months < 2^20, so the
    // product stays far inside 64 bits.
    earned.hundredths = (earned.months * annualDays * 100 + 6) / 12;
    return earned;
}

// Expects 0 or more, since the digits are built from the remainder: 5 gives "0,05".
std::string HundredthsText(std::int64_t hundredths) {
    const std::int64_t cents = hundredths % 100;
    std::string text = std::to_string(hundredths / 100);
    text += ',';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

}  // namespace trimelan
