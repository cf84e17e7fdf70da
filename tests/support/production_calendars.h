// Shared by the tests: the production calendars kept in the repository, read by the calendar
// reader; their year files as the import writes them; and, apart from the import, their days by
// the rules of the year file (t=1 a marked day, transferred unless it names its holiday; t=2
// shortened, and worked on a Saturday or Sunday; t=3 worked), for references to check against.
#pragma once

#include "holidays/calendar_import.h"
#include "holidays/calendar_xml.h"
#include "holidays/holiday_file.h"
#include "toolkit/date.h"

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

inline trimelan::YearDays DaysOfCalendar(const trimelan::ProductionCalendar& calendar) {
    using trimelan::CalendarDayType;
    trimelan::YearDays days{};
    for (const trimelan::CalendarDay& day : calendar.days) {
        trimelan::MonthDays& month = days[day.month - 1];
        const std::uint32_t bit = std::uint32_t{1} << day.day;
        const std::int32_t weekday = trimelan::WeekdayIso(day.day, day.month, calendar.year);
        switch (day.type) {
            case CalendarDayType::DayOff:
                month.off |= bit;
                if (!day.statutory)
                    month.transferred |= bit;
                break;
            case CalendarDayType::Shortened:
                month.shortened |= bit;
                if (weekday >= 6)
                    month.worked |= bit;
                break;
            case CalendarDayType::Worked:
                month.worked |= bit;
                break;
        }
    }
    return days;
}

// The lines of the calendar's year file, as the import writes them into an empty file.
inline trimelan::Lines LinesOfCalendar(const trimelan::ProductionCalendar& calendar) {
    trimelan::Lines lines;
    trimelan::StoreYearDays(lines, trimelan::CalendarYearDays(calendar));
    return lines;
}

}  // namespace production_calendars
