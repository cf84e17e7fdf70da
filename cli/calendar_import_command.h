// The production calendar on the command line: `holiday import FILE` writes the calendar's year
// file into the data folder, `holiday default YEAR` fills a year from the calendar shipped with
// the program. Both replace every mark of the year without asking and keep the file's other
// lines; on any error they write nothing.
#pragma once

#include "holidays/shipped_calendars.h"

#include <string>

namespace trimelan::cli {

// The exit status, after a message naming the file when it is not ExitOk.
int ImportCalendar(const std::string& dataDir, const std::string& calendarPath);
int FillYearFromShipped(const std::string& dataDir, const ShippedDirs& shipped,
                        const std::string& yearText);

}  // namespace trimelan::cli
