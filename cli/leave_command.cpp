#include "cli/leave_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "cli/leave_accounts.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/work_calendar.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"start", true}, {"days", true},   {"earned", false}, {"from", true},
    {"to", true},    {"annual", true}, EncodingOption,    DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli leave --start ДАТА --days N [ПАРАМЕТРЫ]\n"
    "               trimelan-cli leave --earned --from ДАТА --to ДАТА --annual N\n"
    "               trimelan-cli leave --balance --hired ДАТА --annual N [ПАРАМЕТРЫ]\n"
    "               trimelan-cli leave --compensation --hired ДАТА --dismissed ДАТА --annual N\n"
    "Отпуск по ст. 120 ТК РФ: N календарных дней с первого дня; праздники внутри отпуска\n"
    "не считаются и продлевают его, перенесённые выходные считаются. Печатает две строки:\n"
    "последний день отпуска и первый рабочий день после него (пятидневка с производственным\n"
    "календарём).\n"
    "С --earned - дни отпуска, заработанные с ДАТЫ по ДАТУ: полные отработанные месяцы, остаток\n"
    "от 15 дней считается месяцем, меньший отбрасывается; месяцы × N / 12, например 11,67.\n"
    "С --balance и --compensation - рабочие годы, остаток отпуска и компенсация при\n"
    "увольнении (подробнее: trimelan-cli leave --balance --help).\n"
    "\n"
    "  --start ДАТА               первый день отпуска\n"
    "  --days N                   дней отпуска: целое число от 1 до 2147483647\n"
    "  --earned                   посчитать заработанные дни отпуска\n"
    "  --from ДАТА, --to ДАТА     первый и последний отработанные дни\n"
    "  --annual N                 дней отпуска за год: от 1 до 366\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, число вне пределов, --from позже --to или отпуск кончается позже\n"
    "31.12.65535, сообщение выводится в stderr, код выхода 2.\n";

std::optional<std::int64_t> requiredNumber(const ParsedArguments& arguments, std::string_view name,
                                           std::int64_t low, std::int64_t high) {
    bool ok = true;
    const std::optional<std::int64_t> value = StrictNumberOption(arguments, name, low, high, ok);
    if (ok && !value)
        RequiredOption(arguments, name);
    return value;
}

int runEarned(const ParsedArguments& arguments) {
    const std::optional<CalDate> from = DateOption(arguments, "from");
    if (!from)
        return ExitUsage;
    const std::optional<CalDate> to = DateOption(arguments, "to");
    if (!to)
        return ExitUsage;
    const std::optional<std::int64_t> annual =
        requiredNumber(arguments, "annual", 1, MaxAnnualLeaveDays);
    if (!annual)
        return ExitUsage;
    if (DateKey(*to) < DateKey(*from)) {
        PrintMessage(Utf8FromCp1251(SwappedDatesMessage));
        return ExitUsage;
    }
    const std::optional<EarnedLeave> earned =
        FindEarnedLeave(*from, *to, static_cast<std::int32_t>(*annual));
    return WriteOut(HundredthsText(earned->hundredths) + "\n") ? ExitOk : ExitFileError;
}

int runLeaveDays(const CommandContext& context, const ParsedArguments& arguments) {
    const std::optional<CalDate> start = DateOption(arguments, "start");
    if (!start)
        return ExitUsage;
    const std::optional<std::int64_t> days = requiredNumber(arguments, "days", 1, MaxLabourCount);
    if (!days)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    HolidayWorkCalendar workCalendar(*calendar);
    const LeaveOutcome outcome =
        FindLeaveDays(*start, static_cast<std::int32_t>(*days), workCalendar);
    if (!outcome.days)
        return ReportLabourError(outcome.error);
    WarnOfYearsWithoutHolidays(workCalendar);
    return WriteOut(DateLine(outcome.days->lastDay) + DateLine(outcome.days->backToWork))
               ? ExitOk
               : ExitFileError;
}

int runLeave(const CommandContext& context, std::span<const std::string> args) {
    if (IsLeaveAccount(args))
        return RunLeaveAccount(context, args);
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("leave", args, kOptions,
                     std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp) +
                         std::string(kUsageTail),
                     NoOperands, status);
    if (!arguments)
        return status;
    if (!ReadTextCodes(context, *arguments))
        return ExitUsage;
    const bool earned = arguments->has("earned");
    // The options of the other form are a mistake, not something to ignore.
    static constexpr std::string_view daysOptions[] = {"start", "days"};
    static constexpr std::string_view earnedOptions[] = {"from", "to", "annual"};
    for (const std::string_view other : earned ? std::span<const std::string_view>(daysOptions)
                                               : std::span<const std::string_view>(earnedOptions)) {
        if (arguments->value(other)) {
            PrintError("параметр «--" + std::string(other) + "» " +
                       (earned ? "не нужен с «--earned»" : "нужен только с «--earned»"));
            return ExitUsage;
        }
    }
    return earned ? runEarned(*arguments) : runLeaveDays(context, *arguments);
}

}  // namespace

Command LeaveCommand() {
    return {"leave",
            "последний день отпуска и выход на работу (ст. 120 ТК РФ), заработанный отпуск",
            runLeave};
}

}  // namespace trimelan::cli
