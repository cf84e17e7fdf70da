// nvCalendar: the month calendar that knows the public holidays, without a display.
//
// It holds what the desktop widget shows and everything it does except painting: the date and
// its 7 x 7 grid of cell texts, the drawing rule of each cell as colours, the holidays of the
// shown month (HolidaySet) and the lines of the shown year's holiday file (HolidayLines), marking
// and unmarking, the counts of the shown month, the loading and saving of the yearly files, and
// the counting walks of the calculator. The widget paints from it and forwards clicks and keys.
//
// Files: one per year, "YE<year>.cnv" by default, in HolidayNameDirDays (normalised to end in
// "/"; empty means the working directory). Saves are read-modify-writes under the folder's lock
// that replace the file atomically and write only this control's changes. A load or save that
// fails gives a FileError naming the file and leaves the loaded month usable; a year whose file
// could not be read is never written over until it has been read successfully.
//
// Walks are invisible: no notification, no repaint, no file written, and the control is left as
// it was. They keep the parsed years between walks and check the files' stamps at every walk, or
// once for all the walks of a HolidayFileSnapshot.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_year_cache.h"
#include "holidays/shipped_calendars.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trimelan {

// Colour numbers as the properties hold them: the blue, green and red bytes from high to low.
using ColorNumber = std::uint32_t;
inline constexpr ColorNumber ColorWhite = 16777215;
inline constexpr ColorNumber ColorRed = 255;
inline constexpr ColorNumber ColorBlack = 0;
// The days of the production calendar's kinds: a transferred day off pale red, a worked Saturday
// or Sunday pale green, both with black text.
inline constexpr ColorNumber ColorTransferredBk = 0xB4B4FF;
inline constexpr ColorNumber ColorWorkedBk = 0xC8F0C8;

// How a cell is painted: asBase means as the grid paints it normally (its selection colours or
// its plain colours); otherwise with this background and text colour.
struct CellStyle {
    bool asBase = true;
    ColorNumber background = 0;
    ColorNumber text = 0;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
struct CellState {
    bool selected = false;
    bool focused = false;
    bool fixed = false;
};

class nvCalendar {
public:
    // Shows `today` (an invalid date is brought into range) with Monday first and, unless in
    // design mode, loads its month from `holidayDir` (HolidayNameDirDays; empty: the working
    // directory).
    explicit nvCalendar(CalDate today, bool designMode = false, std::string holidayDir = {});
    // Saves the loaded month when HolidayYesAutoSaveToFile is on, unless in design mode or its
    // year is unreadable.
    ~nvCalendar();
    nvCalendar(const nvCalendar&) = delete;
    nvCalendar& operator=(const nvCalendar&) = delete;
    // A calendar in design mode that walks and counts as this one does, for another thread: the
    // same folder, extension and shipped calendars, and this one's loaded month (with its
    // unsaved marks, or its unreadable year) in place of the month's file.
    std::unique_ptr<nvCalendar> WalkingCopy() const;

    // The date. Writing an element re-encodes the date, lays the grid out again and raises
    // OnChange; writing the value it already has does nothing. A day outside the month and a
    // month outside 1..12 are ignored; a new month or year cuts the day to the month's length.
    std::uint16_t Year() const { return m_date.Year; }
    std::uint16_t Month() const { return m_date.Month; }
    std::uint16_t Day() const { return m_date.Day; }
    void setYear(std::uint16_t year);
    void setMonth(std::uint16_t month);
    void setDay(std::uint16_t day);
    // Always lays out and notifies; an invalid date is ignored.
    void setDate(CalDate date);
    CalDate date() const { return m_date; }
    // The day is cut to the new month's length; nothing happens beyond year 0 or 65535.
    void nextMonth();
    void prevMonth();
    std::int32_t DaysInMonth() const { return MonthLength(m_date.Year, m_date.Month); }

    // 0 Sunday, 1 Monday .. 6 Saturday in column 0; other values are ignored.
    std::uint16_t StartOfWeek() const { return m_startOfWeek; }
    void setStartOfWeek(std::uint16_t startOfWeek);

    // The grid: 7 columns by 7 rows; row 0 holds the short weekday names ("Пн".."Вс"), rows 1..6
    // the days of the month one week a row; blank cells and cells outside the grid are empty.
    std::string CellText(int column, int row) const;
    std::optional<std::uint16_t> DayAtCell(int column, int row) const;
    // Column and row of a day of the shown month; -1, -1 for any other day.
    std::pair<int, int> CellOfDay(std::uint16_t day) const;
    // The drawing rule: selection as the base; marked days in the holiday colours, transferred
    // days off pale red, which win over the Saturday and Sunday colours; worked Saturdays and
    // Sundays pale green; everything else as the base. A shortened day keeps its colours: the
    // widget adds its mark (DayKindText says what a day is).
    CellStyle DrawCellStyle(int column, int row, CellState state) const;

    // The re-layout: raises BeforeUpDate; on entering another month saves the old one (when
    // HolidayYesAutoSaveToFile, and not for an unreadable year) and loads the new one, reporting
    // failures through OnFileError; then asks for a repaint. Design mode reads and writes no
    // file here.
    void UpdateCalendar();

    // Published properties. A colour set to another value asks for a repaint.
    ColorNumber HolidayColor() const { return m_holidayColor; }
    ColorNumber HolidayBkColor() const { return m_holidayBkColor; }
    ColorNumber SaturdayColor() const { return m_saturdayColor; }
    ColorNumber SaturdayBkColor() const { return m_saturdayBkColor; }
    ColorNumber SundayColor() const { return m_sundayColor; }
    ColorNumber SundayBkColor() const { return m_sundayBkColor; }
    void setHolidayColor(ColorNumber color) { setColor(m_holidayColor, color); }
    void setHolidayBkColor(ColorNumber color) { setColor(m_holidayBkColor, color); }
    void setSaturdayColor(ColorNumber color) { setColor(m_saturdayColor, color); }
    void setSaturdayBkColor(ColorNumber color) { setColor(m_saturdayBkColor, color); }
    void setSundayColor(ColorNumber color) { setColor(m_sundayColor, color); }
    void setSundayBkColor(ColorNumber color) { setColor(m_sundayBkColor, color); }
    // Native path bytes; normalised in place whenever a file name is built. A directory that
    // differs, once normalised, from the one the loaded lines came from drops the loaded month
    // unsaved and loads the shown month from the new directory (failures go to OnFileError).
    const std::string& HolidayNameDirDays() const { return m_holidayNameDirDays; }
    void setHolidayNameDirDays(std::string dir);
    // Without the dot; empty means "cnv"; trimmed and cut to three characters in place.
    const std::string& HolidayFileExtDays() const { return m_holidayFileExtDays; }
    void setHolidayFileExtDays(std::string ext) {
        m_holidayFileExtDays = std::move(ext);
        m_locationUnsettled = true;
    }
    bool HolidayYesAutoSaveToFile() const { return m_autoSave; }
    void setHolidayYesAutoSaveToFile(bool on) { m_autoSave = on; }
    // The folders of the shipped calendars (see shipped_calendars.h). A year without a file in
    // HolidayNameDirDays reads the shipped year; its first change writes the directory's file
    // starting from the shipped lines, and a save without a change writes nothing. New folders
    // load the shown month again when it has no file of its own.
    const ShippedDirs& ShippedCalendarDirs() const { return m_shippedDirs; }
    void setShippedCalendarDirs(ShippedDirs dirs);

    // State. HolidaySet: bit d for day d of the loaded month, its marked days. LoadedMonthDays:
    // the loaded month's days by kind (the marked days are its `off`). HolidayLines: the loaded
    // year's file.
    std::uint32_t HolidaySet() const { return m_monthDays.off; }
    const MonthDays& LoadedMonthDays() const { return m_monthDays; }
    const Lines& HolidayLines() const { return m_holidayLines; }
    std::uint16_t LoadedYear() const { return m_loadedYear; }
    std::uint16_t LoadedMonth() const { return m_loadedMonth; }
    bool WalkInProgress() const { return m_walkInProgress; }
    bool DesignMode() const { return m_designMode; }
    // Set while the loaded year's file exists but could not be read: HolidayLines are then not
    // the file's, and SaveHolidays refuses with this error until a load succeeds.
    const std::optional<FileError>& UnreadableYearError() const { return m_unreadableYear; }
    // The loaded year has neither a file nor a shipped calendar.
    bool LoadedYearWithoutFile() const { return m_withoutFile; }
    // The years that the walks of the current round (the last walk, or the open snapshot) found
    // with neither a file nor a shipped calendar, when they needed their holidays.
    const std::vector<YearSpan>& YearsWithoutHolidays() const {
        return m_yearCache.yearsWithoutFile();
    }

    // The lower-case weekday name of the date, code page 1251; empty before 1583.
    std::string DayOfWeekText() const;
    bool IsHoliday(std::uint16_t day) const;
    // Mark a day of the shown month with one kind, or clear every kind of it: false, with no
    // change at all, for day 0, a day beyond the month, a day that already is so, or a mark the
    // day cannot take. A change rewrites the month's lines in HolidayLines and lays out again; no
    // file is written.
    // MarkHoliday: a statutory holiday, marked and not transferred.
    // MarkTransferredDay: marked, a transferred or decreed day off.
    // MarkWorkedDay: a Saturday or Sunday that is worked; never on a weekday.
    // MarkShortenedDay: a working day one hour shorter; never on a marked day, nor on a Saturday
    // or Sunday that is not worked.
    // Marking a day holiday or transferred takes away its worked and shortened kinds, marking it
    // worked takes away its mark; a worked day keeps its shortened kind.
    // Why a day of the shown month cannot take a kind, in code page 1251 after the date ("не
    // суббота и не воскресенье: ..."), or empty when it can or already has it. A holiday and a
    // transferred day off can be marked on any day of the month.
    std::string MarkRefusal(DayKind kind, std::uint16_t day) const;
    // What a day of the shown month is beyond its weekday, code page 1251, for a tool tip:
    // "Праздник", "Перенесенный выходной", "Рабочий день", "Сокращенный день" (a worked
    // shortened day "Рабочий день, сокращенный"); empty for any other day.
    std::string DayKindText(std::uint16_t day) const;
    bool MarkHoliday(std::uint16_t day);
    bool MarkTransferredDay(std::uint16_t day);
    bool MarkWorkedDay(std::uint16_t day);
    bool MarkShortenedDay(std::uint16_t day);
    bool UnmarkHoliday(std::uint16_t day);
    bool MarkSelectedDay() { return MarkHoliday(m_date.Day); }
    bool UnmarkSelectedDay() { return UnmarkHoliday(m_date.Day); }
    // Days fromDay..toDay of the shown month (fromDay raised to 1, toDay cut to the month; when
    // toDay is then below fromDay, day toDay alone). A toDay below 1 counts nothing.
    DayCounts CountDays(std::int32_t fromDay, std::int32_t toDay) const;
    DayCounts CountMonthDays() const { return CountDays(1, DaysInMonth()); }

    // The yearly files.
    std::string HolidayFileName(std::uint16_t year);
    // Fills HolidaySet and HolidayLines from the file of the shown year; a missing file is a
    // year without holidays. On an error the month is empty and the year is marked unreadable.
    std::optional<FileError> LoadHolidays();
    // Saves the days of the loaded month marked or unmarked since it was read or last saved (a
    // day marked again as it was counts too): under the data folder's lock (file_lock.h) it
    // reads the year's file again, gives those days their state here and leaves every other day
    // and line as the file has it now, writes the file atomically when that changes it, and
    // takes the result as HolidayLines and the loaded month (asking for a repaint when the
    // month now shows another program's marks). Nothing touched, nothing written. Writes nothing
    // during a walk or in design mode; refuses while the year is unreadable. On an error the
    // file is as it was and the loaded month stays as it is, to be saved again.
    std::optional<FileError> SaveHolidays();
    void ParseHolidayMonth(std::uint16_t month);
    void StoreHolidayMonth(std::uint16_t month);

    // The counting walks (see counting_walks.h). The loaded month counts with HolidaySet; while
    // its year is unreadable, a walk that needs its holidays fails with UnreadableYearError.
    WalkResult AddCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                              std::uint16_t day, std::int32_t n);
    WalkResult SubtractCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                                   std::uint16_t day, std::int32_t n);
    // Without holidays the count reads no file and counts no mark: only the kinds of day.
    RangeCounts CountRangeDays(std::uint16_t year1, std::uint16_t month1, std::uint16_t day1,
                               std::uint16_t year2, std::uint16_t month2, std::uint16_t day2,
                               bool withHolidays = true);

    // Notifications; each may be empty.
    std::function<void()> OnChange;                 // after every change of the date
    std::function<void(nvCalendar&)> BeforeUpDate;  // at the start of every re-layout
    std::function<void()> OnRepaint;                // the widget should repaint
    // A load or save that the control started itself (re-layout, change of directory,
    // destruction) failed.
    std::function<void(const FileError&, bool writing)> OnFileError;

private:
    friend class HolidayFileSnapshot;

    void writeDate(CalDate date);
    // Puts the shown month's days in place of the loaded ones when they differ; the day of
    // dayBit counts as touched either way.
    bool changeMonthDays(const MonthDays& days, std::uint32_t dayBit);
    void autoSave();
    void setColor(ColorNumber& property, ColorNumber color);
    void repaint() const;
    void reportFileError(const std::optional<FileError>& error, bool writing) const;
    std::string holidayPath(std::uint16_t year);
    // The cache, set to the files of the current directory and extension.
    HolidayYearCache& yearCache();
    HolidayYearCache& walkFiles();
    LoadedMonthHolidays loadedMonth() const;
    int firstCellIndex() const;

    CalDate m_date;
    std::uint16_t m_startOfWeek = 1;
    bool m_designMode = false;

    ColorNumber m_holidayColor = ColorWhite;
    ColorNumber m_holidayBkColor = ColorRed;
    ColorNumber m_saturdayColor = ColorBlack;
    ColorNumber m_saturdayBkColor = ColorWhite;
    ColorNumber m_sundayColor = ColorRed;
    ColorNumber m_sundayBkColor = ColorWhite;
    std::string m_holidayNameDirDays;
    std::string m_holidayFileExtDays;
    bool m_autoSave = true;

    MonthDays m_monthDays;
    // The days of the loaded month marked or unmarked since it was read or saved: a save gives
    // the file their state and leaves every other day as the file has it.
    std::uint32_t m_touchedDays = 0;
    Lines m_holidayLines;
    std::uint16_t m_loadedYear = 0;
    std::uint16_t m_loadedMonth = 0;
    bool m_walkInProgress = false;
    std::string m_linesDir;  // the normalised directory HolidayLines were loaded from
    std::optional<FileError> m_unreadableYear;
    ShippedDirs m_shippedDirs;
    bool m_withoutFile = false;
    // The shipped lines the loaded year was read from, while the directory has no file of it.
    std::optional<Lines> m_shippedLines;

    HolidayYearCache m_yearCache;
    // The directory, extension or shipped folders were set since the cache last took them, or
    // would change if normalised again.
    bool m_locationUnsettled = true;
};

// One consistent view of the year files for a run of walks, such as one batch: while it is
// open, the walks check each year's file on disk at most once (at its first use) instead of at
// every walk, so a file changed by someone else meanwhile is noticed after the snapshot ends.
// The control's own loads and saves still reach the walks at once. Snapshots may nest.
class HolidayFileSnapshot {
public:
    explicit HolidayFileSnapshot(nvCalendar& calendar) : m_calendar(calendar) {
        m_calendar.m_yearCache.beginSnapshot();
    }
    ~HolidayFileSnapshot() { m_calendar.m_yearCache.endSnapshot(); }
    HolidayFileSnapshot(const HolidayFileSnapshot&) = delete;
    HolidayFileSnapshot& operator=(const HolidayFileSnapshot&) = delete;

private:
    nvCalendar& m_calendar;
};

}  // namespace trimelan
