#include "holidays/counting_walks.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace trimelan {

namespace {

constexpr std::uint32_t kWholeMonth = 0xFFFFFFFEu;  // days 1..31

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

WalkResult failure(std::optional<FileError> error = std::nullopt) {
    return {false, CalDate{}, std::move(error)};
}

WalkResult answer(std::uint16_t day, std::int32_t month, std::int32_t year) {
    return {true, CalDate{day, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year)},
            std::nullopt};
}

const MarkCounts kNoHolidays{};

// The holidays a walk sees in one year: the file's, asked of the source at the first need, and
// in the loaded month the control's own marks.
class WalkYear {
public:
    WalkYear(HolidaySource& source, const LoadedMonthHolidays& loaded, std::int32_t year)
        : m_source(source),
          m_loaded(loaded),
          m_year(static_cast<std::uint16_t>(year)),
          m_hasLoadedMonth(year == loaded.year && validMonth(loaded.month)) {}

    // The days of a month by kind and their counts; false when they could not be had (error is
    // then set).
    bool month(std::int32_t month, const MonthMasks& masks, MonthDays& days, MarkCounts& kinds) {
        if (m_hasLoadedMonth && month == m_loaded.month) {
            if (m_loaded.unreadable) {
                error = *m_loaded.unreadable;
                return false;
            }
            days = m_loaded.days;
            kinds = CountMarks(masks, days);
            return true;
        }
        const HolidayYear* file = fromFile();
        if (!file)
            return false;
        days = file->days[month - 1];
        kinds = file->months[month - 1];
        return true;
    }

    // The counts of the whole year. nullptr when they could not be had (error set), or when the
    // loaded month's could not be read (error not set): the year must then be taken month by
    // month, so that only a walk that reaches that month fails.
    const MarkCounts* wholeYear(const YearLayout& layout) {
        if (m_hasLoadedMonth && m_loaded.unreadable)
            return nullptr;
        const HolidayYear* file = fromFile();
        if (!file || !m_hasLoadedMonth)
            return file ? &file->year : nullptr;
        const std::size_t m = m_loaded.month - 1u;
        m_withLoadedMonth = file->year;
        m_withLoadedMonth -= file->months[m];
        m_withLoadedMonth += CountMarks(layout.months[m], m_loaded.days);
        return &m_withLoadedMonth;
    }

    std::optional<FileError> error;

private:
    const HolidayYear* fromFile() {
        if (!m_asked) {
            m_asked = true;
            m_file = m_source.year(m_year, error);
        }
        return m_file;
    }

    HolidaySource& m_source;
    const LoadedMonthHolidays& m_loaded;
    std::uint16_t m_year;
    bool m_hasLoadedMonth;
    bool m_asked = false;
    const HolidayYear* m_file = nullptr;
    MarkCounts m_withLoadedMonth;
};

}  // namespace

WalkResult WalkForward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                       CalDate start, std::int32_t n) {
    if (n < 0 || !validMonth(start.Month))
        return failure();
    if (n == 0)
        return {true, start, std::nullopt};

    const CountingRule rule(skips);
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    std::int32_t year = start.Year;  // [1583, 65535] once the walk runs
    std::int32_t month = start.Month;
    // In the start month the walk begins at the start day, brought into the month.
    const std::int32_t length = MonthLength(start.Year, start.Month);
    std::uint32_t window = DayRange(std::clamp<std::int32_t>(start.Day, 1, length), 31);
    if (year < MinYear) {
        // No day before 1583 is counted.
        year = MinYear;
        month = 1;
        window = kWholeMonth;
    }
    int layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
    std::int64_t left = n;  // [1, 2^31)
    for (;;) {
        const bool wholeYear = month == 1 && window == kWholeMonth;
        if (wholeYear && !rule.skipsHolidays()) {
            while (left > rule.perCycle() && year + YearsPerCycle - 1 <= MaxYear) {
                left -= rule.perCycle();
                year += YearsPerCycle;  // the same layout
            }
            const std::array<std::int16_t, YearsPerCycle>& perYear = CycleYearDays(skips);
            const std::int32_t from = year;
            for (std::int32_t i = year % YearsPerCycle; year < MaxYear && perYear[i] < left;) {
                left -= perYear[i];
                ++year;
                i = i + 1 == YearsPerCycle ? 0 : i + 1;
            }
            if (year != from)
                layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
        }
        if (wholeYear && rule.skipsHolidays()) {
            // The years at hand at once, up to the loaded year, whose month counts apart.
            const bool loadedAhead = validMonth(loaded.month) && loaded.year >= year;
            const YearRun run = source.stepOverYears(year, loadedAhead ? loaded.year - 1 : MaxYear,
                                                     true, skips, left);
            if (run.next != year) {
                left -= run.counted;
                if (run.next > MaxYear)
                    return failure();
                year = run.next;
                layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
            }
        }
        const YearLayout& days = layouts[layout];
        WalkYear holidays(source, loaded, year);
        if (wholeYear) {
            const MarkCounts* marked =
                rule.skipsHolidays() ? holidays.wholeYear(days) : &kNoHolidays;
            if (holidays.error)
                return failure(std::move(holidays.error));
            if (marked) {
                const std::int32_t inYear = rule.counted(days.yearDays, *marked);
                if (inYear < left) {
                    left -= inYear;
                    if (year == MaxYear)
                        return failure();
                    layout = NextYearLayout(layout, year++);
                    continue;
                }
            }
        }
        for (; month <= 12; ++month) {
            const MonthMasks& masks = days.months[month - 1];
            MonthDays marked;
            MarkCounts markedKinds;
            if (rule.skipsHolidays() && !holidays.month(month, masks, marked, markedKinds))
                return failure(std::move(holidays.error));
            const std::int64_t inMonth =
                window == kWholeMonth ? rule.counted(days.monthDays[month - 1], markedKinds)
                                      : std::popcount(CountedDays(masks, marked, skips) & window);
            if (inMonth >= left)
                return answer(nthFromStart(CountedDays(masks, marked, skips) & window, left), month,
                              year);
            left -= inMonth;
            window = kWholeMonth;
        }
        if (year == MaxYear)
            return failure();
        layout = NextYearLayout(layout, year++);
        month = 1;
    }
}

WalkResult WalkBackward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                        CalDate start, std::int32_t n) {
    if (n < 0 || !validMonth(start.Month))
        return failure();
    if (n == 0)
        return {true, start, std::nullopt};
    if (start.Year < MinYear)
        return failure();

    const CountingRule rule(skips);
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    std::int32_t year = start.Year;  // [1583, 65535]; the walk fails before 1583
    std::int32_t month = start.Month;
    std::uint32_t window = DayRange(1, start.Day);
    int layout = YearLayoutIndex(start.Year);
    std::int64_t left = n;  // [1, 2^31)
    for (;;) {
        const bool wholeYear = month == 12 && window == kWholeMonth;
        if (wholeYear && !rule.skipsHolidays()) {
            while (left > rule.perCycle() && year - (YearsPerCycle - 1) >= MinYear) {
                left -= rule.perCycle();
                year -= YearsPerCycle;
            }
            const std::array<std::int16_t, YearsPerCycle>& perYear = CycleYearDays(skips);
            const std::int32_t from = year;
            for (std::int32_t i = year % YearsPerCycle; year > MinYear && perYear[i] < left;) {
                left -= perYear[i];
                --year;
                i = i == 0 ? YearsPerCycle - 1 : i - 1;
            }
            if (year != from)
                layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
        }
        if (wholeYear && rule.skipsHolidays()) {
            const bool loadedBehind = validMonth(loaded.month) && loaded.year <= year;
            const YearRun run = source.stepOverYears(year, loadedBehind ? loaded.year + 1 : MinYear,
                                                     false, skips, left);
            if (run.next != year) {
                left -= run.counted;
                if (run.next < MinYear)
                    return failure();
                year = run.next;
                layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
            }
        }
        const YearLayout& days = layouts[layout];
        WalkYear holidays(source, loaded, year);
        if (wholeYear) {
            const MarkCounts* marked =
                rule.skipsHolidays() ? holidays.wholeYear(days) : &kNoHolidays;
            if (holidays.error)
                return failure(std::move(holidays.error));
            if (marked) {
                const std::int32_t inYear = rule.counted(days.yearDays, *marked);
                if (inYear < left) {
                    left -= inYear;
                    if (year == MinYear)
                        return failure();
                    layout = PreviousYearLayout(layout, year--);
                    continue;
                }
            }
        }
        for (; month >= 1; --month) {
            const MonthMasks& masks = days.months[month - 1];
            MonthDays marked;
            MarkCounts markedKinds;
            if (rule.skipsHolidays() && !holidays.month(month, masks, marked, markedKinds))
                return failure(std::move(holidays.error));
            const std::int64_t inMonth =
                window == kWholeMonth ? rule.counted(days.monthDays[month - 1], markedKinds)
                                      : std::popcount(CountedDays(masks, marked, skips) & window);
            if (inMonth >= left)
                return answer(nthFromEnd(CountedDays(masks, marked, skips) & window, left), month,
                              year);
            left -= inMonth;
            window = kWholeMonth;
        }
        if (year == MinYear)
            return failure();
        layout = PreviousYearLayout(layout, year--);
        month = 12;
    }
}

HolidaySource& NoHolidays() {
    class Empty final : public HolidaySource {
    public:
        const HolidayYear* year(std::uint16_t, std::optional<FileError>&) override {
            return &m_empty;
        }

    private:
        HolidayYear m_empty;
    };
    static Empty none;
    return none;
}

RangeCounts CountRange(HolidaySource& source, const LoadedMonthHolidays& loaded, CalDate from,
                       CalDate to) {
    if (!validMonth(from.Month) || !validMonth(to.Month))
        return {};
    constexpr std::int32_t kFirstCountedKey = MinYear * 100 + 1;
    const std::int32_t endKey = to.Year * 100 + to.Month;

    std::int32_t year = from.Year;  // [1583, 65536]; 65536 ends the count by its key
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
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    int layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
    RangeCounts result;
    for (;;) {
        const YearLayout& days = layouts[layout];
        WalkYear holidays(source, loaded, year);
        if (month == 1 && year < to.Year && (!onFirstMonth || from.Day <= 1)) {
            const bool loadedInside =
                validMonth(loaded.month) && loaded.year >= year && loaded.year < to.Year;
            const YearSum sum = source.sumYears(year, (loadedInside ? loaded.year : to.Year) - 1);
            if (sum.next != year) {
                result.counts += sum.counts;
                onFirstMonth = false;
                year = sum.next;
                layout = YearLayoutIndex(static_cast<std::uint16_t>(year));
                continue;
            }
            const MarkCounts* marked = holidays.wholeYear(days);
            if (holidays.error)
                return {DayCounts{}, std::move(holidays.error)};
            if (marked) {
                result.counts += DayCountsOf(days.yearDays, *marked);
                onFirstMonth = false;
                layout = NextYearLayout(layout, year++);
                continue;
            }
        }
        for (; month <= 12; ++month) {
            const std::int32_t key = year * 100 + month;
            if (!onFirstMonth && key > endKey)
                return result;
            const std::int32_t length =
                MonthLength(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month));
            std::int32_t first = onFirstMonth ? from.Day : 1;
            std::int32_t last = key == endKey ? to.Day : length;
            first = std::max(first, 1);
            last = std::min(last, length);
            if (last < first)
                first = last;
            const MonthMasks& masks = days.months[month - 1];
            MonthDays marked;
            MarkCounts markedKinds;
            if (!holidays.month(month, masks, marked, markedKinds))
                return {DayCounts{}, std::move(holidays.error)};
            if (first == 1 && last == length)
                result.counts += DayCountsOf(days.monthDays[month - 1], markedKinds);
            else
                AddDayCounts(result.counts, masks, marked, DayRange(first, last));
            onFirstMonth = false;
        }
        layout = NextYearLayout(layout, year++);
        month = 1;
    }
}

}  // namespace trimelan
