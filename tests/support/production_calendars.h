// Shared by the tests: the production calendars kept in the repository, read by the calendar
// reader, and their year files as the import writes them. Their days by kind are the import's
// own CalendarYearDays (checked day by day in calendar_import_test).
#pragma once

#include "holidays/calendar_import.h"
#include "holidays/calendar_xml.h"
#include "holidays/holiday_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace production_calendars {

inline constexpr std::uint16_t FirstCalendarYear = 2013;
inline constexpr std::uint16_t LastCalendarYear = 2027;

inline std::optional<trimelan::ProductionCalendar> LoadProductionCalendar(std::uint16_t year) {
    std::ifstream in(TRIMELAN_CALENDAR_XML_DIR + std::to_string(year) + ".xml", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    trimelan::CalendarXmlRead read = trimelan::ReadCalendarXml(bytes.str());
    if (!read.calendar || read.calendar->year != year) {
        ADD_FAILURE() << "calendar " << year << " does not read";
        return std::nullopt;
    }
    return std::move(read.calendar);
}

// The lines of the calendar's year file, as the import writes them into an empty file.
inline trimelan::Lines LinesOfCalendar(const trimelan::ProductionCalendar& calendar) {
    trimelan::Lines lines;
    trimelan::StoreYearDays(lines, trimelan::CalendarYearDays(calendar));
    return lines;
}

}  // namespace production_calendars
