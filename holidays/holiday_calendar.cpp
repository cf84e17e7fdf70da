/*
 * Keeps one month's day marks in memory, saves them to yearly files, and counts days across years
 * with those marks applied. Loading fills the held month and hands the parsed year to the cache;
 * marking changes memory alone and records the day as touched; saving merges the touched days into
 * a fresh reading of the file and updates the cache again. Walks try a look-up in the cache first,
 * then go through the year files with the held month laid over them. While a walk has its flag
 * raised, a save returns without doing anything.
 */
#include "holidays/holiday_calendar.h"

#include "holidays/holiday_file.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_lock.h"
#include "toolkit/str.h"

#include <algorithm>

namespace trimelan {

namespace {

// Sets the walk flag for the walk's duration, however the walk ends.
class WalkGuard {
public:
    // The destructor clears the flag instead of restoring its former value, so two guards on one
    // flag must not nest: the inner one would drop it while the outer walk still runs.
    explicit WalkGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~WalkGuard() { m_flag = false; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// The held lines, the touched days and the year cache are not copied. The copy fills a cache of
// its own, and as long as no day is touched in it, its SaveMonth ends before reaching the file.
std::unique_ptr<HolidayCalendar> HolidayCalendar::WalkingCopy() const {
    auto copy = std::make_unique<HolidayCalendar>(m_folder);
    copy->m_extension = m_extension;
    copy->m_shippedDirs = m_shippedDirs;
    copy->m_monthDays = m_monthDays;
    copy->m_heldYear = m_heldYear;
    copy->m_heldMonth = m_heldMonth;
    copy->m_unreadableYear = m_unreadableYear;
    copy->m_withoutFile = m_withoutFile;
    return copy;
}

std::shared_ptr<SharedHolidayYears> HolidayCalendar::SharedYears(std::size_t indexAtOnceYears) {
    yearCache();  // the folder and extension normalised, as the files are named
    return std::make_shared<SharedHolidayYears>(m_folder, m_extension, m_shippedDirs,
                                                indexAtOnceYears);
}

bool HolidayCalendar::setFolder(std::string folder) {
    std::string normalized = folder;
    NormalizePosixDir(normalized);
    m_folder = std::move(folder);
    // The cache is not told here; the next yearCache() call normalises the folder and passes it
    // on.
    m_locationUnsettled = true;
    // The held lines belong to the old folder's file and must never reach the new one's.
    return normalized != m_linesDir;
}

bool HolidayCalendar::setShippedCalendarDirs(ShippedDirs dirs) {
    if (dirs == m_shippedDirs)
        return false;
    m_shippedDirs = std::move(dirs);
    m_locationUnsettled = true;
    // New shipped folders matter only if the held year did not come from the folder's own file. An
    // unreadable year counts as not its own, because the failed read may have been of a shipped
    // calendar.
    const bool ownFile = !m_withoutFile && !m_shippedLines && !m_unreadableYear;
    return !ownFile;
}

std::string HolidayCalendar::FileName(std::uint16_t year) {
    NormalizeHolidayExt(m_extension);
    return HolidayFileNameFor(year, m_extension);
}

std::string HolidayCalendar::FilePath(std::uint16_t year) {
    NormalizePosixDir(m_folder);
    return m_folder + FileName(year);
}

bool HolidayCalendar::IsHoliday(std::uint16_t day) const {
    // The test against 31 comes first because shifting a 32-bit mask by 32 or more is undefined.
    // Transferred days off answer true as well, since their bit is also set in `off`.
    return day <= 31 && ((m_monthDays.off >> day) & 1u) != 0;
}

bool HolidayCalendar::changeMonthDays(const MonthDays& days, std::uint32_t dayBit) {
    // Touched even when it already is so: the next save makes the file say so too.
    m_touchedDays |= dayBit;
    if (days == m_monthDays)
        return false;
    m_monthDays = days;
    StoreMonthDays(m_lines, m_heldMonth, m_monthDays);
    return true;
}

std::string HolidayCalendar::MarkRefusal(DayKind kind, std::uint16_t day) const {
    const MonthMasks masks = MonthMasksOf(m_heldYear, m_heldMonth);
    const std::uint32_t bit = day >= 1 && day <= 31 ? std::uint32_t{1} << day : 0;
    const bool weekend = (bit & (masks.saturdays | masks.sundays)) != 0;
    // A zero bit covers day 0 and days above 31; the month's mask then rejects dates such as 30
    // February. Later checks can therefore take the day as existing.
    if (bit == 0 || (bit & masks.days) == 0)
        return std::string("нет в этом месяце"_cp);
    if (kind == DayKind::Worked && !weekend)
        return std::string("не суббота и не воскресенье: рабочим выходным он быть не может"_cp);
    if (kind == DayKind::Shortened && (m_monthDays.off & bit) != 0)
        return std::string("отмечен нерабочим: сократить его нельзя"_cp);
    if (kind == DayKind::Shortened && weekend && (m_monthDays.worked & bit) == 0)
        return std::string("выходной: сократить можно только рабочий день"_cp);
    return {};
}

std::string HolidayCalendar::DayKindText(std::uint16_t day) const {
    const auto has = [day](std::uint32_t days) { return day <= 31 && ((days >> day) & 1u) != 0; };
    if (has(m_monthDays.off))
        return std::string(has(m_monthDays.transferred) ? "Перенесенный выходной"_cp
                                                        : "Праздник"_cp);
    if (has(m_monthDays.worked))
        return std::string(has(m_monthDays.shortened) ? "Рабочий день, сокращенный"_cp
                                                      : "Рабочий день"_cp);
    if (has(m_monthDays.shortened))
        return std::string("Сокращенный день"_cp);
    return {};
}

bool HolidayCalendar::MarkHoliday(std::uint16_t day) {
    if (day < 1 || day > heldLength())
        return false;
    const std::uint32_t bit = std::uint32_t{1} << day;
    MonthDays days = m_monthDays;
    days.off |= bit;
    // Clearing this bit turns a transferred day off into a statutory holiday; `off` alone cannot
    // tell the two apart.
    days.transferred &= ~bit;
    days.worked &= ~bit;
    days.shortened &= ~bit;
    return changeMonthDays(days, bit);
}

bool HolidayCalendar::MarkTransferredDay(std::uint16_t day) {
    if (day < 1 || day > heldLength())
        return false;
    const std::uint32_t bit = std::uint32_t{1} << day;
    MonthDays days = m_monthDays;
    days.off |= bit;
    days.transferred |= bit;
    days.worked &= ~bit;
    days.shortened &= ~bit;
    return changeMonthDays(days, bit);
}

bool HolidayCalendar::MarkWorkedDay(std::uint16_t day) {
    const MonthMasks masks = MonthMasksOf(m_heldYear, m_heldMonth);
    const std::uint32_t bit = day <= 31 ? std::uint32_t{1} << day : 0;
    // No separate range check is needed: day 0 gives bit 0, which no mask contains, and days past
    // the month's end are in neither weekend mask.
    if ((bit & (masks.saturdays | masks.sundays)) == 0)
        return false;
    MonthDays days = m_monthDays;
    days.off &= ~bit;
    days.transferred &= ~bit;
    days.worked |= bit;
    return changeMonthDays(days, bit);
}

bool HolidayCalendar::MarkShortenedDay(std::uint16_t day) {
    const MonthMasks masks = MonthMasksOf(m_heldYear, m_heldMonth);
    const std::uint32_t bit = day <= 31 ? std::uint32_t{1} << day : 0;
    // The same working days as in the five-day week: a marked Tuesday drops out, a worked Saturday
    // comes in.
    const std::uint32_t working = (masks.weekdays & ~m_monthDays.off) | m_monthDays.worked;
    if ((bit & working) == 0)
        return false;
    MonthDays days = m_monthDays;
    days.shortened |= bit;
    return changeMonthDays(days, bit);
}

bool HolidayCalendar::UnmarkHoliday(std::uint16_t day) {
    if (day < 1 || day > heldLength())
        return false;
    const std::uint32_t keep = ~(std::uint32_t{1} << day);
    // For day 5, `keep` has every bit but bit 5, so the day leaves all four masks together, and
    // `~keep` is again the single bit 32 that is recorded as touched.
    return changeMonthDays({m_monthDays.off & keep, m_monthDays.transferred & keep,
                            m_monthDays.worked & keep, m_monthDays.shortened & keep},
                           ~keep);
}

DayCounts HolidayCalendar::CountDays(std::int32_t fromDay, std::int32_t toDay) const {
    const std::int32_t length = heldLength();
    DayCounts counts;
    if (length < 0)
        return counts;
    fromDay = std::max(fromDay, 1);
    toDay = std::min(toDay, length);
    // In a 30-day month, a request for 31..31 becomes 31..30 and then 30..30, counting day 30. A
    // request for 1..0 becomes 0..0, which DayRange turns into an empty mask.
    if (toDay < fromDay)
        fromDay = toDay;
    AddDayCounts(counts, MonthMasksOf(m_heldYear, m_heldMonth), m_monthDays,
                 DayRange(fromDay, toDay));
    return counts;
}

DayCounts HolidayCalendar::CountMonthDays() const {
    return CountDays(1, heldLength());
}

std::optional<FileError> HolidayCalendar::LoadMonth(std::uint16_t year, std::uint16_t month) {
    m_monthDays = {};
    m_touchedDays = 0;
    m_lines.clear();
    m_shippedLines.reset();
    m_withoutFile = false;
    m_heldYear = year;
    m_heldMonth = month;
    const std::string path = FilePath(year);
    // Must follow FilePath, which normalises m_folder in place; setFolder compares this value with
    // a normalised folder.
    m_linesDir = m_folder;
    const FileStamp stamp = StatFile(path);  // before the read; see HolidayYearCache::year
    ReadResult read = ReadTextLines(path, SizeLimit::SmallFile);
    // Only a missing file leads to the shipped calendar. A file that exists but fails to read
    // stays an error, so shipped marks never stand in for it.
    const bool shipped = read.status == ReadStatus::Missing;
    if (shipped)
        read = ReadShippedYear(m_shippedDirs, year);
    if (read.status == ReadStatus::Failed) {
        m_unreadableYear = read.error;
        yearCache().forget(year);
        return read.error;
    }
    m_unreadableYear.reset();
    if (read.status == ReadStatus::Missing) {
        m_withoutFile = true;
        yearCache().remember(year, FileStamp{}, YearDays{}, true);
        return std::nullopt;
    }
    m_lines = std::move(read.lines);
    if (shipped)
        m_shippedLines = m_lines;
    m_monthDays = ReadMonthDays(m_lines, year, month);
    // The stamp describes the folder's own file, so a shipped year is remembered with an empty
    // one.
    yearCache().remember(year, shipped ? FileStamp{} : stamp, ReadYearDays(m_lines, year));
    return std::nullopt;
}

std::optional<FileError> HolidayCalendar::SaveMonth() {
    if (m_walkInProgress)
        return std::nullopt;
    StoreMonthDays(m_lines, m_heldMonth, m_monthDays);
    // Lines of a year whose file could not be read would replace what the file holds.
    if (m_unreadableYear)
        return m_unreadableYear;
    if (m_touchedDays == 0)
        return std::nullopt;
    // Other programs may have changed the file since it was read: under the folder's lock the
    // file is read again and only the touched days of the held month take this calendar's
    // state, so nothing another program saved is undone. A year still without its file starts
    // it from the shipped lines it was read from.
    const std::uint16_t year = m_heldYear;
    const std::uint16_t month = m_heldMonth;
    const std::string path = FilePath(year);
    MonthDays merged;
    const EditResult edit = EditFileLocked(path, [&](Lines& lines) {
        // Empty lines alone could also mean an existing empty file, hence the check on disk.
        // Another program's new file is thus kept as it is.
        if (m_shippedLines && lines.empty() && !StatFile(path).exists)
            lines = *m_shippedLines;
        const MonthDays fresh = ReadMonthDays(lines, year, month);
        // If day 5 was touched here and another program has since marked day 7, day 5 comes from
        // m_monthDays and day 7 from the file.
        merged = NormalizeMonthDays(WithDaysOf(fresh, m_monthDays, m_touchedDays), year, month);
        if (merged == fresh)
            return false;
        StoreMonthDays(lines, month, merged);
        return true;
    });
    if (edit.error)
        return edit.error;
    m_lines = edit.lines;
    // Cleared only after the error check, so a failed save keeps its touched days for the next
    // attempt.
    m_touchedDays = 0;
    if (edit.written) {
        // If nothing was written, the year may still have no file, and a later save must still be
        // able to start from the shipped lines.
        m_shippedLines.reset();
        m_withoutFile = false;
    }
    yearCache().remember(year, edit.stamp, ReadYearDays(m_lines, year), m_withoutFile);
    m_monthDays = merged;
    return std::nullopt;
}

HolidayYearCache& HolidayCalendar::yearCache() {
    // Every walk normalises the folder and extension in place; once that changes nothing (as
    // soon as it has been done, for almost any text), the cache keeps what it took.
    if (!m_locationUnsettled)
        return m_yearCache;
    NormalizePosixDir(m_folder);
    NormalizeHolidayExt(m_extension);
    m_yearCache.setLocation(m_folder, m_extension);
    m_yearCache.setShippedDirs(m_shippedDirs);
    std::string dir = m_folder;
    std::string ext = m_extension;
    NormalizePosixDir(dir);
    NormalizeHolidayExt(ext);
    // Normalises copies a second time to see whether the text has settled. If they differ, the
    // next call repeats the work and gives the cache the newer text.
    m_locationUnsettled = dir != m_folder || ext != m_extension;
    return m_yearCache;
}

HolidayYearCache& HolidayCalendar::walkFiles() {
    HolidayYearCache& cache = yearCache();
    cache.beginWalk();
    return cache;
}

LoadedMonthHolidays HolidayCalendar::heldMonth() const {
    // The error is passed as a pointer into this calendar, so the result must not outlive the next
    // load.
    return {m_heldYear, m_heldMonth, m_monthDays, m_unreadableYear ? &*m_unreadableYear : nullptr,
            m_withoutFile};
}

WalkResult HolidayCalendar::AddCountedDays(DaySkips skips, CalDate start, std::int32_t n) {
    WalkGuard guard(m_walkInProgress);
    // Over a batch's shared years a look-up, unless the held month's own marks count.
    if (const std::optional<CalDate> found =
            m_yearCache.indexedWalk(skips, start, n, true, heldYear()))
        return {true, *found, std::nullopt};
    return WalkForward(walkFiles(), heldMonth(), skips, start, n);
}

WalkResult HolidayCalendar::SubtractCountedDays(DaySkips skips, CalDate start, std::int32_t n) {
    WalkGuard guard(m_walkInProgress);
    if (const std::optional<CalDate> found =
            m_yearCache.indexedWalk(skips, start, n, false, heldYear()))
        return {true, *found, std::nullopt};
    return WalkBackward(walkFiles(), heldMonth(), skips, start, n);
}

RangeCounts HolidayCalendar::CountRangeDays(CalDate from, CalDate to, bool withHolidays) {
    WalkGuard guard(m_walkInProgress);
    // An empty held month goes in too, so that neither its marks nor its read error can affect a
    // count without holidays.
    if (!withHolidays)
        return CountRange(NoHolidays(), {}, from, to);
    return CountRange(walkFiles(), heldMonth(), from, to);
}

HolidayCalendar::RuleCount HolidayCalendar::CountRuleDays(DaySkips skips, CalDate from,
                                                          CalDate to) {
    WalkGuard guard(m_walkInProgress);
    if (const std::optional<std::int32_t> found =
            m_yearCache.indexedCount(skips, from, to, heldYear()))
        return {*found, std::nullopt};
    // Rule 6 (Saturdays and Sundays) lacks bit 8 and touches no file; rule 14 has it, so it reads
    // the years and can fail.
    const RangeCounts range = (skips & SkipHolidays) != 0
                                  ? CountRange(walkFiles(), heldMonth(), from, to)
                                  : CountRange(NoHolidays(), {}, from, to);
    if (range.error)
        return {0, range.error};
    return {CountedDaysInRange(range.counts, skips), std::nullopt};
}

}  // namespace trimelan
