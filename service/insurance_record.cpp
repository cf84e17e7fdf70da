/*
 * Measures one period as whole calendar months plus loose days, normalises spans, and words them
 * for the notes under the totals. Period lengths and carried spans go through one carry routine,
 * so days end in 0..29 and months in 0..11. The rate and the wording carry their argument first,
 * so callers may pass an uncarried sum.
 */
#include "service/insurance_record.h"

#include "toolkit/cp1251.h"

#include <cstdint>
#include <cstdlib>

namespace trimelan {

namespace {

// The month of a date as one continuous count, so that whole months are a difference.
std::int64_t monthIndex(CalDate date) {
    return std::int64_t{date.Year} * 12 + date.Month - 1;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Division in C++ truncates towards zero, so a negative inexact quotient is lowered by one: -1
    // / 30 gives -1, not 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Conversion to a narrower signed type is modular since C++20: a defined wrap, never UB; the
// totals never come near it.
YmdSpan spanOf(std::int64_t months, std::int64_t days) {
    // Days carry first, since they may complete a twelfth month. A total of -1 day becomes -1
    // year, 11 months, 29 days: only the years go negative.
    months += floorDiv(days, 30);
    days -= 30 * floorDiv(days, 30);  // [0, 29]
    const std::int64_t years = floorDiv(months, 12);
    months -= 12 * years;  // [0, 11]
    return {static_cast<std::int32_t>(years), static_cast<std::int32_t>(months),
            static_cast<std::int32_t>(days)};
}

std::string_view yearWord(std::int64_t years) {
    const std::int64_t n = years < 0 ? -years : years;
    if (n % 10 == 1 && n % 100 != 11)
        return "год"_cp;
    // 12 to 14 take the last form despite their final digit, while 22 to 24 match here.
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return "года"_cp;
    return "лет"_cp;
}

}  // namespace

YmdSpan InsuranceSpanBetween(CalDate start, CalDate end) {
    const std::int32_t startLength = MonthLength(start.Year, start.Month);
    const bool wholeFirst = start.Day == 1;
    const bool wholeLast = end.Day == MonthLength(end.Year, end.Month);
    const std::int64_t firstWhole = monthIndex(start) + (wholeFirst ? 0 : 1);
    const std::int64_t lastWhole = monthIndex(end) - (wholeLast ? 0 : 1);
    // Within one month head and tail would count the same days twice: the 10th to the 20th is 11
    // days.
    if (lastWhole < firstWhole && monthIndex(start) == monthIndex(end))
        return spanOf(0, end.Day - start.Day + 1);  // part of one month
    // Adjacent partial months leave no whole month between them: 15.01 to 20.02 gives 17 + 20
    // days, carried to 1 month 7 days.
    const std::int64_t months = lastWhole < firstWhole ? 0 : lastWhole - firstWhole + 1;
    const std::int64_t head = wholeFirst ? 0 : startLength - start.Day + 1;
    const std::int64_t tail = wholeLast ? 0 : end.Day;
    return spanOf(months, head + tail);
}

YmdSpan CarriedSpan(YmdSpan span) {
    return spanOf(std::int64_t{span.years} * 12 + span.months, span.days);
}

SickPayRate SickPayRateFor(YmdSpan record) {
    const YmdSpan carried = CarriedSpan(record);
    SickPayRate rate;
    rate.percent = carried.years >= 8 ? 100 : carried.years >= 5 ? 80 : 60;
    // Tested after the carry, so 5 months 30 days already counts as six months.
    rate.underSixMonths = std::int64_t{carried.years} * 12 + carried.months < 6;
    return rate;
}

std::string SpanWords(YmdSpan span) {
    const YmdSpan carried = CarriedSpan(span);
    std::string words = std::to_string(carried.years);
    words += ' ';
    words += yearWord(carried.years);
    words += ' ';
    words += std::to_string(carried.months);
    words += " мес. "_cp;
    words += std::to_string(carried.days);
    words += " дн."_cp;
    return words;
}

std::string SickPayRateNote(YmdSpan record) {
    const SickPayRate rate = SickPayRateFor(record);
    std::string note(std::string_view("<---- Страховой стаж "_cp));
    note += SpanWords(record);
    note += ": пособие "_cp;
    note += std::to_string(rate.percent);
    note += " % среднего заработка"_cp;
    if (rate.underSixMonths)
        note += ", но за полный календарный месяц не больше МРОТ (стаж менее 6 мес.)"_cp;
    return note;
}

std::string CarriedTotalNote(YmdSpan total) {
    // Sums elsewhere may keep 30 days or 12 months: 4/11/30 differs from its carried 5/0/0 and
    // gets a note.
    if (CarriedSpan(total) == total)
        return {};
    return std::string(std::string_view("<---- то есть "_cp)) + SpanWords(total);
}

}  // namespace trimelan
