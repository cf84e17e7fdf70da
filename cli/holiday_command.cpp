#include "cli/holiday_command.h"

#include "calculator/program_dir.h"
#include "cli/calendar_import_command.h"
#include "cli/cli_support.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <unistd.h>
#include <cerrno>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli holiday mark|unmark ДАТА [ПАРАМЕТРЫ]\n"
    "               trimelan-cli holiday import ФАЙЛ [ПАРАМЕТРЫ]\n"
    "               trimelan-cli holiday default ГОД [ПАРАМЕТРЫ]\n"
    "Отмечает день как праздник (mark) или снимает отметку (unmark), как F7 и F8 на\n"
    "странице «Праздники», и записывает файл праздников этого года.\n"
    "ДАТА: дд.мм.гггг или дд.мм.гг.\n"
    "import: загружает производственный календарь (XML) и заменяет им все отметки\n"
    "его года; default: заполняет ГОД календарем из поставки программы. Прочие\n"
    "строки файла года сохраняются; при любой ошибке ничего не записывается.\n"
    "\n";

int runHoliday(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("holiday", args, kOptions);
    if (!arguments)
        return ExitUsage;
    if (arguments->help)
        return WriteHelp(std::string(kUsage) + std::string(DataDirHelp));
    const std::vector<std::string>& operands = arguments->operands;
    if (operands.size() == 2 && (operands[0] == "import" || operands[0] == "default")) {
        const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
        if (!dataDir)
            return ExitUsage;
        if (operands[0] == "import")
            return ImportCalendar(*dataDir, operands[1]);
        return FillYearFromShipped(*dataDir, ShippedCalendarDirs(context.executableDir),
                                   operands[1]);
    }
    if (operands.size() != 2 || (operands[0] != "mark" && operands[0] != "unmark")) {
        PrintError(
            "нужны два аргумента: mark|unmark ДАТА, import ФАЙЛ или default ГОД\n"
            "Подробнее: trimelan-cli holiday --help");
        return ExitUsage;
    }
    const bool mark = operands[0] == "mark";
    const std::optional<CalDate> date = ParseDate(Cp1251FromUtf8(operands[1]));
    if (!date) {
        PrintError("дата «" + operands[1] + "» не читается (нужно дд.мм.гггг или дд.мм.гг)");
        return ExitUsage;
    }
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    // The calendar reads the shown year's file from the working directory when it is created;
    // working in the data directory makes that the very file this command changes, so no other
    // file is ever read or written.
    if (::chdir(dataDir->c_str()) != 0) {
        PrintFileError(FileError{*dataDir, errno}, FileAction::Read);
        return ExitUsage;
    }
    nvCalendar calendar(*date);
    calendar.setHolidayYesAutoSaveToFile(false);
    calendar.setHolidayNameDirDays(*dataDir);
    if (const std::optional<FileError>& unreadable = calendar.UnreadableYearError()) {
        PrintFileError(*unreadable, FileAction::Read);
        return ExitFileError;
    }
    if (mark)
        calendar.MarkHoliday(date->Day);
    else
        calendar.UnmarkHoliday(date->Day);
    // Saved whether or not the mark changed, as the Holidays page does.
    if (const std::optional<FileError> error = calendar.SaveHolidays()) {
        PrintFileError(*error, FileAction::Write);
        return ExitFileError;
    }
    return ExitOk;
}

}  // namespace

Command HolidayCommand() {
    return {"holiday", "отметить день праздником, снять отметку, загрузить календарь", runHoliday};
}

}  // namespace trimelan::cli
