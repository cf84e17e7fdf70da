/*
 * Works out the last day of a term from a date, a length and a unit, and prints it as one or two
 * lines. runTerm reads the options one check at a time, with formOption and unitOption turning
 * option names and words into enum values. It gathers the results in a TermRequest, and
 * FindTermEnd does the date arithmetic against a work calendar built from the data folder. An
 * option that fails its check ends the run before the calendar is built, so stdout gets a complete
 * result or none.
 */
#include "cli/term_command.h"

#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "labour/labour_input.h"
#include "labour/term.h"
#include "labour/work_calendar.h"
#include "toolkit/cp1251.h"

namespace trimelan::cli {

namespace {

// The flag after each name tells whether the option takes a value: count is read with its number,
// while working and no-move are merely asked for with has().
constexpr OptionSpec kOptions[] = {
    {"from", true},           {"start", true},
    {"before", true},         {"count", true},
    {"unit", true},           {"working", false},
    {"no-move", false},       {"rule", true},
    {"skip-holidays", false}, {"no-skip-holidays", false},
    EncodingOption,           DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli term --from ДАТА --count N --unit days|weeks|months|years\n"
    "                                 [ПАРАМЕТРЫ]\n"
    "               trimelan-cli term --start ДАТА --count N --unit ... [ПАРАМЕТРЫ]\n"
    "               trimelan-cli term --before ДАТА --count N --unit ... [ПАРАМЕТРЫ]\n"
    "Окончание срока по ст. 14 ТК РФ. Срок в днях и неделях начинается на следующий день после\n"
    "события; срок в месяцах и годах истекает в то же число последнего месяца, а если такого\n"
    "числа в нём нет - в последний день месяца. Срок, последний день которого нерабочий,\n"
    "оканчивается в ближайший следующий рабочий день. Печатает последний день срока, а если он\n"
    "перенесён - вторую строку: «08.03.2025 → 10.03.2025: нерабочий день» (в cp1251 «->»).\n"
    "С --start первый день срока - сама ДАТА (ст. 14 ч. 1): 3 месяца с 15.01.2025 истекают\n"
    "14.04.2025, 1 месяц с 31.01.2025 - 28.02.2025.\n"
    "С --before - последний день, когда нужно успеть за N дней, недель или месяцев до ДАТЫ:\n"
    "для дней между ним и ДАТОЙ N полных дней (оплата отпуска с 12.05.2025 за три дня, ст. 136:\n"
    "08.05.2025), для недель и месяцев - то же число; нерабочий день переносится на предыдущий\n"
    "рабочий: «08.05.2025 → 07.05.2025: нерабочий день, крайний срок - предыдущий рабочий день».\n"
    "\n"
    "  --from ДАТА                дата события\n"
    "  --start ДАТА               первый день срока\n"
    "  --before ДАТА              дата, до которой отсчитывается срок\n"
    "  --count N                  длина срока: целое число от 0 до 2147483647\n"
    "  --unit days|weeks|months|years\n"
    "                             дни, недели, месяцы или годы\n"
    "  --working                  рабочие дни вместо календарных (только days)\n"
    "  --no-move                  не переносить окончание на рабочий день\n"
    "                             (с --before - на предыдущий рабочий день)\n";

// After the line of --rule, which the rules' table writes.
constexpr std::string_view kUsageAfterRule =
    "                             какие дни рабочие (по умолчанию no-weekends, пятидневка)\n"
    "  --skip-holidays            праздники и перенесённые выходные по производственному\n"
    "                             календарю нерабочие (так по умолчанию)\n"
    "  --no-skip-holidays         без производственного календаря\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, количество вне пределов или срок кончается позже 31.12.65535,\n"
    "сообщение выводится в stderr, код выхода 2.\n";

// The unit word must match exactly, so "Days" or "day" is refused with the list of allowed words.
// Both ways to fail, a missing option and an unknown word, give nullopt, and the caller needs no
// message of its own.
std::optional<TermUnit> unitOption(const ParsedArguments& arguments) {
    const std::optional<std::string> unit = RequiredOption(arguments, "unit");
    if (!unit)
        return std::nullopt;
    if (*unit == "days")
        return TermUnit::Days;
    if (*unit == "weeks")
        return TermUnit::Weeks;
    if (*unit == "months")
        return TermUnit::Months;
    if (*unit == "years")
        return TermUnit::Years;
    PrintError("недопустимое значение «" + *unit +
               "» параметра «--unit» (допустимы days, weeks, months, years)");
    return std::nullopt;
}

// The form of the term: the option that gives its date.
struct TermForm {
    // The view points at a string literal in kForms, so a TermForm copied out of formOption stays
    // valid.
    std::string_view option;
    TermCounting counting;
};
// One row per way of counting. The table order is also the order in which formOption finds two
// conflicting options and names them in its message.
constexpr TermForm kForms[] = {
    {"from", TermCounting::FromEvent},
    {"start", TermCounting::FromStart},
    {"before", TermCounting::Before},
};

// The one form given; nullopt after a message when none or several are.
std::optional<TermForm> formOption(const ParsedArguments& arguments) {
    std::optional<TermForm> given;
    // The loop goes on after the first match so that a second form is noticed. With --start and
    // --before given, "from" is skipped, "start" is stored, and "before" then finds it stored and
    // reports the pair.
    for (const TermForm& form : kForms) {
        if (!arguments.value(form.option))
            continue;
        if (given) {
            PrintError("параметры «--" + std::string(given->option) + "» и «--" +
                       std::string(form.option) + "» несовместимы");
            return std::nullopt;
        }
        given = form;
    }
    if (!given)
        PrintError("не указан параметр «--from», «--start» или «--before»");
    return given;
}

// Each failed check returns at once, so when several options are wrong the user hears of the first
// in this order: rule, form, date, count, unit, data folder.
int runTerm(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<TextCommand> started = StartTextCommand(
        context, "term", args, kOptions,
        std::string(kUsage) + RuleOptionHelp() + std::string(kUsageAfterRule), kUsageTail, status);
    if (!started)
        return status;
    // These names refer to the parts of started, which therefore has to live until the end of the
    // function.
    const auto& [arguments, codes] = *started;
    const std::optional<CountRule> rule = RuleOption(arguments, CountRule::NoWeekends);
    if (!rule)
        return ExitUsage;
    const std::optional<TermForm> form = formOption(arguments);
    if (!form)
        return ExitUsage;
    // The date is read from whichever option formOption found, so the three forms share all the
    // code below.
    const std::optional<CalDate> event = DateOption(arguments, form->option);
    if (!event)
        return ExitUsage;
    // An empty count has two causes. countOk turns false for a value that was refused, while an
    // absent option leaves it true and is dealt with in the next check. The test is on the
    // optional and not on the number, because 0 is a valid length.
    bool countOk = true;
    const std::optional<std::int64_t> count =
        StrictNumberOption(arguments, "count", 0, MaxLabourCount, countOk);
    if (!countOk)
        return ExitUsage;
    if (!count) {
        // The result is dropped: the call is made for its message about the missing option.
        RequiredOption(arguments, "count");
        return ExitUsage;
    }
    const std::optional<TermUnit> unit = unitOption(arguments);
    if (!unit)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;

    TermRequest request;
    request.event = *event;
    // The cast loses nothing, since the number was held between 0 and MaxLabourCount, which the
    // help gives as 2147483647, the largest std::int32_t.
    request.count = static_cast<std::int32_t>(*count);
    request.unit = *unit;
    request.counting = form->counting;
    request.workingDays = arguments.has("working");
    // The option is a negative one, so its absence means that the end moves to a working day.
    request.moveToWorkingDay = !arguments.has("no-move");
    request.workingWeek = CountRuleSkips(*rule, SkipHolidaysOption(arguments));

    // workCalendar is built on this calendar, so the calendar is declared first and destroyed
    // last.
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    HolidayWorkCalendar workCalendar(*calendar);
    const TermOutcome outcome = FindTermEnd(request, workCalendar);
    if (!outcome.end)
        return ReportLabourError(outcome.error);
    // The warning follows the error return, so a term that could not be found is reported without
    // it. It is given the same workCalendar that the search used.
    WarnOfYearsWithoutHolidays(workCalendar);
    std::string text = DateLine(outcome.end->last);
    // The first line already holds the final date. A move adds a second line with both dates: an
    // end on 08.03.2025 moved forward prints 10.03.2025, then "08.03.2025 → 10.03.2025" with the
    // reason. Terms counted back from a date take the other reason text, as they move to an
    // earlier day.
    if (outcome.end->movedFrom) {
        text += MovedLine(*outcome.end->movedFrom, outcome.end->last,
                          form->counting == TermCounting::Before ? MovedBackReason : MovedReason,
                          codes.stdoutEncoding());
    }
    // A failed write changes the exit status, so a script does not take a lost result for success.
    return WriteOut(text) ? ExitOk : ExitFileError;
}

}  // namespace

Command TermCommand() {
    return {"term",
            "окончание срока от события или от первого дня, крайний срок до даты (ст. 14 ТК РФ)",
            runTerm};
}

}  // namespace trimelan::cli
