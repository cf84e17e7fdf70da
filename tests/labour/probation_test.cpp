/*
 * Checks when a probation ends, how absences push that end later, and which requests are refused.
 * Small builders make the requests, FindProbationEnd works them out against a ReferenceCalendar,
 * and the tables hold the expected outcome. An accepted request gives the last day, the absence
 * days added and whether the end fell on a day off. A refused one gives no end and a message
 * naming the values at fault.
 */
#include "labour/probation.h"

#include "labour_cases.h"
#include "production_calendar.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

// Builds a request with moveToWorkingDay left at its default; the cases that want the end moved
// wrap the result in Moved.
ProbationRequest Probation(CalDate start, std::int32_t count, TermUnit unit,
                           std::vector<DatePeriod> absences = {}) {
    ProbationRequest request;
    request.start = start;
    request.count = count;
    request.unit = unit;
    request.absences = std::move(absences);
    return request;
}

// Takes the request by value, so the flag is set on a copy and the calls can be nested inside the
// table.
ProbationRequest Moved(ProbationRequest request) {
    request.moveToWorkingDay = true;
    return request;
}

}  // namespace

// Art. 70: the first day counts (art. 14 part 1); every day of absence extends the probation;
// its end is not moved unless asked (then by art. 14 part 4).
TEST(Probation, CasesOverTheProductionCalendar) {
    using enum TermUnit;
    struct Case {
        const char* why;
        ProbationRequest request;
        CalDate last;
        std::int32_t absenceDays;
        // Describes the end before any move: the case moved to Monday 12.05 still expects true,
        // because the probation first ended on the holiday 09.05.
        bool nonWorking;
        // Holds the end before the move, and is empty when the end stayed where it was, even on a
        // day off.
        std::optional<CalDate> movedFrom;
    };
    // The first day is day 1, so 2 weeks from 23.12.2024 are 14 days ending on 05.01.2025.
    // Absences add calendar days, weekends included. They have to be applied in date order, each
    // against the end as extended so far: 10-20.04 moves 14.04 to 25.04, which brings 23.04 inside
    // the probation and adds one more day.
    const Case cases[] = {
        {"3 months from 15.01.2025 end the day before 15.04: Monday 14.04",
         Probation(D(15, 1, 2025), 3, Months), D(14, 4, 2025), 0, false, std::nullopt},
        {"two absences, sick leave 03-07.02.2025 (5 days) and leave without pay 10-11.03 (2 "
         "days), given in any order: 14.04 + 7 = Monday 21.04",
         Probation(D(15, 1, 2025), 3, Months,
                   {{D(10, 3, 2025), D(11, 3, 2025)}, {D(3, 2, 2025), D(7, 2, 2025)}}),
         D(21, 4, 2025), 7, false, std::nullopt},
        {"sick leave 10-20.04.2025 runs past the end 14.04: all 11 days count, Friday 25.04",
         Probation(D(15, 1, 2025), 3, Months, {{D(10, 4, 2025), D(20, 4, 2025)}}), D(25, 4, 2025),
         11, false, std::nullopt},
        {"an absence on 23.04, after 14.04 but inside the probation the first one extended: "
         "25.04 + 1 = Saturday 26.04, not moved",
         Probation(D(15, 1, 2025), 3, Months,
                   {{D(10, 4, 2025), D(20, 4, 2025)}, {D(23, 4, 2025), D(23, 4, 2025)}}),
         D(26, 4, 2025), 12, true, std::nullopt},
        {"3 months from 10.02.2025 end on the holiday 09.05: said, not moved",
         Probation(D(10, 2, 2025), 3, Months), D(9, 5, 2025), 0, true, std::nullopt},
        {"the same moved by art. 14 part 4: past 10-11.05 to Monday 12.05",
         Moved(Probation(D(10, 2, 2025), 3, Months)), D(12, 5, 2025), 0, true, D(9, 5, 2025)},
        {"2 weeks from Monday 23.12.2024 end on Sunday 05.01.2025",
         Probation(D(23, 12, 2024), 2, Weeks), D(5, 1, 2025), 0, true, std::nullopt},
        {"6 months, the longest, from 01.03.2025: the calendar months, to Sunday 31.08",
         Probation(D(1, 3, 2025), 6, Months), D(31, 8, 2025), 0, true, std::nullopt},
        {"30 days from 01.02.2025: the 28 of February and 01-02.03, to Sunday 02.03",
         Probation(D(1, 2, 2025), 30, Days), D(2, 3, 2025), 0, true, std::nullopt},
    };
    // One calendar serves all the cases, since its answers depend only on the holiday sets filled
    // in its constructor. Those sets cover 2024, 2025 and January 2026; dates outside them would
    // be judged by weekday alone.
    ReferenceCalendar calendar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ProbationOutcome outcome = FindProbationEnd(c.request, calendar);
        ASSERT_TRUE(outcome.end) << outcome.error.message;
        EXPECT_EQ(outcome.end->last, c.last);
        EXPECT_EQ(outcome.end->absenceDays, c.absenceDays);
        EXPECT_EQ(outcome.end->nonWorking, c.nonWorking);
        // Compares two optionals, so a case with nullopt also fails if a move is reported where
        // none was asked for.
        EXPECT_EQ(outcome.end->movedFrom, c.movedFrom);
    }
}

// The messages are compared whole, dates included, so a change of wording or of the limit worked
// out for a request shows up here.
TEST(Probation, RefusalsNameTheValue) {
    using enum TermUnit;
    struct Case {
        const char* why;
        ProbationRequest request;
        std::string_view message;
    };
    // The six-month limit is a calendar date, not a number of days: from 01.01.2025 it is 30.06,
    // day 181, and 26 weeks are 182 days. An absence is judged by its first day, so 10-16.01 is
    // refused although its tail lies inside the probation. Sharing the single day 05.02 is already
    // an overlap, and the message names the earlier absence first although it was given second.
    const Case cases[] = {
        {"no probation of 0", Probation(D(15, 1, 2025), 0, Months),
         "Срок испытания 0 мес.: испытание не короче одного дня !"_cp},
        {"7 months are more than six (art. 70 part 5)", Probation(D(15, 1, 2025), 7, Months),
         "Срок испытания 7 мес. больше шести месяцев (ст. 70 ТК РФ): с 15.01.2025 не позже "
         "14.07.2025 !"_cp},
        {"26 weeks from 01.01.2025 end on 01.07, a day past six months",
         Probation(D(1, 1, 2025), 26, Weeks),
         "Срок испытания 26 нед. больше шести месяцев (ст. 70 ТК РФ): с 01.01.2025 не позже "
         "30.06.2025 !"_cp},
        {"years are no unit of a probation", Probation(D(15, 1, 2025), 1, Years),
         "Срок испытания задаётся в днях, неделях или месяцах !"_cp},
        {"an absence before the start",
         Probation(D(15, 1, 2025), 3, Months, {{D(10, 1, 2025), D(16, 1, 2025)}}),
         "Отсутствие 10.01.2025-16.01.2025 начинается раньше испытания (15.01.2025) !"_cp},
        {"an absence after the end",
         Probation(D(15, 1, 2025), 3, Months, {{D(15, 4, 2025), D(16, 4, 2025)}}),
         "Отсутствие 15.04.2025-16.04.2025 начинается после конца испытания (14.04.2025) !"_cp},
        {"overlapping absences",
         Probation(D(15, 1, 2025), 3, Months,
                   {{D(5, 2, 2025), D(12, 2, 2025)}, {D(1, 2, 2025), D(5, 2, 2025)}}),
         "Отсутствия 01.02.2025-05.02.2025 и 05.02.2025-12.02.2025 пересекаются !"_cp},
        {"an absence that ends before it begins",
         Probation(D(15, 1, 2025), 3, Months, {{D(10, 2, 2025), D(5, 2, 2025)}}),
         "Отсутствие 10.02.2025-05.02.2025 кончается раньше, чем начинается !"_cp},
        {"a start before 1583", Probation(D(1, 1, 1500), 3, Months),
         "Первый день испытания должен быть не раньше 01.01.1583 !"_cp},
    };
    ReferenceCalendar calendar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ProbationOutcome outcome = FindProbationEnd(c.request, calendar);
        // A refusal has to leave the end empty as well as set the message, so that a caller
        // testing the optional cannot pick up a date.
        EXPECT_FALSE(outcome.end);
        EXPECT_EQ(outcome.error.message, c.message);
    }
}
