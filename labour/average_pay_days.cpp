/*
 * Works out the days that average pay is divided by from an event date and a list of excluded
 * periods. FindAveragePayDays checks the exclusions, sorts a copy of them, steps back a year at a
 * time until a 12-month period keeps at least one day, then adds up its months in whole units. The
 * helpers rely on valid periods that do not overlap, so the checks must stay ahead of them.
 */
#include "labour/average_pay_days.h"

#include "toolkit/cp1251.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <string_view>

namespace trimelan {

namespace {

// The month's figure is 293 × days left / (10 × calendar days); over this common denominator
// (10 × the least common multiple of 28..31) every month's figure is a whole number, so the sum is
// exact.
constexpr std::int64_t kMonthLengthsLcm = 377580;  // lcm(28, 29, 30, 31)
static_assert(std::lcm(std::lcm(28, 29), std::lcm(30, 31)) == kMonthLengthsLcm);
// The factor 10 carries the tenth of 29,3: a month with nothing excluded gives 293 × 377580 units,
// which is 29,3 times this denominator.
constexpr std::int64_t kDenominator = 10 * kMonthLengthsLcm;

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

std::string periodText(const DatePeriod& p) {
    return joined({FormatDate(p.first).text, "–"_cp, FormatDate(p.last).text});
}

CalDate lastDayOf(std::uint16_t year, std::uint16_t month) {
    return {static_cast<std::uint16_t>(MonthLength(year, month)), month, year};
}

// The days the periods share with first..last; the periods do not overlap each other.
std::int32_t excludedIn(CalDate first, CalDate last, const std::vector<DatePeriod>& excluded) {
    std::int32_t days = 0;
    for (const DatePeriod& p : excluded) {
        // The shared days run from the later start to the earlier end: 25.02–10.03 against March
        // gives 01.03–10.03, 10 days. When the start falls after the end, nothing is shared.
        const CalDate from = DateKey(p.first) > DateKey(first) ? p.first : first;
        const CalDate to = DateKey(p.last) < DateKey(last) ? p.last : last;
        if (DateKey(from) <= DateKey(to))
            days += *DaysBetween(from, to) + 1;
    }
    return days;
}

// The 12 months that end with the month before (year, month).
DatePeriod twelveMonthsBefore(std::int32_t year, std::int32_t month) {
    // Months are numbered from zero, so a change of year needs no special case. For March 2025
    // this is 2025 × 12 + 2 - 12 = 24290, that is month 3 of 2024; 11 months later is February
    // 2025.
    const std::int32_t index = year * 12 + month - 1 - 12;  // the period's first month
    const auto y = static_cast<std::uint16_t>(index / 12);
    const auto m = static_cast<std::uint16_t>(index % 12 + 1);
    const std::int32_t lastIndex = index + 11;
    return {CalDate{1, m, y}, lastDayOf(static_cast<std::uint16_t>(lastIndex / 12),
                                        static_cast<std::uint16_t>(lastIndex % 12 + 1))};
}

}  // namespace

AveragePayDaysOutcome FindAveragePayDays(CalDate event, const std::vector<DatePeriod>& excluded) {
    // The earliest event year allowed is 1584, since January 1584 already needs the whole of 1583.
    if (event.Year < MinYear + 1)
        return {std::nullopt, joined({"Событие "_cp, FormatDate(event).text,
                                      " раньше 1584 года: расчётный период начался бы до 1583 "
                                      "года !"_cp})};
    std::vector<DatePeriod> sorted = excluded;
    for (const DatePeriod& p : sorted) {
        // The difference of a date with itself is taken only to learn whether the date is valid.
        // Later dereferences of DaysBetween depend on this.
        if (!DaysBetween(p.first, p.first) || !DaysBetween(p.last, p.last))
            return {std::nullopt, joined({"Период "_cp, periodText(p),
                                          " должен лежать не раньше 01.01.1583 !"_cp})};
        if (DateKey(p.last) < DateKey(p.first))
            return {std::nullopt, joined({"Период "_cp, periodText(p),
                                          " кончается раньше, чем начинается !"_cp})};
    }
    std::ranges::sort(sorted, {}, [](const DatePeriod& p) { return DateKey(p.first); });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (DateKey(sorted[i].first) <= DateKey(sorted[i - 1].last))
            return {std::nullopt, joined({"Периоды "_cp, periodText(sorted[i - 1]), " и "_cp,
                                          periodText(sorted[i]), " пересекаются !"_cp})};
    }

    AveragePayDays result;
    std::int32_t year = event.Year;
    std::int32_t month = event.Month;
    // Only the year moves, so the next period ends right before the one just rejected. The year
    // limit ends the loop when the exclusions reach back too far.
    for (;;) {
        result.period = twelveMonthsBefore(year, month);
        const std::int32_t days = *DaysBetween(result.period.first, result.period.last) + 1;
        if (excludedIn(result.period.first, result.period.last, sorted) < days)
            break;
        result.fullyExcluded.push_back(result.period);
        year -= 1;
        if (year < MinYear + 1)
            return {std::nullopt, std::string("Все дни исключены вплоть до 1583 года !"_cp)};
    }

    std::int64_t total = 0;  // in 1 / kDenominator of a day
    for (CalDate first = result.period.first; DateKey(first) <= DateKey(result.period.last);) {
        AveragePayMonth m;
        m.year = first.Year;
        m.month = first.Month;
        m.calendarDays = MonthLength(first.Year, first.Month);
        const CalDate last = lastDayOf(first.Year, first.Month);
        m.excludedDays = excludedIn(first, last, sorted);
        const std::int64_t left = m.calendarDays - m.excludedDays;
        // The division comes first and leaves no remainder, as the common multiple is divisible by
        // each month length. A 30-day month with 10 days excluded gives 293 × 20 × 12586 units,
        // shown as 19,53.
        const std::int64_t units = 293 * left * (kMonthLengthsLcm / m.calendarDays);
        total += units;
        m.hundredths = (units * 100 + kDenominator / 2) / kDenominator;
        result.months.push_back(m);
        first = *AddDays(last, 1);
    }
    // The exact sum is rounded here, not the rounded months added: twelve full months give 351,60.
    result.totalHundredths = (total * 100 + kDenominator / 2) / kDenominator;
    return {std::move(result), {}};
}

}  // namespace trimelan
