/*
 * Computes the last day of a term, or the latest day for a deadline. The request is checked, one
 * of three helpers chosen by the way of counting finds the raw day, and that day may then be moved
 * to a working one. The helpers rely on the check having passed, for instance on a count that is
 * not negative. A helper gives no date when the result leaves the calendar or a walk fails;
 * FindTermEnd then supplies a message unless the walk has recorded its own error.
 */
#include "labour/term.h"

#include "toolkit/month_steps.h"

#include <limits>

namespace trimelan {

namespace {

// Keeps 7 * n inside 32 bits: the bound is 306783378, and seven times that is 2147483646. A larger
// count gives no date and is reported as out of range.
constexpr std::int32_t kMaxWeeks = std::numeric_limits<std::int32_t>::max() / 7;

// The last day of a term from the day after the event, before any move.
std::optional<CalDate> fromEvent(const TermRequest& request, WorkCalendar& calendar,
                                 TermOutcome& outcome) {
    const CalDate event = request.event;
    const std::int32_t n = request.count;
    switch (request.unit) {
        case TermUnit::Days:
            // A count of 0 skips the walk and gives the event day through AddDays. Otherwise the
            // first candidate is the day after the event: 3 working days from Friday 10.01.2025
            // are normally 13, 14 and 15.01.
            if (request.workingDays && n > 0) {
                const std::optional<CalDate> next = AddDays(event, 1);
                if (!next)
                    return std::nullopt;
                return WalkedDay(calendar.CountedDay(request.workingWeek, *next, n), outcome.error);
            }
            return AddDays(event, n);
        case TermUnit::Weeks:
            return n <= kMaxWeeks ? AddDays(event, 7 * n) : std::nullopt;
        case TermUnit::Months:
            return AddMonths(event, n);
        case TermUnit::Years:
            // Widened before the multiplication, since twelve times a large count does not fit in
            // 32 bits.
            return AddMonths(event, std::int64_t{n} * 12);
    }
    return std::nullopt;
}

// The last day of a term whose first day is the start (count >= 1), before any move.
std::optional<CalDate> fromStart(const TermRequest& request, WorkCalendar& calendar,
                                 TermOutcome& outcome) {
    const CalDate start = request.event;
    const std::int32_t n = request.count;
    switch (request.unit) {
        case TermUnit::Days:
            if (request.workingDays)
                return WalkedDay(calendar.CountedDay(request.workingWeek, start, n), outcome.error);
            // The start is day one, so one day fewer is added; refusal has already turned away a
            // count of 0.
            return AddDays(start, n - 1);
        case TermUnit::Weeks:
            return n <= kMaxWeeks ? AddDays(start, 7 * n - 1) : std::nullopt;
        case TermUnit::Months:
            return WholeMonthsEnd(start, n);
        case TermUnit::Years:
            return WholeMonthsEnd(start, std::int64_t{n} * 12);
    }
    return std::nullopt;
}

// The deadline before the date, before any move; nullopt when it would fall before 1583.
std::optional<CalDate> before(const TermRequest& request) {
    const CalDate date = request.event;
    // In 64 bits n + 1, -n and -12 * n can be formed without overflow for a count up to the 32-bit
    // maximum.
    const std::int64_t n = request.count;
    std::optional<CalDate> deadline;
    switch (request.unit) {
        case TermUnit::Days:  // N whole days between: the day N + 1 days before
            deadline = n < std::numeric_limits<std::int32_t>::max()
                           ? SubtractDays(date, static_cast<std::int32_t>(n + 1))
                           : std::nullopt;
            break;
        case TermUnit::Weeks:
            deadline = n <= kMaxWeeks ? SubtractDays(date, static_cast<std::int32_t>(7 * n))
                                      : std::nullopt;
            break;
        case TermUnit::Months:
            deadline = AddMonths(date, -n);
            break;
        case TermUnit::Years:
            deadline = AddMonths(date, -12 * n);
            break;
    }
    // The arithmetic may land in a year before 1583; dropping that date here lets FindTermEnd
    // report it as too early.
    if (deadline && deadline->Year < MinYear)
        return std::nullopt;
    return deadline;
}

// An empty text means the request is accepted.
std::string_view refusal(const TermRequest& request) {
    if (request.count < 0)
        return "Количество не может быть отрицательным !"_cp;
    if (request.event.Year < MinYear || !DaysBetween(request.event, request.event)) {
        switch (request.counting) {
            case TermCounting::FromEvent:
                return "Дата события должна быть не раньше 01.01.1583 !"_cp;
            case TermCounting::FromStart:
                return "Первый день срока должен быть не раньше 01.01.1583 !"_cp;
            case TermCounting::Before:
                return "Дата, до которой считается срок, должна быть не раньше 01.01.1583 !"_cp;
        }
    }
    if (request.workingDays && request.unit != TermUnit::Days)
        return "Рабочими могут быть только дни, не недели, месяцы или годы !"_cp;
    if (request.workingDays && request.counting == TermCounting::Before)
        return "Срок до даты считается в календарных днях, неделях или месяцах !"_cp;
    if (request.count == 0 && request.counting == TermCounting::FromStart)
        return "Срок от первого дня должен быть не короче одного дня, недели или месяца !"_cp;
    return {};
}

}  // namespace

TermOutcome FindTermEnd(const TermRequest& request, WorkCalendar& calendar) {
    if (const std::string_view message = refusal(request); !message.empty())
        return FailedWith<TermOutcome>(message);

    TermOutcome outcome;
    const bool backward = request.counting == TermCounting::Before;
    std::optional<CalDate> last;
    switch (request.counting) {
        case TermCounting::FromEvent:
            last = fromEvent(request, calendar, outcome);
            break;
        case TermCounting::FromStart:
            last = fromStart(request, calendar, outcome);
            break;
        case TermCounting::Before:
            last = before(request);
            break;
    }
    if (!last) {
        // A failed walk has already recorded its file or message; plain date arithmetic records
        // nothing, so the message is chosen here by direction.
        if (!outcome.error.file && outcome.error.message.empty())
            outcome.error.message =
                std::string(backward ? BeforeFirstDayMessage : PastLastDayMessage);
        return outcome;
    }
    TermEnd end{*last, std::nullopt};
    if (request.moveToWorkingDay) {
        // The walk starts on the raw day with n = 1, so a working day stays put. A deadline walks
        // backward: one on Sunday 16.03.2025 goes to Friday 14.03.2025 if that Friday is worked.
        const std::optional<CalDate> working =
            backward ? WalkedDay(calendar.CountedDayBefore(request.workingWeek, *last, 1),
                                 outcome.error, BeforeFirstDayMessage)
                     : WalkedDay(calendar.CountedDay(request.workingWeek, *last, 1), outcome.error);
        if (!working)
            return outcome;
        if (*working != *last)
            end = TermEnd{*working, *last};
    }
    outcome.end = end;
    return outcome;
}

}  // namespace trimelan
