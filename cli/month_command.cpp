/*
 * Prints the day counts and hours norms of one month. runMonth checks the operands and options
 * first, then loads the month into a holiday calendar, counts its days once and builds each part
 * of the report from those same counts. The text is gathered in the core's encoding and converted
 * once when written. Errors and the notice about missing holidays stay out of that text.
 */
#include "cli/month_command.h"

#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "holidays/month_statistics.h"
#include "toolkit/cp1251.h"
#include "toolkit/str.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {{"hours", true}, EncodingOption, DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli month ГОД МЕСЯЦ [ПАРАМЕТРЫ]\n"
    "Статистика месяца со страницы «Праздники»: рабочие дни, субботы, воскресенья,\n"
    "праздники и на какие дни они приходятся, рабочие субботы и воскресенья,\n"
    "перенесенные и нерабочие дни, сокращенные дни и норма часов при 40-, 36- и 24-часовой\n"
    "неделе (ГОД 1..65535, МЕСЯЦ 1..12). Праздники - нерабочие праздничные дни ст. 112 ТК РФ.\n"
    "Если для года нет ни файла праздников, ни календаря из поставки, в stderr выводится\n"
    "предупреждение «Для 2028 года праздники не заданы».\n"
    "\n"
    "  --hours H                  ещё и норма часов при неделе в H часов (от 1 до 40, можно\n"
    "                             с десятыми: 38,5)\n";

int runMonth(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("month", args, kOptions,
                     std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp),
                     Operands{2, "нужны два аргумента: ГОД МЕСЯЦ"}, status);
    if (!arguments)
        return status;
    const std::optional<std::uint16_t> year = YearOperand(arguments->operands[0]);
    if (!year)
        return ExitUsage;
    // The bounds make the later cast to 16 bits lossless. The year has been checked before this,
    // so with two bad operands only the year is reported.
    const std::optional<std::int64_t> month = ReadStrictNumber(arguments->operands[1], 1, 12);
    if (!month) {
        PrintError("месяц «" + arguments->operands[1] + "» должен быть числом от 1 до 12");
        return ExitUsage;
    }
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    // There are three outcomes: empty for a refused value, 0 when --hours is absent, otherwise the
    // week in tenths of an hour, so 38,5 becomes 385.
    const std::optional<std::int32_t> weeklyTenths = WeeklyHoursOption(*arguments);
    if (!weeklyTenths)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    // The month's file is read once here and nothing is ever written.
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    // The returned optional holds an error, so a value here means failure. It ends with
    // ExitFileError, unlike the mistakes in arguments above.
    if (const std::optional<FileError> error =
            calendar->LoadMonth(*year, static_cast<std::uint16_t>(*month))) {
        PrintFileError(*error, FileAction::Read);
        return ExitFileError;
    }
    std::string text;
    const DayCounts counts = calendar->CountMonthDays();
    for (const StatisticsRow& row : MonthStatistics(counts)) {
        std::string caption(row.caption);
        // Trailing blanks are cut so that exactly one space stands between caption and value.
        TrimRight(caption);
        text += caption + " " + std::to_string(row.value) + "\n";
    }
    // These rows carry their values as ready text, so they are appended without to_string.
    for (const StatisticsTextRow& row : ProductionCalendarStatistics(counts)) {
        std::string caption(row.caption);
        TrimRight(caption);
        text += caption + " " + row.value + "\n";
    }
    // Zero means that no week was asked for, and the extra line is left out.
    if (*weeklyTenths != 0) {
        // The _cp literals put this line in the same encoding as the captions. Mixing in plain
        // UTF-8 text would spoil the single conversion at the end.
        text += std::string("Норма часов ("_cp) + WeeklyHoursText(*weeklyTenths) +
                std::string(" ч/нед) = "_cp) +
                HundredthsHoursText(
                    HoursNormHundredths(*weeklyTenths, WorkingDays(counts), counts.Shortened)) +
                "\n";
    }
    // The notice goes to stderr, so redirected output holds the statistics alone. The pair is a
    // range of years, here of just one.
    if (calendar->HeldYearWithoutFile())
        StderrHost().ShowNotice(NoHolidaysNotice({{*year, *year}}));
    return WriteOut(TextCodes::FromCore(text, codes->stdoutEncoding())) ? ExitOk : ExitFileError;
}

}  // namespace

Command MonthCommand() {
    return {"month", "статистика месяца: рабочие дни, выходные, праздники", runMonth};
}

}  // namespace trimelan::cli
