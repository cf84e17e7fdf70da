/*
 * Finds the last day of a leave and the day back at work, or the days of leave earned over a
 * period. runLeave first passes the balance and compensation calls to the leave accounts, then
 * parses the rest, refuses options that belong to another form and picks one runner. runEarned
 * needs dates and a number only, while runChildCare and runLeaveDays open the holiday calendar and
 * end in writeLeave. Each runner checks its options in turn and stops at the first one refused.
 */
#include "cli/leave_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "cli/leave_accounts.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/work_calendar.h"

namespace trimelan::cli {

namespace {

// The switches --balance and --compensation are missing here on purpose: calls with them leave
// runLeave before this table is used. The name "until" is in both tables but means different
// things, an age here and a date in the accounts.
constexpr OptionSpec kOptions[] = {
    {"start", true}, {"days", true},  {"calendar-days", false}, {"earned", false},
    {"from", true},  {"to", true},    {"annual", true},         {"child-care", false},
    {"birth", true}, {"until", true}, EncodingOption,           DataDirOption,
};

// The sample 11,67 fits, for instance, 5 months at 28 days a year: 5 × 28 / 12 = 11.666, shown to
// hundredths.
constexpr std::string_view kUsage =
    "Использование: trimelan-cli leave --start ДАТА --days N [--calendar-days] [ПАРАМЕТРЫ]\n"
    "               trimelan-cli leave --child-care --birth ДАТА --until 1.5|3 [ПАРАМЕТРЫ]\n"
    "               trimelan-cli leave --earned --from ДАТА --to ДАТА --annual N\n"
    "               trimelan-cli leave --balance --hired ДАТА --annual N [ПАРАМЕТРЫ]\n"
    "               trimelan-cli leave --compensation --hired ДАТА --dismissed ДАТА --annual N\n"
    "Отпуск по ст. 120 ТК РФ: N календарных дней с первого дня; праздники внутри отпуска\n"
    "не считаются и продлевают его, перенесённые выходные считаются. Печатает две строки:\n"
    "последний день отпуска и первый рабочий день после него (пятидневка с производственным\n"
    "календарём).\n"
    "С --calendar-days праздники внутри отпуска считаются: отпуск по беременности и родам\n"
    "(140, 156 или 194 дня, ст. 255), учебный отпуск (ст. 173-176).\n"
    "С --child-care - отпуск по уходу за ребёнком (ст. 256): последний день - день накануне\n"
    "того, когда ребёнку исполняется 1,5 или 3 года (родившемуся 29.02.2024 три года\n"
    "исполняется 28.02.2027, ст. 14 ч. 3), и первый рабочий день после него.\n"
    "С --earned - дни отпуска, заработанные с ДАТЫ по ДАТУ: полные отработанные месяцы, остаток\n"
    "от 15 дней считается месяцем, меньший отбрасывается; месяцы × N / 12, например 11,67.\n"
    "С --balance и --compensation - рабочие годы, остаток отпуска и компенсация при\n"
    "увольнении (подробнее: trimelan-cli leave --balance --help).\n"
    "\n"
    "  --start ДАТА               первый день отпуска\n"
    "  --days N                   дней отпуска: целое число от 1 до 2147483647\n"
    "  --calendar-days            праздники внутри отпуска считаются\n"
    "  --child-care               отпуск по уходу за ребёнком\n"
    "  --birth ДАТА               дата рождения ребёнка\n"
    "  --until 1.5|3              до 1,5 или до 3 лет (можно 1,5)\n"
    "  --earned                   посчитать заработанные дни отпуска\n"
    "  --from ДАТА, --to ДАТА     первый и последний отработанные дни\n"
    "  --annual N                 дней отпуска за год: от 1 до 366\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, число вне пределов, --from позже --to или отпуск кончается позже\n"
    "31.12.65535, сообщение выводится в stderr, код выхода 2.\n";

// Reads a number that must be given and lie from low to high, both included. Callers simply return
// on an empty result, so both ways to fail must end here with a message.
std::optional<std::int64_t> requiredNumber(const ParsedArguments& arguments, std::string_view name,
                                           std::int64_t low, std::int64_t high) {
    bool ok = true;
    const std::optional<std::int64_t> value = StrictNumberOption(arguments, name, low, high, ok);
    // A refused value leaves ok false and is not reported again as missing; only an absent option
    // gets the second message.
    if (ok && !value)
        RequiredOption(arguments, name);
    return value;
}

// Takes no calendar, because holidays play no part in earned days: the count goes by months
// worked.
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
    // Equal dates pass, so a period of one day is accepted; only a last day before the first is
    // refused.
    if (DateKey(*to) < DateKey(*from)) {
        PrintMessage(Utf8FromCp1251(SwappedDatesMessage));
        return ExitUsage;
    }
    // The result is read below without a test of its own, so the order of the dates and the bounds
    // of annual must be settled before this call.
    const std::optional<EarnedLeave> earned =
        FindEarnedLeave(*from, *to, static_cast<std::int32_t>(*annual));
    // The amount is kept as a whole number of hundredths, so 11,67 days are held as 1167 and no
    // fraction is rounded on output.
    return WriteOut(HundredthsText(earned->hundredths) + "\n") ? ExitOk : ExitFileError;
}

// The age of --until; nullopt after a message.
std::optional<ChildCareAge> untilOption(const ParsedArguments& arguments) {
    const std::optional<std::string> until = RequiredOption(arguments, "until");
    if (!until)
        return std::nullopt;
    // The age is compared as text, not parsed as a number: "1.5" and "1,5" pass, while "1.50" or
    // "3.0" are refused.
    if (*until == "1.5" || *until == "1,5")
        return ChildCareAge::OneAndHalf;
    if (*until == "3")
        return ChildCareAge::Three;
    PrintError("недопустимое значение «" + *until + "» параметра «--until» (допустимы 1.5 и 3)");
    return std::nullopt;
}

// The common end of both calendar forms. The calendar passed in has to be the one the leave was
// computed with, since the warning is about the years that calendar met.
int writeLeave(const LeaveOutcome& outcome, const HolidayWorkCalendar& calendar) {
    if (!outcome.days)
        return ReportLabourError(outcome.error);
    // Comes after the error check, so a failed calculation prints its error alone.
    WarnOfYearsWithoutHolidays(calendar);
    return WriteOut(DateLine(outcome.days->lastDay) + DateLine(outcome.days->backToWork))
               ? ExitOk
               : ExitFileError;
}

int runChildCare(const CommandContext& context, const ParsedArguments& arguments) {
    const std::optional<CalDate> birth = DateOption(arguments, "birth");
    if (!birth)
        return ExitUsage;
    const std::optional<ChildCareAge> age = untilOption(arguments);
    if (!age)
        return ExitUsage;
    // The directory is looked up after the form's own options, so a mistake in those is reported
    // before any holiday data is touched.
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    // Declared after the calendar it is built on, and so destroyed before it; keep this order.
    HolidayWorkCalendar workCalendar(*calendar);
    return writeLeave(FindChildCareLeave(*birth, *age, workCalendar), workCalendar);
}

int runLeaveDays(const CommandContext& context, const ParsedArguments& arguments) {
    const std::optional<CalDate> start = DateOption(arguments, "start");
    if (!start)
        return ExitUsage;
    // The upper bound keeps the number within 32 bits, which the cast below relies on.
    const std::optional<std::int64_t> days = requiredNumber(arguments, "days", 1, MaxLabourCount);
    if (!days)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    HolidayWorkCalendar workCalendar(*calendar);
    // The choice moves the last day. For 14 days from 1 May, the holidays of 1 and 9 May are not
    // counted by default and the leave ends on 16 May; with --calendar-days they are counted and
    // it ends on 14 May.
    const LeaveCounting counting = arguments.has("calendar-days") ? LeaveCounting::CalendarDays
                                                                  : LeaveCounting::WithoutHolidays;
    return writeLeave(
        FindLeaveDays(*start, static_cast<std::int32_t>(*days), workCalendar, counting),
        workCalendar);
}

// The forms of the command: the switch that chooses one (none for the leave in days) and the
// options only it takes.
struct LeaveForm {
    // Empty for the leave in days, which no switch selects.
    std::string_view name;
    // Only options of this one form belong here. The encoding and data directory options are in no
    // list, so they go with every form.
    std::vector<std::string_view> options;
};

int runLeave(const CommandContext& context, std::span<const std::string> args) {
    // Must come before parsing, as this unit's table does not know the options of the accounts.
    if (IsLeaveAccount(args))
        return RunLeaveAccount(context, args);
    int status = ExitOk;
    const std::optional<TextCommand> started =
        StartTextCommand(context, "leave", args, kOptions, kUsage, kUsageTail, status);
    if (!started)
        return status;
    const ParsedArguments& arguments = started->arguments;
    // The options of another form are a mistake, not something to ignore.
    const LeaveForm forms[] = {
        {"", {"start", "days", "calendar-days"}},
        {"earned", {"from", "to", "annual"}},
        {"child-care", {"birth", "until"}},
    };
    const std::optional<std::string> chosen = arguments.lastOf({"earned", "child-care"});
    // lastOf gives one switch even when both are present, so the clash has to be tested
    // separately.
    if (chosen && arguments.has("earned") && arguments.has("child-care")) {
        PrintError("параметры «--earned» и «--child-care» несовместимы");
        return ExitUsage;
    }
    // The view points into chosen, which must stay alive and unchanged while form is used.
    const std::string_view form = chosen ? std::string_view(*chosen) : std::string_view();
    for (const LeaveForm& other : forms) {
        if (other.name == form)
            continue;
        for (const std::string_view option : other.options) {
            // Both questions are needed: value() finds options that carry a value, has() finds
            // switches such as --calendar-days.
            if (!arguments.value(option) && !arguments.has(option))
                continue;
            // The wording depends on whose option it is. "--earned --days 5" says that --days is
            // not needed with --earned; "--start" with "--birth" says that --birth is needed only
            // with --child-care. When other.name is empty, form cannot be, because equal names
            // were skipped above.
            PrintError("параметр «--" + std::string(option) + "» " +
                       (other.name.empty() ? "не нужен с «--" + std::string(form) + "»"
                                           : "нужен только с «--" + std::string(other.name) + "»"));
            return ExitUsage;
        }
    }
    if (form == "earned")
        return runEarned(arguments);
    // The leave in days is the fallback, so a call without a switch, even one with no options,
    // gets its messages from runLeaveDays.
    return form == "child-care" ? runChildCare(context, arguments)
                                : runLeaveDays(context, arguments);
}

}  // namespace

Command LeaveCommand() {
    return {"leave",
            // The second line is indented under the first; the completion reads only lines
            // that start with a command's name.
            "отпуск: последний день и выход на работу (ст. 120), в календарных днях (ст. 255),\n"
            "            по уходу за ребёнком (ст. 256); заработанные дни, остаток и компенсация\n"
            "            при увольнении (ст. 121, 127)",
            runLeave};
}

}  // namespace trimelan::cli
