/*
 * Computes the working hours due over a period, for each absence within it and for what is left.
 * runNorm fills a request from the options, and FindHoursNorm answers it from the holiday calendar
 * with either the norms or an error. The report is gathered in the core's encoding, the whole
 * period first, then the absences, then the remainder, and is converted once at the end.
 */
#include "cli/norm_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "holidays/month_statistics.h"
#include "labour/hours_norm.h"
#include "labour/labour_input.h"
#include "labour/work_calendar.h"
#include "toolkit/cp1251.h"

namespace trimelan::cli {

namespace {

// The table is used twice, by the parser and by PeriodsOption, which gathers every --absence from
// the raw arguments.
constexpr OptionSpec kOptions[] = {
    {"from", true}, {"to", true}, {"hours", true}, {"absence", true}, EncodingOption, DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli norm --from ДАТА --to ДАТА [--hours H] [--absence ДАТА,ДАТА]...\n"
    "                                 [ПАРАМЕТРЫ]\n"
    "Норма рабочего времени за период по производственному календарю (месяц, квартал, любой\n"
    "учётный период суммированного учёта, ст. 104 ТК РФ): рабочие дни пятидневной недели,\n"
    "сокращенные предпраздничные дни и норма часов = H / 5 × рабочие дни - 1 час за каждый\n"
    "сокращенный день (ст. 95), точно до сотых. С --absence - норма каждого периода отсутствия\n"
    "работника и норма за их вычетом. Каждая строка говорит, что в ней.\n"
    "\n"
    "  --from ДАТА, --to ДАТА     первый и последний дни периода\n"
    "  --hours H                  часов в неделю: от 1 до 40, можно с десятыми (38,5);\n"
    "                             по умолчанию 40\n"
    "  --absence ДАТА,ДАТА        первый и последний дни отсутствия внутри периода; можно\n"
    "                             повторять\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, --from позже --to, часов больше 40, отсутствие выходит за период\n"
    "или отсутствия пересекаются, сообщение выводится в stderr, код выхода 2.\n";

// Returns text in the core's encoding, so it may only be joined to text that is converted later.
std::string spanLines(const SpanNorm& norm) {
    std::string text = std::string("Рабочих дней = "_cp) + std::to_string(norm.workingDays) + "\n";
    text += std::string("Сокращенных дней = "_cp) + std::to_string(norm.shortenedDays) + "\n";
    return text;
}

int runNorm(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<TextCommand> started =
        StartTextCommand(context, "norm", args, kOptions, kUsage, kUsageTail, status);
    if (!started)
        return status;
    const auto& [arguments, codes] = *started;
    // Filled step by step as options pass their checks; no calendar is opened until it is
    // complete.
    NormRequest request;
    const std::optional<CalDate> from = DateOption(arguments, "from");
    if (!from)
        return ExitUsage;
    const std::optional<CalDate> to = DateOption(arguments, "to");
    if (!to)
        return ExitUsage;
    // The dates are stored without comparing them here. A reversed period is refused together with
    // the other errors of FindHoursNorm.
    request.period = {*from, *to};
    const std::optional<std::int32_t> weeklyTenths = WeeklyHoursOption(arguments);
    if (!weeklyTenths)
        return ExitUsage;
    // Zero stands for an absent --hours. Copying it would ask for a week of no hours, so the
    // request's own default is kept instead.
    if (*weeklyTenths != 0)
        request.weeklyTenths = *weeklyTenths;
    // Empty means a refused period; a call without --absence gives an empty list and goes on.
    std::optional<std::vector<DatePeriod>> absences = PeriodsOption(args, kOptions, "absence");
    if (!absences)
        return ExitUsage;
    request.absences = std::move(*absences);
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;

    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    HolidayWorkCalendar workCalendar(*calendar);
    const NormOutcome outcome = FindHoursNorm(request, workCalendar);
    if (!outcome.norm)
        return ReportLabourError(outcome.error);
    // Given only after a successful result, so an error is not mixed with warnings about the
    // calendar.
    WarnOfYearsWithoutHolidays(workCalendar);
    const HoursNorm& norm = *outcome.norm;
    // Taken from the request and not from the option, so the default week is also shown in the
    // report.
    const std::string week = WeeklyHoursText(request.weeklyTenths);
    std::string text = std::string("Период "_cp) + PeriodText(norm.period.span) + "\n";
    text += spanLines(norm.period);
    // By the formula in the help, a week of 38,5 hours with 21 working days, one of them
    // shortened, gives 38.5 / 5 × 21 - 1 = 160.7 hours, held as 16070 hundredths.
    text += std::string("Норма часов ("_cp) + week + std::string(" ч/нед) = "_cp) +
            HundredthsHoursText(norm.period.hundredths) + "\n";
    for (const SpanNorm& absence : norm.absences) {
        text += std::string("Отсутствие "_cp) + PeriodText(absence.span) +
                std::string(": рабочих дней = "_cp) + std::to_string(absence.workingDays) +
                std::string(", сокращенных = "_cp) + std::to_string(absence.shortenedDays) +
                std::string(", часов = "_cp) + HundredthsHoursText(absence.hundredths) + "\n";
    }
    // Without absences the remainder would only repeat the norm above. With 16070 hundredths for
    // the period and one absence of 3850, the line shows what 12220 stand for, 122.2 hours.
    if (!norm.absences.empty()) {
        text += std::string("Норма часов за вычетом отсутствий = "_cp) +
                HundredthsHoursText(norm.hundredthsLeft) + "\n";
    }
    return WriteOut(TextCodes::FromCore(text, codes.stdoutEncoding())) ? ExitOk : ExitFileError;
}

}  // namespace

Command NormCommand() {
    return {"norm", "норма часов за любой период при любой неделе, за вычетом отсутствий", runNorm};
}

}  // namespace trimelan::cli
