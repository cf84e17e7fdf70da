#include "cli/holiday_command.h"

#include "calculator/program_dir.h"
#include "cli/calendar_import_command.h"
#include "cli/cli_support.h"
#include "edge/edge.h"
#include "toolkit/date.h"

#include <unistd.h>
#include <cerrno>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli holiday mark|unmark ДАТА [--data-dir ПАПКА]\n"
    "               trimelan-cli holiday import ФАЙЛ [--data-dir ПАПКА]\n"
    "               trimelan-cli holiday default ГОД [--data-dir ПАПКА]\n"
    "Отмечает день как праздник (mark) или снимает отметку (unmark), как F7 и F8 на\n"
    "странице «Праздники», и записывает файл праздников этого года.\n"
    "ДАТА: дд.мм.гггг или дд.мм.гг.\n"
    "import: загружает производственный календарь (XML) и заменяет им все отметки\n"
    "его года; default: заполняет ГОД календарем из поставки программы. Прочие\n"
    "строки файла года сохраняются; при любой ошибке ничего не записывается.\n"
    "\n"
    "Код выхода: 0 - файл записан, 1 - дата не читается или файл не записать,\n"
    "2 - ошибка в командной строке.\n";

void printFileError(const FileError& error, FileAction action) {
    PrintMessage(fileErrorText(error, action).toUtf8().toStdString());
}

int runHoliday(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("holiday", args, kOptions);
    if (!arguments)
        return ExitTrouble;
    if (arguments->help)
        return WriteOut(kUsage) ? ExitOk : ExitTrouble;
    const std::vector<std::string>& operands = arguments->operands;
    if (operands.size() == 2 && (operands[0] == "import" || operands[0] == "default")) {
        const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
        if (!dataDir)
            return ExitFailure;
        if (operands[0] == "import")
            return ImportCalendar(*dataDir, operands[1]);
        return FillYearFromShipped(*dataDir, ShippedCalendarDirs(context.executableDir),
                                   operands[1]);
    }
    if (operands.size() != 2 || (operands[0] != "mark" && operands[0] != "unmark")) {
        PrintError(
            "нужны два аргумента: mark|unmark ДАТА, import ФАЙЛ или default ГОД\n"
            "Подробнее: trimelan-cli holiday --help");
        return ExitTrouble;
    }
    const bool mark = operands[0] == "mark";
    const std::optional<CalDate> date = ParseDate(Cp1251FromUtf8(operands[1]));
    if (!date) {
        PrintError("дата «" + operands[1] + "» не читается (нужно дд.мм.гггг или дд.мм.гг)");
        return ExitFailure;
    }
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitFailure;

    // The calendar reads the shown year's file from the working directory when it is created;
    // working in the data directory makes that the very file this command changes, so no other
    // file is ever read or written.
    if (::chdir(dataDir->c_str()) != 0) {
        printFileError(FileError{*dataDir, errno}, FileAction::Read);
        return ExitFailure;
    }
    nvCalendar calendar(*date);
    calendar.setHolidayYesAutoSaveToFile(false);
    calendar.setHolidayNameDirDays(*dataDir);
    if (const std::optional<FileError>& unreadable = calendar.UnreadableYearError()) {
        printFileError(*unreadable, FileAction::Read);
        return ExitFailure;
    }
    if (mark)
        calendar.MarkHoliday(date->Day);
    else
        calendar.UnmarkHoliday(date->Day);
    // Saved whether or not the mark changed, as the Holidays page does.
    if (const std::optional<FileError> error = calendar.SaveHolidays()) {
        printFileError(*error, FileAction::Write);
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

Command HolidayCommand() {
    return {"holiday", "отметить день праздником, снять отметку, загрузить календарь", runHoliday};
}

}  // namespace trimelan::cli
