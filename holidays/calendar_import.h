// The import of a production calendar into the year's holiday file, and the same for marks that
// come from elsewhere (the shipped calendar of a year).
//
// The calendar's days become the four kinds of marks of the year file: a day off is marked, and
// is a transferred day off as well when it is no statutory holiday (for a Russian calendar of
// 2013 on, a day article 112 does not name: statutory_holidays.h); a shortened day is
// shortened, and a worked day too when it falls on a Saturday or Sunday; a worked day on a
// Saturday or Sunday is a worked day. The import owns the four kinds of lines of all twelve
// months and the calendar's date line, and rewrites them; every other line of the file keeps its
// bytes and its place. The file is replaced atomically, and on any error nothing is written.
#pragma once

#include "holidays/calendar_xml.h"
#include "holidays/holiday_file.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

// The marks of each month that a calendar gives.
YearDays CalendarYearDays(const ProductionCalendar& calendar);

// Writes the marks of all twelve months into the lines of the year's file.
void StoreYearDays(Lines& lines, const YearDays& days);

// Why an import or a replacement of a year's marks wrote nothing.
struct YearImportError {
    enum class Stage {
        ReadCalendar,   // the calendar file could not be read (file)
        Calendar,       // the calendar file is no valid calendar (calendar)
        ReadYearFile,   // the year file exists but could not be read (file)
        WriteYearFile,  // the year file could not be written (file)
    };
    Stage stage = Stage::ReadCalendar;
    FileError file;             // path is the file the error is about, in every stage
    CalendarXmlError calendar;  // Calendar
};

struct YearImport {
    std::uint16_t year = 0;  // the calendar's year, once it is known
    std::optional<YearImportError> error;
};

// Replaces the marks of the year file at `path` with `days`, and its calendar date line with
// `issued` (holiday_file.h); a missing file is created. A read-modify-write under the data
// folder's lock (file_lock.h); a file that already says so is not written.
std::optional<YearImportError> ReplaceYearDays(const std::string& path, const YearDays& days,
                                               const std::optional<CalDate>& issued);

// Reads the calendar at `calendarPath` and replaces the marks of its year in the year file of
// directory `dir` (ending in "/") with extension `normalizedExt`.
YearImport ImportCalendarFile(const std::string& calendarPath, const std::string& dir,
                              std::string_view normalizedExt);
// The same for a calendar already read (from stdin, say); `calendarName` stands for it in
// errors.
YearImport ImportCalendarBytes(std::string_view bytes, const std::string& calendarName,
                               const std::string& dir, std::string_view normalizedExt);

}  // namespace trimelan
