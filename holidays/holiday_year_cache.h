// Parsed yearly holiday files kept between walks, so that a repeated walk reads no file.
//
// An entry holds a year's days by kind with their counts, and the size and modification
// time its file had when it was read (or when the calendar saved it). Each entry is checked
// against its file once per check round, at its first use in the round: a file changed,
// created or removed by someone else since then is read again. A round is one walk, or a whole
// snapshot: while a snapshot is open every file is checked at most once, however many walks
// run, so the walks of one command see one consistent view of the files. The calendar's own
// loads and saves update the entries, in a snapshot too.
//
// A year without a file in the directory takes the file of the shipped calendar folders, when
// one of them has it; a year with neither is a year without holidays, and the years met so
// in a round are noted, so that a calculation can say its holidays were not set.
//
// The entries stand for the files of one directory and extension and one list of shipped
// folders; another location forgets them all. Years are looked up by number, without building a
// path: there is at most one entry per year, in blocks of 256 years allocated at their first use
// (about 35 KB each).
//
// The workers of one batch share one SharedHolidayYears instead: a read-only view of the files
// for the whole run, each year read and parsed once, at the first walk of any worker that
// needs it, so that memory and file reads do not grow with the number of threads and a short
// walk reads only the years it crosses.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/holiday_file.h"
#include "holidays/shipped_calendars.h"
#include "holidays/year_counts.h"
#include "toolkit/file_io.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

class SharedHolidayYears;

// Every day of a run of years of the shared years that could all be read, few enough: for each
// of the four rules with SkipHolidays, the days it counts before each day, and the date of each
// day it counts, so that a walk is a look-up each way. The years and their months are taken with
// their index; a rule's look-ups at its first use, so that a batch builds only its own rule's.
// Years with neither a file nor a shipped one take part as the walk takes them, without
// holidays; a look-up notes those it crosses as the walk would. A year whose file cannot be read
// ends the run: its error is the walk's to give.
//
// A count of the days between two dates is the same look-up: CountedDaysInRange is linear in the
// counters, which are sums over the days, so the count is the sum over its days of what it gives
// for each day alone. That value is worked out with those very functions and kept apart only
// where some day's differs from the walk's mask of counted days.
class SharedDayIndex {
public:
    // The look-ups of one rule.
    struct Rule {
        std::vector<std::int32_t> countedBefore;  // per day + 1
        std::vector<CalDate> countedDates;
        // The count's own prefix sums, as countedBefore; empty where they are countedBefore.
        std::vector<std::int32_t> countBefore;
        const std::vector<std::int32_t>& countPrefix() const {
            return countBefore.empty() ? countedBefore : countBefore;
        }
    };

    SharedDayIndex() = default;
    SharedDayIndex(const SharedDayIndex&) = delete;
    SharedDayIndex& operator=(const SharedDayIndex&) = delete;

    // The years from `first` up to `end`, whose holidays are `years` (one each, valid while the
    // index is), all of whose whole months and years count as the sums of their days; `without`
    // tells those with no holidays set.
    void take(std::int32_t first, std::vector<const HolidayYear*> years,
              const std::function<bool(std::int32_t)>& without);

    std::int32_t firstYear() const { return m_firstYear; }
    std::int32_t endYear() const { return m_endYear; }  // past the last; == firstYear: none
    // The place of a date among the index's days, from 0; -1 for a date outside its years or
    // none at all.
    std::int32_t dayOf(CalDate date) const {
        if (date.Year < m_firstYear || date.Year >= m_endYear || date.Month < 1 || date.Month > 12)
            return -1;
        const auto month = static_cast<std::size_t>(date.Year - m_firstYear) * 12 + date.Month - 1u;
        const std::int32_t start = m_monthStart[month];
        if (date.Day < 1 || start + date.Day > m_monthStart[month + 1])
            return -1;
        return start + date.Day - 1;
    }
    // The look-ups of the rule with SkipHolidays and these weekend bits, built at the first call
    // for it; safe from any number of threads at once.
    const Rule& rule(std::size_t weekends) {
        if (const Rule* made = m_rules[weekends].load(std::memory_order_acquire))
            return *made;
        return buildRule(weekends);
    }
    // Whether some year from `first` to `last` (in the index, in order) has no holidays set.
    bool withoutHolidaysIn(std::int32_t first, std::int32_t last) const {
        return m_withoutBefore[static_cast<std::size_t>(last + 1 - m_firstYear)] !=
               m_withoutBefore[static_cast<std::size_t>(first - m_firstYear)];
    }
    // Those years' runs, ascending.
    const std::vector<YearSpan>& withoutHolidays() const { return m_withoutHolidays; }
    // The rules whose look-ups have been built, for the benchmarks and the tests.
    std::size_t rulesBuilt() const {
        return static_cast<std::size_t>(std::count_if(
            m_rules.begin(), m_rules.end(),
            [](const auto& r) { return r.load(std::memory_order_acquire) != nullptr; }));
    }

private:
    const Rule& buildRule(std::size_t weekends);

    std::int32_t m_firstYear = 0;
    std::int32_t m_endYear = 0;
    std::vector<const HolidayYear*> m_years;
    // The index's days before each of its months, and after its last (12 a year, + 1).
    std::vector<std::int32_t> m_monthStart;
    // The years without holidays set before each of the index's years, and after its last.
    std::vector<std::int32_t> m_withoutBefore;
    std::vector<YearSpan> m_withoutHolidays;
    std::mutex m_building;
    std::array<std::unique_ptr<const Rule>, 4> m_built;  // guarded by m_building
    std::array<std::atomic<const Rule*>, 4> m_rules{};
};

class HolidayYearCache final : public HolidaySource {
public:
    // The files are dir + HolidayFileNameFor(year, ext), both already normalised.
    void setLocation(std::string_view dir, std::string_view ext);
    void setShippedDirs(const ShippedDirs& dirs);

    // A walk starts: outside a snapshot, every entry is checked again at its next use.
    void beginWalk();
    // Snapshots nest; the outermost one starts a check round that lasts until it ends.
    void beginSnapshot();
    void endSnapshot();
    // While a snapshot is open, its walks read the years of `shared` instead of the entries,
    // when `shared` is for the same files; false (and nothing changes) when it is not, or when
    // another one is in use. `release` ends it.
    bool share(std::shared_ptr<SharedHolidayYears> shared);
    void release() {
        m_shared.reset();
        m_takenDayIndex = nullptr;
    }

    // The holidays of a year 1583..65535; reads its file unless the entry has been checked in
    // this round. A missing file is the shipped year, or a year without holidays when no
    // shipped folder has it. A file that exists but cannot be read gives its error, and in a
    // snapshot keeps giving it until the snapshot ends.
    const HolidayYear* year(std::uint16_t year, std::optional<FileError>& error) override {
        if (m_shared && m_snapshots > 0)
            return sharedYear(year, error);
        if (const Entry* found = current(year))
            return found->holidays;
        return check(year, error);
    }
    // The years at hand, taken at once (see HolidaySource). In a snapshot every year is: the
    // folder is listed once, its year files checked, and the years between them and beyond them
    // counted from prefix sums over the years and over the 400-year cycle, whatever the span;
    // only years whose file cannot be read stop them. Outside a snapshot, the years checked in
    // this round, one by one.
    YearRun stepOverYears(std::int32_t from, std::int32_t last, bool forward, DaySkips skips,
                          std::int64_t left) override;
    std::int32_t addYears(std::int32_t from, std::int32_t last, DayCounts& counts) override;
    // In a snapshot over shared years that have a day index (see SharedDayIndex), the walk
    // of n counted days from `start` (the first candidate) under a rule with SkipHolidays, when
    // its start and its answer lie in the index's years and the held month (HeldMonthNumber)
    // lies outside the months from the one to the other: one look-up each way. A walk looks at
    // no day beyond those two, so the held month's own marks cannot change such an answer.
    // nullopt: walk.
    std::optional<CalDate> indexedWalk(DaySkips skips, CalDate start, std::int32_t n, bool forward,
                                       std::int32_t heldMonth);
    // Under the same conditions, the days such a rule counts from `from` to `to` (both valid,
    // in order and both included, the held month not among their months): CountedDaysInRange
    // of the count, as two look-ups. nullopt: count by the walk.
    std::optional<std::int32_t> indexedCount(DaySkips skips, CalDate from, CalDate to,
                                             std::int32_t heldMonth);
    // The held month of a calendar as the look-ups take it: its place among all months, or -1
    // for none (a month outside 1..12 is none, as the walks take it).
    static std::int32_t HeldMonthNumber(std::uint16_t year, std::uint16_t month) {
        return month >= 1 && month <= 12 ? monthNumber(year, month) : -1;
    }
    // The years of this round's walks that have neither a file nor a shipped year, as spans in
    // increasing order, apart from each other.
    const std::vector<YearSpan>& yearsWithoutFile() const { return m_yearsWithoutFile; }
    void noteYearWithoutFile(std::uint16_t year) override { noteYearsWithoutFile(year, year); }
    // Records what the calendar itself has just read from or written to a year's file (or, for
    // a missing file, from the shipped folders, or from none of them: withoutFile).
    void remember(std::uint16_t year, const FileStamp& stamp, const YearDays& days,
                  bool withoutFile = false);
    // The calendar could not read the file: the year is read again at its next use.
    void forget(std::uint16_t year);

private:
    friend class SharedHolidayYears;

    static std::int32_t monthNumber(std::int32_t year, std::int32_t month) {
        return year * 12 + month - 1;
    }
    // Whether the held month is one of the months from `first` to `last` (in order).
    static bool heldBetween(std::int32_t heldMonth, CalDate first, CalDate last) {
        return heldMonth >= monthNumber(first.Year, first.Month) &&
               heldMonth <= monthNumber(last.Year, last.Month);
    }

    struct Entry {
        std::uint64_t checkedInRound = 0;       // 0: not known
        const HolidayYear* holidays = nullptr;  // null: the file could not be read (error)
        // The days the four rules with SkipHolidays count, by their weekend bits, and all the
        // days of the year by kind and mark: what the whole-year steps need, without a pointer
        // to follow.
        std::array<std::int16_t, 4> counted{};
        DayCounts days;
        std::unique_ptr<const HolidayYear> own;
        std::optional<FileError> error;
        FileStamp stamp;
        bool withoutFile = false;  // neither the file nor a shipped year exists
    };
    static constexpr std::size_t kChunkYears = 256;
    using Chunk = std::array<Entry, kChunkYears>;

    const HolidayYear* check(std::uint16_t year, std::optional<FileError>& error);
    // The entry of a year when it has been checked in this round and its file could be read.
    const Entry* current(std::int32_t year) const {
        const Chunk* chunk = m_chunks[static_cast<std::size_t>(year) / kChunkYears].get();
        if (!chunk)
            return nullptr;
        const Entry& found = (*chunk)[static_cast<std::size_t>(year) % kChunkYears];
        return found.checkedInRound == m_round && found.holidays ? &found : nullptr;
    }
    Entry& entry(std::uint16_t year);
    void startRound();
    void noteYearsWithoutFile(std::int32_t first, std::int32_t last);

    void store(Entry& entry, const FileStamp& stamp, std::uint16_t year, const YearDays& days);
    // The holidays and counts of an entry from the year's days.
    static void fill(Entry& entry, std::uint16_t year, const YearDays& days);

    // The snapshot's view of the folder for the whole-year steps: for each year from `first` to
    // `end`, what the years from `first` up to it hold. Years beyond them count as the unmarked
    // 400-year cycle does.
    struct YearsBefore {
        std::array<std::int32_t, 4> counted{};  // by weekend bits, as Entry::counted
        DayCounts days;
        std::int32_t listed = 0;  // years among them with a file or a shipped year
    };
    struct FolderIndex {
        std::uint64_t round = 0;  // 0: not built
        std::int32_t first = 0;
        std::int32_t end = 0;
        std::vector<YearsBefore> before;
        // The years a rule's counted day stands for on average in the index and in the unmarked
        // cycle: where a search for the year that holds the n-th counted day starts.
        std::array<double, 4> yearsPerDay{};
        std::array<double, 4> plainYearsPerDay{};
        std::vector<std::int32_t> unreadable;  // years whose file cannot be read, ascending
        // The runs of years from `first` to `end` with neither a file nor a shipped year.
        std::vector<YearSpan> unlisted;
    };
    // The snapshot's index, built at its first use in the round; nullptr outside a snapshot.
    const FolderIndex* folderIndex() {
        if (m_snapshots == 0)
            return nullptr;
        return m_index.round == m_round ? &m_index : buildFolderIndex();
    }
    const FolderIndex* buildFolderIndex();
    // The years with a file in the folder or a shipped one, ascending; or, when there are more
    // than `most`, some more than `most` of them.
    static std::vector<std::int32_t> listYears(const std::string& dir, std::string_view ext,
                                               const ShippedDirs& shipped,
                                               std::size_t most = SIZE_MAX);
    // The index of the listed years; `lookup` gives a listed year's entry, or nullptr when its
    // file cannot be read.
    static FolderIndex makeFolderIndex(const std::vector<std::int32_t>& listed,
                                       const std::function<const Entry*(std::uint16_t)>& lookup);
    // The day index of the shared years that a walk or count of this rule near `year` may take:
    // in a snapshot over them, with SkipHolidays, once this cache has walked enough to make the
    // index worth building (each call counts as a walk until then). The same one every time
    // after the first. nullptr: walk.
    SharedDayIndex* dayIndexFor(DaySkips skips, std::int32_t year);
    // The walks over the shared years: one by one while few, then by the shared index.
    const HolidayYear* sharedYear(std::uint16_t year, std::optional<FileError>& error);
    YearRun stepOverShared(std::int32_t from, std::int32_t last, bool forward, std::size_t weekends,
                           std::int64_t left);
    std::int32_t addShared(std::int32_t from, std::int32_t last, DayCounts& counts);
    std::int32_t addIndexYears(const FolderIndex& index, std::int32_t from, std::int32_t last,
                               DayCounts& counts);
    // The days a rule counts in the years from index.first up to `year` (negative before it).
    static std::int64_t countedBefore(const FolderIndex& index, const CyclePrefixSums& plain,
                                      std::size_t weekends, std::int32_t year) {
        if (year >= index.first && year <= index.end)
            return index.before[static_cast<std::size_t>(year - index.first)].counted[weekends];
        return countedOutside(index, plain, weekends, year);
    }
    static std::int64_t countedOutside(const FolderIndex& index, const CyclePrefixSums& plain,
                                       std::size_t weekends, std::int32_t year);
    static DayCounts daysBefore(const FolderIndex& index, std::int32_t year);
    // The years found by a search over the prefix sums, which costs the same for one year as
    // for sixty thousand.
    YearRun searchIndex(const FolderIndex& index, std::int32_t from, std::int32_t last,
                        bool forward, std::size_t weekends, std::int64_t left);
    // The years first..last that a step over the index took, forward or backward: those with no
    // file anywhere are noted.
    void noteUnlisted(const FolderIndex& index, std::int32_t first, std::int32_t last) {
        const auto listedBefore = [&](std::int32_t year) {
            const std::int32_t at = year < index.first ? index.first
                                    : year > index.end ? index.end
                                                       : year;
            return index.before[static_cast<std::size_t>(at - index.first)].listed;
        };
        // Every year with a file: the usual case, found without visiting them.
        if (listedBefore(last + 1) - listedBefore(first) != last - first + 1)
            noteGaps(index, first, last);
    }
    void noteGaps(const FolderIndex& index, std::int32_t first, std::int32_t last);
    // The years of `runs` (ascending, apart) that meet first..last.
    void noteRuns(const std::vector<YearSpan>& runs, std::int32_t first, std::int32_t last);
    // What a walk or count over the years first..last of a day index notes: the years among
    // them that have no holidays set.
    void noteIndexed(const SharedDayIndex& index, std::int32_t first, std::int32_t last) {
        if (index.withoutHolidaysIn(first, last))
            noteRuns(index.withoutHolidays(), first, last);
    }

    std::string m_dir;
    std::string m_ext;
    ShippedDirs m_shipped;
    std::vector<YearSpan> m_yearsWithoutFile;
    FolderIndex m_index;
    std::array<std::unique_ptr<Chunk>, 65536 / kChunkYears> m_chunks;
    std::uint64_t m_round = 1;
    int m_snapshots = 0;
    std::shared_ptr<SharedHolidayYears> m_shared;
    // The walks this cache has asked for a day index of the shared years: the first ones walk,
    // so that a short batch reads only the years it crosses.
    std::uint32_t m_walksWithoutIndex = 0;
    SharedDayIndex* m_takenDayIndex = nullptr;  // m_shared's, once taken
};

// The year files of one folder, extension and list of shipped folders as one batch sees them,
// shared by the calendars of its workers (one per thread) for the whole run: read-only once
// read, each year read and parsed once, when a walk first needs it. The folders are listed at
// the first step over years (by one thread, while the others step over the years one by one):
// when they hold few years, all of them are read then (by the threads that want them together)
// and the steps take the index of the folder, as a snapshot of one calendar does; when they
// hold many, which the first names past the limit tell, only the years the walks cross are
// read, one by one, and the folders are listed whole and the index built (once) only by a step
// over more years than a short walk crosses. A file changed during the run is seen by the next
// run. Safe to use from any number of threads at once.
class SharedHolidayYears {
public:
    // Folders that list up to this many years are read whole at the first step over years.
    static constexpr std::size_t IndexAtOnceYears = 512;

    // The files are dir + HolidayFileNameFor(year, ext), both already normalised.
    SharedHolidayYears(std::string dir, std::string ext, ShippedDirs shipped,
                       std::size_t indexAtOnceYears = IndexAtOnceYears)
        : m_dir(std::move(dir)),
          m_ext(std::move(ext)),
          m_shipped(std::move(shipped)),
          m_indexAtOnceYears(indexAtOnceYears) {}
    SharedHolidayYears(const SharedHolidayYears&) = delete;
    SharedHolidayYears& operator=(const SharedHolidayYears&) = delete;

    bool isFor(std::string_view dir, std::string_view ext, const ShippedDirs& shipped) const {
        return dir == m_dir && ext == m_ext && shipped == m_shipped;
    }
    // The years read so far (from a file, or as having none), and the rules whose day look-ups
    // have been built, for the benchmarks and the tests.
    std::size_t yearsRead() const { return m_read.load(std::memory_order_relaxed); }
    std::size_t dayRulesBuilt() const {
        return m_dayIndex.rulesBuilt() + m_aroundIndex.rulesBuilt();
    }

private:
    friend class HolidayYearCache;
    using Entry = HolidayYearCache::Entry;
    using FolderIndex = HolidayYearCache::FolderIndex;

    // A year 1583..65535, read at its first use: its holidays are null when its file cannot be
    // read, and then its error says why.
    const Entry& year(std::uint16_t year) {
        // Inline: a walk asks for every year it steps over, almost always one already read.
        if (const Chunk* made = m_chunks[year / kChunkYears].load(std::memory_order_acquire)) {
            const Slot& slot = (*made)[year % kChunkYears];
            if (slot.ready.load(std::memory_order_acquire))
                return slot.entry;
        }
        return firstRead(year);
    }
    const Entry& firstRead(std::uint16_t year);
    // The index, built at its first use.
    const FolderIndex& index();
    bool indexBuilt() const { return m_indexBuilt.load(std::memory_order_acquire); }
    // Whether the steps take the index at once: the folders list few years. Lists them once.
    bool indexAtOnce();
    // The same without waiting while another thread lists them: false until they are listed, and
    // the steps meanwhile take the years one by one, which gives the same, instead of waiting.
    bool indexAtOnceWithoutWaiting() {
        if (m_listedAll.load(std::memory_order_acquire))
            return m_atOnce;
        if (m_listing.exchange(true, std::memory_order_acq_rel))
            return false;
        return indexAtOnce();
    }

    using DayIndex = SharedDayIndex;
    // A small folder's: its longest run of listed years and a margin either side.
    DayIndex& dayIndex();
    // A large folder's: the years around `year`, read at the first call, the same for all.
    DayIndex& dayIndexAround(std::int32_t year);
    // The one a walk near `year` takes: a small folder's index of its years, a large one's of
    // the years around the walks' dates.
    DayIndex& dayIndexNear(std::int32_t year) {
        return indexAtOnce() ? dayIndex() : dayIndexAround(year);
    }
    // Gives `index` the longest run of consecutive years in [first, end) that could each be
    // read (from a file, a shipped one or none), whose counts of whole months and years are the
    // sums of their days.
    void makeDayIndex(DayIndex& index, std::int32_t first, std::int32_t end);
    // take(0..count - 1), each by one of the threads that call this with the same `next` (the
    // workers waiting for an index read its years together instead of waiting while one reads
    // them all); returns once they have all been handed out.
    void readTogether(std::int32_t count, std::atomic<std::int32_t>& next,
                      const std::function<void(std::int32_t)>& take);
    // year(y) for any number, doing nothing outside 1583..65535.
    void take(std::int32_t y);
    // The years of a small folder's day index, from the listed ones.
    void chooseDayYears();

    struct Slot {
        std::atomic<bool> ready{false};
        Entry entry;
    };
    static constexpr std::size_t kChunkYears = 256;
    using Chunk = std::array<Slot, kChunkYears>;
    Chunk& chunk(std::size_t number);
    // Reads the year into its slot, unless it is there already; an unlisted one is taken as a
    // year without a file without a look at the folders.
    void load(std::uint16_t year, Slot& slot, bool unlisted = false);

    std::string m_dir;
    std::string m_ext;
    ShippedDirs m_shipped;
    std::size_t m_indexAtOnceYears;
    std::array<std::atomic<Chunk*>, 65536 / kChunkYears> m_chunks{};
    std::vector<std::unique_ptr<Chunk>> m_ownChunks;  // guarded by m_chunkMutex
    std::mutex m_chunkMutex;
    // A year is loaded under the lock of its stripe: two workers wanting it read it once, and
    // workers wanting different years mostly read them at once.
    std::array<std::mutex, 64> m_loading;
    std::atomic<std::size_t> m_read{0};
    std::once_flag m_listOnce;
    std::atomic<bool> m_listing{false};    // a thread lists the folders, or has
    std::atomic<bool> m_listedAll{false};  // m_atOnce is known
    bool m_atOnce = false;
    // The listed years: a small folder's once m_atOnce is known, a large one's at its index.
    std::vector<std::int32_t> m_listed;
    std::once_flag m_listAllOnce;
    std::atomic<std::int32_t> m_nextListed{0};
    std::once_flag m_indexOnce;
    std::atomic<bool> m_indexBuilt{false};
    FolderIndex m_index;
    // The years of a small folder's day index, known once the folders are listed.
    std::int32_t m_dayFirst = 0;
    std::int32_t m_dayEnd = 0;
    std::atomic<std::int32_t> m_nextDayYear{0};
    std::once_flag m_dayOnce;
    DayIndex m_dayIndex;
    // The year whose surroundings a large folder's day index holds: the first caller's.
    std::atomic<std::int32_t> m_aroundYear{-1};  // -1: none yet
    std::atomic<std::int32_t> m_nextAroundYear{0};
    std::once_flag m_aroundOnce;
    DayIndex m_aroundIndex;
};

}  // namespace trimelan
