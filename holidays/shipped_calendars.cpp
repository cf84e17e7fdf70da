/*
 * Looks for a year's calendar file in the given folders, in order, and returns the first result
 * that is not Missing.
 */
#include "holidays/shipped_calendars.h"

#include "holidays/holiday_file.h"

namespace trimelan {

std::string ShippedYearFileName(std::uint16_t year) {
    return HolidayFileNameFor(year, "");
}

ReadResult ReadShippedYear(const ShippedDirs& dirs, std::uint16_t year) {
    const std::string name = ShippedYearFileName(year);
    for (const std::string& dir : dirs) {
        ReadResult read = ReadTextLines(dir + name, SizeLimit::SmallFile);
        // A failed read also ends the search, so a later folder cannot hide its error.
        if (read.status != ReadStatus::Missing)
            return read;
    }
    return {ReadStatus::Missing, {}, {}};
}

}  // namespace trimelan
