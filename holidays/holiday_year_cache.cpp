#include "holidays/holiday_year_cache.h"

#include "toolkit/date.h"

#include <algorithm>

namespace trimelan {

namespace {

const HolidayYear kNoHolidays{};

bool noneMarked(const YearDays& days) {
    return std::all_of(days.begin(), days.end(),
                       [](const MonthDays& d) { return d == MonthDays{}; });
}

}  // namespace

void HolidayYearCache::setLocation(std::string_view dir, std::string_view ext) {
    if (dir == m_dir && ext == m_ext)
        return;
    m_dir = dir;
    m_ext = ext;
    for (std::unique_ptr<Chunk>& chunk : m_chunks)
        chunk.reset();
}

void HolidayYearCache::setShippedDirs(const ShippedDirs& dirs) {
    if (dirs == m_shipped)
        return;
    m_shipped = dirs;
    for (std::unique_ptr<Chunk>& chunk : m_chunks)
        chunk.reset();
}

void HolidayYearCache::startRound() {
    ++m_round;
    m_yearsWithoutFile.clear();
}

void HolidayYearCache::beginWalk() {
    if (m_snapshots == 0)
        startRound();
}

void HolidayYearCache::beginSnapshot() {
    if (m_snapshots++ == 0)
        startRound();
}

void HolidayYearCache::noteYearWithoutFile(std::uint16_t year) {
    if (std::find(m_yearsWithoutFile.begin(), m_yearsWithoutFile.end(), year) ==
        m_yearsWithoutFile.end())
        m_yearsWithoutFile.push_back(year);
}

void HolidayYearCache::endSnapshot() {
    if (m_snapshots > 0)
        --m_snapshots;
}

HolidayYearCache::Entry& HolidayYearCache::entry(std::uint16_t year) {
    std::unique_ptr<Chunk>& chunk = m_chunks[year / kChunkYears];
    if (!chunk)
        chunk = std::make_unique<Chunk>();
    return (*chunk)[year % kChunkYears];
}

void HolidayYearCache::store(Entry& entry, const FileStamp& stamp, std::uint16_t year,
                             const YearDays& holidays) {
    entry.checkedInRound = m_round;
    entry.stamp = stamp;
    entry.error.reset();
    entry.withoutFile = false;
    if (noneMarked(holidays)) {
        entry.own.reset();
        entry.holidays = &kNoHolidays;
    } else {
        entry.own = std::make_unique<const HolidayYear>(MakeHolidayYear(year, holidays));
        entry.holidays = entry.own.get();
    }
    entry.counted = {};
    entry.days = {};
    if (year < MinYear)
        return;
    const YearLayout& layout = YearLayouts()[YearLayoutIndex(year)];
    const MarkCounts& marked = entry.holidays->year;
    for (std::size_t weekends = 0; weekends < entry.counted.size(); ++weekends) {
        const CountingRule rule(static_cast<DaySkips>(SkipHolidays | weekends << 1));
        entry.counted[weekends] = static_cast<std::int16_t>(rule.counted(layout.yearDays, marked));
    }
    entry.days = DayCountsOf(layout.yearDays, marked);
}

YearRun HolidayYearCache::stepOverYears(std::int32_t from, std::int32_t last, bool forward,
                                        DaySkips skips, std::int64_t left) {
    const std::size_t weekends = (skips & (SkipSaturdays | SkipSundays)) >> 1;
    const std::int32_t step = forward ? 1 : -1;
    std::int64_t counted = 0;
    std::int32_t year = from;
    for (; forward ? year <= last : year >= last; year += step) {
        const Entry* found = current(year);
        if (!found || counted + found->counted[weekends] >= left)
            break;
        counted += found->counted[weekends];
    }
    return {year, counted};
}

YearSum HolidayYearCache::sumYears(std::int32_t from, std::int32_t last) {
    YearSum sum{from, {}};
    for (; sum.next <= last; ++sum.next) {
        const Entry* found = current(sum.next);
        if (!found)
            break;
        sum.counts += found->days;
    }
    return sum;
}

const HolidayYear* HolidayYearCache::check(std::uint16_t year, std::optional<FileError>& error) {
    Entry& found = entry(year);
    const bool known = found.checkedInRound != 0;
    if (known && found.checkedInRound == m_round) {
        // Only a file that could not be read gets here within its round.
        error = found.error;
        return nullptr;
    }
    const std::string path = m_dir + HolidayFileNameFor(year, m_ext);
    // The stamp is taken before the read: a change in between leaves an older stamp with newer
    // lines, which the next round reads again, never the other way round.
    const FileStamp stamp = StatFile(path);
    if (known && found.holidays && found.stamp == stamp) {
        found.checkedInRound = m_round;
        if (found.withoutFile)
            noteYearWithoutFile(year);
        return found.holidays;
    }
    ReadResult read = ReadTextLines(path, SizeLimit::SmallFile);
    if (read.status == ReadStatus::Missing)
        read = ReadShippedYear(m_shipped, year);
    if (read.status == ReadStatus::Failed) {
        // Kept for the round only: a file made readable again keeps its stamp, so the next
        // round reads it again whatever the stamp says.
        store(found, FileStamp{}, year, YearDays{});
        found.holidays = nullptr;
        found.error = read.error;
        error = std::move(read.error);
        return nullptr;
    }
    if (read.status == ReadStatus::Ok) {
        store(found, stamp, year, ReadYearDays(read.lines, year));
    } else {
        store(found, FileStamp{}, year, YearDays{});
        found.withoutFile = true;
        noteYearWithoutFile(year);
    }
    return found.holidays;
}

void HolidayYearCache::remember(std::uint16_t year, const FileStamp& stamp, const YearDays& days,
                                bool withoutFile) {
    Entry& remembered = entry(year);
    store(remembered, stamp, year, days);
    remembered.withoutFile = withoutFile;
}

void HolidayYearCache::forget(std::uint16_t year) {
    entry(year) = Entry{};
}

}  // namespace trimelan
