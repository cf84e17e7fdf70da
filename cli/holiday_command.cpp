#include "cli/holiday_command.h"

#include "cli/calendar_import_command.h"
#include "cli/cli_support.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {DataDirOption, EncodingOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli holiday mark|transfer|work|short|unmark ДАТА [ПАРАМЕТРЫ]\n"
    "               trimelan-cli holiday import ФАЙЛ|- [ПАРАМЕТРЫ]\n"
    "               trimelan-cli holiday default ГОД [ПАРАМЕТРЫ]\n"
    "Отмечает день в файле праздников этого года, как меню страницы «Праздники»,\n"
    "и записывает файл:\n"
    "  mark      праздник (нерабочий праздничный день), как F7;\n"
    "  transfer  перенесенный выходной (нерабочий день, не праздник);\n"
    "  work      рабочая суббота или рабочее воскресенье;\n"
    "  short     сокращенный на час рабочий день (не выходной);\n"
    "  unmark    снимает все отметки дня, как F8.\n"
    "ДАТА: дд.мм.гггг или дд.мм.гг.\n"
    "import: загружает производственный календарь (XML) и заменяет им все отметки\n"
    "его года; default: заполняет ГОД календарем из поставки программы. Прочие\n"
    "строки файла года сохраняются; при любой ошибке ничего не записывается.\n"
    "\n";

// The actions by their operand, each a mark of the calendar; a worked and a shortened day are
// checked first, since not every day can take them.
struct Action {
    std::string_view name;
    bool (HolidayCalendar::*mark)(std::uint16_t);
    bool checked = false;
    DayKind kind = DayKind::Transferred;
};
constexpr Action kActions[] = {
    {"mark", &HolidayCalendar::MarkHoliday},
    {"transfer", &HolidayCalendar::MarkTransferredDay},
    {"work", &HolidayCalendar::MarkWorkedDay, true, DayKind::Worked},
    {"short", &HolidayCalendar::MarkShortenedDay, true, DayKind::Shortened},
    {"unmark", &HolidayCalendar::UnmarkHoliday},
};

// The mark of the action on the date, saved into its year file in `dataDir` (the date as the
// command line gave it, for the messages). The exit status.
int markDay(const CommandContext& context, const Action& action, CalDate date,
            const std::string& dateText, const std::string& dataDir) {
    // The calendar reads the date's year file from the data directory: the very file this
    // command changes, so no other file is ever read or written.
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, dataDir);
    if (const std::optional<FileError> unreadable = calendar->LoadMonth(date.Year, date.Month)) {
        PrintFileError(*unreadable, FileAction::Read);
        return ExitFileError;
    }
    // A mark the day cannot take is a value its calculation cannot take: nothing is written.
    if (const std::string why =
            action.checked ? calendar->MarkRefusal(action.kind, date.Day) : std::string();
        !why.empty()) {
        PrintError("день " + dateText + " " + Utf8FromCp1251(why));
        return ExitUsage;
    }
    ((*calendar).*action.mark)(date.Day);
    // The day is saved even when it already was so, as the Holidays page does: the save gives
    // the file the day's state on the file as it is now, so exit status 0 means the file says so.
    if (const std::optional<FileError> error = calendar->SaveMonth()) {
        PrintFileError(*error, FileAction::Write);
        return ExitFileError;
    }
    return ExitOk;
}

int runHoliday(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("holiday", args, kOptions);
    if (!arguments)
        return ExitUsage;
    if (const std::optional<int> answered = AnswerHelpOrVersion(
            *arguments, std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp)))
        return *answered;
    if (!ReadTextCodes(context, *arguments))
        return ExitUsage;
    const std::vector<std::string>& operands = arguments->operands;
    if (operands.size() == 2 && (operands[0] == "import" || operands[0] == "default")) {
        const std::optional<std::string> dataDir =
            DataDirectory(context, *arguments, FolderUse::Writes);
        if (!dataDir)
            return ExitUsage;
        if (operands[0] == "import")
            return ImportCalendar(*dataDir, operands[1]);
        return FillYearFromShipped(*dataDir, ShippedDirsOf(context), operands[1]);
    }
    const Action* action = nullptr;
    for (const Action& known : kActions) {
        if (operands.size() == 2 && operands[0] == known.name)
            action = &known;
    }
    if (!action) {
        PrintError(
            "нужны два аргумента: mark|transfer|work|short|unmark ДАТА, import ФАЙЛ\n"
            "или default ГОД\n"
            "Подробнее: trimelan-cli holiday --help");
        return ExitUsage;
    }
    const std::optional<CalDate> date = ParseDate(Cp1251FromUtf8(operands[1]));
    if (!date) {
        PrintError("дата «" + operands[1] + "» не читается (нужно дд.мм.гггг или дд.мм.гг)");
        return ExitUsage;
    }
    const std::optional<std::string> dataDir =
        DataDirectory(context, *arguments, FolderUse::Writes);
    if (!dataDir)
        return ExitUsage;

    return markDay(context, *action, *date, operands[1], *dataDir);
}

}  // namespace

Command HolidayCommand() {
    return {"holiday",
            "отметить день праздником, переносом, рабочим или сокращенным; загрузить "
            "производственный календарь",
            runHoliday};
}

}  // namespace trimelan::cli
