/*
 * Runs one command as a chain of checks ending in a report: parse the arguments, read the event
 * date and the excluded periods, calculate, then print. A step that fails ends the run with an
 * exit status, so the calculation sees only input that was read in full. The calculation's texts
 * are in code page 1251 and are converted on their way out.
 */
#include "cli/avgdays_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "labour/average_pay_days.h"
#include "labour/labour_input.h"
#include "labour/leave_reports.h"
#include "toolkit/cp1251.h"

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

// The exit code named here has to agree with ExitUsage, which the input failures below return.
constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, событие раньше 1584 года или периоды пересекаются, сообщение\n"
    "выводится в stderr, код выхода 2.\n";

int runAvgDays(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    // An empty result means the command is already over, and status then holds the exit code to
    // pass on.
    const std::optional<TextCommand> started =
        StartTextCommand(context, "avgdays", args, kOptions, kUsage, kUsageTail, status);
    if (!started)
        return status;
    const auto& [arguments, codes] = *started;
    // The folder is checked but not used afterwards: the calculation takes only the dates.
    if (!DataDirOptionUsable(context, arguments))
        return ExitUsage;
    const std::optional<CalDate> event = DateOption(arguments, "event");
    if (!event)
        return ExitUsage;
    // This reads the raw arguments with the option table, not the parsed ones, and --exclude may
    // be repeated. Only nullopt stops the command; an empty list goes on to the calculation.
    const std::optional<std::vector<DatePeriod>> excluded =
        DatePeriodsOption(args, kOptions, "exclude");
    if (!excluded)
        return ExitUsage;
    const AveragePayDaysOutcome outcome = FindAveragePayDays(*event, *excluded);
    // Dates that were read correctly can still be refused here, and the reason comes as text in
    // outcome.error.
    if (!outcome.days) {
        PrintMessage(Utf8FromCp1251(outcome.error));
        return ExitUsage;
    }
    // A failed write gives ExitFileError, so a script can tell lost output from bad input.
    return WriteOut(
               TextCodes::FromCore(AveragePayDaysReport(*outcome.days), codes.stdoutEncoding()))
               ? ExitOk
               : ExitFileError;
}

}  // namespace

// The name here and the one passed to StartTextCommand must stay the same.
Command AvgDaysCommand() {
    return {"avgdays", "дни для среднего заработка: 29,3 на месяц (Положение № 922)", runAvgDays};
}

}  // namespace trimelan::cli
