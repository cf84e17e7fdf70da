#include "cli/calc_command.h"

#include "calculator/calculator.h"
#include "cli/cli_support.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"mode", true},  {"rule", true},  {"skip-holidays", false}, {"no-skip-holidays", false},
    {"date1", true}, {"date2", true}, {"count", true},          DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli calc [ПАРАМЕТРЫ]\n"
    "Один расчёт страницы «Вычисления»: печатает поле результата.\n"
    "\n"
    "  --mode date2|count|date1   что найти: Дата2 = Дата1 + Кол-во Дней (date2, так по\n"
    "                             умолчанию), Кол-во Дней = Дата2 - Дата1 (count),\n"
    "                             Дата1 = Дата2 - Кол-во Дней (date1)\n"
    "  --rule all|no-sundays|no-saturdays|no-weekends\n"
    "                             какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays            не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays         считать и праздники\n"
    "  --date1 ТЕКСТ, --date2 ТЕКСТ, --count ТЕКСТ\n"
    "                             тексты полей (не указанное поле пусто)\n"
    "  --data-dir ПАПКА           папка с файлами праздников\n"
    "\n"
    "Код выхода: 0 - расчёт выполнен, 1 - расчёт не удался (сообщение в stderr),\n"
    "2 - ошибка в командной строке или с папкой данных.\n";

std::optional<int> modeOption(const ParsedArguments& arguments) {
    const std::optional<std::string> mode = arguments.value("mode");
    if (!mode || *mode == "date2")
        return FindDate2;
    if (*mode == "count")
        return FindCount;
    if (*mode == "date1")
        return FindDate1;
    PrintError("недопустимое значение «" + *mode +
               "» параметра «--mode» (допустимы date2, count, date1)");
    return std::nullopt;
}

int runCalc(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments = ParseCommandArguments("calc", args, kOptions);
    if (!arguments)
        return ExitTrouble;
    if (arguments->help)
        return WriteOut(kUsage) ? ExitOk : ExitTrouble;
    if (!arguments->operands.empty()) {
        PrintError("лишний аргумент «" + arguments->operands.front() + "»");
        return ExitTrouble;
    }
    const std::optional<int> mode = modeOption(*arguments);
    const std::optional<int> rule = RuleOption(*arguments);
    if (!mode || !rule)
        return ExitTrouble;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitTrouble;

    CalculatorFields fields;
    fields.CalcMode = *mode;
    fields.CountRule = *rule;
    fields.SkipHolidays = SkipHolidaysOption(*arguments);
    fields.Date1 = Cp1251FromUtf8(arguments->value("date1").value_or(""));
    fields.Date2 = Cp1251FromUtf8(arguments->value("date2").value_or(""));
    fields.Count = Cp1251FromUtf8(arguments->value("count").value_or(""));

    const std::unique_ptr<nvCalendar> calendar = WalkCalendar(*dataDir);
    StderrHost host;
    RunCalculation(fields, *calendar, host);
    if (!WriteOut(Utf8FromCp1251(fields.Result) + "\n"))
        return ExitTrouble;
    return host.failed() ? ExitFailure : ExitOk;
}

}  // namespace

Command CalcCommand() {
    return {"calc", "один расчёт: дата через N дней, число дней между датами, дата за N дней",
            runCalc};
}

}  // namespace trimelan::cli
