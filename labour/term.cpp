/*
 * Works out a term's end in two steps: the date the unit gives, then a one-day walk over the
 * calendar that moves it on when it is not counted. Bad requests are refused before any date
 * arithmetic. Later failures travel in the outcome's `error`, and `end` stays unset.
 */
#include "labour/term.h"

#include "toolkit/month_steps.h"

#include <limits>

namespace trimelan {

namespace {

// The last day before any move.
std::optional<CalDate> unmovedLastDay(const TermRequest& request, WorkCalendar& calendar,
                                      TermOutcome& outcome) {
    const CalDate event = request.event;
    const std::int32_t n = request.count;
    std::optional<CalDate> last;
    switch (request.unit) {
        case TermUnit::Days:
            // A count of 0 falls through to AddDays and gives the event itself. Otherwise the walk
            // starts a day later, because its start is already the first candidate.
            if (request.workingDays && n > 0) {
                const std::optional<CalDate> next = AddDays(event, 1);
                if (!next)
                    break;
                // Returning here keeps an unreadable year file from also getting the past-last-day
                // message below.
                return WalkedDay(calendar.CountedDay(request.workingWeek, *next, n), outcome.error);
            }
            last = AddDays(event, n);
            break;
        case TermUnit::Weeks:
            // Keeps 7 * n within 32 bits: the largest count let through is 306783378.
            if (n <= std::numeric_limits<std::int32_t>::max() / 7)
                last = AddDays(event, 7 * n);
            break;
        case TermUnit::Months:
            last = AddMonths(event, n);
            break;
        case TermUnit::Years:
            last = AddMonths(event, std::int64_t{n} * 12);
            break;
    }
    if (!last)
        outcome.error.message = std::string(PastLastDayMessage);
    return last;
}

}  // namespace

TermOutcome FindTermEnd(const TermRequest& request, WorkCalendar& calendar) {
    if (request.count < 0)
        return FailedWith<TermOutcome>("Количество не может быть отрицательным !"_cp);
    if (request.event.Year < MinYear || !DaysBetween(request.event, request.event))
        return FailedWith<TermOutcome>("Дата события должна быть не раньше 01.01.1583 !"_cp);
    if (request.workingDays && request.unit != TermUnit::Days)
        return FailedWith<TermOutcome>(
            "Рабочими могут быть только дни, не недели, месяцы или годы !"_cp);

    TermOutcome outcome;
    const std::optional<CalDate> last = unmovedLastDay(request, calendar, outcome);
    if (!last)
        return outcome;
    TermEnd end{*last, std::nullopt};
    if (request.moveToWorkingDay) {
        // Asking for one counted day from `last` returns `last` itself when it counts, so an
        // unchanged date means no move.
        const std::optional<CalDate> working =
            WalkedDay(calendar.CountedDay(request.workingWeek, *last, 1), outcome.error);
        if (!working)
            return outcome;
        if (*working != *last)
            end = TermEnd{*working, *last};
    }
    outcome.end = end;
    return outcome;
}

}  // namespace trimelan
