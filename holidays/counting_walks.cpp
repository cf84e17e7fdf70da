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
// in the loaded month the calendar's own marks.
class WalkYear {
public:
    WalkYear(HolidaySource& source, const LoadedMonthHolidays& loaded, std::int32_t year)
        : m_source(source),
          m_loaded(loaded),
          m_year(static_cast<std::uint16_t>(year)),
          m_loadedMonth(year == loaded.year && validMonth(loaded.month) ? loaded.month : 0) {}

    // The loaded month when it is in this year, else 0.
    std::int32_t loadedMonth() const { return m_loadedMonth; }

    // The days of a month by kind and their counts; false when they could not be had (error is
    // then set).
    bool month(std::int32_t month, const MonthMasks& masks, MonthDays& days, MarkCounts& kinds) {
        if (month == m_loadedMonth) {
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
        kinds = file->month(month);
        return true;
    }

    // The counts of the whole year. nullptr when they could not be had (error set), or when the
    // loaded month's could not be read (error not set): the year must then be taken month by
    // month, so that only a walk that reaches that month fails.
    const MarkCounts* wholeYear(const YearLayout& layout) {
        if (m_loadedMonth != 0 && m_loaded.unreadable)
            return nullptr;
        const HolidayYear* file = fromFile();
        if (!file || m_loadedMonth == 0)
            return file ? &file->year : nullptr;
        m_withLoadedMonth = file->year;
        m_withLoadedMonth -= file->month(m_loadedMonth);
        m_withLoadedMonth += CountMarks(layout.months[m_loadedMonth - 1], m_loaded.days);
        return &m_withLoadedMonth;
    }

    // The year's file (nullptr with error set when it could not be had).
    const HolidayYear* fromFile() {
        if (!m_asked) {
            m_asked = true;
            m_file = m_source.year(m_year, error);
        }
        return m_file;
    }

    std::optional<FileError> error;

private:
    HolidaySource& m_source;
    const LoadedMonthHolidays& m_loaded;
    std::uint16_t m_year;
    std::int32_t m_loadedMonth;
    bool m_asked = false;
    const HolidayYear* m_file = nullptr;
    MarkCounts m_withLoadedMonth;
};

// A year without any marked day, for the rules that skip no holiday.
const HolidayYear kUnmarkedYear{};

// Whether `day` is the last day of a month with these masks.
bool lastDayOf(const MonthMasks& masks, std::int32_t day) {
    return (masks.days >> day) <= 1;
}

// The days of every kind in the first `month` - 1 months of a year and days 1..day - 1 of month
// `month` (day 1..the month's length + 1).
DayCounts countsBefore(const YearLayout& layout, const HolidayYear& file, std::int32_t month,
                       std::int32_t day) {
    const auto m = static_cast<std::size_t>(month - 1);
    DayCounts counts = layout.before[m];
    counts += file.before[m];
    if (day > 1)
        AddDayCounts(counts, layout.months[m], file.days[m], DayRange(1, day - 1));
    return counts;
}

// The days of every kind from (month1, day1) to (month2, day2) of a year, in order, both days
// in their months: from the prefix sums of its months and the masks of at most two of them.
DayCounts countsOfDays(const YearLayout& layout, const HolidayYear& file, std::int32_t month1,
                       std::int32_t day1, std::int32_t month2, std::int32_t day2) {
    const auto m2 = static_cast<std::size_t>(month2 - 1);
    if (month1 == month2) {
        DayCounts counts;
        AddDayCounts(counts, layout.months[m2], file.days[m2], DayRange(day1, day2));
        return counts;
    }
    DayCounts counts;
    if (lastDayOf(layout.months[m2], day2)) {
        counts = layout.before[m2 + 1];
        counts += file.before[m2 + 1];
    } else {
        counts = countsBefore(layout, file, month2, day2 + 1);
    }
    counts -= countsBefore(layout, file, month1, day1);
    return counts;
}

// Adds the days (month1, day1) .. (month2, day2) of one year to `counts`, as the month-by-month
// count would: the loaded month by the calendar's own days, the other months by the file, asked
// in the order the days come so that the first failure is the same. False on a failure
// (holidays.error is then set).
bool addDaysOfYear(WalkYear& holidays, const YearLayout& layout, DayCounts& counts,
                   std::int32_t month1, std::int32_t day1, std::int32_t month2, std::int32_t day2) {
    const std::int32_t loaded = holidays.loadedMonth();
    if (loaded < month1 || loaded > month2) {
        const HolidayYear* file = holidays.fromFile();
        if (!file)
            return false;
        counts += countsOfDays(layout, *file, month1, day1, month2, day2);
        return true;
    }
    if (month1 < loaded) {
        const HolidayYear* file = holidays.fromFile();
        if (!file)
            return false;
        const std::int32_t length = 31 - std::countl_zero(layout.months[loaded - 2].days);
        counts += countsOfDays(layout, *file, month1, day1, loaded - 1, length);
    }
    const MonthMasks& masks = layout.months[loaded - 1];
    MonthDays days;
    MarkCounts kinds;
    if (!holidays.month(loaded, masks, days, kinds))
        return false;
    AddDayCounts(counts, masks, days,
                 DayRange(month1 == loaded ? day1 : 1, month2 == loaded ? day2 : 31));
    if (month2 > loaded) {
        const HolidayYear* file = holidays.fromFile();
        if (!file)
            return false;
        counts += countsOfDays(layout, *file, loaded + 1, 1, month2, day2);
    }
    return true;
}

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

// Without holidays whole years count the same under a rule wherever they are: whole 400-year
// cycles, then the single years found by halving over the cycle's prefix sums, while more than
// they hold is left to count and before the walk's last year. The cursor never passes the last
// year: a walk that needs more fails there.
template <const Direction& D>
void stepOverCycles(const CountingRule& rule, YearCursor& at, std::int64_t& left) {
    const std::int32_t from = at.year;
    const std::int64_t beforeLast = D.step * (D.lastYear - from);  // years before the last one
    const std::int64_t cycles = std::min((left - 1) / rule.perCycle(), beforeLast / YearsPerCycle);
    left -= cycles * rule.perCycle();
    const auto year = static_cast<std::int32_t>(from + D.step * cycles * YearsPerCycle);
    // The days of the k years from `year` on in walk order; the most of them below `left`, fewer
    // than a cycle.
    const CyclePrefixSums& prefix = CycleCountedBefore(rule.skips());
    const std::int32_t edge = D.forward ? year : year + 1;
    const std::int64_t atEdge = PlainCountedBefore(prefix, edge);
    const auto taken = [&](std::int64_t k) {
        const auto y = static_cast<std::int32_t>(k);
        return D.forward ? PlainCountedBefore(prefix, edge + y) - atEdge
                         : atEdge - PlainCountedBefore(prefix, edge - y);
    };
    std::int64_t low = 0;  // taken(low) < left
    std::int64_t high =
        std::min<std::int64_t>(beforeLast - cycles * YearsPerCycle, YearsPerCycle) + 1;
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        if (taken(mid) < left)
            low = mid;
        else
            high = mid;
    }
    left -= taken(low);
    const auto to = static_cast<std::int32_t>(year + D.step * low);
    if (to != from)
        at.jumpTo(to);
}

// A walk through the months of a year from `month`, with the days `window` of it on, to
// `lastMonth` in walk order, none of them the loaded month: the answer when it falls in them, or
// nothing, with their counted days taken from `left`. The months are found from the prefix sums
// of the year's counts; only the month of the start and that of the answer are looked at day by
// day.
template <const Direction& D>
std::optional<WalkResult> walkInYear(const CountingRule& rule, const YearLayout& layout,
                                     const HolidayYear& file, std::int32_t year, std::int32_t month,
                                     std::uint32_t window, std::int32_t lastMonth,
                                     std::int64_t& left) {
    const DaySkips skips = rule.skips();
    // The days the rule counts in the first k months (a rule that skips no holiday walks through
    // a year without marks).
    const std::size_t weekends = (skips & (SkipSaturdays | SkipSundays)) >> 1;
    const std::array<std::int16_t, 13>& plain = layout.countedBefore[weekends];
    const std::array<std::int16_t, 13>& marked = file.markedBefore[weekends];
    const auto inMonths = [&](std::int32_t k) -> std::int64_t {
        const auto i = static_cast<std::size_t>(k);
        return plain[i] + marked[i];
    };
    const auto counted = [&](std::int32_t m) {
        const auto i = static_cast<std::size_t>(m - 1);
        return CountedDays(layout.months[i], file.days[i], skips);
    };
    const std::uint32_t first = counted(month) & window;
    const std::int64_t inFirst = CountDays(first);
    if (inFirst >= left)
        return answer(D.nth(first, left), month, year);
    left -= inFirst;
    std::int32_t found = 0;
    if (D.forward) {
        const std::int64_t start = inMonths(month);
        const std::int64_t rest = inMonths(lastMonth) - start;
        if (rest < left) {
            left -= rest;
            return std::nullopt;
        }
        found = month + 1;
        while (inMonths(found) - start < left)
            ++found;
        left -= inMonths(found - 1) - start;
    } else {
        const std::int64_t end = inMonths(month - 1);
        const std::int64_t rest = end - inMonths(lastMonth - 1);
        if (rest < left) {
            left -= rest;
            return std::nullopt;
        }
        found = month - 1;
        while (end - inMonths(found - 1) < left)
            --found;
        left -= end - inMonths(found);
    }
    return answer(D.nth(counted(found), left), found, year);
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
    // Past a year's last month: to the first month of the next year; false after the last year.
    const auto toNextYear = [&] {
        if (at.year == D.lastYear)
            return false;
        at.step<D>();
        month = D.firstMonth;
        window = kWholeMonth;
        return true;
    };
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
        if (holidays.loadedMonth() == 0 || !rule.skipsHolidays()) {
            const HolidayYear* file = &kUnmarkedYear;
            if (rule.skipsHolidays() && !(file = holidays.fromFile()))
                return failure(std::move(holidays.error));
            if (std::optional<WalkResult> found =
                    walkInYear<D>(rule, days, *file, at.year, month, window, D.lastMonth, left))
                return *found;
            if (!toNextYear())
                return failure();
            continue;
        }
        // The loaded month's year: the months before the loaded one and those after it from the
        // file's prefix sums, the loaded month from the calendar's own days, in walk order, so
        // that a walk fails where it failed month by month.
        if (wholeYear) {
            const MarkCounts* marked =
                rule.skipsHolidays() ? holidays.wholeYear(days) : &kNoHolidays;
            if (holidays.error)
                return failure(std::move(holidays.error));
            if (marked) {
                const std::int32_t inYear = rule.counted(days.yearDays, *marked);
                if (inYear < left) {
                    left -= inYear;
                    if (!toNextYear())
                        return failure();
                    continue;
                }
            }
        }
        const std::int32_t loadedMonth = holidays.loadedMonth();
        const auto fromTheFile = [&](std::int32_t lastMonth) -> std::optional<WalkResult> {
            const HolidayYear* file = holidays.fromFile();
            if (!file)
                return failure(std::move(holidays.error));
            return walkInYear<D>(rule, days, *file, at.year, month, window, lastMonth, left);
        };
        if (D.step * (loadedMonth - month) > 0) {
            if (std::optional<WalkResult> found = fromTheFile(loadedMonth - D.step))
                return *found;
            month = loadedMonth;
            window = kWholeMonth;
        }
        if (month == loadedMonth) {
            const MonthMasks& masks = days.months[month - 1];
            MonthDays marked;
            MarkCounts markedKinds;
            if (!holidays.month(month, masks, marked, markedKinds))
                return failure(std::move(holidays.error));
            const std::uint32_t counted = CountedDays(masks, marked, skips) & window;
            const std::int64_t inMonth = window == kWholeMonth
                                             ? rule.counted(days.monthDays[month - 1], markedKinds)
                                             : CountDays(counted);
            if (inMonth >= left)
                return answer(D.nth(counted, left), month, at.year);
            left -= inMonth;
            month += D.step;
            window = kWholeMonth;
        }
        if (month != D.lastMonth + D.step) {
            if (std::optional<WalkResult> found = fromTheFile(D.lastMonth))
                return *found;
        }
        if (!toNextYear())
            return failure();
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
        std::int32_t addYears(std::int32_t from, std::int32_t last, DayCounts& counts) override {
            if (last < from)
                return from;
            counts += DayCountsOf(PlainYearDays(from, last + 1), MarkCounts{});
            return last + 1;
        }

    private:
        HolidayYear m_empty;
    };
    static Empty none;
    return none;
}

namespace {

// Whether `day` is a day of the month with these masks.
bool dayOfMonth(const MonthMasks& masks, std::uint16_t day) {
    return day >= 1 && day <= 31 && ((masks.days >> day) & 1u) != 0;
}

// Two days of the calendar from 1583 on, the first not after the second, added to `counts`: the
// end years and the loaded year by their months' prefix sums, the years between by the source's
// sums. False, with the error, when a year stopped it.
bool addInOrder(HolidaySource& source, const LoadedMonthHolidays& loaded, CalDate from, CalDate to,
                const YearLayout& firstYear, const YearLayout& lastYear, DayCounts& counts,
                std::optional<FileError>& error) {
    const auto addYear = [&](std::int32_t year, const YearLayout& layout, std::int32_t month1,
                             std::int32_t day1, std::int32_t month2, std::int32_t day2) {
        WalkYear holidays(source, loaded, year);
        if (addDaysOfYear(holidays, layout, counts, month1, day1, month2, day2))
            return true;
        error = std::move(holidays.error);
        return false;
    };
    if (from.Year == to.Year)
        return addYear(from.Year, firstYear, from.Month, from.Day, to.Month, to.Day);
    if (!addYear(from.Year, firstYear, from.Month, from.Day, 12, 31))
        return false;
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    for (std::int32_t year = from.Year + 1; year < to.Year;) {
        // The years at hand at once, up to the loaded year, whose month counts apart.
        const bool loadedAhead =
            validMonth(loaded.month) && loaded.year >= year && loaded.year < to.Year;
        const std::int32_t next =
            source.addYears(year, (loadedAhead ? loaded.year : to.Year) - 1, counts);
        if (next != year) {
            year = next;
            continue;
        }
        if (!addYear(year, layouts[YearLayoutIndex(static_cast<std::uint16_t>(year))], 1, 1, 12,
                     31))
            return false;
        ++year;
    }
    return addYear(to.Year, lastYear, 1, 1, to.Month, to.Day);
}

// The count of addInOrder; on a failure no days and the year's error.
RangeCounts countInOrder(HolidaySource& source, const LoadedMonthHolidays& loaded, CalDate from,
                         CalDate to, const YearLayout& firstYear, const YearLayout& lastYear) {
    DayCounts counts;
    std::optional<FileError> error;
    if (!addInOrder(source, loaded, from, to, firstYear, lastYear, counts, error))
        return {DayCounts{}, std::move(error)};
    return {counts, std::nullopt};
}

}  // namespace

RangeCounts CountRange(HolidaySource& source, const LoadedMonthHolidays& loaded, CalDate from,
                       CalDate to) {
    if (!validMonth(from.Month) || !validMonth(to.Month))
        return {};
    const std::array<YearLayout, YearLayoutCount>& layouts = YearLayouts();
    if (from.Year >= MinYear && DateKey(from) <= DateKey(to)) {
        const YearLayout& firstYear = layouts[YearLayoutIndex(from.Year)];
        const YearLayout& lastYear = layouts[YearLayoutIndex(to.Year)];
        if (dayOfMonth(firstYear.months[from.Month - 1], from.Day) &&
            dayOfMonth(lastYear.months[to.Month - 1], to.Day))
            return countInOrder(source, loaded, from, to, firstYear, lastYear);
    }
    // Dates out of order, days outside their months and the years before 1583, month by month.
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
            const std::int32_t next =
                source.addYears(at.year, (loadedInside ? loaded.year : to.Year) - 1, result.counts);
            if (next != at.year) {
                onFirstMonth = false;
                at.jumpTo(next);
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
