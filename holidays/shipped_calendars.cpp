/*
 * Finds a year's file by trying the data folder and then the shipped folders in order, moving on
 * only when a read reports Missing.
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
        // A Failed read ends the search too: when the first folder's file is unreadable, a good
        // copy in the second is not used.
        if (read.status != ReadStatus::Missing)
            return read;
    }
    return {ReadStatus::Missing, {}, {}};
}

YearSource FindYearSource(const std::string& yearFilePath, const ShippedDirs& dirs,
                          std::uint16_t year) {
    const ReadResult own = ReadTextLines(yearFilePath, SizeLimit::SmallFile);
    if (own.status == ReadStatus::Failed)
        return {YearSourceKind::DataFile, std::nullopt, own.error};
    // Whatever its lines hold, a readable own file settles the source before any shipped folder is
    // read.
    if (own.status == ReadStatus::Ok)
        return {YearSourceKind::DataFile, ReadCalendarDate(own.lines), std::nullopt};
    const ReadResult shipped = ReadShippedYear(dirs, year);
    if (shipped.status == ReadStatus::Failed)
        return {YearSourceKind::Shipped, std::nullopt, shipped.error};
    if (shipped.status == ReadStatus::Ok)
        return {YearSourceKind::Shipped, ReadCalendarDate(shipped.lines), std::nullopt};
    // Both lookups were Missing: the defaults give None, without date or error.
    return {};
}

}  // namespace trimelan
