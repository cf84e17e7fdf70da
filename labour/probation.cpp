/*
 * Finds the last day of a probation in stages whose order matters. The length is first turned into
 * an unmoved end by the general term calculation and held against the six-month limit. The
 * absences, taken by date, then push that end later one after another, and the calendar is asked
 * last, about the extended day. A stage that fails returns its error at once, with no end set.
 */
#include "labour/probation.h"

#include "toolkit/month_steps.h"

namespace trimelan {

namespace {

constexpr std::int64_t kMaxProbationMonths = 6;

std::string_view unitText(TermUnit unit) {
    switch (unit) {
        case TermUnit::Days:
            return "дн."_cp;
        case TermUnit::Weeks:
            return "нед."_cp;
        case TermUnit::Months:
        case TermUnit::Years:
            return "мес."_cp;
    }
    return {};
}

std::string lengthText(const ProbationRequest& request) {
    return std::string("Срок испытания "_cp) + std::to_string(request.count) + " " +
           std::string(unitText(request.unit));
}

}  // namespace

ProbationOutcome FindProbationEnd(const ProbationRequest& request, WorkCalendar& calendar) {
    if (request.start.Year < MinYear || !DaysBetween(request.start, request.start))
        return FailedWith<ProbationOutcome>(
            "Первый день испытания должен быть не раньше 01.01.1583 !"_cp);
    if (request.unit == TermUnit::Years)
        return FailedWith<ProbationOutcome>(
            "Срок испытания задаётся в днях, неделях или месяцах !"_cp);
    if (request.count < 1)
        return FailedWith<ProbationOutcome>(lengthText(request) +
                                            std::string(": испытание не короче одного дня !"_cp));

    TermRequest term;
    term.event = request.start;
    term.count = request.count;
    term.unit = request.unit;
    term.counting = TermCounting::FromStart;
    // The move has to wait: absences extend the end as counted, and only the extended day may then
    // be shifted to a working day.
    term.moveToWorkingDay = false;
    const TermOutcome unextended = FindTermEnd(term, calendar);
    if (!unextended.end)
        return {std::nullopt, unextended.error};
    // The limit is compared as dates, so lengths in days and weeks meet it too: 26 weeks from
    // 15.01.2025 end on 15.07.2025, a day after six months do, and are refused. Absences are not
    // in yet, so they may carry the probation past six months.
    const std::optional<CalDate> longest = WholeMonthsEnd(request.start, kMaxProbationMonths);
    if (longest && DateKey(unextended.end->last) > DateKey(*longest))
        return FailedWith<ProbationOutcome>(
            lengthText(request) + std::string(" больше шести месяцев (ст. 70 ТК РФ): с "_cp) +
            FormatDate(request.start).text + std::string(" не позже "_cp) +
            FormatDate(*longest).text + " !");

    std::vector<DatePeriod> absences = request.absences;
    // The loop below needs the absences by date: with an end of 14.04, an absence of 10.04–19.04
    // moves it to 24.04, and only then does one beginning on 20.04 fall inside.
    if (std::string message = SortAbsences(absences); !message.empty())
        return FailedWith<ProbationOutcome>(message);
    ProbationEnd end;
    end.last = unextended.end->last;
    for (const DatePeriod& absence : absences) {
        if (DateKey(absence.first) < DateKey(request.start))
            return FailedWith<ProbationOutcome>(std::string("Отсутствие "_cp) +
                                                PeriodText(absence) +
                                                std::string(" начинается раньше испытания ("_cp) +
                                                FormatDate(request.start).text + ") !");
        if (DateKey(absence.first) > DateKey(end.last))
            return FailedWith<ProbationOutcome>(
                std::string("Отсутствие "_cp) + PeriodText(absence) +
                std::string(" начинается после конца испытания ("_cp) + FormatDate(end.last).text +
                ") !");
        // Each absence lies inside the probation extended by those before it, so it extends it
        // by all its days.
        const std::int32_t days = PeriodDays(absence);
        const std::optional<CalDate> later = AddDays(end.last, days);
        if (!later)
            return FailedWith<ProbationOutcome>(PastLastDayMessage);
        end.last = *later;
        end.absenceDays += days;
    }

    ProbationOutcome outcome;
    // With n = 1 the walk returns the day itself when it is a working one, so a different date
    // means a day off. It runs even when no move is asked, for the nonWorking flag.
    const std::optional<CalDate> working =
        WalkedDay(calendar.CountedDay(request.workingWeek, end.last, 1), outcome.error);
    if (!working)
        return outcome;
    end.nonWorking = *working != end.last;
    if (end.nonWorking && request.moveToWorkingDay) {
        end.movedFrom = end.last;
        end.last = *working;
    }
    outcome.end = end;
    return outcome;
}

}  // namespace trimelan
