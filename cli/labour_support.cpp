/*
 * Turns option text into values for the labour calculations, and their failures into stderr
 * messages with an exit status. A reader that returns nullopt has already printed its message, so
 * the caller only has to return ExitUsage.
 */
#include "cli/labour_support.h"

#include "calculator/calculator.h"
#include "labour/labour_input.h"
#include "toolkit/cp1251.h"

namespace trimelan::cli {

std::optional<std::string> RequiredOption(const ParsedArguments& arguments, std::string_view name) {
    std::optional<std::string> value = arguments.value(name);
    if (!value)
        PrintError("не указан параметр «--" + std::string(name) + "»");
    return value;
}

std::optional<CalDate> DateOption(const ParsedArguments& arguments, std::string_view name) {
    const std::optional<std::string> text = RequiredOption(arguments, name);
    if (!text)
        return std::nullopt;
    // The labour reader works in code page 1251: the argument is converted from UTF-8 going in,
    // and its message back to UTF-8 coming out.
    const DateReading reading = ReadLabourDate(Cp1251FromUtf8(*text));
    if (!reading.date)
        PrintMessage(Utf8FromCp1251(reading.message));
    // Empty after a failed reading.
    return reading.date;
}

int ReportLabourError(const LabourError& error) {
    if (error.file) {
        PrintFileError(*error.file, FileAction::Read);
        return ExitFileError;
    }
    PrintMessage(Utf8FromCp1251(error.message));
    return ExitUsage;
}

void WarnOfYearsWithoutHolidays(const HolidayWorkCalendar& calendar) {
    if (!calendar.YearsWithoutHolidays().empty())
        StderrHost().ShowNotice(NoHolidaysNotice(calendar.YearsWithoutHolidays()));
}

std::string DateLine(CalDate date) {
    return FormatDate(date).text + "\n";
}

}  // namespace trimelan::cli
