/*
 * Splits an employment into working years and derives the leave balance and the dismissal
 * compensation from them. FindWorkingYears checks the request, merges the breaks into one sorted
 * list and walks it year by year; the other two calculations start from its result and pass its
 * error through. Dates become day numbers for the walk and are turned back for the result. Leave
 * is kept in twelfths of a day, months times annual days, so nothing is rounded until the helpers
 * at the end are applied.
 */
#include "labour/working_years.h"

#include "labour/leave.h"
#include "toolkit/cp1251.h"
#include "toolkit/month_steps.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace trimelan {

namespace {

constexpr std::int32_t kCountedUnpaidDays = 14;  // a working year's unpaid days that still count

// Day numbers are continuous from 1583 on, which every date of these rules is (the clerk's
// dates are read from 1583 on).
constexpr CalDate kEpoch{1, 1, MinYear};

std::int32_t dayOf(CalDate date) {
    return DayNumber(date);
}

// The inverse of dayOf, for day numbers from that of kEpoch on that AddDays can reach.
CalDate dateOf(std::int32_t day) {
    return *AddDays(kEpoch, day - DayNumber(kEpoch));
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

std::string periodText(const DatePeriod& p) {
    return joined({FormatDate(p.first).text, "–"_cp, FormatDate(p.last).text});
}

// first and last are inclusive day numbers for the walk; given keeps the period as dates for the
// messages.
struct Break {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool unpaid = false;
    DatePeriod given;
};

// The breaks in the order of their days, or a message.
std::string sortedBreaks(const WorkingYearsRequest& request, std::vector<Break>& breaks) {
    const auto add = [&](const std::vector<DatePeriod>& periods, bool unpaid) -> std::string {
        for (const DatePeriod& p : periods) {
            if (DateKey(p.last) < DateKey(p.first))
                return joined(
                    {"Период "_cp, periodText(p), " кончается раньше, чем начинается !"_cp});
            if (DateKey(p.first) < DateKey(request.hired) ||
                DateKey(p.last) > DateKey(request.until))
                return joined({"Период "_cp, periodText(p), " лежит вне работы с "_cp,
                               FormatDate(request.hired).text, " по "_cp,
                               FormatDate(request.until).text, " !"});
            breaks.push_back({dayOf(p.first), dayOf(p.last), unpaid, p});
        }
        return {};
    };
    if (std::string error = add(request.breaks.unpaid, true); !error.empty())
        return error;
    if (std::string error = add(request.breaks.excluded, false); !error.empty())
        return error;
    std::ranges::sort(breaks, {}, &Break::first);
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        // After the sort an overlap anywhere shows up between neighbours, also between an unpaid
        // and an excluded period. Both ends are inclusive, so a period that begins on the day
        // another ends overlaps it, while one that begins the day after does not.
        if (breaks[i].first <= breaks[i - 1].last)
            return joined({"Периоды "_cp, periodText(breaks[i - 1].given), " и "_cp,
                           periodText(breaks[i].given), " пересекаются !"_cp});
    }
    return {};
}

std::string requestError(const WorkingYearsRequest& request) {
    if (request.annualDays < 1 || request.annualDays > MaxAnnualLeaveDays)
        return joined({"Дней отпуска за год должно быть от 1 до 366, а не "_cp,
                       std::to_string(request.annualDays), " !"});
    if (request.usedDays < 0)
        return std::string("Использованных дней не может быть меньше нуля !"_cp);
    if (!DaysBetween(request.hired, request.hired) || !DaysBetween(request.until, request.until))
        return std::string("Даты должны быть не раньше 01.01.1583 !"_cp);
    if (DateKey(request.until) < DateKey(request.hired))
        return joined({"Дата "_cp, FormatDate(request.until).text, " раньше дня приёма "_cp,
                       FormatDate(request.hired).text, " !"});
    return {};
}

// One working year from `first`: walks the gaps and breaks after it until its counted days
// reach those of 12 whole months, or `until` comes first. `next` is the first break that may
// still lie in it; it moves on past the breaks the year used up.
WorkingYear walkYear(std::int32_t first, std::int32_t until, const std::vector<Break>& breaks,
                     std::size_t& next) {
    WorkingYear year;
    year.first = dateOf(first);
    const std::int32_t needed = dayOf(*WholeMonthsEnd(year.first, 12)) - first + 1;  // 365 or 366
    std::int32_t counted = 0;
    std::int32_t day = first;
    while (day <= until) {
        // A break may have begun in the previous working year; it is then met in its middle, and
        // only its days from here on belong to this year.
        const bool inBreak = next < breaks.size() && breaks[next].first <= day;
        // The run of days of one kind from `day`: a break, or the gap before the next one.
        const std::int32_t runEnd = std::min(until, inBreak                ? breaks[next].last
                                                    : next < breaks.size() ? breaks[next].first - 1
                                                                           : until);
        const std::int32_t length = runEnd - day + 1;
        std::int32_t countable = length;  // the days of the run that count, from its start
        if (inBreak) {
            // The allowance is shared by all unpaid breaks of the year: of two breaks of 10 and 20
            // days, the first counts whole, the second counts 4 days and shifts the year by 16.
            countable = breaks[next].unpaid
                            ? std::clamp(kCountedUnpaidDays - year.unpaidDays, 0, length)
                            : 0;
        }
        // The year can end inside an unpaid break, whose remaining days open the next year with a
        // fresh allowance: if 5 days are needed and 20 are unpaid, 15 pass on. next still points
        // at that break. If the year ended on its last day, the next year meets a run of length 0,
        // which only moves next on.
        if (counted + countable >= needed) {  // the year ends in this run, on a counted day
            const std::int32_t used = needed - counted;
            if (inBreak)
                year.unpaidDays += used;
            year.last = dateOf(day + used - 1);
            return year;
        }
        counted += countable;
        if (inBreak) {
            if (breaks[next].unpaid) {
                year.unpaidDays += length;
                year.unpaidShift += length - countable;
            } else {
                year.excludedDays += length;
            }
            if (runEnd == breaks[next].last)
                ++next;
        }
        day = runEnd + 1;
    }
    // Cut short by `until`: the counted days as a span from the first day.
    year.complete = false;
    // The end the year would have if work went on without further breaks: from 01.01.2021 until
    // 31.03.2021, 90 of 365 days are counted and the year ends on 31.12.2021. It lies after
    // `until`, which stops the loop in FindWorkingYears.
    year.last = dateOf(until + (needed - counted));
    if (counted > 0) {
        // Break days that do not count are squeezed out: 90 days from 01.01.2021 with 20 excluded
        // leave 70, read as 01.01–11.03, that is 2 months and 11 days.
        const WholeMonthCount worked = *CountWholeMonths(year.first, dateOf(first + counted - 1));
        year.wholeMonths = worked.months;
        year.restDays = worked.days;
    } else {
        // With no counted day there is no span to measure, for instance when the whole time up to
        // `until` is excluded.
        year.wholeMonths = 0;
    }
    // A rest of 15 days or more rounds up to a month, a smaller one is dropped.
    year.months = year.wholeMonths + (year.restDays >= 15 ? 1 : 0);
    return year;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Integer division cuts toward zero, so an inexact quotient of unlike signs is lowered by one:
    // -7 / 2 gives -4, not -3.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

WorkingYearsOutcome FindWorkingYears(const WorkingYearsRequest& request) {
    WorkingYearsOutcome outcome;
    outcome.error = requestError(request);
    std::vector<Break> breaks;
    if (outcome.error.empty())
        outcome.error = sortedBreaks(request, breaks);
    if (!outcome.error.empty())
        return outcome;
    const std::int32_t until = dayOf(request.until);
    std::size_t next = 0;
    // Years follow each other without gaps, and next carries the place in the breaks from one to
    // the next. The checked order of the dates ensures at least one year, even for a single day of
    // work.
    for (std::int32_t first = dayOf(request.hired); first <= until;) {
        outcome.years.push_back(walkYear(first, until, breaks, next));
        first = dayOf(outcome.years.back().last) + 1;
    }
    return outcome;
}

LeaveBalanceOutcome FindLeaveBalance(const WorkingYearsRequest& request) {
    WorkingYearsOutcome years = FindWorkingYears(request);
    if (!years.error.empty())
        return {std::nullopt, std::move(years.error)};
    LeaveBalance balance;
    balance.years = std::move(years.years);
    for (const WorkingYear& year : balance.years) {
        balance.earnedTwelfths.push_back(year.months * request.annualDays);
        balance.totalTwelfths += balance.earnedTwelfths.back();
    }
    // Negative when more leave was used than earned: 3 months at 28 days earn 84 twelfths, or 7
    // days, and 10 used days leave -36, or 3 days in advance.
    balance.leftTwelfths = balance.totalTwelfths - request.usedDays * 12;
    return {std::move(balance), {}};
}

CompensationOutcome FindCompensation(const WorkingYearsRequest& request, DismissalReason reason) {
    WorkingYearsOutcome years = FindWorkingYears(request);
    if (!years.error.empty())
        return {std::nullopt, std::move(years.error)};
    Compensation compensation;
    for (std::size_t i = 0; i < years.years.size(); ++i) {
        YearCompensation year{years.years[i]};
        const WorkingYear& y = year.year;
        const bool firstYear = i == 0;
        if (y.complete) {
            year.rule = CompensationRule::WholeYear;
        } else if (firstYear && y.months >= 11) {
            // The order of the tests matters, the first match wins. y.months is already rounded,
            // so 10 months and 15 days pass as 11; later years get neither this rule nor the next
            // one.
            year.rule = CompensationRule::ElevenMonths;
        } else if (firstYear && reason == DismissalReason::Reduction && y.months >= 6) {
            // 5 months and 15 days or more: at least 5,5 months, the rest counted as a month.
            year.rule = CompensationRule::FiveAndAHalf;
        } else if (y.restDays == 0) {
            year.rule = CompensationRule::WholeMonths;
        } else {
            year.rule =
                y.restDays >= 15 ? CompensationRule::RestCounted : CompensationRule::RestDropped;
        }
        const bool full = y.complete || year.rule == CompensationRule::ElevenMonths ||
                          year.rule == CompensationRule::FiveAndAHalf;
        // A full rule pays the whole annual leave: at 28 days, a reduction after 5 months and 15
        // days gives 336 twelfths, or 28 days, where 6 months would give 14.
        year.twelfths = (full ? 12 : y.months) * request.annualDays;
        compensation.earnedTwelfths += year.twelfths;
        compensation.years.push_back(year);
    }
    const std::int64_t left = compensation.earnedTwelfths - request.usedDays * 12;
    // At most one of the two amounts is above zero; the other is cut to 0.
    compensation.dueTwelfths = std::max<std::int64_t>(left, 0);
    compensation.overdrawnTwelfths = std::max<std::int64_t>(-left, 0);
    return {std::move(compensation), {}};
}

std::int64_t HundredthsUp(std::int64_t twelfths) {
    // Negating before and after the floor rounds up: 28 twelfths are 2,333 days and give 234
    // hundredths, while -28 gives -233.
    return -floorDiv(-twelfths * 100, 12);
}

std::int64_t WholeDaysUp(std::int64_t twelfths) {
    return -floorDiv(-twelfths, 12);
}

std::string SignedHundredthsText(std::int64_t hundredths) {
    // The sign is written apart so that HundredthsText receives no negative number.
    return hundredths < 0 ? "-" + HundredthsText(-hundredths) : HundredthsText(hundredths);
}

}  // namespace trimelan
