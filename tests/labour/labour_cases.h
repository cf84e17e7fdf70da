// Terms and leaves worked out by hand from articles 14 and 120 of the Labour Code over the
// production calendars of production_calendar.h; each case says why. The same tables run over
// the day-by-day reference and over the holiday calendar's walks on the yearly files.
#pragma once

#include "holidays/day_masks.h"
#include "labour/term.h"
#include "labour/work_calendar.h"
#include "toolkit/date.h"

#include <optional>
#include <vector>

namespace trimelan::testing {

// The day comes first, as in the dates of the case texts: D(8, 3, 2025) is 08.03.2025.
constexpr CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

struct TermCase {
    const char* why;
    TermRequest request;
    CalDate last;
    // Empty when the count itself ends on last. For 03.12.2024 + 1 month it holds 03.01.2025,
    // while last is 09.01.2025, the first working day after the holidays.
    std::optional<CalDate> movedFrom;
};

// Leaves the working week and the move at the request's defaults. Cases built with it alone expect
// an end on a day off to move, and a transferred day to be a day off.
inline TermRequest Term(CalDate event, std::int32_t count, TermUnit unit) {
    TermRequest request;
    request.event = event;
    request.count = count;
    request.unit = unit;
    return request;
}

// Counts only the days that the given week works. With FiveDayWeek a worked Saturday counts too;
// with SkipSaturdays | SkipSundays the holiday calendar is left out, so Saturday 27.04.2024 is
// skipped and 29.04 counts.
inline TermRequest WorkingDays(CalDate event, std::int32_t count, DaySkips week = FiveDayWeek) {
    TermRequest request = Term(event, count, TermUnit::Days);
    request.workingDays = true;
    request.workingWeek = week;
    return request;
}

// Takes a copy and returns it, so it can wrap a call to Term or WorkingDays inside the table.
inline TermRequest Unmoved(TermRequest request) {
    request.moveToWorkingDay = false;
    return request;
}

// For terms in calendar units, where the week matters only to the move: it decides whether the end
// falls on a day off.
inline TermRequest InWeek(TermRequest request, DaySkips week) {
    request.workingWeek = week;
    return request;
}

// A term in months or years ends on the event's day number, cut to the last day of a shorter
// month: 31.01 + 1 month is 28.02.2025. Days and weeks are counted from the day after the event,
// so 28.12.2024 + 10 days takes 29-31.12 and 1-7.01. Only then is an end on a day off moved
// forward.
inline std::vector<TermCase> TermCases() {
    using enum TermUnit;
    return {
        {"31.01 + 1 month: February has no 31st, so its last day, Friday 28.02.2025",
         Term(D(31, 1, 2025), 1, Months), D(28, 2, 2025), std::nullopt},
        {"30.01 + 1 month in a leap year: Thursday 29.02.2024", Term(D(30, 1, 2024), 1, Months),
         D(29, 2, 2024), std::nullopt},
        {"29.01 + 1 month: 2025 has no 29.02, so 28.02", Term(D(29, 1, 2025), 1, Months),
         D(28, 2, 2025), std::nullopt},
        {"31.12.2024 + 2 months: the last day of February 2025", Term(D(31, 12, 2024), 2, Months),
         D(28, 2, 2025), std::nullopt},
        {"29.02.2024 + 1 year: 2025 has no 29.02, so Friday 28.02.2025",
         Term(D(29, 2, 2024), 1, Years), D(28, 2, 2025), std::nullopt},
        {"08.02 + 1 month is Saturday 08.03.2025, a holiday; Sunday 09.03; so Monday 10.03",
         Term(D(8, 2, 2025), 1, Months), D(10, 3, 2025), D(8, 3, 2025)},
        {"03.12.2024 + 1 month is 03.01.2025, inside the New Year holidays 1-8 January; so "
         "Thursday 09.01",
         Term(D(3, 12, 2024), 1, Months), D(9, 1, 2025), D(3, 1, 2025)},
        {"10 calendar days from the day after 28.12.2024 include the days off: 07.01.2025, "
         "Christmas; so 09.01",
         Term(D(28, 12, 2024), 10, Days), D(9, 1, 2025), D(7, 1, 2025)},
        {"2 weeks after Tuesday 24.12.2024 is Tuesday 07.01.2025, Christmas; so 09.01",
         Term(D(24, 12, 2024), 2, Weeks), D(9, 1, 2025), D(7, 1, 2025)},
        {"02.04 + 1 month is Friday 02.05.2025, a day off transferred from 04.01; 03-04.05 are "
         "the weekend; so Monday 05.05",
         Term(D(2, 4, 2025), 1, Months), D(5, 5, 2025), D(2, 5, 2025)},
        {"where only statutory holidays are days off (all days, the holidays skipped), the "
         "transferred 02.05.2025 is a working day and nothing moves",
         InWeek(Term(D(2, 4, 2025), 1, Months), SkipHolidays), D(2, 5, 2025), std::nullopt},
        {"3 working days after Thursday 25.04.2024: Friday 26.04, the worked Saturday 27.04, "
         "then 28.04 Sunday, 29-30.04 transferred, 01.05 holiday, so Thursday 02.05",
         WorkingDays(D(25, 4, 2024), 3), D(2, 5, 2024), std::nullopt},
        {"the same without the holiday calendar (weekends only): 26.04, 29.04, 30.04",
         WorkingDays(D(25, 4, 2024), 3, SkipSaturdays | SkipSundays), D(30, 4, 2024), std::nullopt},
        {"5 working days after Friday 27.12.2024: the worked Saturday 28.12, then 30-31.12 "
         "transferred, 01-08.01 holidays: 09.01, 10.01, 13.01, 14.01",
         WorkingDays(D(27, 12, 2024), 5), D(14, 1, 2025), std::nullopt},
        {"without the move the month ends inside the holidays, on 03.01.2025",
         Unmoved(Term(D(3, 12, 2024), 1, Months)), D(3, 1, 2025), std::nullopt},
        {"a count of 0 ends on the event day, here the holiday 01.05.2025, moved past the "
         "transferred 02.05 and the weekend to 05.05",
         Term(D(1, 5, 2025), 0, Days), D(5, 5, 2025), D(1, 5, 2025)},
        {"0 working days: the event day, moved as any other", WorkingDays(D(4, 1, 2025), 0),
         D(9, 1, 2025), D(4, 1, 2025)},
    };
}

struct LeaveCase {
    const char* why;
    CalDate first;
    // The count starts with first itself, unless that is a statutory holiday: 3 days from
    // 12.06.2025 are 13, 14 and 15 June.
    std::int32_t days;
    // The last day that counts, so a holiday right after it stays outside the leave: 07.03.2025,
    // not 08.03.
    CalDate last;
    // The first working day after last in the five-day week, where a worked Saturday counts:
    // 02.11.2024 after Friday 01.11.
    CalDate back;
};

// Two ways of counting meet here. The length of a leave takes in weekends and transferred days and
// leaves out only statutory holidays, while the return day skips all of them. So 10.05.2024 uses
// up a day of leave, though it is a day off.
inline std::vector<LeaveCase> LeaveCases() {
    return {
        {"28 days from 22.04.2024 over the May holidays: 29-30.04 and 10.05 are transferred and "
         "count, 01.05 and 09.05 do not: 9 April days, 7 in 02-08.05, 12 in 10-21.05; back "
         "Wednesday 22.05",
         D(22, 4, 2024), 28, D(21, 5, 2024), D(22, 5, 2024)},
        {"28 days from 01.05.2024: 01.05 and 09.05 are not counted, 10.05 is: 7 + 21 days to "
         "Thursday 30.05; back Friday 31.05",
         D(1, 5, 2024), 28, D(30, 5, 2024), D(31, 5, 2024)},
        {"11 days from 25.02.2025 end on Friday 07.03, the day before the holiday, which does not "
         "extend the leave; back after 08.03 and Sunday 09.03, on Monday 10.03",
         D(25, 2, 2025), 11, D(7, 3, 2025), D(10, 3, 2025)},
        {"14 days from 25.12.2024: 25-31.12 (30-31.12 are transferred and count), 01-08.01 are "
         "holidays, then 09-15.01; back Thursday 16.01.2025",
         D(25, 12, 2024), 14, D(15, 1, 2025), D(16, 1, 2025)},
        {"3 days from the holiday 12.06.2025: 13.06 (transferred, counts), 14.06, 15.06; back "
         "Monday 16.06",
         D(12, 6, 2025), 3, D(15, 6, 2025), D(16, 6, 2025)},
        {"7 days from 26.12.2025: 26-31.12 (31.12 transferred), 01-08.01.2026 holidays, 09.01 "
         "transferred and counted; back after the weekend, Monday 12.01.2026",
         D(26, 12, 2025), 7, D(9, 1, 2026), D(12, 1, 2026)},
        {"1 day on Friday 01.11.2024; back on the worked Saturday 02.11", D(1, 11, 2024), 1,
         D(1, 11, 2024), D(2, 11, 2024)},
    };
}

}  // namespace trimelan::testing
