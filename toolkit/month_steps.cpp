#include "toolkit/month_steps.h"

namespace trimelan {

namespace {

bool isValid(CalDate date) {
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= MonthLength(date.Year, date.Month);
}

// Months counted from January of year 0.
std::int64_t monthIndex(CalDate date) {
    return std::int64_t{date.Year} * 12 + (date.Month - 1);
}

// The day of the month with that index, cut to the month's length; nullopt past 65535.
std::optional<CalDate> dayOfMonthIndex(std::int64_t index, std::uint16_t day) {
    if (index < 0 || index >= (std::int64_t{MaxYear} + 1) * 12)
        return std::nullopt;
    const auto year = static_cast<std::uint16_t>(index / 12);
    const auto month = static_cast<std::uint16_t>(index % 12 + 1);
    const auto length = static_cast<std::uint16_t>(MonthLength(year, month));
    return CalDate{day < length ? day : length, month, year};
}

// The days after `from` up to `to`, for `to` not before `from` and at most a few months after
// it; by month lengths, so that it holds in every year.
std::int32_t daysAfter(CalDate from, CalDate to) {
    std::int32_t days = 0;
    CalDate cursor = from;
    while (cursor.Year != to.Year || cursor.Month != to.Month) {
        days += MonthLength(cursor.Year, cursor.Month) - cursor.Day;  // to the month's end
        cursor.Day = 0;                                               // day 0 of the next month
        if (++cursor.Month > 12) {
            cursor.Month = 1;
            ++cursor.Year;
        }
    }
    return days + to.Day - cursor.Day;
}

}  // namespace

std::optional<CalDate> AddMonths(CalDate date, std::int64_t months) {
    if (!isValid(date))
        return std::nullopt;
    // Far beyond any reachable month, so that the sum below cannot overflow.
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    if (months > limit || months < -limit)
        return std::nullopt;
    return dayOfMonthIndex(monthIndex(date) + months, date.Day);
}

std::optional<CalDate> WholeMonthsEnd(CalDate start, std::int64_t months) {
    if (!isValid(start) || months < 1)
        return std::nullopt;
    if (start.Day == 1) {  // the calendar months: the last day of the months-th month
        const std::optional<CalDate> last = AddMonths(start, months - 1);
        if (!last)
            return std::nullopt;
        return CalDate{static_cast<std::uint16_t>(MonthLength(last->Year, last->Month)),
                       last->Month, last->Year};
    }
    const std::optional<CalDate> same = AddMonths(start, months);
    if (!same)
        return std::nullopt;
    if (same->Day < start.Day)  // the month has no day d: it runs to its last day
        return same;
    return CalDate{static_cast<std::uint16_t>(start.Day - 1), same->Month, same->Year};
}

std::optional<WholeMonthCount> CountWholeMonths(CalDate start, CalDate end) {
    if (!isValid(start) || !isValid(end) || DateKey(end) < DateKey(start))
        return std::nullopt;
    // The k-th whole month ends in month start + k (in month start + k - 1 from the 1st), so at
    // most one more than the months between the two dates fit; step down to the last that does.
    for (std::int64_t k = monthIndex(end) - monthIndex(start) + 1; k >= 1; --k) {
        const std::optional<CalDate> last = WholeMonthsEnd(start, k);
        if (last && DateKey(*last) <= DateKey(end))
            return WholeMonthCount{k, daysAfter(*last, end)};
    }
    return WholeMonthCount{0, daysAfter(start, end) + 1};
}

}  // namespace trimelan
