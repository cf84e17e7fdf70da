#include "cli/calendar_import_command.h"

#include "cli/cli_support.h"
#include "cli/command_line.h"
#include "edge/edge.h"
#include "holidays/calendar_import.h"
#include "holidays/holiday_file.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"

namespace trimelan::cli {

namespace {

std::string fileText(const FileError& error, FileAction action) {
    return fileErrorText(error, action).toUtf8().toStdString();
}

void printImportError(const YearImportError& error) {
    using Stage = YearImportError::Stage;
    switch (error.stage) {
        case Stage::ReadCalendar:
            PrintMessage(fileText(error.file, FileAction::Read) + " Ничего не записано.");
            break;
        case Stage::Calendar:
            PrintMessage("Файл «" + pathToQString(error.file.path).toUtf8().toStdString() +
                         "» не является производственным календарем: " +
                         Utf8FromCp1251(CalendarXmlErrorText(error.calendar)) +
                         ". Ничего не записано.");
            break;
        case Stage::ReadYearFile:
            PrintMessage(fileText(error.file, FileAction::Read) + " Ничего не записано.");
            break;
        case Stage::WriteYearFile:
            PrintMessage(fileText(error.file, FileAction::Write));
            break;
    }
}

}  // namespace

int ImportCalendar(const std::string& dataDir, const std::string& calendarPath) {
    const YearImport import = ImportCalendarFile(calendarPath, dataDir, "");
    if (import.error) {
        printImportError(*import.error);
        return ExitFailure;
    }
    return ExitOk;
}

int FillYearFromShipped(const std::string& dataDir, const ShippedDirs& shipped,
                        const std::string& yearText) {
    const std::optional<std::int32_t> number = ReadInt32(yearText);
    if (!number || *number < MinYear || *number > MaxYear) {
        PrintError("год «" + yearText + "» должен быть числом от 1583 до 65535");
        return ExitFailure;
    }
    const auto year = static_cast<std::uint16_t>(*number);
    const ReadResult read = ReadShippedYear(shipped, year);
    if (read.status == ReadStatus::Failed) {
        PrintMessage(fileText(read.error, FileAction::Read) + " Ничего не записано.");
        return ExitFailure;
    }
    if (read.status == ReadStatus::Missing) {
        PrintError("производственного календаря " + std::to_string(year) +
                   " года в поставке нет; его можно загрузить командой holiday import");
        return ExitFailure;
    }
    const std::string path = dataDir + HolidayFileNameFor(year, "");
    if (const std::optional<YearImportError> error =
            ReplaceYearDays(path, ReadYearDays(read.lines, year))) {
        printImportError(*error);
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace trimelan::cli
