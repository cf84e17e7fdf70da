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
            if (m_loaded.withoutFile)
                m_source.noteYearWithoutFile(m_year);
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

// Where a walk begins: the start month and the days of it the walk may count.
struct WalkStart {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::uint32_t window = 0;
};

// Forward the walk begins at the start day, brought into its month; no day before 1583 is
// counted.
std::optional<WalkStart> beginForward(CalDate start) {
    if (start.Year < MinYear)
        return WalkStart{MinYear, 1, kWholeMonth};
    const std::int32_t length = MonthLength(start.Year, start.Month);
    return WalkStart{start.Year, start.Month,
                     DayRange(std::clamp<std::int32_t>(start.Day, 1, length), 31)};
}

// Backward there is nothing before 1583 to count over.
std::optional<WalkStart> beginBackward(CalDate start) {
    if (start.Year < MinYear)
        return std::nullopt;
    return WalkStart{start.Year, start.Month, DayRange(1, start.Day)};
}

// The direction of a walk: the order of its years, of the months in a year and of the days in a
// month. The walk is written once over it and takes it as a template argument, so the loop tests
// no direction.
struct Direction {
    std::int32_t step;        // +1 forward, -1 backward
    std::int32_t firstMonth;  // of a year, in walk order
    std::int32_t lastMonth;
    std::int32_t lastYear;  // the walk fails past it
    bool forward;           // as HolidaySource::stepOverYears takes it
    // Stepping through the 400-year cycle's table: the index past its end, and where it goes on.
    std::int32_t cyclePastEnd;
    std::int32_t cycleWrap;
    int (*stepLayout)(int layout, std::int32_t year);
    // The day of the n-th counted day of a month's mask, in walk order.
    std::uint16_t (*nth)(std::uint32_t mask, std::int64_t n);
    std::optional<WalkStart> (*begin)(CalDate start);
};

constexpr Direction kForward{.step = 1,
                             .firstMonth = 1,
                             .lastMonth = 12,
                             .lastYear = MaxYear,
                             .forward = true,
                             .cyclePastEnd = YearsPerCycle,
                             .cycleWrap = 0,
                             .stepLayout = NextYearLayout,
                             .nth = nthFromStart,
                             .begin = beginForward};
constexpr Direction kBackward{.step = -1,
                              .firstMonth = 12,
                              .lastMonth = 1,
                              .lastYear = MinYear,
                              .forward = false,
                              .cyclePastEnd = -1,
                              .cycleWrap = YearsPerCycle - 1,
                              .stepLayout = PreviousYearLayout,
                              .nth = nthFromEnd,
                              .begin = beginBackward};

// Whether `year` is not past `last` in the walk's direction.
template <const Direction& D>
constexpr bool notPast(std::int32_t year, std::int32_t last = D.lastYear) {
    return D.step * (last - year) >= 0;
}

// A year of a walk or a count with its weekday layout, moved together.
struct YearCursor {
    explicit YearCursor(std::int32_t start)
        : year(start), layout(YearLayoutIndex(static_cast<std::uint16_t>(start))) {}

    void jumpTo(std::int32_t to) {
        year = to;
        layout = YearLayoutIndex(static_cast<std::uint16_t>(to));
    }
    template <const Direction& D>
    void step() {
        layout = D.stepLayout(layout, year);
        year += D.step;
    }

    std::int32_t year;
    int layout;
};

// Without holidays whole years count the same under a rule wherever they are: steps over
// 400-year cycles, then over single years from the cycle's table, while more than they hold is
// left to count.
template <const Direction& D>
void stepOverCycles(const CountingRule& rule, YearCursor& at, std::int64_t& left) {
    const std::int32_t from = at.year;
    std::int32_t year = at.year;
    while (left > rule.perCycle() && notPast<D>(year + D.step * (YearsPerCycle - 1))) {
        left -= rule.perCycle();
        year += D.step * YearsPerCycle;  // the same layout
    }
    const std::array<std::int16_t, YearsPerCycle>& perYear = CycleYearDays(rule.skips());
    for (std::int32_t i = year % YearsPerCycle; year != D.lastYear && perYear[i] < left;) {
        left -= perYear[i];
        year += D.step;
        i = i + D.step == D.cyclePastEnd ? D.cycleWrap : i + D.step;
    }
    if (year != from)
        at.jumpTo(year);
}

template <const Direction& D>
WalkResult Walk(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                CalDate start, std::int32_t n) {
    if (n < 0 || !validMonth(start.Month))
        return failure();
    if (n == 0)
        return {true, start, std::nullopt};
    const std::optional<WalkStart> begun = D.begin(start);
    if (!begun)
        return failure();

    const CountingRule rule(skips);
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    YearCursor at(begun->year);  // within 1583..65535 while the walk runs
    std::int32_t month = begun->month;
    std::uint32_t window = begun->window;
    std::int64_t left = n;  // [1, 2^31)
    for (;;) {
        const bool wholeYear = month == D.firstMonth && window == kWholeMonth;
        if (wholeYear && !rule.skipsHolidays())
            stepOverCycles<D>(rule, at, left);
        if (wholeYear && rule.skipsHolidays()) {
            // The years at hand at once, up to the loaded year, whose month counts apart.
            const bool loadedAhead = validMonth(loaded.month) && notPast<D>(at.year, loaded.year);
            const YearRun run = source.stepOverYears(
                at.year, loadedAhead ? loaded.year - D.step : D.lastYear, D.forward, skips, left);
            if (run.next != at.year) {
                left -= run.counted;
                if (!notPast<D>(run.next))
                    return failure();
                at.jumpTo(run.next);
            }
        }
        const YearLayout& days = layouts[at.layout];
        WalkYear holidays(source, loaded, at.year);
        if (wholeYear) {
            const MarkCounts* marked =
                rule.skipsHolidays() ? holidays.wholeYear(days) : &kNoHolidays;
            if (holidays.error)
                return failure(std::move(holidays.error));
            if (marked) {
                const std::int32_t inYear = rule.counted(days.yearDays, *marked);
                if (inYear < left) {
                    left -= inYear;
                    if (at.year == D.lastYear)
                        return failure();
                    at.step<D>();
                    continue;
                }
            }
        }
        for (; month != D.lastMonth + D.step; month += D.step) {
            const MonthMasks& masks = days.months[month - 1];
            MonthDays marked;
            MarkCounts markedKinds;
            if (rule.skipsHolidays() && !holidays.month(month, masks, marked, markedKinds))
                return failure(std::move(holidays.error));
            const std::int64_t inMonth =
                window == kWholeMonth ? rule.counted(days.monthDays[month - 1], markedKinds)
                                      : CountDays(CountedDays(masks, marked, skips) & window);
            if (inMonth >= left)
                return answer(D.nth(CountedDays(masks, marked, skips) & window, left), month,
                              at.year);
            left -= inMonth;
            window = kWholeMonth;
        }
        if (at.year == D.lastYear)
            return failure();
        at.step<D>();
        month = D.firstMonth;
    }
}

}  // namespace

WalkResult WalkForward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                       CalDate start, std::int32_t n) {
    return Walk<kForward>(source, loaded, skips, start, n);
}

WalkResult WalkBackward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                        CalDate start, std::int32_t n) {
    return Walk<kBackward>(source, loaded, skips, start, n);
}

HolidaySource& NoHolidays() {
    class Empty final : public HolidaySource {
    public:
        const HolidayYear* year(std::uint16_t, std::optional<FileError>&) override {
            return &m_empty;
        }
        YearSum sumYears(std::int32_t from, std::int32_t last) override {
            if (last < from)
                return {from, {}};
            return {last + 1, DayCountsOf(PlainYearDays(from, last + 1), MarkCounts{})};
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

    std::int32_t startYear = from.Year;
    std::int32_t month = from.Month;
    bool onFirstMonth = true;
    if (startYear < MinYear) {
        // Months before 1583 count nothing; the first month is counted even past the end month.
        if (endKey < kFirstCountedKey)
            return {};
        startYear = MinYear;
        month = 1;
        onFirstMonth = false;
    }
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    YearCursor at(startYear);  // [1583, 65536]; 65536 ends the count by its key
    RangeCounts result;
    for (;;) {
        const YearLayout& days = layouts[at.layout];
        WalkYear holidays(source, loaded, at.year);
        // A whole year, also the last one when the count ends on 31 December.
        const bool toEndOfYear =
            at.year < to.Year || (at.year == to.Year && to.Month == 12 && to.Day >= 31);
        if (month == 1 && toEndOfYear && (!onFirstMonth || from.Day <= 1)) {
            const bool loadedInside =
                validMonth(loaded.month) && loaded.year >= at.year && loaded.year < to.Year;
            const YearSum sum =
                source.sumYears(at.year, (loadedInside ? loaded.year : to.Year) - 1);
            if (sum.next != at.year) {
                result.counts += sum.counts;
                onFirstMonth = false;
                at.jumpTo(sum.next);
                continue;
            }
            const MarkCounts* marked = holidays.wholeYear(days);
            if (holidays.error)
                return {DayCounts{}, std::move(holidays.error)};
            if (marked) {
                result.counts += DayCountsOf(days.yearDays, *marked);
                onFirstMonth = false;
                at.step<kForward>();
                continue;
            }
        }
        for (; month <= 12; ++month) {
            const std::int32_t key = at.year * 100 + month;
            if (!onFirstMonth && key > endKey)
                return result;
            const std::int32_t length =
                MonthLength(static_cast<std::uint16_t>(at.year), static_cast<std::uint16_t>(month));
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
        at.step<kForward>();
        month = 1;
    }
}

}  // namespace trimelan
