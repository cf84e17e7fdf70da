// The labour rules on any texts: the readers of a date, a count, periods and weekly hours, a
// term of every unit and form, a leave, the leave earned, a probation and an hours norm never
// crash, and what they give holds to the rules. The calendar
// counts every day, so the answers can be checked by plain day arithmetic.
#include "labour/hours_norm.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/probation.h"
#include "labour/term.h"
#include "toolkit/month_steps.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace trimelan;

namespace {

class EveryDay final : public WorkCalendar {
public:
    WalkResult CountedDay(DaySkips, CalDate start, std::int32_t n) override {
        const std::optional<CalDate> day = n == 0 ? start : AddDays(start, n - 1);
        return day ? WalkResult{true, *day, std::nullopt} : WalkResult{};
    }
    WalkResult CountedDayBefore(DaySkips, CalDate start, std::int32_t n) override {
        const std::optional<CalDate> day = n == 0 ? start : SubtractDays(start, n - 1);
        return day ? WalkResult{true, *day, std::nullopt} : WalkResult{};
    }
    // Every day is a working weekday; none is shortened.
    RangeCounts CountSpan(CalDate from, CalDate to) override {
        RangeCounts range;
        range.counts.Weekdays = DaysBetween(from, to).value_or(-1) + 1;
        return range;
    }
};

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the unit and the switches; the rest is "DATE|COUNT".
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The whole text as periods of absence and as weekly hours, then as a probation from the
    // first period's start and as the norm of the span of all of them.
    const PeriodsReading periods = ReadLabourPeriods(text, 2026);
    require(periods.periods.has_value() != !periods.message.empty());
    const CountReading hours = ReadWeeklyHours(text);
    require(!hours.count || (*hours.count >= MinWeeklyTenths && *hours.count <= MaxWeeklyTenths));
    if (periods.periods && !periods.periods->empty()) {
        EveryDay everyDay;
        const std::vector<DatePeriod>& absences = *periods.periods;
        ProbationRequest probation;
        probation.start = absences.front().first;
        probation.count = 1 + choice % 6;
        probation.unit = TermUnit::Months;
        probation.absences = absences;
        const ProbationOutcome end = FindProbationEnd(probation, everyDay);
        require(end.end.has_value() != !end.error.message.empty());
        if (end.end)
            require(DateKey(end.end->last) >= DateKey(probation.start));
        const NormOutcome norm = FindHoursNorm(
            {{absences.front().first, absences.back().last}, 400, absences}, everyDay);
        require(norm.norm.has_value() != !norm.error.message.empty());
        if (norm.norm)
            require(norm.norm->hundredthsLeft >= 0);
    }

    const std::size_t bar = text.find('|');
    const DateReading date = ReadLabourDate(text.substr(0, bar), 2026);
    const CountReading count =
        ReadLabourCount(bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1),
                        0, MaxLabourCount);
    require(date.date.has_value() != !date.message.empty());
    require(count.count.has_value() != !count.message.empty());
    if (!date.date || !count.count)
        return 0;
    require(DaysBetween(*date.date, *date.date).has_value());

    EveryDay calendar;
    TermRequest request;
    request.event = *date.date;
    request.count = *count.count;
    request.unit = static_cast<TermUnit>(choice % 4);
    request.workingDays = (choice & 4) != 0 && request.unit == TermUnit::Days;
    request.moveToWorkingDay = (choice & 8) != 0;
    // From the start the term ends a day earlier than from the event; before a date, before it.
    for (const TermCounting counting : {TermCounting::FromStart, TermCounting::Before}) {
        TermRequest other = request;
        other.counting = counting;
        const TermOutcome end = FindTermEnd(other, calendar);
        require(end.end.has_value() != !end.error.message.empty());
        if (end.end && counting == TermCounting::Before)
            require(DateKey(end.end->last) < DateKey(request.event) ||
                    (request.count == 0 && request.unit != TermUnit::Days));
        if (end.end && counting == TermCounting::FromStart)
            require(DateKey(end.end->last) >= DateKey(request.event));
    }
    const TermOutcome term = FindTermEnd(request, calendar);
    if (term.end) {
        require(DateKey(term.end->last) >= DateKey(request.event));
        require(!term.end->movedFrom);  // every day is a working day here
        if (request.unit == TermUnit::Months || request.unit == TermUnit::Years) {
            const std::int32_t length = MonthLength(term.end->last.Year, term.end->last.Month);
            require(term.end->last.Day == std::min<std::int32_t>(request.event.Day, length));
        } else if (!request.workingDays) {
            const std::int64_t days =
                request.unit == TermUnit::Weeks ? std::int64_t{request.count} * 7 : request.count;
            require(*DaysBetween(request.event, term.end->last) == days);
        }

        // The whole months from the event to the term's end, and the leave earned by them.
        const std::optional<WholeMonthCount> whole =
            CountWholeMonths(request.event, term.end->last);
        require(whole && whole->days >= 0 && whole->days <= 30);
        if (whole->months > 0)
            require(DateKey(*WholeMonthsEnd(request.event, whole->months)) <=
                    DateKey(term.end->last));
        if (const std::optional<CalDate> next = WholeMonthsEnd(request.event, whole->months + 1))
            require(DateKey(*next) > DateKey(term.end->last));
        const std::optional<EarnedLeave> earned =
            FindEarnedLeave(request.event, term.end->last, 28);
        require(earned && earned->months == whole->months + (whole->days >= 15 ? 1 : 0));
        require(HundredthsText(earned->hundredths).size() >= 4);
    } else {
        require(!term.error.message.empty());
    }

    if (*count.count >= 1) {
        const LeaveOutcome leave = FindLeaveDays(*date.date, *count.count, calendar);
        if (leave.days) {
            require(*DaysBetween(*date.date, leave.days->lastDay) == *count.count - 1);
            require(*DaysBetween(leave.days->lastDay, leave.days->backToWork) == 1);
        } else {
            require(leave.error.message == PastLastDayMessage);
        }
    }
    return 0;
}
