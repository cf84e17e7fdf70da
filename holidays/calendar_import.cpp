/*
 * Turns a parsed production calendar into day bitmasks for twelve months and writes them into the
 * holiday file of its year. ImportCalendarFile only loads the bytes and passes them to
 * ImportCalendarBytes, which parses them, takes the year and so the target file name from the
 * calendar, and hands the marks to ReplaceYearDays. Parsing is complete before the year file is
 * touched, so a calendar that does not parse changes nothing. A failure carries the stage at which
 * it happened.
 */
#include "holidays/calendar_import.h"

#include "holidays/statutory_holidays.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

namespace trimelan {

namespace {

// WeekdayIso takes the day first and the year last, the reverse of the order here.
bool onWeekend(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    const std::int32_t weekday = WeekdayIso(day, month, year);
    return weekday == 6 || weekday == 7;
}

}  // namespace

// The month is used as an index and the day as a shift, unchecked: they must be 1..12 and 1..31,
// as ReadCalendarXml ensures.
YearDays CalendarYearDays(const ProductionCalendar& calendar) {
    YearDays days{};
    const bool byArticle112 = FollowsArticle112(calendar);
    for (const CalendarDay& day : calendar.days) {
        MonthDays& month = days[day.month - 1];
        // Bit d stands for day d and bit 0 stays clear: the 9th gives 1 << 9 = 0x200.
        const std::uint32_t bit = std::uint32_t{1} << day.day;
        const bool weekend = onWeekend(calendar.year, day.month, day.day);
        switch (day.type) {
            case CalendarDayType::DayOff:
                month.off |= bit;
                // Under article 112 the month's mask alone decides and the calendar's own
                // statutory flag is ignored; otherwise a day off without that flag counts as
                // transferred.
                if (byArticle112 ? (Article112Days(day.month) & bit) == 0 : !day.statutory)
                    month.transferred |= bit;
                break;
            case CalendarDayType::Shortened:
                month.shortened |= bit;
                if (weekend)
                    month.worked |= bit;
                break;
            case CalendarDayType::Worked:
                // A weekday is worked anyway; only a Saturday or Sunday needs the mark.
                if (weekend)
                    month.worked |= bit;
                break;
        }
    }
    return days;
}

void StoreYearDays(Lines& lines, const YearDays& days) {
    for (std::uint16_t month = 1; month <= 12; ++month)
        StoreMonthDays(lines, month, days[month - 1]);
}

std::optional<YearImportError> ReplaceYearDays(const std::string& path, const YearDays& days,
                                               const std::optional<CalDate>& issued) {
    // Under the folder's lock, on the file as it is now, like every save of a year file.
    const EditResult edit = EditFileLocked(path, [&](Lines& lines) {
        // The copy must be taken before the two Store calls, since comparing with it is how the
        // callback reports whether anything changed.
        const Lines before = lines;
        StoreYearDays(lines, days);
        StoreCalendarDate(lines, issued);
        return lines != before;
    });
    if (edit.error) {
        return YearImportError{edit.readFailed ? YearImportError::Stage::ReadYearFile
                                               : YearImportError::Stage::WriteYearFile,
                               *edit.error,
                               {}};
    }
    return std::nullopt;
}

YearImport ImportCalendarFile(const std::string& calendarPath, const std::string& dir,
                              std::string_view normalizedExt) {
    const BytesResult bytes = ReadFileBytes(calendarPath, MaxCalendarXmlBytes);
    if (const std::optional<FileError> error =
            RequiredFileError(calendarPath, bytes.status, bytes.error))
        return {0, YearImportError{YearImportError::Stage::ReadCalendar, *error, {}}};
    return ImportCalendarBytes(bytes.bytes, calendarPath, dir, normalizedExt);
}

YearImport ImportCalendarBytes(std::string_view bytes, const std::string& calendarName,
                               const std::string& dir, std::string_view normalizedExt) {
    const CalendarXmlRead read = ReadCalendarXml(bytes);
    if (!read.calendar) {
        return {0, YearImportError{YearImportError::Stage::Calendar, FileError{calendarName, 0},
                                   read.error}};
    }
    const std::uint16_t year = read.calendar->year;
    const std::string path = dir + HolidayFileNameFor(year, normalizedExt);
    // The year is returned even when the replacement fails, so the caller can still name it.
    return {year, ReplaceYearDays(path, CalendarYearDays(*read.calendar), read.calendar->issued)};
}

}  // namespace trimelan
