#include "holidays/counting_walks.h"

#include <algorithm>
#include <bit>

namespace trimelan {

namespace {

// The day of the n-th counted day from the start of the month (n in 1..popcount(mask)).
std::uint16_t nthFromStart(std::uint32_t mask, std::int64_t n) {
    for (std::int64_t i = 1; i < n; ++i)
        mask &= mask - 1;  // drop the lowest day
    return static_cast<std::uint16_t>(std::countr_zero(mask));
}

// The day of the n-th counted day from the end of the month (n in 1..popcount(mask)).
std::uint16_t nthFromEnd(std::uint32_t mask, std::int64_t n) {
    for (std::int64_t i = 1; i < n; ++i)
        mask &= ~(std::uint32_t{1} << (31 - std::countl_zero(mask)));
    return static_cast<std::uint16_t>(31 - std::countl_zero(mask));
}

bool validMonth(std::uint16_t month) {
    return month >= 1 && month <= 12;
}

// The counted days of a month, asking the source only when the rule depends on holidays.
struct CountedMonth {
    std::uint32_t days = 0;
    std::optional<FileError> error;
};
CountedMonth countedMonth(HolidaySource& source, DaySkips skips, std::int32_t year,
                          std::int32_t month) {
    const auto y = static_cast<std::uint16_t>(year);
    const auto m = static_cast<std::uint16_t>(month);
    std::uint32_t holidays = 0;
    if ((skips & SkipHolidays) != 0) {
        MonthHolidays h = source.holidays(y, m);
        if (h.error)
            return {0, std::move(h.error)};
        holidays = h.days;
    }
    return {CountedDays(MonthMasksOf(y, m), holidays, skips), std::nullopt};
}

WalkResult failure(std::optional<FileError> error = std::nullopt) {
    return {false, CalDate{}, std::move(error)};
}

}  // namespace

WalkResult WalkForward(HolidaySource& source, DaySkips skips, CalDate start, std::int32_t n) {
    if (n < 0 || !validMonth(start.Month))
        return failure();
    if (n == 0)
        return {true, start, std::nullopt};

    std::int32_t year = start.Year;  // [0, 65535]; the walk fails past 65535
    std::int32_t month = start.Month;
    // In the start month the walk begins at the start day, brought into the month.
    const std::int32_t length = MonthLength(start.Year, start.Month);
    std::uint32_t window = DayRange(std::clamp<std::int32_t>(start.Day, 1, length), 31);
    if (year < MinYear) {
        // No day before 1583 is counted.
        year = MinYear;
        month = 1;
        window = DayRange(1, 31);
    }
    std::int64_t left = n;  // [1, 2^31)
    for (;;) {
        CountedMonth counted = countedMonth(source, skips, year, month);
        if (counted.error)
            return failure(std::move(counted.error));
        const std::uint32_t days = counted.days & window;
        const std::int32_t inMonth = std::popcount(days);
        if (inMonth >= left) {
            return {true,
                    CalDate{nthFromStart(days, left), static_cast<std::uint16_t>(month),
                            static_cast<std::uint16_t>(year)},
                    std::nullopt};
        }
        left -= inMonth;
        window = DayRange(1, 31);
        if (++month > 12) {
            month = 1;
            if (++year > MaxYear)
                return failure();
        }
    }
}

WalkResult WalkBackward(HolidaySource& source, DaySkips skips, CalDate start, std::int32_t n) {
    if (n < 0 || !validMonth(start.Month))
        return failure();
    if (n == 0)
        return {true, start, std::nullopt};
    if (start.Year < MinYear)
        return failure();

    std::int32_t year = start.Year;  // [1583, 65535]; the walk fails before 1583
    std::int32_t month = start.Month;
    std::uint32_t window = DayRange(1, start.Day);
    std::int64_t left = n;  // [1, 2^31)
    for (;;) {
        CountedMonth counted = countedMonth(source, skips, year, month);
        if (counted.error)
            return failure(std::move(counted.error));
        const std::uint32_t days = counted.days & window;
        const std::int32_t inMonth = std::popcount(days);
        if (inMonth >= left) {
            return {true,
                    CalDate{nthFromEnd(days, left), static_cast<std::uint16_t>(month),
                            static_cast<std::uint16_t>(year)},
                    std::nullopt};
        }
        left -= inMonth;
        window = DayRange(1, 31);
        if (--month < 1) {
            month = 12;
            if (--year < MinYear)
                return failure();
        }
    }
}

RangeCounts CountRange(HolidaySource& source, CalDate from, CalDate to) {
    if (!validMonth(from.Month) || !validMonth(to.Month))
        return {};
    constexpr std::int32_t kFirstCountedKey = MinYear * 100 + 1;
    const std::int32_t endKey = to.Year * 100 + to.Month;

    std::int32_t year = from.Year;  // [0, 65536]; 65536 ends the loop by its key
    std::int32_t month = from.Month;
    bool onFirstMonth = true;
    if (year < MinYear) {
        // Months before 1583 count nothing; the first month is counted even past the end month.
        if (endKey < kFirstCountedKey)
            return {};
        year = MinYear;
        month = 1;
        onFirstMonth = false;
    }
    RangeCounts result;
    do {
        const auto y = static_cast<std::uint16_t>(year);
        const auto m = static_cast<std::uint16_t>(month);
        const std::int32_t length = MonthLength(y, m);
        std::int32_t first = onFirstMonth ? from.Day : 1;
        std::int32_t last = year * 100 + month == endKey ? to.Day : length;
        first = std::max(first, 1);
        last = std::min(last, length);
        if (last < first)
            first = last;
        MonthHolidays holidays = source.holidays(y, m);
        if (holidays.error)
            return {DayCounts{}, std::move(holidays.error)};
        AddDayCounts(result.counts, MonthMasksOf(y, m), holidays.days, DayRange(first, last));
        onFirstMonth = false;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    } while (year * 100 + month <= endKey);
    return result;
}

}  // namespace trimelan
