#include "holidays/holiday_year_cache.h"

#include "toolkit/date.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>

namespace trimelan {

namespace {

// Shared by the entries of years without marks, which point here instead of allocating a
// HolidayYear of their own.
const HolidayYear kNoHolidays{};

bool noneMarked(const YearDays& days) {
    return std::all_of(days.begin(), days.end(),
                       [](const MonthDays& d) { return d == MonthDays{}; });
}

}  // namespace

// Setting the same location again keeps the cache. A real change frees the chunks, so pointers
// that year() gave out before are dead afterwards.
void HolidayYearCache::setLocation(std::string_view dir, std::string_view ext) {
    if (dir == m_dir && ext == m_ext)
        return;
    m_dir = dir;
    m_ext = ext;
    // Round 0 never matches, because m_round starts at 1 and only rises.
    m_index.round = 0;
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

// Old entries keep their contents, so check() can often renew one by its stamp alone. The list of
// years without a file belongs to one round and is gathered anew.
void HolidayYearCache::startRound() {
    ++m_round;
    m_yearsWithoutFile.clear();
}

void HolidayYearCache::beginWalk() {
    if (m_snapshots == 0)
        startRound();
}

// Only the step from 0 to 1 open snapshots starts a round; a nested snapshot goes on with the
// entries and index of the outer one.
void HolidayYearCache::beginSnapshot() {
    if (m_snapshots++ == 0)
        startRound();
}

// Adds first..last and merges it with the spans it overlaps or touches. With 1990..1995 and
// 2000..2005 noted, adding 1996..1999 touches both, so both are erased and 1990..2005 takes their
// place.
void HolidayYearCache::noteYearsWithoutFile(std::int32_t first, std::int32_t last) {
    // Kept sorted, apart and not touching: the walks of a snapshot meet the same years again
    // and again, and then only the search runs and nothing grows.
    std::vector<YearSpan>& spans = m_yearsWithoutFile;
    // The first span that does not end at least one free year before `first`; earlier ones can
    // neither overlap nor touch.
    auto it = std::lower_bound(spans.begin(), spans.end(), first,
                               [](const YearSpan& s, std::int32_t y) { return s.last + 1 < y; });
    if (it != spans.end() && it->first <= first && it->last >= last)
        return;
    auto end = it;
    std::int32_t from = first;
    std::int32_t to = last;
    for (; end != spans.end() && end->first <= last + 1; ++end) {
        from = std::min<std::int32_t>(from, end->first);
        to = std::max<std::int32_t>(to, end->last);
    }
    it = spans.erase(it, end);
    spans.insert(it, {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to)});
}

void HolidayYearCache::noteGaps(const FolderIndex& index, std::int32_t first, std::int32_t last) {
    // Outside the index no year has a file that can be read (a step never takes one that
    // cannot); inside it, the runs without a file that meet first..last. The spans are kept
    // sorted, whatever the order they are noted in.
    if (first < index.first)
        noteYearsWithoutFile(first, std::min(last, index.first - 1));
    if (last >= index.end)
        noteYearsWithoutFile(std::max(first, index.end), last);
    noteRuns(index.unlisted, first, last);
}

void HolidayYearCache::noteRuns(const std::vector<YearSpan>& runs, std::int32_t first,
                                std::int32_t last) {
    for (auto run = std::lower_bound(runs.begin(), runs.end(), first,
                                     [](const YearSpan&r, std::int32_t y) { return r.last < y; });
         run != runs.end() && run->first <= last; ++run)
        noteYearsWithoutFile(std::max<std::int32_t>(first, run->first),
                             std::min<std::int32_t>(last, run->last));
}

// The round number stays, so entries checked in the snapshot remain current until the next walk or
// snapshot begins. The test keeps an unpaired call from making the count negative.
void HolidayYearCache::endSnapshot() {
    if (m_snapshots > 0)
        --m_snapshots;
}

// Year 2024 is slot 232 of chunk 7, as 7 * 256 + 232 = 2024. A new chunk holds entries with round
// 0, which count as not known.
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
    fill(entry, year, holidays);
}

void HolidayYearCache::fill(Entry& entry, std::uint16_t year, const YearDays& holidays) {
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

namespace {

// The years that have a file in the folder: the names that HolidayFileNameFor gives them ("YE",
// the year without leading zeros, ".", the extension). Read with readdir and parsed in place:
// a folder of thousands of years is listed at the start of a batch. Stops after more than
// `most`, unsorted then.
std::vector<std::int32_t> yearsWithFiles(const std::string& dir, std::string_view ext,
                                         std::size_t most) {
    const std::string suffix = "." + std::string(ext.empty() ? "cnv" : ext);
    std::vector<std::int32_t> years;
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder)
        return years;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with("YE") || name.size() < 3 || name[2] == '0')
            continue;
        std::uint32_t year = 0;
        const char* digits = name.data() + 2;
        const auto [stop, error] = std::from_chars(digits, name.data() + name.size(), year);
        if (error != std::errc() || year < MinYear || year > MaxYear)
            continue;
        if (name.substr(static_cast<std::size_t>(stop - name.data())) != suffix)
            continue;
        years.push_back(static_cast<std::int32_t>(year));
        if (years.size() > most)
            break;
    }
    ::closedir(folder);
    std::sort(years.begin(), years.end());
    return years;
}

}  // namespace

const HolidayYearCache::FolderIndex* HolidayYearCache::buildFolderIndex() {
    m_index =
        makeFolderIndex(listYears(m_dir, m_ext, m_shipped), [&](std::uint16_t y) -> const Entry* {
            std::optional<FileError> error;
            return year(y, error) ? current(y) : nullptr;
        });
    m_index.round = m_round;
    return &m_index;
}

std::vector<std::int32_t> HolidayYearCache::listYears(const std::string& dir, std::string_view ext,
                                                      const ShippedDirs& shipped,
                                                      std::size_t most) {
    std::vector<std::int32_t> listed = yearsWithFiles(dir, ext, most);
    for (const std::string& shippedDir : shipped) {
        if (listed.size() > most)
            break;
        const std::vector<std::int32_t> years = yearsWithFiles(shippedDir, "", most);
        listed.insert(listed.end(), years.begin(), years.end());
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    return listed;
}

HolidayYearCache::FolderIndex HolidayYearCache::makeFolderIndex(
    const std::vector<std::int32_t>& listed,
    const std::function<const Entry*(std::uint16_t)>& lookup) {
    FolderIndex index;
    std::int32_t first = MaxYear + 1;
    std::int32_t last = MinYear - 1;
    // The entries of the years with a file of their own or a shipped one.
    std::vector<const Entry*> entries;
    entries.reserve(listed.size());
    for (const std::int32_t y : listed) {
        entries.push_back(lookup(static_cast<std::uint16_t>(y)));
        if (!entries.back()) {
            index.unreadable.push_back(y);
            continue;
        }
        first = std::min(first, y);
        last = std::max(last, y);
    }
    if (last < first)
        first = last = MinYear;
    index.first = first;
    index.end = last + 1;
    index.before.assign(static_cast<std::size_t>(index.end - index.first) + 1, {});
    auto listedYear = listed.begin();
    auto listedEntry = entries.begin();
    for (std::int32_t y = first; y < index.end; ++y) {
        const std::size_t i = static_cast<std::size_t>(y - first);
        YearsBefore& next = index.before[i + 1];
        next = index.before[i];
        while (listedYear != listed.end() && *listedYear < y) {
            ++listedYear;
            ++listedEntry;
        }
        const Entry* found = nullptr;
        if (listedYear != listed.end() && *listedYear == y) {
            ++next.listed;
            found = *listedEntry;
        } else if (!index.unlisted.empty() && index.unlisted.back().last + 1 == y)
            index.unlisted.back().last = static_cast<std::uint16_t>(y);
        else
            index.unlisted.push_back(
                {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(y)});
        if (found) {
            for (std::size_t weekends = 0; weekends < 4; ++weekends)
                next.counted[weekends] += found->counted[weekends];
            next.days += found->days;
            continue;
        }
        // No file, or one that cannot be read: nothing marked.
        for (std::size_t weekends = 0; weekends < 4; ++weekends)
            next.counted[weekends] +=
                CycleYearDays(static_cast<DaySkips>(weekends << 1))[y % YearsPerCycle];
        next.days += DayCountsOf(
            YearLayouts()[YearLayoutIndex(static_cast<std::uint16_t>(y))].yearDays, MarkCounts{});
    }
    for (std::size_t weekends = 0; weekends < 4; ++weekends) {
        const auto skips = static_cast<DaySkips>(weekends << 1);
        index.plainYearsPerDay[weekends] =
            double{YearsPerCycle} / static_cast<double>(CycleCountedBefore(skips)[YearsPerCycle]);
        const double years = index.end - index.first;
        const double days = index.before.back().counted[weekends];
        index.yearsPerDay[weekends] = days > 0 ? years / days : index.plainYearsPerDay[weekends];
    }
    return index;
}

// Extends the prefix sums beyond the index with unmarked years. Before index.first the result is
// negative, so the difference of two positions is still the days between them.
std::int64_t HolidayYearCache::countedOutside(const FolderIndex& index,
                                              const CyclePrefixSums& plain, std::size_t weekends,
                                              std::int32_t year) {
    if (year < index.first)
        return PlainCountedBefore(plain, year) - PlainCountedBefore(plain, index.first);
    return index.before.back().counted[weekends] + PlainCountedBefore(plain, year) -
           PlainCountedBefore(plain, index.end);
}

DayCounts HolidayYearCache::daysBefore(const FolderIndex& index, std::int32_t year) {
    if (year >= index.first && year <= index.end)
        return index.before[static_cast<std::size_t>(year - index.first)].days;
    if (year < index.first) {
        DayCounts days;
        days -= DayCountsOf(PlainYearDays(year, index.first), MarkCounts{});
        return days;
    }
    DayCounts days = index.before.back().days;
    days += DayCountsOf(PlainYearDays(index.end, year), MarkCounts{});
    return days;
}

YearRun HolidayYearCache::stepOverYears(std::int32_t from, std::int32_t last, bool forward,
                                        DaySkips skips, std::int64_t left) {
    const std::size_t weekends = (skips & (SkipSaturdays | SkipSundays)) >> 1;
    if (m_shared && m_snapshots > 0)
        return stepOverShared(from, last, forward, weekends, left);
    if (const FolderIndex* index = folderIndex())
        return searchIndex(*index, from, last, forward, weekends, left);
    // Outside a snapshot, year by year over the entries checked in this round.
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

// Finds the largest number of years whose counted days stay below `left`. This can be searched by
// halving because the prefix sums never fall as years are added.
YearRun HolidayYearCache::searchIndex(const FolderIndex& index, std::int32_t from,
                                      std::int32_t last, bool forward, std::size_t weekends,
                                      std::int64_t left) {
    // The years that may be taken: up to `last`, and short of a file that cannot be read.
    const std::vector<std::int32_t>& stops = index.unreadable;
    std::int64_t available = 0;
    if (forward) {
        const auto stop = std::lower_bound(stops.begin(), stops.end(), from);
        // If 2010 is unreadable, a walk from 2005 to 2020 may take the five years up to 2009. If
        // `from` itself is unreadable, none are available.
        const std::int32_t limit = stop == stops.end() ? last : std::min(last, *stop - 1);
        available = std::max<std::int64_t>(0, limit - from + 1);
    } else {
        const auto stop = std::upper_bound(stops.begin(), stops.end(), from);
        const std::int32_t limit =
            stop == stops.begin() ? last : std::max(last, *std::prev(stop) + 1);
        available = std::max<std::int64_t>(0, from - limit + 1);
    }
    // The days of the first k years in walk order; the most years whose days stay below `left`.
    const CyclePrefixSums& plain = CycleCountedBefore(static_cast<DaySkips>(weekends << 1));
    // A sum covers the years before its position, so a backward walk, which includes `from`, is
    // measured from the position after it.
    const std::int32_t edge = forward ? from : from + 1;
    const std::int64_t atEdge = countedBefore(index, plain, weekends, edge);
    const auto taken = [&](std::int64_t k) {
        const auto y = static_cast<std::int32_t>(k);
        return forward ? countedBefore(index, plain, weekends, edge + y) - atEdge
                       : atEdge - countedBefore(index, plain, weekends, edge - y);
    };
    // The limit is tested first, so a probe that overshoots the available years simply fails.
    const auto below = [&](std::int64_t k) { return k <= available && taken(k) < left; };
    // Years count much the same: the search starts where the average puts the answer and
    // widens its steps from there, then halves. below(low) holds, below(high) does not.
    std::int64_t low = 0;
    std::int64_t high = 0;
    // The years of the index at its own rate, the rest at the cycle's.
    const std::int64_t inIndex = std::max(0, forward ? index.end - edge : edge - index.first);
    const std::int64_t daysInIndex = inIndex == 0 ? 0 : taken(inIndex);
    const double estimate =
        daysInIndex >= left
            ? static_cast<double>(left - 1) * index.yearsPerDay[weekends]
            : static_cast<double>(inIndex) +
                  static_cast<double>(left - 1 - daysInIndex) * index.plainYearsPerDay[weekends];
    const std::int64_t guess = std::min(available, static_cast<std::int64_t>(estimate));
    // From a guess of 10 with the answer 15, the probes 11 and 13 hold and 17 fails; halving
    // between 13 and 17 then ends at 15.
    if (below(guess)) {
        low = guess;
        std::int64_t step = 1;
        for (; below(low + step); step *= 2)
            low += step;
        high = low + step;
    } else {
        high = guess;
        std::int64_t step = 1;
        for (; high - step > 0 && !below(high - step); step *= 2)
            high -= step;
        low = std::max<std::int64_t>(0, high - step);
    }
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        if (below(mid))
            low = mid;
        else
            high = mid;
    }
    const auto years = static_cast<std::int32_t>(low);
    // With no year taken the range would run backwards, so nothing is noted.
    if (years > 0) {
        if (forward)
            noteUnlisted(index, from, from + years - 1);
        else
            noteUnlisted(index, from - years + 1, from);
    }
    return {forward ? from + years : from - years, taken(low)};
}

std::int32_t HolidayYearCache::addIndexYears(const FolderIndex& index, std::int32_t from,
                                             std::int32_t last, DayCounts& counts) {
    const std::vector<std::int32_t>& stops = index.unreadable;
    const auto stop = std::lower_bound(stops.begin(), stops.end(), from);
    const std::int32_t limit = stop == stops.end() ? last : std::min(last, *stop - 1);
    if (limit < from)
        return from;
    if (from >= index.first && limit < index.end) {
        const auto at = static_cast<std::size_t>(from - index.first);
        counts += index.before[at + static_cast<std::size_t>(limit - from) + 1].days;
        counts -= index.before[at].days;
    } else {
        counts += daysBefore(index, limit + 1);
        counts -= daysBefore(index, from);
    }
    noteUnlisted(index, from, limit);
    return limit + 1;
}

std::int32_t HolidayYearCache::addYears(std::int32_t from, std::int32_t last, DayCounts& counts) {
    if (m_shared && m_snapshots > 0)
        return addShared(from, last, counts);
    if (const FolderIndex* index = folderIndex())
        return addIndexYears(*index, from, last, counts);
    std::int32_t next = from;
    for (; next <= last; ++next) {
        const Entry* found = current(next);
        if (!found)
            break;
        counts += found->days;
    }
    return next;
}

// Reached when current() found nothing usable: the entry is unknown, from an earlier round, or
// failed in this one.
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
        // The list was emptied when the round began, so the year must be noted again although no
        // file is read.
        if (found.withoutFile)
            noteYearWithoutFile(year);
        return found.holidays;
    }
    ReadResult read = ReadTextLines(path, SizeLimit::SmallFile);
    // Only a missing file gives way to the shipped folders; one that exists but cannot be read is
    // reported as an error.
    if (read.status == ReadStatus::Missing)
        read = ReadShippedYear(m_shipped, year);
    if (read.status == ReadStatus::Failed) {
        // Kept for the round only: a file made readable again keeps its stamp, so the next
        // round reads it again whatever the stamp says.
        store(found, FileStamp{}, year, YearDays{});
        // store() has just pointed this at the empty year. Null makes current() reject the entry,
        // so later requests in the round come back here for the error.
        found.holidays = nullptr;
        found.error = read.error;
        error = std::move(read.error);
        return nullptr;
    }
    if (read.status == ReadStatus::Ok) {
        // The stamp is that of the path in the main folder even if the lines came from a shipped
        // one, so later rounds compare that path.
        store(found, stamp, year, ReadYearDays(read.lines, year));
    } else {
        store(found, FileStamp{}, year, YearDays{});
        found.withoutFile = true;
        noteYearWithoutFile(year);
    }
    return found.holidays;
}

// The entry counts as checked in the present round, so the next request reads no file. The index
// is dropped because its sums may hold the old days.
void HolidayYearCache::remember(std::uint16_t year, const FileStamp& stamp, const YearDays& days,
                                bool withoutFile) {
    Entry& remembered = entry(year);
    store(remembered, stamp, year, days);
    remembered.withoutFile = withoutFile;
    m_index.round = 0;
}

// An empty entry has round 0, which sends the next request through a full read.
void HolidayYearCache::forget(std::uint16_t year) {
    entry(year) = Entry{};
    m_index.round = 0;
}

bool HolidayYearCache::share(std::shared_ptr<SharedHolidayYears> shared) {
    if (m_shared || !shared || !shared->isFor(m_dir, m_ext, m_shipped))
        return false;
    m_shared = std::move(shared);
    return true;
}

namespace {

// The years a walk over the shared years takes one by one, reading each at its first use: more
// than a walk of a four-digit count of days crosses, so that only a long walk builds the index.
constexpr std::int32_t kYearsOneByOne = 64;

}  // namespace

const HolidayYear* HolidayYearCache::sharedYear(std::uint16_t year,
                                                std::optional<FileError>& error) {
    const Entry& found = m_shared->year(year);
    if (!found.holidays) {
        error = found.error;
        return nullptr;
    }
    if (found.withoutFile)
        noteYearWithoutFile(year);
    return found.holidays;
}

YearRun HolidayYearCache::stepOverShared(std::int32_t from, std::int32_t last, bool forward,
                                         std::size_t weekends, std::int64_t left) {
    if (m_shared->indexBuilt() || m_shared->indexAtOnceWithoutWaiting())
        return searchIndex(m_shared->index(), from, last, forward, weekends, left);
    const std::int32_t step = forward ? 1 : -1;
    const auto past = [&](std::int32_t year) { return forward ? year > last : year < last; };
    std::int64_t counted = 0;
    std::int32_t year = from;
    for (std::int32_t k = 0; k < kYearsOneByOne; ++k, year += step) {
        if (past(year))
            return {year, counted};
        const Entry& found = m_shared->year(static_cast<std::uint16_t>(year));
        if (!found.holidays || counted + found.counted[weekends] >= left)
            return {year, counted};
        counted += found.counted[weekends];
        if (found.withoutFile)
            noteYearWithoutFile(static_cast<std::uint16_t>(year));
    }
    if (past(year))
        return {year, counted};
    const YearRun rest =
        searchIndex(m_shared->index(), year, last, forward, weekends, left - counted);
    return {rest.next, counted + rest.counted};
}

std::int32_t HolidayYearCache::addShared(std::int32_t from, std::int32_t last, DayCounts& counts) {
    if (m_shared->indexBuilt() || m_shared->indexAtOnceWithoutWaiting())
        return addIndexYears(m_shared->index(), from, last, counts);
    std::int32_t year = from;
    for (std::int32_t k = 0; k < kYearsOneByOne; ++k, ++year) {
        if (year > last)
            return year;
        const Entry& found = m_shared->year(static_cast<std::uint16_t>(year));
        if (!found.holidays)
            return year;
        counts += found.days;
        if (found.withoutFile)
            noteYearWithoutFile(static_cast<std::uint16_t>(year));
    }
    if (year > last)
        return year;
    return addIndexYears(m_shared->index(), year, last, counts);
}

SharedHolidayYears::Chunk& SharedHolidayYears::chunk(std::size_t number) {
    if (Chunk* made = m_chunks[number].load(std::memory_order_acquire))
        return *made;
    const std::lock_guard lock(m_chunkMutex);
    if (Chunk* made = m_chunks[number].load(std::memory_order_relaxed))
        return *made;
    m_ownChunks.push_back(std::make_unique<Chunk>());
    m_chunks[number].store(m_ownChunks.back().get(), std::memory_order_release);
    return *m_ownChunks.back();
}

const SharedHolidayYears::Entry& SharedHolidayYears::firstRead(std::uint16_t year) {
    Slot& slot = chunk(year / kChunkYears)[year % kChunkYears];
    if (!slot.ready.load(std::memory_order_acquire))
        load(year, slot);
    return slot.entry;
}

void SharedHolidayYears::load(std::uint16_t year, Slot& slot, bool unlisted) {
    const std::lock_guard lock(m_loading[year % m_loading.size()]);
    if (slot.ready.load(std::memory_order_relaxed))
        return;
    Entry& entry = slot.entry;
    ReadResult read;
    read.status = ReadStatus::Missing;
    if (!unlisted)
        read = ReadTextLines(m_dir + HolidayFileNameFor(year, m_ext), SizeLimit::SmallFile);
    if (read.status == ReadStatus::Missing && !unlisted)
        read = ReadShippedYear(m_shipped, year);
    if (read.status == ReadStatus::Failed) {
        entry.error = std::move(read.error);
    } else {
        HolidayYearCache::fill(
            entry, year,
            read.status == ReadStatus::Ok ? ReadYearDays(read.lines, year) : YearDays{});
        entry.withoutFile = read.status != ReadStatus::Ok;
    }
    m_read.fetch_add(1, std::memory_order_relaxed);
    slot.ready.store(true, std::memory_order_release);
}

bool SharedHolidayYears::indexAtOnce() {
    std::call_once(m_listOnce, [&] {
        // Whether they are few is known at the first names past the limit; the rest of a large
        // folder is listed only for its index, which few batches need.
        std::vector<std::int32_t> listed =
            HolidayYearCache::listYears(m_dir, m_ext, m_shipped, m_indexAtOnceYears);
        m_atOnce = listed.size() <= m_indexAtOnceYears;
        if (m_atOnce) {
            m_listed = std::move(listed);
            chooseDayYears();
        }
        m_listedAll.store(true, std::memory_order_release);
    });
    return m_atOnce;
}

void SharedHolidayYears::readTogether(std::int32_t count, std::atomic<std::int32_t>& next,
                                      const std::function<void(std::int32_t)>& take) {
    for (std::int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed))
        take(i);
}

void SharedHolidayYears::take(std::int32_t y) {
    if (y >= MinYear && y <= MaxYear)
        year(static_cast<std::uint16_t>(y));
}

const SharedHolidayYears::FolderIndex& SharedHolidayYears::index() {
    if (!indexAtOnce()) {
        std::call_once(m_listAllOnce,
                       [&] { m_listed = HolidayYearCache::listYears(m_dir, m_ext, m_shipped); });
    }
    readTogether(static_cast<std::int32_t>(m_listed.size()), m_nextListed,
                 [&](std::int32_t i) { take(m_listed[static_cast<std::size_t>(i)]); });
    std::call_once(m_indexOnce, [&] {
        m_index = HolidayYearCache::makeFolderIndex(m_listed, [&](std::uint16_t y) -> const Entry* {
            const Entry& found = year(y);
            return found.holidays ? &found : nullptr;
        });
        m_indexBuilt.store(true, std::memory_order_release);
    });
    return m_index;
}

}  // namespace trimelan

namespace trimelan {

namespace {

// The most years a day index holds: some 1.2-1.4 MB of look-ups for 400 years and one rule.
constexpr std::int32_t kDayIndexYears = 400;
// The years a small folder's day index takes beyond each end of its run of listed years, within
// kDayIndexYears: 100 years hold some 25,000 working days, more than the counts of a term, a
// leave or a length of service reach past the years a folder lists, at the cost of some 0.6 MB
// more for the rule a batch walks by and its build (the years themselves need no file read).
constexpr std::int32_t kDayIndexMargin = 100;

// Whether the counts a count steps with over a year, those of its first m months and of the
// whole year, are the sums of the counters AddDayCounts gives its days one by one (which, its
// counters being population counts of the days, it gives a whole month at once): then the
// count of any range in the year is the sum of its days' counts.
bool countsAreDaySums(std::uint16_t year, const HolidayYear& holidays, const DayCounts& whole) {
    const YearLayout& layout = YearLayouts()[YearLayoutIndex(year)];
    DayCounts days;
    for (std::size_t m = 0; m < 12; ++m) {
        AddDayCounts(days, layout.months[m], holidays.days[m], layout.months[m].days);
        DayCounts stepped = layout.before[m + 1];
        stepped += holidays.before[m + 1];
        if (stepped != days)
            return false;
    }
    return days == whole;
}

}  // namespace

void SharedHolidayYears::makeDayIndex(DayIndex& index, std::int32_t first, std::int32_t end) {
    // The longest run of consecutive years, each read without an error (from a file of the
    // folder, a shipped one, or as a year without holidays when neither exists).
    std::int32_t bestFirst = 0;
    std::int32_t bestEnd = 0;
    const auto usable = [&](std::int32_t y) {
        const Entry& found = year(static_cast<std::uint16_t>(y));
        return found.holidays &&
               countsAreDaySums(static_cast<std::uint16_t>(y), *found.holidays, found.days);
    };
    end = std::min<std::int32_t>(end, MaxYear + 1);
    for (std::int32_t y = std::max<std::int32_t>(first, MinYear); y < end;) {
        std::int32_t past = y;
        while (past < end && usable(past))
            ++past;
        if (past - y > bestEnd - bestFirst) {
            bestFirst = y;
            bestEnd = past;
        }
        y = past + 1;
    }
    std::vector<const HolidayYear*> years;
    for (std::int32_t y = bestFirst; y < bestEnd; ++y)
        years.push_back(year(static_cast<std::uint16_t>(y)).holidays);
    index.take(bestFirst, std::move(years),
               [&](std::int32_t y) { return year(static_cast<std::uint16_t>(y)).withoutFile; });
}

void SharedHolidayYears::chooseDayYears() {
    // The longest run of consecutive listed years and some years either side without holidays
    // (a walk from near the run's edges soon crosses them), as many years as a day index holds.
    std::int32_t first = 0;
    std::int32_t end = 0;
    for (std::size_t i = 0; i < m_listed.size();) {
        std::size_t j = i + 1;
        while (j < m_listed.size() && m_listed[j] == m_listed[j - 1] + 1)
            ++j;
        if (m_listed[j - 1] + 1 - m_listed[i] > end - first) {
            first = m_listed[i];
            end = m_listed[j - 1] + 1;
        }
        i = j;
    }
    if (end <= first)
        return;
    end = std::min(end, first + kDayIndexYears);
    const std::int32_t margin = std::min(kDayIndexMargin, (kDayIndexYears - (end - first)) / 2);
    m_dayFirst = first - margin;
    m_dayEnd = end + margin;
}

SharedHolidayYears::DayIndex& SharedHolidayYears::dayIndex() {
    indexAtOnce();
    // A small folder's listing is whole: a year it does not list is known to have no file
    // (as its folder index takes it), without trying to open one.
    readTogether(m_dayEnd - m_dayFirst, m_nextDayYear, [&](std::int32_t i) {
        const std::int32_t y = m_dayFirst + i;
        if (y < MinYear || y > MaxYear)
            return;
        if (std::binary_search(m_listed.begin(), m_listed.end(), y)) {
            year(static_cast<std::uint16_t>(y));
            return;
        }
        const auto number = static_cast<std::uint16_t>(y);
        Slot& slot = chunk(number / kChunkYears)[number % kChunkYears];
        if (!slot.ready.load(std::memory_order_acquire))
            load(number, slot, true);
    });
    std::call_once(m_dayOnce, [&] { makeDayIndex(m_dayIndex, m_dayFirst, m_dayEnd); });
    return m_dayIndex;
}

SharedHolidayYears::DayIndex& SharedHolidayYears::dayIndexAround(std::int32_t year) {
    // Enough for walks of a few thousand counted days either way, and quick to build.
    constexpr std::int32_t aroundYears = 64;
    std::int32_t around = -1;
    m_aroundYear.compare_exchange_strong(around, year, std::memory_order_relaxed);
    around = m_aroundYear.load(std::memory_order_relaxed);
    readTogether(2 * aroundYears, m_nextAroundYear,
                 [&](std::int32_t i) { take(around - aroundYears + i); });
    std::call_once(m_aroundOnce, [&] {
        makeDayIndex(m_aroundIndex, around - aroundYears, around + aroundYears);
    });
    return m_aroundIndex;
}

void SharedDayIndex::take(std::int32_t first, std::vector<const HolidayYear*> years,
                          const std::function<bool(std::int32_t)>& without) {
    m_firstYear = first;
    m_endYear = first + static_cast<std::int32_t>(years.size());
    m_years = std::move(years);
    m_monthStart.assign(1, 0);
    m_withoutBefore.assign(1, 0);
    for (std::int32_t y = m_firstYear; y < m_endYear; ++y) {
        for (std::uint16_t month = 1; month <= 12; ++month)
            m_monthStart.push_back(m_monthStart.back() +
                                   MonthLength(static_cast<std::uint16_t>(y), month));
        const bool none = without(y);
        m_withoutBefore.push_back(m_withoutBefore.back() + (none ? 1 : 0));
        if (!none)
            continue;
        if (!m_withoutHolidays.empty() && m_withoutHolidays.back().last + 1 == y)
            m_withoutHolidays.back().last = static_cast<std::uint16_t>(y);
        else
            m_withoutHolidays.push_back(
                {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(y)});
    }
}

const SharedDayIndex::Rule& SharedDayIndex::buildRule(std::size_t weekends) {
    const std::lock_guard lock(m_building);
    if (const Rule* made = m_rules[weekends].load(std::memory_order_relaxed))
        return *made;
    auto rule = std::make_unique<Rule>();
    const auto skips = static_cast<DaySkips>(SkipHolidays | weekends << 1);
    std::vector<std::int32_t>& before = rule->countedBefore;
    std::vector<CalDate>& dates = rule->countedDates;
    std::vector<std::int32_t>& countBefore = rule->countBefore;
    before.reserve(static_cast<std::size_t>(m_monthStart.back()) + 1);
    // What a count gives for a day alone: by its kind of day for a day without marks.
    const std::int32_t plainWeekday = CountedDaysInRange({.Weekdays = 1}, skips);
    const std::int32_t plainSaturday = CountedDaysInRange({.Saturdays = 1}, skips);
    const std::int32_t plainSunday = CountedDaysInRange({.Sundays = 1}, skips);
    before.push_back(0);
    for (std::int32_t y = m_firstYear; y < m_endYear; ++y) {
        const auto yearNumber = static_cast<std::uint16_t>(y);
        const HolidayYear& holidays = *m_years[static_cast<std::size_t>(y - m_firstYear)];
        const YearLayout& layout = YearLayouts()[YearLayoutIndex(yearNumber)];
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const MonthMasks& masks = layout.months[month - 1u];
            const MonthDays& marks = holidays.days[month - 1u];
            const std::uint32_t counted = CountedDays(masks, marks, skips);
            const std::uint32_t marked =
                marks.off | marks.transferred | marks.worked | marks.shortened;
            const auto length = static_cast<std::uint16_t>(MonthLength(yearNumber, month));
            for (std::uint16_t day = 1; day <= length; ++day) {
                const std::uint32_t bit = std::uint32_t{1} << day;
                const bool counts = (counted & bit) != 0;
                if (counts)
                    dates.push_back({day, month, yearNumber});
                std::int32_t value = (masks.saturdays & bit) != 0 ? plainSaturday
                                     : (masks.sundays & bit) != 0 ? plainSunday
                                                                  : plainWeekday;
                if ((marked & bit) != 0) {
                    DayCounts alone;
                    AddDayCounts(alone, masks, marks, bit);
                    value = CountedDaysInRange(alone, skips);
                }
                // The count's own sums, from the first day whose value is not the walk's.
                if (value != (counts ? 1 : 0) && countBefore.empty())
                    countBefore = before;
                if (!countBefore.empty())
                    countBefore.push_back(countBefore.back() + value);
                before.push_back(before.back() + (counts ? 1 : 0));
            }
        }
    }
    m_built[weekends] = std::move(rule);
    m_rules[weekends].store(m_built[weekends].get(), std::memory_order_release);
    return *m_built[weekends];
}

SharedDayIndex* HolidayYearCache::dayIndexFor(DaySkips skips, std::int32_t year) {
    if (m_takenDayIndex)
        return (skips & SkipHolidays) != 0 && m_snapshots > 0 ? m_takenDayIndex : nullptr;
    if ((skips & SkipHolidays) == 0 || !m_shared || m_snapshots == 0)
        return nullptr;
    // Once this cache has walked enough to make it worth listing and reading the folder. A short
    // batch reads only the years it crosses.
    constexpr std::uint32_t walksBeforeIndex = 1024;
    if (m_walksWithoutIndex < walksBeforeIndex) {
        ++m_walksWithoutIndex;
        return nullptr;
    }
    m_takenDayIndex = &m_shared->dayIndexNear(year);
    return m_takenDayIndex;
}

std::optional<CalDate> HolidayYearCache::indexedWalk(DaySkips skips, CalDate start, std::int32_t n,
                                                     bool forward, std::int32_t heldMonth) {
    if (n < 1)
        return std::nullopt;
    SharedDayIndex* index = dayIndexFor(skips, start.Year);
    if (!index)
        return std::nullopt;
    const std::int32_t day = index->dayOf(start);
    if (day < 0)
        return std::nullopt;
    const SharedDayIndex::Rule& rule = index->rule((skips & (SkipSaturdays | SkipSundays)) >> 1);
    const std::vector<std::int32_t>& before = rule.countedBefore;
    const std::vector<CalDate>& dates = rule.countedDates;
    const auto at = static_cast<std::size_t>(day);
    // The ordinal (from 1) of the answer among the counted days of the index.
    const std::int64_t nth =
        forward ? std::int64_t{before[at]} + n : std::int64_t{before[at + 1]} - n + 1;
    if (nth < 1 || nth > static_cast<std::int64_t>(dates.size()))
        return std::nullopt;
    const CalDate found = dates[static_cast<std::size_t>(nth - 1)];
    const CalDate first = forward ? start : found;
    const CalDate last = forward ? found : start;
    // The walk would have looked at the held month's own marks on its way.
    if (heldBetween(heldMonth, first, last))
        return std::nullopt;
    // The walk asks for every year from its start to its answer.
    noteIndexed(*index, first.Year, last.Year);
    return found;
}

std::optional<std::int32_t> HolidayYearCache::indexedCount(DaySkips skips, CalDate from, CalDate to,
                                                           std::int32_t heldMonth) {
    if (heldBetween(heldMonth, from, to))
        return std::nullopt;
    SharedDayIndex* index = dayIndexFor(skips, from.Year);
    if (!index)
        return std::nullopt;
    const std::int32_t first = index->dayOf(from);
    const std::int32_t last = index->dayOf(to);
    // Both dates valid and in the index, in order.
    if (first < 0 || last < first)
        return std::nullopt;
    const std::vector<std::int32_t>& before =
        index->rule((skips & (SkipSaturdays | SkipSundays)) >> 1).countPrefix();
    // The count asks for every year from the first date's to the last's.
    noteIndexed(*index, from.Year, to.Year);
    return before[static_cast<std::size_t>(last) + 1] - before[static_cast<std::size_t>(first)];
}

}  // namespace trimelan
