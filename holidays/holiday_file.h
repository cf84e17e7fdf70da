// The yearly holiday files' format: the file name of a year, the lenient reader of month lines
// and the writer's form. Pure functions over lines; the control reads and writes the files.
//
// A month line is the month number, the marker ":>" and the marked days. The reader takes the
// first line of a month, trims blanks, accepts any whole-number key ("5", " 05 ") and day fields
// separated by runs of blanks, commas and semicolons, and drops days outside the month. The
// writer puts "MM:>" and " d" for each marked day in increasing order. Other lines are left alone.
#pragma once

#include "toolkit/file_io.h"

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

}  // namespace trimelan
