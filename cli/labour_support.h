// What the term and leave commands share: their required options, the clerk's dates read as the
// window reads them, the report of a failed calculation and the warning of years without
// holidays.
#pragma once

#include "cli/cli_support.h"
#include "labour/absences.h"
#include "labour/term.h"
#include "labour/work_calendar.h"
#include "labour/working_years.h"
#include "toolkit/date.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::cli {

// The value of a required option; nullopt after a message when it is missing.
std::optional<std::string> RequiredOption(const ParsedArguments& arguments, std::string_view name);

// The date of a required option, read as the window's date fields read theirs; nullopt after a
// message.
std::optional<CalDate> DateOption(const ParsedArguments& arguments, std::string_view name);

// The periods of a repeated option `name`, ДАТА1,ДАТА2 each, the dates read as the window reads
// them; nullopt after a message.
std::optional<std::vector<DatePeriod>> DatePeriodsOption(std::span<const std::string> args,
                                                         std::span<const OptionSpec> specs,
                                                         std::string_view name);

// Reports the failure on stderr and gives the exit status: a year file that could not be read
// is a file error, anything else the input's.
int ReportLabourError(const LabourError& error);

// After a calculation that succeeded: "trimelan-cli: предупреждение: Для 2031 года праздники не
// заданы" on stderr when its walks met years with neither a year file nor a shipped calendar.
void WarnOfYearsWithoutHolidays(const HolidayWorkCalendar& calendar);

// dd.mm.yyyy and a line end: the same bytes in every encoding.
std::string DateLine(CalDate date);

// "08.03.2025 → 10.03.2025: нерабочий день" and a line end, the reason given in code page 1251;
// code page 1251 has no arrow, so there it is "->".
std::string MovedLine(CalDate from, CalDate to, std::string_view reason, TextEncoding encoding);

// The weekly hours of --hours in tenths, 0 when it is not given; nullopt after a message.
std::optional<std::int32_t> WeeklyHoursOption(const ParsedArguments& arguments);

// The periods of a repeated option of the command's arguments, each "ДАТА,ДАТА"; nullopt after a
// message naming the one that does not read.
std::optional<std::vector<DatePeriod>> PeriodsOption(std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs,
                                                     std::string_view name);

}  // namespace trimelan::cli
