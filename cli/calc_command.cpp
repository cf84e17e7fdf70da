/*
 * Runs one date calculation on texts given as options and prints the single result field. The
 * options are checked first, then gathered into a CalculatorFields record in code page 1251, which
 * RunCalculation works on together with a holiday calendar made for the data folder. Messages
 * raised during the calculation go to stderr through a StderrHost, whose flags are read afterwards
 * to choose the exit status. The result is written before those flags are looked at, so a failed
 * calculation still prints its field.
 */
#include "cli/calc_command.h"

#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "toolkit/cp1251.h"

#include <cstdint>

namespace trimelan::cli {

namespace {

// The largest signed 32-bit value. The help text and its limit for --count spell the same number
// out, so they have to change together.
constexpr std::int64_t kMaxCount = 2147483647;

constexpr OptionSpec kOptions[] = {
    {"mode", true},  {"rule", true},  {"skip-holidays", false}, {"no-skip-holidays", false},
    {"date1", true}, {"date2", true}, {"count", true},          EncodingOption,
    DataDirOption,
};

// The help is kept in pieces because the --rule line is built at run time by RuleOptionHelp(), and
// the encoding and data folder texts are shared; runCalc joins them in reading order.
constexpr std::string_view kUsage =
    "Использование: trimelan-cli calc [ПАРАМЕТРЫ]\n"
    "Один расчёт страницы «Вычисления»: печатает поле результата.\n"
    "\n"
    "  --mode date2|count|date1   что найти: Дата2 = Дата1 + Кол-во Дней (date2, так по\n"
    "                             умолчанию), Кол-во Дней = Дата2 - Дата1 (count),\n"
    "                             Дата1 = Дата2 - Кол-во Дней (date1)\n";

// After the line of --rule, which the rules' table writes.
constexpr std::string_view kUsageAfterRule =
    "                             какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays            не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays         считать и праздники\n"
    "  --date1 ТЕКСТ, --date2 ТЕКСТ\n"
    "                             тексты полей дат (не указанное поле пусто)\n"
    "  --count ЧИСЛО              Кол-во Дней: целое число от 0 до 2147483647, только цифры\n"
    "                             (не указанное поле пусто, то есть 0)\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если расчёт не удался (дата не читается, Дата2 меньше Дата1 и т.п.), печатается «?»,\n"
    "сообщение выводится в stderr, код выхода 2.\n";

// An absent option means date2, so nullopt is left to mean a bad value whose message is already
// printed.
std::optional<CalcMode> modeOption(const ParsedArguments& arguments) {
    const std::optional<std::string> mode = arguments.value("mode");
    if (!mode || *mode == "date2")
        return CalcMode::FindDate2;
    if (*mode == "count")
        return CalcMode::FindCount;
    if (*mode == "date1")
        return CalcMode::FindDate1;
    PrintError("недопустимое значение «" + *mode +
               "» параметра «--mode» (допустимы date2, count, date1)");
    return std::nullopt;
}

int runCalc(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments = StartCommand(
        "calc", args, kOptions,
        std::string(kUsage) + RuleOptionHelp() + std::string(kUsageAfterRule) +
            std::string(EncodingHelp) + std::string(DataDirHelp) + std::string(kUsageTail),
        NoOperands, status);
    if (!arguments)
        return status;
    // These options are all read before the result is judged, so one run reports each bad value
    // instead of stopping at the first.
    const std::optional<CalcMode> mode = modeOption(*arguments);
    const std::optional<CountRule> rule = RuleOption(*arguments);
    // An absent --count and a bad one both give nullopt; countOk tells them apart. "12x" makes it
    // false, while no option leaves it true and the field empty.
    bool countOk = true;
    const std::optional<std::int64_t> count =
        StrictNumberOption(*arguments, "count", 0, kMaxCount, countOk);
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!mode || !rule || !countOk || !codes)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    CalculatorFields fields;
    fields.CalcMode = *mode;
    fields.CountRule = *rule;
    fields.SkipHolidays = SkipHolidaysOption(*arguments);
    // Option texts are converted from UTF-8 whatever --encoding says; that option governs the
    // printed result here. The dates are passed on unparsed, so an unreadable one is reported by
    // the calculation, not as a bad option.
    fields.Date1 = Cp1251FromUtf8(arguments->value("date1").value_or(""));
    fields.Date2 = Cp1251FromUtf8(arguments->value("date2").value_or(""));
    // Written back from the number, so "007" reaches the calculator as "7".
    fields.Count = count ? std::to_string(*count) : std::string();

    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    StderrHost host;
    RunCalculation(fields, *calendar, host);
    if (!WriteOut(TextCodes::FromCore(fields.Result, codes->stdoutEncoding()) + "\n"))
        return ExitFileError;
    // Tested before failed(), so when both flags are set the file error decides the exit status.
    if (host.fileFailed())
        return ExitFileError;
    return host.failed() ? ExitUsage : ExitOk;
}

}  // namespace

Command CalcCommand() {
    return {"calc", "один расчёт: дата через N дней, число дней между датами, дата за N дней",
            runCalc};
}

}  // namespace trimelan::cli
