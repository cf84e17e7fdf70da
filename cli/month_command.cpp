#include "cli/month_command.h"

#include "cli/cli_support.h"
#include "edge/edge.h"
#include "holidays/month_statistics.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli month ГОД МЕСЯЦ [--data-dir ПАПКА]\n"
    "Статистика месяца со страницы «Праздники»: рабочие дни, субботы, воскресенья,\n"
    "праздники и на какие дни они приходятся, рабочие субботы и воскресенья,\n"
    "перенесенные выходные, сокращенные дни и норма часов при 40-, 36- и 24-часовой\n"
    "неделе (ГОД 1..65535, МЕСЯЦ 1..12).\n";

std::optional<std::uint16_t> numberIn(const std::string& text, std::int32_t low,
                                      std::int32_t high) {
    const std::optional<std::int32_t> value = ReadInt32(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

int runMonth(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments = ParseCommandArguments("month", args, kOptions);
    if (!arguments)
        return ExitTrouble;
    if (arguments->help)
        return WriteOut(kUsage) ? ExitOk : ExitTrouble;
    if (arguments->operands.size() != 2) {
        PrintError("нужны два аргумента: ГОД МЕСЯЦ\nПодробнее: trimelan-cli month --help");
        return ExitTrouble;
    }
    const std::optional<std::uint16_t> year = numberIn(arguments->operands[0], 1, MaxYear);
    if (!year) {
        PrintError("год «" + arguments->operands[0] + "» должен быть числом от 1 до 65535");
        return ExitFailure;
    }
    const std::optional<std::uint16_t> month = numberIn(arguments->operands[1], 1, 12);
    if (!month) {
        PrintError("месяц «" + arguments->operands[1] + "» должен быть числом от 1 до 12");
        return ExitFailure;
    }
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitTrouble;

    // Design mode: the month's file is read once here and nothing is ever written.
    nvCalendar calendar(CalDate{1, *month, *year}, true);
    calendar.setHolidayNameDirDays(*dataDir);
    if (const std::optional<FileError> error = calendar.LoadHolidays()) {
        PrintMessage(fileErrorText(*error, FileAction::Read).toUtf8().toStdString());
        return ExitFailure;
    }
    std::string text;
    const DayCounts counts = calendar.CountMonthDays();
    for (const StatisticsRow& row : MonthStatistics(counts)) {
        std::string caption(row.caption);
        TrimRight(caption);
        text += Utf8FromCp1251(caption) + " " + std::to_string(row.value) + "\n";
    }
    for (const StatisticsTextRow& row : ProductionCalendarStatistics(counts)) {
        std::string caption(row.caption);
        TrimRight(caption);
        text += Utf8FromCp1251(caption) + " " + row.value + "\n";
    }
    return WriteOut(text) ? ExitOk : ExitTrouble;
}

}  // namespace

Command MonthCommand() {
    return {"month", "статистика месяца: рабочие дни, выходные, праздники", runMonth};
}

}  // namespace trimelan::cli
