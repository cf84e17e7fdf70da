// The yearly holiday files' format: the file name of a year, the lenient reader of month lines
// and the writer's form. Pure functions over lines; the calendar (holiday_calendar.h) reads and
// writes the files.
//
// A month line is the month number, the marker ":>" and the marked days. The reader takes the
// first line of a month, trims blanks, accepts any whole-number key ("5", " 05 ") and day fields
// separated by runs of blanks, commas and semicolons, and drops days outside the month. The
// writer puts "MM:>" and " d" for each marked day in increasing order. Other lines are left alone.
// A UTF-8 byte order mark at the start of a line (some editors start a file with one) is not
// part of its text, and a line the writer rewrites keeps it, byte for byte.
//
// Beside it a month may have three lines of day kinds, "MM:T>", "MM:W>" and "MM:S>", read by the
// same rules (the first line of each kind wins): which marked days are transferred or decreed
// days off rather than statutory holidays, which Saturdays and Sundays are worked, and which
// working days are one hour shorter. They hold no ":>", so a reader that knows only month lines
// keeps them as foreign lines and counts every marked day, as it always has. What they say is
// brought into agreement with the month line when read (NormalizeMonthDays), so that a file
// changed by such a reader still reads sanely.
#pragma once

#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

inline constexpr std::string_view MonthMarker = ":>";

// The marked days of the twelve months of a year, January first; bit d stands for day d.
using YearHolidays = std::array<std::uint32_t, 12>;

// The extension as the file name uses it: blanks trimmed at both ends, at most three characters.
void NormalizeHolidayExt(std::string& ext);
// "YE" + the year + "." + the normalised extension, or + ".cnv" when it is empty.
std::string HolidayFileNameFor(std::uint16_t year, std::string_view normalizedExt);

// The key of a month line (the whole number before the first marker), or nullopt when the line
// is not a month line.
std::optional<std::int32_t> MonthLineKey(std::string_view line);
// The days a month line marks, for a month of the given length; the fields are examined up to
// the 255th. A line that is not a month line marks nothing.
std::uint32_t MonthLineDays(std::string_view line, std::int32_t monthLength);

// The holidays of one month: those of the first line whose key is the month.
std::uint32_t ReadMonthHolidays(const Lines& lines, std::uint16_t year, std::uint16_t month);
// The holidays of every month of the year, in one pass over the lines.
YearHolidays ReadYearHolidays(const Lines& lines, std::uint16_t year);

// The writer's line of a month: "MM:>" and " d" for every marked day 1..31 in increasing order.
std::string MonthLine(std::uint16_t month, std::uint32_t days);
// Replaces the first line of the month (by the reader's rule) with the writer's line, in its
// place, or appends it when the month has none. A month outside 1..12 changes nothing.
void StoreMonthLine(Lines& lines, std::uint16_t month, std::uint32_t days);

// The days of one month by kind, bit d for day d.
struct MonthDays {
    std::uint32_t off = 0;          // MM:>  days not worked (statutory + transferred)
    std::uint32_t transferred = 0;  // MM:T> subset of off: transferred/decreed days off
    std::uint32_t worked = 0;       // MM:W> working Saturdays/Sundays
    std::uint32_t shortened = 0;    // MM:S> shortened working days
    friend bool operator==(const MonthDays&, const MonthDays&) = default;
};
using YearDays = std::array<MonthDays, 12>;

// The kinds of line a month may have beside its month line.
enum class DayKind : char { Transferred = 'T', Worked = 'W', Shortened = 'S' };

// The key and kind of a kind line ("MM:T>", "MM:W>", "MM:S>" after blanks, the key any whole
// number as in a month line), or nullopt when the line is not one.
struct KindLineHead {
    std::int32_t key = 0;
    DayKind kind = DayKind::Transferred;
    friend bool operator==(const KindLineHead&, const KindLineHead&) = default;
};
std::optional<KindLineHead> KindLineKey(std::string_view line);

// The kinds made to agree with each other and with the month: days outside the month are
// dropped, a transferred day must be marked, a worked day is an unmarked Saturday or Sunday, a
// shortened day is not marked. Before 1583 no day is a Saturday or Sunday, so none is worked.
MonthDays NormalizeMonthDays(const MonthDays& days, std::uint16_t year, std::uint16_t month);

// `base` with the given days (bit d for day d) of every kind taken from `ours`: how a save puts
// its own changes over what another program saved meanwhile.
MonthDays WithDaysOf(const MonthDays& base, const MonthDays& ours, std::uint32_t days);

// The days of one month: its month line and the first line of each kind, normalised.
MonthDays ReadMonthDays(const Lines& lines, std::uint16_t year, std::uint16_t month);
// The days of every month of the year, in one pass over the lines.
YearDays ReadYearDays(const Lines& lines, std::uint16_t year);

// The writer's line of a kind: "MM:T>" and " d" for every day in increasing order.
std::string KindLine(std::uint16_t month, DayKind kind, std::uint32_t days);
// Stores the month line as StoreMonthLine does, then each kind: the first line of the kind is
// rewritten in its place, or, when the month has none, a line is added after the month's own
// lines only if the kind has days. An empty kind whose line exists keeps it as the empty
// "MM:W>", so that no later line of that kind (one written by hand, say) takes its place. A file
// without kind lines thus gets none until a month has days of a kind. A month outside 1..12
// changes nothing.
void StoreMonthDays(Lines& lines, std::uint16_t month, const MonthDays& days);

// The line that says which production calendar the year's marks were imported from:
// "date=YYYY.MM.DD", the date the calendar gives itself. Like the kind lines it holds no ":>",
// so any reader of month lines keeps it as a foreign line.
inline constexpr std::string_view CalendarDateKey = "date=";
// The date of the first such line, or nullopt when there is none or it names no real day.
std::optional<CalDate> ReadCalendarDate(const Lines& lines);
// The first such line gets the date in its place (or is appended at the end when there is
// none); without a date, the first such line is removed.
void StoreCalendarDate(Lines& lines, const std::optional<CalDate>& issued);

}  // namespace trimelan
