// Calendar arithmetic and date text: the date record, the Gregorian rules, day numbers,
// weekdays, stepping by days, and the readers and writers of dd.mm.yyyy / dd.mm.yy texts.
//
// Every operation is a pure function. Failures are values: std::nullopt, false, or the fixed
// texts "00.00.0000", "00.00.00" and "???". Texts are code page 1251 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

// A calendar date of three 16-bit words; valid when Month is 1..12 and Day 1..the month's
// length. Validity puts no bound on Year.
struct CalDate {
    std::uint16_t Day = 0;
    std::uint16_t Month = 0;
    std::uint16_t Year = 0;

    friend bool operator==(const CalDate&, const CalDate&) = default;
};

// Weekday, difference and stepping refuse every year before this one.
inline constexpr std::uint16_t MinYear = 1583;
inline constexpr std::uint16_t MaxYear = 65535;
inline constexpr std::uint16_t ErrBadDay = 101;
inline constexpr std::uint16_t ErrBadMonth = 102;

// The comparison key of two dates: year * 10000 + month * 100 + day.
constexpr std::int64_t DateKey(CalDate d) {
    return std::int64_t{d.Year} * 10000 + d.Month * 100 + d.Day;
}

// Inline, as MonthLength: every date a batch reads is checked with them.
constexpr bool IsLeapYear(std::uint16_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// 0, ErrBadMonth (checked first) or ErrBadDay.
std::uint16_t CheckDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// 28..31, or -1 when the month is not 1..12.
constexpr std::int32_t MonthLength(std::uint16_t year, std::uint16_t month) {
    constexpr std::int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 0 || month > 12)
        return -1;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}
// A continuous count of days; the month must be 1..12, a day past the month's end runs on.
// Every date from 1583 to 65535 gets a number below 2^25.
std::int32_t DayNumber(CalDate date);
// 0 Saturday, 1 Sunday, 2 Monday .. 6 Friday; nullopt before MinYear.
std::optional<std::uint16_t> WeekdayIndex(CalDate date);
// 1 Monday .. 7 Sunday; -2 before MinYear.
std::int32_t WeekdayIso(std::uint16_t day, std::uint16_t month, std::uint16_t year);
// Day number of date2 minus that of date1; nullopt for an invalid date or a year before 1583.
std::optional<std::int32_t> DaysBetween(CalDate date1, CalDate date2);

struct YearPosition {
    std::uint16_t DayOfYear = 0;  // 1 on 1 January
    std::uint16_t DaysLeft = 0;   // 0 on 31 December
    std::uint16_t DaysInYear = 0;
};
std::optional<YearPosition> DayOfYear(CalDate date);
std::optional<CalDate> DateFromDayOfYear(std::uint16_t year, std::uint16_t dayOfYear);

// Stepping by a count of days (exclusive: adding 1 gives the next day). A negative count, an
// invalid start, a year before 1583 or a result past 31.12.65535 fails.
std::optional<CalDate> AddDays(CalDate date, std::int32_t count);
std::optional<CalDate> SubtractDays(CalDate date, std::int32_t count);

// The year of today's date (UTC) by the system clock.
std::uint16_t CurrentYear();
// The year a two-digit year stands for: the one with those last two digits (taken modulo 100)
// in [currentYear - 80, currentYear + 19], which is 1946..2045 in 2026.
std::int64_t ShortFormYear(std::int64_t twoDigits, std::uint16_t currentYear);

// The strict reader: the trimmed text has 10 (dd.mm.yyyy) or 8 (dd.mm.yy) characters;
// the separators are never examined; a two-digit year by ShortFormYear. Without currentYear the
// system clock's year, asked only for a two-digit year.
std::optional<CalDate> ParseDate(std::string_view text);
std::optional<CalDate> ParseDate(std::string_view text, std::uint16_t currentYear);
// The lenient test: numeric fields by the real reading, characters after the 10th ignored,
// a two-digit year as ParseDate reads it, the year must be 1583 or later.
bool IsDateText(std::string_view text);
bool IsDateText(std::string_view text, std::uint16_t currentYear);

// A writer's answer: on failure the text is the fixed zero text.
struct DateText {
    bool ok = false;
    std::string text;
};
DateText FormatDate(CalDate date);       // dd.mm.yyyy, "00.00.0000" when invalid
DateText FormatDateShort(CalDate date);  // dd.mm.yy, "00.00.00" when invalid
// The Russian name of the weekday, long ("Суббота") or short ("Сб"); "???" without a weekday.
std::string_view WeekdayName(bool longName, std::uint16_t day, std::uint16_t month,
                             std::uint16_t year);
// True when the trimmed text is a number by the real reading (point "." as decimal point).
bool IsNumberText(std::string_view text);

}  // namespace trimelan
