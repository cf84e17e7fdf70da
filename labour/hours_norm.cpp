/*
 * Finds the hours norm of a period and takes off the norm of the absences inside it. FindHoursNorm
 * checks the request, then runs spanNorm for the whole period and for each absence with the same
 * calendar and weekly hours. Any failure returns early with the error filled in and the norm left
 * empty.
 */
#include "labour/hours_norm.h"

#include "holidays/month_statistics.h"
#include "labour/labour_input.h"

namespace trimelan {

namespace {

// Counts one span in the calendar and turns the counts into hours. A calendar error goes into the
// caller's error, so the caller can return its outcome as it stands.
std::optional<SpanNorm> spanNorm(const DatePeriod& span, std::int32_t weeklyTenths,
                                 WorkCalendar& calendar, LabourError& error) {
    const RangeCounts range = calendar.CountSpan(span.first, span.last);
    if (range.error) {
        error.file = range.error;
        return std::nullopt;
    }
    SpanNorm norm;
    norm.span = span;
    norm.workingDays = WorkingDays(range.counts);
    norm.shortenedDays = range.counts.Shortened;
    norm.hundredths = HoursNormHundredths(weeklyTenths, norm.workingDays, norm.shortenedDays);
    return norm;
}

}  // namespace

NormOutcome FindHoursNorm(const NormRequest& request, WorkCalendar& calendar) {
    const DatePeriod& period = request.period;
    if (period.first.Year < MinYear || !DaysBetween(period.first, period.first) ||
        !DaysBetween(period.last, period.last))
        return FailedWith<NormOutcome>("Даты периода должны быть не раньше 01.01.1583 !"_cp);
    if (DateKey(period.last) < DateKey(period.first))
        return FailedWith<NormOutcome>(SwappedDatesMessage);
    if (request.weeklyTenths < MinWeeklyTenths || request.weeklyTenths > MaxWeeklyTenths)
        return FailedWith<NormOutcome>(std::string("Часов в неделю "_cp) +
                                       WeeklyHoursText(request.weeklyTenths) +
                                       std::string(": нужно от 1 до 40 (ст. 91 ТК РФ) !"_cp));
    // SortAbsences reorders its argument, so it works on a copy of the constant request.
    std::vector<DatePeriod> absences = request.absences;
    if (std::string message = SortAbsences(absences); !message.empty())
        return FailedWith<NormOutcome>(message);
    for (const DatePeriod& absence : absences) {
        // The bounds are inclusive: an absence covering the whole period is accepted and leaves a
        // norm of 0.
        if (DateKey(absence.first) < DateKey(period.first) ||
            DateKey(absence.last) > DateKey(period.last))
            return FailedWith<NormOutcome>(std::string("Отсутствие "_cp) + PeriodText(absence) +
                                           std::string(" выходит за период "_cp) +
                                           PeriodText(period) + " !");
    }

    NormOutcome outcome;
    const std::optional<SpanNorm> whole =
        spanNorm(period, request.weeklyTenths, calendar, outcome.error);
    if (!whole)
        return outcome;
    HoursNorm norm;
    norm.period = *whole;
    norm.hundredthsLeft = whole->hundredths;
    // No day is taken off twice, because overlapping absences were refused above. The norm is put
    // into the outcome only after the loop, so a failure part way drops the partial sums.
    for (const DatePeriod& absence : absences) {
        const std::optional<SpanNorm> part =
            spanNorm(absence, request.weeklyTenths, calendar, outcome.error);
        if (!part)
            return outcome;
        norm.absences.push_back(*part);
        norm.hundredthsLeft -= part->hundredths;
    }
    outcome.norm = norm;
    return outcome;
}

}  // namespace trimelan
