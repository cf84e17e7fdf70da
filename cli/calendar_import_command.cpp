/*
 * Replaces the marks of one year in the data folder, taking them either from a calendar the user
 * names (or sends on stdin) or from the calendar shipped for that year. Both entry points turn a
 * failure into a printed message and an exit status, and share printImportError for errors of the
 * import itself.
 */
#include "cli/calendar_import_command.h"

#include "cli/cli_support.h"
#include "cli/command_line.h"
#include "holidays/calendar_import.h"
#include "holidays/holiday_file.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_error_text.h"

namespace trimelan::cli {

namespace {

constexpr std::string_view kNothingWritten = " Ничего не записано.";

// The reading and parsing stages end with the remark that nothing was written; a failed write is
// reported without it, through the wording for writing.
void printImportError(const YearImportError& error) {
    using Stage = YearImportError::Stage;
    switch (error.stage) {
        case Stage::ReadCalendar:
        case Stage::ReadYearFile:
            PrintFileError(error.file, FileAction::Read, kNothingWritten);
            break;
        case Stage::Calendar:
            PrintMessage("Файл «" + ShownPath(error.file.path) +
                         "» не является производственным календарем: " +
                         Utf8FromCp1251(CalendarXmlErrorText(error.calendar)) + "." +
                         std::string(kNothingWritten));
            break;
        case Stage::WriteYearFile:
            PrintFileError(error.file, FileAction::Write);
            break;
    }
}

}  // namespace

int ImportCalendar(const std::string& dataDir, const std::string& calendarPath) {
    YearImport import;
    if (calendarPath == "-") {
        const std::optional<std::string> bytes = ReadStandardInput(MaxCalendarXmlBytes);
        // ReadStandardInput has already printed why, so just the status is left to return.
        if (!bytes)
            return ExitFileError;
        import = ImportCalendarBytes(*bytes, "-", dataDir, "");
    } else {
        import = ImportCalendarFile(calendarPath, dataDir, "");
    }
    if (import.error) {
        printImportError(*import.error);
        return ExitFileError;
    }
    return ExitOk;
}

int FillYearFromShipped(const std::string& dataDir, const ShippedDirs& shipped,
                        const std::string& yearText) {
    // The range check is what makes the narrowing to 16 bits below lossless. The message spells
    // the range out as text and must follow MinYear and MaxYear.
    const std::optional<std::int64_t> number = ReadStrictNumber(yearText, MinYear, MaxYear);
    if (!number) {
        PrintError("год «" + yearText + "» должен быть числом от 1583 до 65535");
        return ExitUsage;
    }
    const auto year = static_cast<std::uint16_t>(*number);
    const ReadResult read = ReadShippedYear(shipped, year);
    // Failed and Missing are told apart before the lines are used: a calendar that exists but
    // cannot be read is a file error, while a year that was not shipped counts as a usage error
    // and points to the import command. Treating either as an empty list of lines would replace
    // the year's marks with nothing.
    if (read.status == ReadStatus::Failed) {
        PrintFileError(read.error, FileAction::Read, kNothingWritten);
        return ExitFileError;
    }
    if (read.status == ReadStatus::Missing) {
        PrintError("производственного календаря " + std::to_string(year) +
                   " года в поставке нет; его можно загрузить командой holiday import");
        return ExitUsage;
    }
    // The two parts are joined without adding a separator, so one of them has to bring it.
    const std::string path = dataDir + HolidayFileNameFor(year, "");
    if (const std::optional<YearImportError> error =
            ReplaceYearDays(path, ReadYearDays(read.lines, year), ReadCalendarDate(read.lines))) {
        printImportError(*error);
        return ExitFileError;
    }
    return ExitOk;
}

}  // namespace trimelan::cli
