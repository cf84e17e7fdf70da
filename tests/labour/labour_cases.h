// Terms and leaves worked out by hand from articles 14, 120, 255 and 256 of the Labour Code over
// the production calendars of production_calendar.h; each case says why. The same tables run over
// the day-by-day reference and over the holiday calendar's walks on the yearly files.
#pragma once

#include "holidays/day_masks.h"
#include "labour/leave.h"
#include "labour/term.h"
#include "labour/work_calendar.h"
#include "toolkit/date.h"

#include <optional>
#include <vector>

namespace trimelan::testing {

// Takes the parts in the order the cases write them, day first. It checks nothing, so a mistyped
// date goes into the tables as it stands.
constexpr CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

// One worked term. The text in why holds the reckoning by hand, so change it together with the
// dates.
struct TermCase {
    const char* why;
    TermRequest request;
    // The end after any move off a day off, so not always the day the count itself reaches.
    CalDate last;
    // The day the count reached when it was a day off and the end was moved: 08.02.2025 + 1 month
    // reaches 08.03, so this is 08.03 and last is 10.03. Empty when nothing moved, also where the
    // move is switched off.
    std::optional<CalDate> movedFrom;
};

// Sets only the event, count and unit. The other fields keep their defaults, under which the count
// starts the day after the event, takes calendar days, and moves an end on a day off forward to a
// working day. The functions here are inline so that several test sources can include this header.
inline TermRequest Term(CalDate event, std::int32_t count, TermUnit unit) {
    TermRequest request;
    request.event = event;
    request.count = count;
    request.unit = unit;
    return request;
}

// The unit is always Days. The week decides which days count: 3 working days after 25.04.2024 end
// on 02.05 with the holiday calendar, which knows the worked Saturday 27.04 and the transferred
// 29-30.04, but on 30.04 when only weekends are skipped.
inline TermRequest WorkingDays(CalDate event, std::int32_t count, DaySkips week = FiveDayWeek) {
    TermRequest request = Term(event, count, TermUnit::Days);
    request.workingDays = true;
    request.workingWeek = week;
    return request;
}

// Like the helpers below, this takes the request by value and returns the changed copy, so they
// can be nested: Unmoved(FromStart(Term(...))).
inline TermRequest Unmoved(TermRequest request) {
    request.moveToWorkingDay = false;
    return request;
}

// The event day is day 1, so the end falls a day earlier than in a plain term: 3 months from
// 15.01.2025 end on 14.04. Where the final month lacks the day, its last day is the end and no
// further day is taken off: 31.01.2025 + 1 month gives 28.02, not 27.02. FromStart and Before set
// the same field, so the outer one would win; use only one of them.
inline TermRequest FromStart(TermRequest request) {
    request.counting = TermCounting::FromStart;
    return request;
}

// Counts back from the event, and a day off moves the deadline earlier, not later. In days, the
// count is of whole days between: 3 days before 12.05.2025 leave 09-11.05 free and reach 08.05,
// and 0 days reach the day before the event. Weeks and months take no such extra day: 2 weeks
// before 24.03.2025 is 10.03.
inline TermRequest Before(TermRequest request) {
    request.counting = TermCounting::Before;
    return request;
}

// Changes the week without turning the count into working days. The week still matters for a term
// in calendar days or months, because it decides whether the end is a day off that has to move.
inline TermRequest InWeek(TermRequest request, DaySkips week) {
    request.workingWeek = week;
    return request;
}

// The rows come in three groups: terms counted after the event, terms whose first day counts, and
// deadlines before a date. Several repeat the same dates with one setting changed, so a failure in
// only one of a pair points to that setting.
inline std::vector<TermCase> TermCases() {
    using enum TermUnit;
    // The same 5 working days show the difference between the first two groups. After 27.12.2024
    // they are 28.12, 09.01, 10.01, 13.01 and 14.01; from 27.12 they are 27.12, 28.12, 09.01,
    // 10.01 and 13.01. A worked Saturday can also be where a move stops: 2 weeks before 22.01.2025
    // is 08.01, and the first working day back from it is Saturday 28.12.2024. A count of 0 is
    // valid and is moved like any other.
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

        // From the first day (art. 14 part 1): the start counts.
        {"3 months from 15.01.2025 end the day before 15.04, on Monday 14.04.2025",
         FromStart(Term(D(15, 1, 2025), 3, Months)), D(14, 4, 2025), std::nullopt},
        {"1 month from 31.01.2025: February has no 31st, so its last day, Friday 28.02.2025",
         FromStart(Term(D(31, 1, 2025), 1, Months)), D(28, 2, 2025), std::nullopt},
        {"1 year from 29.02.2024 ends the day before 29.02.2025, which 2025 lacks: 28.02.2025",
         FromStart(Term(D(29, 2, 2024), 1, Years)), D(28, 2, 2025), std::nullopt},
        {"2 weeks from Wednesday 25.12.2024 are 25.12-07.01.2025; Christmas 07.01 and the "
         "holiday 08.01 move it to Thursday 09.01",
         FromStart(Term(D(25, 12, 2024), 2, Weeks)), D(9, 1, 2025), D(7, 1, 2025)},
        {"10 days from 30.12.2024 are 30.12-08.01.2025, a holiday: Thursday 09.01",
         FromStart(Term(D(30, 12, 2024), 10, Days)), D(9, 1, 2025), D(8, 1, 2025)},
        {"1 month from 03.04.2025 ends on 02.05.2025, a transferred day off, then the weekend: "
         "Monday 05.05",
         FromStart(Term(D(3, 4, 2025), 1, Months)), D(5, 5, 2025), D(2, 5, 2025)},
        {"5 working days from Friday 27.12.2024 count it: 27.12, the worked Saturday 28.12, then "
         "past 30-31.12 (transferred) and 01-08.01: 09.01, 10.01, 13.01",
         FromStart(WorkingDays(D(27, 12, 2024), 5)), D(13, 1, 2025), std::nullopt},
        {"without the move, 3 months from 04.10.2024 end inside the holidays on 03.01.2025",
         Unmoved(FromStart(Term(D(4, 10, 2024), 3, Months))), D(3, 1, 2025), std::nullopt},

        // Deadlines before a date: N whole days between, or the same-numbered day; a day off
        // moves the deadline back.
        {"leave pay 3 days before a leave from 12.05.2025 (art. 136): 09-11.05 lie between, "
         "08.05 is a transferred day off, so Wednesday 07.05",
         Before(Term(D(12, 5, 2025), 3, Days)), D(7, 5, 2025), D(8, 5, 2025)},
        {"the same without the move: 08.05.2025", Unmoved(Before(Term(D(12, 5, 2025), 3, Days))),
         D(8, 5, 2025), std::nullopt},
        {"notice 2 weeks before a leave from Monday 24.03.2025 (art. 123): Monday 10.03",
         Before(Term(D(24, 3, 2025), 2, Weeks)), D(10, 3, 2025), std::nullopt},
        {"2 weeks before Wednesday 22.01.2025 is the holiday 08.01; back past 01-07.01, 30-31.12 "
         "(transferred) and Sunday 29.12 to the worked Saturday 28.12.2024",
         Before(Term(D(22, 1, 2025), 2, Weeks)), D(28, 12, 2024), D(8, 1, 2025)},
        {"a warning 2 months before 09.01.2025 (art. 180): Saturday 09.11.2024, so Friday 08.11",
         Before(Term(D(9, 1, 2025), 2, Months)), D(8, 11, 2024), D(9, 11, 2024)},
        {"2 months before 30.04.2025: February has no 30th, so its last day, Friday 28.02",
         Before(Term(D(30, 4, 2025), 2, Months)), D(28, 2, 2025), std::nullopt},
        {"0 days before Monday 10.03.2025: Sunday 09.03, Saturday 08.03 the holiday, so Friday "
         "07.03",
         Before(Term(D(10, 3, 2025), 0, Days)), D(7, 3, 2025), D(9, 3, 2025)},
    };
}

// One leave worked by hand. Two functions fill it under different rules for holidays, so a row
// belongs only in the table whose rule it follows.
struct LeaveCase {
    const char* why;
    CalDate first;
    // The length granted, which may be shorter than the span from first to last: 14 days from
    // 25.12.2024 are 25-31.12 and 09-15.01, a span of 22 days.
    std::int32_t days;
    // The last day that counts. Holidays right after it do not extend the leave, and it is not
    // moved off a weekend.
    CalDate last;
    // The first working day after last, past weekends, holidays and transferred days off. It can
    // be a Saturday when that one is worked, as 02.11.2024 is.
    CalDate back;
};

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
        {"140 days from 15.04.2025 as an annual leave: 01.05, 09.05 and 12.06 extend it by 3 "
         "days past the 01.09 a maternity leave ends on, to Thursday 04.09; back Friday 05.09",
         D(15, 4, 2025), 140, D(4, 9, 2025), D(5, 9, 2025)},
    };
}

// Maternity and study leaves: calendar days, the holidays inside counted.
inline std::vector<LeaveCase> CalendarDayLeaveCases() {
    // Here the last day is simply first + days - 1: 10 days from 01.05.2025 end on 10.05, though
    // 01.05 and 09.05 are holidays. The 140 days from 15.04.2025 stand in both tables on purpose
    // and end three days apart, on 01.09 here and on 04.09 as an annual leave. The return still
    // skips days off.
    return {
        {"maternity leave of 140 days from 15.04.2025 over the May holidays (art. 255): 16 days "
         "of April, 31, 30, 31, 31, so the 140th is Monday 01.09; back Tuesday 02.09",
         D(15, 4, 2025), 140, D(1, 9, 2025), D(2, 9, 2025)},
        {"156 days from 01.12.2024 over the New Year: 31 + 31 + 28 + 31 + 30 = 151, so Monday "
         "05.05.2025; back Tuesday 06.05",
         D(1, 12, 2024), 156, D(5, 5, 2025), D(6, 5, 2025)},
        {"a study leave of 10 days from the holiday 01.05.2025 ends on Saturday 10.05; back "
         "Monday 12.05",
         D(1, 5, 2025), 10, D(10, 5, 2025), D(12, 5, 2025)},
    };
}

// A leave bounded by the child's age and not by a number of days, so it takes the birth date where
// LeaveCase takes a start and a length.
struct ChildCareCase {
    const char* why;
    CalDate birth;
    ChildCareAge age;
    // Stays where it falls, even on a Saturday or inside the holidays; only the return moves to a
    // working day.
    CalDate last;
    CalDate back;
};

// Child care (art. 256): to the day before the child reaches the age, by art. 14 part 3.
inline std::vector<ChildCareCase> ChildCareCases() {
    using enum ChildCareAge;
    // The age is reached first and then one day is taken off: 03.07.2023 + 18 months is
    // 03.01.2025, so the leave ends on 02.01. The day is taken off even when the birthday is
    // missing: 29.02.2024 + 3 years becomes 28.02.2027 and the leave ends on 27.02. FromStart
    // differs here, since 1 year from 29.02.2024 ends on 28.02.2025 itself, so the two reckonings
    // cannot stand in for each other.
    return {
        {"born 29.02.2024, 1,5 years old on 29.08.2025: the leave ends Thursday 28.08; back "
         "Friday 29.08",
         D(29, 2, 2024), OneAndHalf, D(28, 8, 2025), D(29, 8, 2025)},
        {"born 29.02.2024: 2027 has no 29.02, so 3 years old on 28.02.2027 (art. 14 part 3); the "
         "leave ends Saturday 27.02; back Monday 01.03.2027",
         D(29, 2, 2024), Three, D(27, 2, 2027), D(1, 3, 2027)},
        {"born 03.07.2023, 1,5 years old on 03.01.2025: the leave ends 02.01, inside the "
         "holidays; back Thursday 09.01.2025",
         D(3, 7, 2023), OneAndHalf, D(2, 1, 2025), D(9, 1, 2025)},
        {"born 15.11.2021, 3 years old on 15.11.2024: the leave ends Thursday 14.11; back Friday "
         "15.11",
         D(15, 11, 2021), Three, D(14, 11, 2024), D(15, 11, 2024)},
    };
}

}  // namespace trimelan::testing
