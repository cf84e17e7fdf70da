/*
 * Reads the options of the labour commands and words their results and errors. Option text arrives
 * in UTF-8, goes to the labour readers in code page 1251, and their messages come back to UTF-8
 * for stderr. A reader that gives nullopt has already printed why, so the caller only has to
 * return its exit status.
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

// A missing option and an unreadable date both give nullopt, each after its own message, so the
// caller cannot tell them apart and should not print another.
std::optional<CalDate> DateOption(const ParsedArguments& arguments, std::string_view name) {
    const std::optional<std::string> text = RequiredOption(arguments, name);
    if (!text)
        return std::nullopt;
    const DateReading reading = ReadLabourDate(Cp1251FromUtf8(*text));
    if (!reading.date)
        PrintMessage(Utf8FromCp1251(reading.message));
    return reading.date;
}

std::optional<std::vector<DatePeriod>> DatePeriodsOption(std::span<const std::string> args,
                                                         std::span<const OptionSpec> specs,
                                                         std::string_view name) {
    // An empty list is a success, meaning that no period was given; only nullopt means a refused
    // value.
    std::vector<DatePeriod> periods;
    for (const std::string& value : RepeatedValues(args, specs, name)) {
        const std::size_t comma = value.find(',');
        // Exactly one comma is accepted: a value without one and a value with a second are refused
        // before any date is read.
        if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) {
            PrintError("в «--" + std::string(name) + " " + value + "» нужны ДАТА1,ДАТА2");
            return std::nullopt;
        }
        DatePeriod period;
        // For "01.02.2025,10.02.2025" the comma is at 10, so the first pass takes characters 0 to
        // 9 and the second everything from 11 on. The dates are kept in the order given.
        for (const bool first : {true, false}) {
            const std::string_view text = std::string_view(value).substr(
                first ? 0 : comma + 1, first ? comma : std::string_view::npos);
            const DateReading reading = ReadLabourDate(Cp1251FromUtf8(text));
            // One unreadable date refuses the whole option, and the periods already read are
            // dropped with it.
            if (!reading.date) {
                PrintMessage(Utf8FromCp1251(reading.message));
                return std::nullopt;
            }
            (first ? period.first : period.last) = *reading.date;
        }
        periods.push_back(period);
    }
    return periods;
}

int ReportLabourError(const LabourError& error) {
    // The file decides first: `message` is used only when no file error is set.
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

std::string MovedLine(CalDate from, CalDate to, std::string_view reason, TextEncoding encoding) {
    std::string line = FormatDate(from).text;
    line += encoding == TextEncoding::Utf8 ? " → " : " -> ";
    line += FormatDate(to).text;
    line += ": ";
    // Only the reason needs converting, since the dates are digits and dots, the same bytes in
    // either encoding.
    line += TextCodes::FromCore(reason, encoding);
    line += '\n';
    return line;
}

std::optional<std::int32_t> WeeklyHoursOption(const ParsedArguments& arguments) {
    const std::optional<std::string> hours = arguments.value("hours");
    // The returned optional holds 0 here and is not empty, so the caller must test it for a value
    // and not for zero. In tenths, 38.5 hours would be 385.
    if (!hours)
        return 0;
    const CountReading reading = ReadWeeklyHours(Cp1251FromUtf8(*hours));
    if (!reading.count)
        PrintMessage(Utf8FromCp1251(reading.message));
    return reading.count;
}

std::optional<std::vector<DatePeriod>> PeriodsOption(std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs,
                                                     std::string_view name) {
    std::vector<DatePeriod> periods;
    for (const std::string& text : RepeatedValues(args, specs, name)) {
        // The split is at the first comma, and whatever follows goes to the date reader as one
        // piece: in "a,b,c" the second part is "b,c". DatePeriodsOption refuses such a value by
        // itself.
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos) {
            PrintError("значение «" + text + "» параметра «--" + std::string(name) +
                       "» должно быть двумя датами через запятую: ДАТА,ДАТА");
            return std::nullopt;
        }
        DatePeriod period;
        // Each half is paired with a pointer to the field it fills, so both dates share one
        // reading and one error path. The period is added only after both have been read.
        for (const auto& [part, day] : {std::pair{text.substr(0, comma), &period.first},
                                        std::pair{text.substr(comma + 1), &period.last}}) {
            const DateReading reading = ReadLabourDate(Cp1251FromUtf8(part));
            if (!reading.date) {
                PrintMessage(Utf8FromCp1251(reading.message));
                return std::nullopt;
            }
            *day = *reading.date;
        }
        periods.push_back(period);
    }
    return periods;
}

}  // namespace trimelan::cli
