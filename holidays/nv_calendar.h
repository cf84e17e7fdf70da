// nvCalendar: the month calendar control that knows the public holidays, without a display.
//
// It holds what the desktop widget shows: the date and its 7 x 7 grid of cell texts, the
// drawing rule of each cell as colours, the published properties and the notifications. The
// holidays, the files and the counting are its HolidayCalendar's (Engine()): the control keeps
// the engine's held month on the shown month, loading and saving it as the date moves, and
// marks, counts and walks through it. The widget paints from it and forwards clicks and keys.
//
// A control in design mode reads and writes no file of its own: its engine's held month follows
// the date with the days it holds, and nothing is saved.
#pragma once

#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "holidays/holiday_calendar.h"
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

    // The holidays, the files and the walks of the shown month's calendar.
    HolidayCalendar& Engine() { return m_engine; }
    const HolidayCalendar& Engine() const { return m_engine; }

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
    // The engine's folder. A directory that differs, once normalised, from the one the loaded
    // lines came from drops the loaded month unsaved and loads the shown month from the new
    // directory (failures go to OnFileError).
    const std::string& HolidayNameDirDays() const { return m_engine.Folder(); }
    void setHolidayNameDirDays(std::string dir);
    // The engine's extension: without the dot; empty means "cnv".
    const std::string& HolidayFileExtDays() const { return m_engine.Extension(); }
    void setHolidayFileExtDays(std::string ext) { m_engine.setExtension(std::move(ext)); }
    bool HolidayYesAutoSaveToFile() const { return m_autoSave; }
    void setHolidayYesAutoSaveToFile(bool on) { m_autoSave = on; }
    // The engine's shipped calendars. New folders load the shown month again when it has no
    // file of its own.
    const ShippedDirs& ShippedCalendarDirs() const { return m_engine.ShippedCalendarDirs(); }
    void setShippedCalendarDirs(ShippedDirs dirs);

    // State. HolidaySet: bit d for day d of the loaded month, its marked days. LoadedMonthDays:
    // the loaded month's days by kind (the marked days are its `off`). HolidayLines: the loaded
    // year's file.
    std::uint32_t HolidaySet() const { return m_engine.HeldDays().off; }
    const MonthDays& LoadedMonthDays() const { return m_engine.HeldDays(); }
    const Lines& HolidayLines() const { return m_engine.HeldLines(); }
    std::uint16_t LoadedYear() const { return m_engine.HeldYear(); }
    std::uint16_t LoadedMonth() const { return m_engine.HeldMonth(); }
    bool WalkInProgress() const { return m_engine.WalkInProgress(); }
    bool DesignMode() const { return m_designMode; }
    const std::optional<FileError>& UnreadableYearError() const {
        return m_engine.UnreadableYearError();
    }
    bool LoadedYearWithoutFile() const { return m_engine.HeldYearWithoutFile(); }
    const std::vector<YearSpan>& YearsWithoutHolidays() const {
        return m_engine.YearsWithoutHolidays();
    }

    // The lower-case weekday name of the date, code page 1251; empty before 1583.
    std::string DayOfWeekText() const;
    bool IsHoliday(std::uint16_t day) const { return m_engine.IsHoliday(day); }
    // The engine's marks of a day of the shown month; a change lays out again.
    std::string MarkRefusal(DayKind kind, std::uint16_t day) const {
        return m_engine.MarkRefusal(kind, day);
    }
    std::string DayKindText(std::uint16_t day) const { return m_engine.DayKindText(day); }
    bool MarkHoliday(std::uint16_t day) { return laidOutIf(m_engine.MarkHoliday(day)); }
    bool MarkTransferredDay(std::uint16_t day) {
        return laidOutIf(m_engine.MarkTransferredDay(day));
    }
    bool MarkWorkedDay(std::uint16_t day) { return laidOutIf(m_engine.MarkWorkedDay(day)); }
    bool MarkShortenedDay(std::uint16_t day) { return laidOutIf(m_engine.MarkShortenedDay(day)); }
    bool UnmarkHoliday(std::uint16_t day) { return laidOutIf(m_engine.UnmarkHoliday(day)); }
    bool MarkSelectedDay() { return MarkHoliday(m_date.Day); }
    bool UnmarkSelectedDay() { return UnmarkHoliday(m_date.Day); }
    DayCounts CountDays(std::int32_t fromDay, std::int32_t toDay) const {
        return m_engine.CountDays(fromDay, toDay);
    }
    DayCounts CountMonthDays() const { return m_engine.CountMonthDays(); }

    // The yearly files, through the engine.
    std::string HolidayFileName(std::uint16_t year) { return m_engine.FileName(year); }
    // Loads the shown month (see HolidayCalendar::LoadMonth).
    std::optional<FileError> LoadHolidays();
    // Saves the loaded month (see HolidayCalendar::SaveMonth), asking for a repaint when the
    // month now shows another program's marks; writes nothing in design mode.
    std::optional<FileError> SaveHolidays();

    // The engine's counting walks.
    WalkResult AddCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                              std::uint16_t day, std::int32_t n) {
        return m_engine.AddCountedDays(skips, {day, month, year}, n);
    }
    WalkResult SubtractCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                                   std::uint16_t day, std::int32_t n) {
        return m_engine.SubtractCountedDays(skips, {day, month, year}, n);
    }
    RangeCounts CountRangeDays(std::uint16_t year1, std::uint16_t month1, std::uint16_t day1,
                               std::uint16_t year2, std::uint16_t month2, std::uint16_t day2,
                               bool withHolidays = true) {
        return m_engine.CountRangeDays({day1, month1, year1}, {day2, month2, year2}, withHolidays);
    }

    // Notifications; each may be empty.
    std::function<void()> OnChange;                 // after every change of the date
    std::function<void(nvCalendar&)> BeforeUpDate;  // at the start of every re-layout
    std::function<void()> OnRepaint;                // the widget should repaint
    // A load or save that the control started itself (re-layout, change of directory,
    // destruction) failed.
    std::function<void(const FileError&, bool writing)> OnFileError;

private:
    void writeDate(CalDate date);
    bool laidOutIf(bool changed) {
        if (changed)
            UpdateCalendar();
        return changed;
    }
    // Loads the shown month again after the engine's location changed, unless in design mode.
    void reload(bool needed);
    void autoSave();
    void setColor(ColorNumber& property, ColorNumber color);
    void repaint() const;
    void reportFileError(const std::optional<FileError>& error, bool writing) const;
    int firstCellIndex() const;

    HolidayCalendar m_engine;
    CalDate m_date;
    std::uint16_t m_startOfWeek = 1;
    bool m_designMode = false;

    ColorNumber m_holidayColor = ColorWhite;
    ColorNumber m_holidayBkColor = ColorRed;
    ColorNumber m_saturdayColor = ColorBlack;
    ColorNumber m_saturdayBkColor = ColorWhite;
    ColorNumber m_sundayColor = ColorRed;
    ColorNumber m_sundayBkColor = ColorWhite;
    bool m_autoSave = true;
};

}  // namespace trimelan
