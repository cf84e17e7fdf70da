// HolidayCalendar: the holiday calendar every layer counts with, without any display.
//
// It knows where the yearly files are (a folder, an extension and the shipped calendars for
// years without a file of their own), holds one month's marks to be edited (the held month:
// its days by kind, its year's lines and whether that year could be read), saves them, and
// walks and counts over every year. The month grid (nvCalendar) shows and edits the held month
// through it; the calculator, the batches, the labour rules and the command-line tool use it
// alone.
//
// Files: one per year, "YE<year>.cnv" by default, in Folder() (normalised to end in "/"; empty
// means the working directory). Saves are read-modify-writes under the folder's lock that
// replace the file atomically and write only this calendar's changes. A load or save that fails
// gives a FileError naming the file and leaves the held month usable; a year whose file could
// not be read is never written over until it has been read successfully.
//
// Walks are invisible: no file written and the held month left as it was. They keep the parsed
// years between walks and check the files' stamps at every walk, or once for all the walks of a
// HolidayFileSnapshot. The held month counts with its own marks instead of its file's.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_year_cache.h"
#include "holidays/shipped_calendars.h"
#include "holidays/work_calendar.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trimelan {

class HolidayCalendar final : public WorkCalendar {
public:
    // Files in `folder` (native path bytes; empty: the working directory); no month held yet.
    explicit HolidayCalendar(std::string folder = {}) : m_folder(std::move(folder)) {}
    HolidayCalendar(const HolidayCalendar&) = delete;
    HolidayCalendar& operator=(const HolidayCalendar&) = delete;
    // A calendar that walks and counts as this one does, for another thread: the same folder,
    // extension and shipped calendars, and this one's held month (with its unsaved marks, or
    // its unreadable year) in place of the month's file. It never saves.
    std::unique_ptr<HolidayCalendar> WalkingCopy() const;
    // The year files where this calendar finds them now, as one read-only view that the
    // calendars of a batch's workers share (see HolidayFileSnapshot); nothing is read yet.
    // Folders that list up to `indexAtOnceYears` years are read whole at the first step over
    // years (a few milliseconds, after which a step costs the same whatever its length).
    std::shared_ptr<SharedHolidayYears> SharedYears(
        std::size_t indexAtOnceYears = SharedHolidayYears::IndexAtOnceYears);

    // Where the files are. The folder is normalised in place whenever a file name is built; the
    // extension is given without the dot, empty meaning "cnv", and is trimmed and cut to three
    // characters in place. A year without a file in the folder reads the shipped year (see
    // shipped_calendars.h); its first change writes the folder's file starting from the shipped
    // lines, and a save without a change writes nothing.
    // The setters answer whether the held month may now read otherwise than it was read: a
    // folder that differs, once normalised, from the one the held lines came from, or new
    // shipped folders while the held year has no file of its own. The held month is not read
    // again here; the caller loads it when it wants to see the new location's.
    const std::string& Folder() const { return m_folder; }
    bool setFolder(std::string folder);
    const std::string& Extension() const { return m_extension; }
    void setExtension(std::string extension) {
        m_extension = std::move(extension);
        m_locationUnsettled = true;
    }
    const ShippedDirs& ShippedCalendarDirs() const { return m_shippedDirs; }
    bool setShippedCalendarDirs(ShippedDirs dirs);
    std::string FileName(std::uint16_t year);
    std::string FilePath(std::uint16_t year);

    // The held month: 0, 0 until one is loaded or moved to. HeldDays: its days by kind (the
    // marked days are its `off`). HeldLines: its year's file as read or saved.
    std::uint16_t HeldYear() const { return m_heldYear; }
    std::uint16_t HeldMonth() const { return m_heldMonth; }
    const MonthDays& HeldDays() const { return m_monthDays; }
    const Lines& HeldLines() const { return m_lines; }
    // Set while the held year's file exists but could not be read: HeldLines are then not the
    // file's, and SaveMonth refuses with this error until a load succeeds.
    const std::optional<FileError>& UnreadableYearError() const { return m_unreadableYear; }
    // The held year has neither a file nor a shipped calendar.
    bool HeldYearWithoutFile() const { return m_withoutFile; }
    bool WalkInProgress() const { return m_walkInProgress; }
    // The years that the walks of the current round (the last walk, or the open snapshot) found
    // with neither a file nor a shipped calendar, when they needed their holidays.
    const std::vector<YearSpan>& YearsWithoutHolidays() const {
        return m_yearCache.yearsWithoutFile();
    }

    // Reads the month from its year's file (a missing file is the shipped year, or a year
    // without holidays), dropping the held month unsaved. On an error the month is empty and
    // its year is marked unreadable.
    std::optional<FileError> LoadMonth(std::uint16_t year, std::uint16_t month);
    // Takes the held days as those of another month without reading anything: a display that
    // reads no file moving on.
    void MoveHeldMonth(std::uint16_t year, std::uint16_t month) {
        m_heldYear = year;
        m_heldMonth = month;
    }
    // Saves the days of the held month marked or unmarked since it was read or last saved (a
    // day marked again as it was counts too): under the data folder's lock (file_lock.h) it
    // reads the year's file again, gives those days their state here and leaves every other day
    // and line as the file has it now, writes the file atomically when that changes it, and
    // takes the result as HeldLines and the held month (which may now show another program's
    // marks). Nothing touched, nothing written. Writes nothing during a walk; refuses while the
    // year is unreadable. On an error the file is as it was and the held month stays as it is,
    // to be saved again.
    std::optional<FileError> SaveMonth();

    // The days of the held month. A mark of one kind, or the clearing of every kind, answers
    // false with no change at all for day 0, a day beyond the month, a day that already is so,
    // or a mark the day cannot take; a change rewrites the month's lines in HeldLines and writes
    // no file.
    // MarkHoliday: a statutory holiday, marked and not transferred.
    // MarkTransferredDay: marked, a transferred or decreed day off.
    // MarkWorkedDay: a Saturday or Sunday that is worked; never on a weekday.
    // MarkShortenedDay: a working day one hour shorter; never on a marked day, nor on a Saturday
    // or Sunday that is not worked.
    // Marking a day holiday or transferred takes away its worked and shortened kinds, marking it
    // worked takes away its mark; a worked day keeps its shortened kind.
    bool IsHoliday(std::uint16_t day) const;
    bool MarkHoliday(std::uint16_t day);
    bool MarkTransferredDay(std::uint16_t day);
    bool MarkWorkedDay(std::uint16_t day);
    bool MarkShortenedDay(std::uint16_t day);
    bool UnmarkHoliday(std::uint16_t day);
    // Why a day of the held month cannot take a kind, in code page 1251 after the date ("не
    // суббота и не воскресенье: ..."), or empty when it can or already has it. A holiday and a
    // transferred day off can be marked on any day of the month.
    std::string MarkRefusal(DayKind kind, std::uint16_t day) const;
    // What a day of the held month is beyond its weekday, code page 1251, for a tool tip:
    // "Праздник", "Перенесенный выходной", "Рабочий день", "Сокращенный день" (a worked
    // shortened day "Рабочий день, сокращенный"); empty for any other day.
    std::string DayKindText(std::uint16_t day) const;
    // Days fromDay..toDay of the held month (fromDay raised to 1, toDay cut to the month; when
    // toDay is then below fromDay, day toDay alone). A toDay below 1 counts nothing.
    DayCounts CountDays(std::int32_t fromDay, std::int32_t toDay) const;
    DayCounts CountMonthDays() const;

    // The counting walks (see counting_walks.h). The held month counts with its own days; while
    // its year is unreadable, a walk that needs its holidays fails with UnreadableYearError.
    WalkResult AddCountedDays(DaySkips skips, CalDate start, std::int32_t n);
    WalkResult SubtractCountedDays(DaySkips skips, CalDate start, std::int32_t n);
    // Without holidays the count reads no file and counts no mark: only the kinds of day.
    RangeCounts CountRangeDays(CalDate from, CalDate to, bool withHolidays = true);
    // The days the rule counts from `from` to `to`: CountedDaysInRange of CountRangeDays (with
    // the holidays when the rule skips them); on an error 0 and the error. Over a batch's shared
    // years a look-up, unless the held month's own marks count.
    struct RuleCount {
        std::int32_t count = 0;
        std::optional<FileError> error;
    };
    RuleCount CountRuleDays(DaySkips skips, CalDate from, CalDate to);
    WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) override {
        return AddCountedDays(skips, start, n);
    }
    WalkResult CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) override {
        return SubtractCountedDays(skips, start, n);
    }
    RangeCounts CountSpan(CalDate from, CalDate to) override { return CountRangeDays(from, to); }

private:
    friend class HolidayFileSnapshot;

    // Puts `days` in place of the held ones when they differ; the day of dayBit counts as
    // touched either way.
    bool changeMonthDays(const MonthDays& days, std::uint32_t dayBit);
    std::int32_t heldLength() const { return MonthLength(m_heldYear, m_heldMonth); }
    // The cache, set to the files of the current folder and extension.
    HolidayYearCache& yearCache();
    HolidayYearCache& walkFiles();
    LoadedMonthHolidays heldMonth() const;
    // The held month's year, 0 when none is held.
    std::uint16_t heldYear() const { return m_heldMonth == 0 ? 0 : m_heldYear; }

    std::string m_folder;
    std::string m_extension;
    ShippedDirs m_shippedDirs;

    MonthDays m_monthDays;
    // The days of the held month marked or unmarked since it was read or saved: a save gives
    // the file their state and leaves every other day as the file has it.
    std::uint32_t m_touchedDays = 0;
    Lines m_lines;
    std::uint16_t m_heldYear = 0;
    std::uint16_t m_heldMonth = 0;
    bool m_walkInProgress = false;
    std::string m_linesDir;  // the normalised folder HeldLines were loaded from
    std::optional<FileError> m_unreadableYear;
    bool m_withoutFile = false;
    // The shipped lines the held year was read from, while the folder has no file of it.
    std::optional<Lines> m_shippedLines;

    HolidayYearCache m_yearCache;
    // The folder, extension or shipped folders were set since the cache last took them, or
    // would change if normalised again.
    bool m_locationUnsettled = true;
};

// One consistent view of the year files for a run of walks, such as one batch: while it is
// open, the walks check each year's file on disk at most once (at its first use) instead of at
// every walk, so a file changed by someone else meanwhile is noticed after the snapshot ends.
// The calendar's own loads and saves still reach the walks at once. Snapshots may nest.
//
// A snapshot given a SharedHolidayYears of the calendar's location has its walks read the
// years from there: each year read once for all the calendars that share it, when a walk first
// needs it. The calendar's own loads and saves do not reach those walks; a batch makes none.
class HolidayFileSnapshot {
public:
    explicit HolidayFileSnapshot(HolidayCalendar& calendar) : m_calendar(calendar) {
        m_calendar.m_yearCache.beginSnapshot();
    }
    HolidayFileSnapshot(HolidayCalendar& calendar, std::shared_ptr<SharedHolidayYears> years)
        : m_calendar(calendar) {
        m_shares = m_calendar.yearCache().share(std::move(years));
        m_calendar.m_yearCache.beginSnapshot();
    }
    ~HolidayFileSnapshot() {
        m_calendar.m_yearCache.endSnapshot();
        if (m_shares)
            m_calendar.m_yearCache.release();
    }
    HolidayFileSnapshot(const HolidayFileSnapshot&) = delete;
    HolidayFileSnapshot& operator=(const HolidayFileSnapshot&) = delete;

private:
    HolidayCalendar& m_calendar;
    bool m_shares = false;
};

}  // namespace trimelan
