/*
 * Works out two accounts of a worker's leave, the balance on a day and the days paid out on
 * dismissal, and prints them as a report. The path is IsLeaveAccount, which recognises such a call
 * from the raw arguments, then RunLeaveAccount, which parses them with this unit's own option
 * table, then runAccount and readAccount, which check the options and build the request. The
 * labour functions answer with either a result or an error text. Report text stays in the core's
 * encoding until one conversion before writing. Nothing is kept between calls.
 */
#include "cli/leave_accounts.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/leave_reports.h"
#include "labour/working_years.h"
#include "toolkit/cp1251.h"

#include <chrono>

namespace trimelan::cli {

namespace {

// The flag marks options that take a value: switches are asked for with has(), the rest with
// value(). The table is also handed to DatePeriodsOption, so a new repeatable option has to be
// listed here as well as read in readAccount.
constexpr OptionSpec kOptions[] = {
    {"balance", false},  {"compensation", false}, {"hired", true}, {"until", true},
    {"dismissed", true}, {"annual", true},        {"used", true},  {"unpaid", true},
    {"excluded", true},  {"reason", true},        EncodingOption,  DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli leave --balance --hired ДАТА --annual N [--until ДАТА]\n"
    "                   [--unpaid ДАТА1,ДАТА2]... [--excluded ДАТА1,ДАТА2]... [--used N]\n"
    "               trimelan-cli leave --compensation --hired ДАТА --dismissed ДАТА --annual N\n"
    "                   [--unpaid ...]... [--excluded ...]... [--used N]\n"
    "                   [--reason general|reduction]\n"
    "Рабочие годы по ст. 121 ТК РФ: год идёт от дня приёма; его конец сдвигается на дни\n"
    "отпуска без сохранения зарплаты сверх 14 в этом рабочем году и на все дни периодов, не\n"
    "входящих в стаж (отпуск по уходу за ребёнком, прогул, отстранение). По строке на рабочий\n"
    "год: его первый и последний день после сдвига, сдвиг и его причина, заработанные дни;\n"
    "затем заработано, использовано и остаток (--balance) или дни компенсации при увольнении\n"
    "(--compensation, ст. 127 ТК РФ, п. 28 и 35 Правил об очередных и дополнительных\n"
    "отпусках). Неполный год: целые месяцы, остаток от 15 дней - месяц, меньший отбрасывается;\n"
    "месяцы × N / 12. При увольнении первый рабочий год от 11 засчитанных месяцев даёт полные\n"
    "N дней, а с --reason reduction (ликвидация, сокращение штатов, призыв и т.п., п. 28) -\n"
    "уже от 5,5 месяцев. Дни - до сотых с округлением вверх, в пользу работника.\n"
    "\n"
    "  --balance                  остаток отпуска на день --until\n"
    "  --compensation             компенсация неиспользованного отпуска при увольнении\n"
    "  --hired ДАТА               день приёма на работу\n"
    "  --until ДАТА               последний учитываемый день (по умолчанию сегодня)\n"
    "  --dismissed ДАТА           день увольнения (последний рабочий день)\n"
    "  --annual N                 дней отпуска за рабочий год: от 1 до 366\n"
    "  --used N                   использовано дней отпуска (по умолчанию 0)\n"
    "  --unpaid ДАТА1,ДАТА2       отпуск без сохранения зарплаты (можно повторять)\n"
    "  --excluded ДАТА1,ДАТА2     период, не входящий в стаж (можно повторять)\n"
    "  --reason general|reduction причина увольнения: general (по умолчанию) или reduction\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, число вне пределов, увольнение раньше приёма, период вне работы\n"
    "или периоды пересекаются, сообщение выводится в stderr, код выхода 2.\n";

// Today's date by the UTC clock, not the local one. At 01:30 on 1 June in a zone three hours ahead
// of UTC the result is still 31 May.
CalDate todayUtc() {
    // The clock's time has to be cut down to whole days first, because year_month_day is built
    // from a day count and not from a finer time point.
    const std::chrono::year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    // Two casts are needed for each part: day and month convert only to unsigned and year only to
    // int, and the braces refuse a silent narrowing to 16 bits.
    return {static_cast<std::uint16_t>(static_cast<unsigned>(today.day())),
            static_cast<std::uint16_t>(static_cast<unsigned>(today.month())),
            static_cast<std::uint16_t>(static_cast<int>(today.year()))};
}

// What an account is asked for on the command line.
struct AccountRequest {
    // request.until holds the last day that counts for either account; for compensation it is the
    // day of dismissal.
    WorkingYearsRequest request;
    DismissalReason reason = DismissalReason::General;
};

// The account of the command line; nullopt after a message.
std::optional<AccountRequest> readAccount(std::span<const std::string> args,
                                          const ParsedArguments& arguments, bool compensation) {
    AccountRequest account;
    WorkingYearsRequest& request = account.request;
    const std::optional<CalDate> hired = DateOption(arguments, "hired");
    if (!hired)
        return std::nullopt;
    request.hired = *hired;
    // With compensation the branch is taken even when --dismissed is absent, so the missing date
    // is refused and never replaced by today. Only the balance may fall back to the current day.
    if (compensation || arguments.value("until")) {
        const std::optional<CalDate> until =
            DateOption(arguments, compensation ? "dismissed" : "until");
        if (!until)
            return std::nullopt;
        request.until = *until;
    } else {
        request.until = todayUtc();
    }
    // ok separates two reasons for an empty number: false means the value was given but refused,
    // true means the option was not given.
    bool ok = true;
    const std::optional<std::int64_t> annual =
        StrictNumberOption(arguments, "annual", 1, MaxAnnualLeaveDays, ok);
    if (!ok)
        return std::nullopt;
    if (!annual) {
        // Called only for its message: at this point the option is known to be absent.
        RequiredOption(arguments, "annual");
        return std::nullopt;
    }
    // The cast loses nothing, since the number was read with the bounds 1 and MaxAnnualLeaveDays.
    request.annualDays = static_cast<std::int32_t>(*annual);
    // value_or(0) gives 0 for an absent option and for a refused one alike, so ok must be tested
    // before the request is used.
    request.usedDays = StrictNumberOption(arguments, "used", 0, MaxLabourCount, ok).value_or(0);
    if (!ok)
        return std::nullopt;
    DismissalReason& reason = account.reason;
    if (const std::optional<std::string> given = arguments.value("reason")) {
        // The match is exact, letter case included. For the balance this block is not reached with
        // a value, as runAccount refuses --reason there.
        if (*given != "general" && *given != "reduction") {
            PrintError("недопустимое значение «" + *given +
                       "» параметра «--reason» (допустимы general, reduction)");
            return std::nullopt;
        }
        reason = *given == "reduction" ? DismissalReason::Reduction : DismissalReason::General;
    }
    // Repeated options are collected from the raw arguments, so two --unpaid options give two
    // periods. An empty optional means a failure; no periods at all is a valid, empty list.
    std::optional<std::vector<DatePeriod>> unpaid = DatePeriodsOption(args, kOptions, "unpaid");
    if (!unpaid)
        return std::nullopt;
    std::optional<std::vector<DatePeriod>> excluded = DatePeriodsOption(args, kOptions, "excluded");
    if (!excluded)
        return std::nullopt;
    // Both lists have the same type, so swapping them would still compile. By the help text only
    // unpaid days beyond 14 in a working year shift its end, while excluded days all do, so the
    // order changes the result.
    request.breaks = {std::move(*unpaid), std::move(*excluded)};
    return account;
}

int runAccount(std::span<const std::string> args, const ParsedArguments& arguments,
               const TextCodes& codes) {
    const bool compensation = arguments.has("compensation");
    if (compensation && arguments.has("balance")) {
        PrintError("параметры «--balance» и «--compensation» не совместимы");
        return ExitUsage;
    }
    // The options of the other account are a mistake, not something to ignore.
    static constexpr std::string_view balanceOnly[] = {"until"};
    // These are the options that the balance refuses.
    static constexpr std::string_view compensationOnly[] = {"dismissed", "reason"};
    // The two arrays differ in length and so in type; wrapping both in a span gives the
    // conditional one common type.
    for (const std::string_view other : compensation
                                            ? std::span<const std::string_view>(balanceOnly)
                                            : std::span<const std::string_view>(compensationOnly)) {
        if (arguments.value(other)) {
            PrintError(
                "параметр «--" + std::string(other) + "» " +
                (compensation ? "не нужен с «--compensation»" : "нужен только с «--compensation»"));
            return ExitUsage;
        }
    }
    const std::optional<AccountRequest> account = readAccount(args, arguments, compensation);
    if (!account)
        return ExitUsage;
    const WorkingYearsRequest& request = account->request;
    const DismissalReason reason = account->reason;

    std::string text;
    if (compensation) {
        const CompensationOutcome outcome = FindCompensation(request, reason);
        if (!outcome.compensation) {
            // The labour functions word their errors in cp1251, so the text is converted before it
            // is printed as a message.
            PrintMessage(Utf8FromCp1251(outcome.error));
            return ExitUsage;
        }
        text = CompensationReport(request, *outcome.compensation);
    } else {
        const LeaveBalanceOutcome outcome = FindLeaveBalance(request);
        if (!outcome.balance) {
            PrintMessage(Utf8FromCp1251(outcome.error));
            return ExitUsage;
        }
        text = LeaveBalanceReport(request, *outcome.balance);
    }
    return WriteOut(TextCodes::FromCore(text, codes.stdoutEncoding())) ? ExitOk : ExitFileError;
}

}  // namespace

// Scans the raw arguments because the answer decides which option table will parse them. That is
// why "leave --balance --help" shows the help of the accounts.
bool IsLeaveAccount(std::span<const std::string> args) {
    for (const std::string& arg : args) {
        // After "--" the arguments are operands, so a later "--balance" no longer chooses an
        // account.
        if (arg == "--")
            return false;
        if (arg == "--balance" || arg == "--compensation")
            return true;
    }
    return false;
}

int RunLeaveAccount(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<TextCommand> started =
        StartTextCommand(context, "leave", args, kOptions, kUsage, kUsageTail, status);
    // An empty result means the command is already finished, and status then carries its exit
    // code.
    if (!started)
        return status;
    // The names refer into *started, which therefore has to live until runAccount returns.
    const auto& [arguments, codes] = *started;
    // The accounts are computed without a data directory, yet an unusable one given on the command
    // line is still refused.
    if (!DataDirOptionUsable(context, arguments))
        return ExitUsage;
    return runAccount(args, arguments, codes);
}

}  // namespace trimelan::cli
