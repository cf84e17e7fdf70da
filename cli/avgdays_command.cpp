#include "cli/avgdays_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "labour/average_pay_days.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "toolkit/cp1251.h"
#include "toolkit/str.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"event", true}, {"exclude", true}, EncodingOption, DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli avgdays --event ДАТА [--exclude ДАТА1,ДАТА2]...\n"
    "Дни для среднего заработка (п. 4, 6 и 10 Положения, утв. постановлением Правительства\n"
    "РФ № 922): расчётный период - 12 календарных месяцев до месяца события; полный месяц -\n"
    "29,3 дня, месяц с исключёнными днями (больничный, отпуск, командировка и т.п.) -\n"
    "29,3 / календарные дни месяца × оставшиеся дни. Печатает период, по строке на месяц\n"
    "(календарные дни, исключённые, дни по формуле) и итог до сотых: месяцы складываются\n"
    "точно, итог округляется один раз. Если исключены все дни периода, берутся 12 месяцев до\n"
    "него (п. 6).\n"
    "\n"
    "  --event ДАТА               день события (начало отпуска, командировки и т.п.)\n"
    "  --exclude ДАТА1,ДАТА2      исключаемые дни (можно повторять)\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, событие раньше 1584 года или периоды пересекаются, сообщение\n"
    "выводится в stderr, код выхода 2.\n";

std::string periodText(const DatePeriod& p) {
    return FormatDate(p.first).text + "–" + FormatDate(p.last).text;
}

std::string column(const std::string& text, std::int32_t width) {
    std::string padded = text;
    // Figures and the heading's Cyrillic words are padded by characters, not bytes.
    std::int32_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (characters < width)
        padded.insert(0, static_cast<std::size_t>(width - characters), ' ');
    return padded;
}

// The report, UTF-8.
std::string report(const AveragePayDays& days) {
    std::string text;
    for (const DatePeriod& p : days.fullyExcluded) {
        text += "Период " + periodText(p) +
                ": исключены все дни, берутся 12 месяцев до него (п. 6 Положения)\n";
    }
    text += "Расчётный период: " + periodText(days.period) + "\n";
    text += "Месяц  " + column("Дней", 6) + column("Исключено", 11) +
            column("Дней для среднего", 19) + "\n";
    for (const AveragePayMonth& m : days.months) {
        text += IntToPadded(m.month, 2, '0') + "." + std::to_string(m.year) +
                column(std::to_string(m.calendarDays), 6) +
                column(std::to_string(m.excludedDays), 11) +
                column(HundredthsText(m.hundredths), 19) + "\n";
    }
    text += "Итого  " + column(HundredthsText(days.totalHundredths), 36) + "\n";
    return text;
}

int runAvgDays(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("avgdays", args, kOptions,
                     std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp) +
                         std::string(kUsageTail),
                     NoOperands, status);
    if (!arguments)
        return status;
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    if (arguments->value(DataDirOption.name) && !DataDirectory(context, *arguments))
        return ExitUsage;
    const std::optional<CalDate> event = DateOption(*arguments, "event");
    if (!event)
        return ExitUsage;
    const std::optional<std::vector<DatePeriod>> excluded =
        DatePeriodsOption(args, kOptions, "exclude");
    if (!excluded)
        return ExitUsage;
    const AveragePayDaysOutcome outcome = FindAveragePayDays(*event, *excluded);
    if (!outcome.days) {
        PrintMessage(Utf8FromCp1251(outcome.error));
        return ExitUsage;
    }
    return WriteOut(
               TextCodes::FromCore(Cp1251FromUtf8(report(*outcome.days)), codes->stdoutEncoding()))
               ? ExitOk
               : ExitFileError;
}

}  // namespace

Command AvgDaysCommand() {
    return {"avgdays", "дни для среднего заработка: 29,3 на месяц (Положение № 922)", runAvgDays};
}

}  // namespace trimelan::cli
