/*
 * Finds the last day of a probation period, prolonged by absences and, on request, moved off a
 * non-working day. readProbation turns the options into a request, allowing exactly one unit of
 * length, and FindProbationEnd works it out on the holiday calendar. runProbation prints the date
 * and, when that day was moved or is non-working, a second line. Unlike a report converted as a
 * whole, the pieces here are put into the output encoding as they are added.
 */
#include "cli/probation_command.h"

#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "labour/labour_input.h"
#include "labour/probation.h"
#include "labour/work_calendar.h"
#include "toolkit/cp1251.h"

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"start", true},   {"months", true}, {"weeks", true}, {"days", true},
    {"absence", true}, {"move", false},  EncodingOption,  DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli probation --start ДАТА --months N|--weeks N|--days N\n"
    "                                      [--absence ДАТА,ДАТА]... [ПАРАМЕТРЫ]\n"
    "Последний день испытания по ст. 70 ТК РФ. Первый день испытания считается (ст. 14 ч. 1):\n"
    "3 месяца с 15.01.2025 - по 14.04.2025. Испытание не длиннее шести месяцев. Дни болезни и\n"
    "другого отсутствия на работе в срок испытания не засчитываются: он продлевается на каждый\n"
    "день каждого периода отсутствия. Печатает последний день испытания; если он нерабочий -\n"
    "вторую строку. Окончание испытания на нерабочий день не переносится; с --move оно\n"
    "переносится на следующий рабочий день (ст. 14 ч. 4): «09.05.2025 → 12.05.2025: нерабочий\n"
    "день» (в cp1251 «->»).\n"
    "\n"
    "  --start ДАТА               первый день испытания\n"
    "  --months N, --weeks N, --days N\n"
    "                             срок испытания (одно из трёх)\n"
    "  --absence ДАТА,ДАТА        первый и последний дни отсутствия; можно повторять\n"
    "  --move                     перенести нерабочий последний день на следующий рабочий\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если дата не читается, срок равен 0 или больше шести месяцев, отсутствие начинается до\n"
    "испытания или после его конца, отсутствия пересекаются, сообщение выводится в stderr,\n"
    "код выхода 2.\n";

// Ties the option that gives a length to the unit its number is counted in.
struct LengthOption {
    std::string_view name;
    TermUnit unit;
};
// A further unit needs a row here and an entry in kOptions. The order of rows also decides which
// option a clash message names first.
constexpr LengthOption kLengths[] = {
    {"months", TermUnit::Months},
    {"weeks", TermUnit::Weeks},
    {"days", TermUnit::Days},
};

// The probation of the command line; nullopt after a message.
std::optional<ProbationRequest> readProbation(std::span<const std::string> args,
                                              const ParsedArguments& arguments) {
    const std::optional<CalDate> start = DateOption(arguments, "start");
    if (!start)
        return std::nullopt;
    ProbationRequest request;
    request.start = *start;
    // Points into kLengths, which lasts as long as the program, so the pointer stays valid after
    // the loop.
    const LengthOption* length = nullptr;
    for (const LengthOption& option : kLengths) {
        if (!arguments.value(option.name))
            continue;
        // A second length is refused rather than ignored. "--weeks 2 --months 3" names --months
        // first, because the table and not the command line sets the order.
        if (length) {
            PrintError("параметры «--" + std::string(length->name) + "» и «--" +
                       std::string(option.name) + "» несовместимы");
            return std::nullopt;
        }
        length = &option;
    }
    if (!length) {
        PrintError("не указан срок испытания: «--months», «--weeks» или «--days»");
        return std::nullopt;
    }
    bool countOk = true;
    // The lower bound is 0, not 1, so a zero length passes this reading and is refused by the
    // calculation, along with lengths over six months.
    const std::optional<std::int64_t> count =
        StrictNumberOption(arguments, length->name, 0, MaxLabourCount, countOk);
    // The option is known to be present, since length was set only after its value was found.
    if (!countOk || !count)
        return std::nullopt;
    request.count = static_cast<std::int32_t>(*count);
    request.unit = length->unit;
    // Reads the raw arguments, as --absence may be repeated and each one prolongs the period.
    std::optional<std::vector<DatePeriod>> absences = PeriodsOption(args, kOptions, "absence");
    if (!absences)
        return std::nullopt;
    request.absences = std::move(*absences);
    request.moveToWorkingDay = arguments.has("move");
    return request;
}

int runProbation(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<TextCommand> started =
        StartTextCommand(context, "probation", args, kOptions, kUsage, kUsageTail, status);
    if (!started)
        return status;
    const auto& [arguments, codes] = *started;
    // Comes before the data directory is looked up, so mistakes in the options are reported
    // without reading any holiday data.
    const std::optional<ProbationRequest> request = readProbation(args, arguments);
    if (!request)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, arguments);
    if (!dataDir)
        return ExitUsage;

    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    HolidayWorkCalendar workCalendar(*calendar);
    const ProbationOutcome outcome = FindProbationEnd(*request, workCalendar);
    if (!outcome.end)
        return ReportLabourError(outcome.error);
    WarnOfYearsWithoutHolidays(workCalendar);
    // This is the final day, after any move: when 09.05.2025 is moved to 12.05.2025, the first
    // line shows 12.05.2025 and the next one explains the change.
    std::string text = DateLine(outcome.end->last);
    if (outcome.end->movedFrom) {
        // The output encoding is passed on because the arrow depends on it: cp1251 has no such
        // sign and gets "->".
        text += MovedLine(*outcome.end->movedFrom, outcome.end->last, MovedReason,
                          codes.stdoutEncoding());
    } else if (outcome.end->nonWorking) {
        // Reached when the last day is non-working and was not moved. Only the note needs
        // converting, as the date is digits and dots.
        text += FormatDate(outcome.end->last).text + ": " +
                TextCodes::FromCore(NotMovedNote, codes.stdoutEncoding()) + "\n";
    }
    // Written as it is: the parts are already in the output encoding, and a second conversion
    // would garble them.
    return WriteOut(text) ? ExitOk : ExitFileError;
}

}  // namespace

Command ProbationCommand() {
    return {"probation", "последний день испытания (ст. 70 ТК РФ)", runProbation};
}

}  // namespace trimelan::cli
