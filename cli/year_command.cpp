#include "cli/year_command.h"

#include "cli/cli_support.h"
#include "holidays/month_statistics.h"
#include "toolkit/cp1251.h"

#include <array>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {EncodingOption, DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli year ГОД [ПАРАМЕТРЫ]\n"
    "Производственный календарь года по файлу праздников: для каждого месяца рабочие\n"
    "дни и выходные дни пятидневной недели и норма часов при 40-, 36- и 24-часовой\n"
    "неделе, затем итог за год (ГОД 1..65535).\n"
    "\n";

// Columns of the table: the month's name, then the figures, each right-aligned. The lines are
// padded in code page 1251, where a character is a byte.
constexpr std::size_t kNameWidth = 10;
constexpr std::size_t kFigureWidth = 10;

// The figures of a month or of the whole year.
struct YearRow {
    std::int64_t workingDays = 0;
    std::int64_t daysOff = 0;
    std::int64_t shortenedDays = 0;
};

std::string padLeft(std::string text, std::size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string tableLine(std::string_view name, const std::array<std::string, 5>& figures) {
    std::string line = padRight(std::string(name), kNameWidth);
    for (const std::string& figure : figures)
        line += padLeft(figure, kFigureWidth);
    return line + "\n";
}

std::string figuresLine(std::string_view name, const YearRow& row) {
    std::array<std::string, 5> figures = {std::to_string(row.workingDays),
                                          std::to_string(row.daysOff)};
    for (std::size_t i = 0; i < NormWeeklyHours.size(); ++i)
        figures[2 + i] =
            HoursText(HoursNormTenths(NormWeeklyHours[i], row.workingDays, row.shortenedDays));
    return tableLine(name, figures);
}

int runYear(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("year", args, kOptions,
                     std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp),
                     Operands{1, "нужен один аргумент: ГОД"}, status);
    if (!arguments)
        return status;
    const std::optional<std::uint16_t> shownYear = YearOperand(arguments->operands[0]);
    if (!shownYear)
        return ExitUsage;
    const std::uint16_t year = *shownYear;
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    // Each month is read as the month command reads it, and nothing is written.
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    std::string text = std::string("Производственный календарь на "_cp) + std::to_string(year) +
                       std::string(" год, пятидневная неделя\n"_cp);
    text += tableLine("Месяц"_cp, {std::string("Рабочих"_cp), std::string("Выходных"_cp),
                                   std::string("Часов 40"_cp), std::string("Часов 36"_cp),
                                   std::string("Часов 24"_cp)});
    YearRow total;
    for (std::uint16_t month = 1; month <= 12; ++month) {
        if (const std::optional<FileError> error = calendar->LoadMonth(year, month)) {
            PrintFileError(*error, FileAction::Read);
            return ExitFileError;
        }
        const DayCounts counts = calendar->CountMonthDays();
        YearRow row;
        row.workingDays = WorkingDays(counts);
        row.daysOff = MonthLength(year, month) - row.workingDays;
        row.shortenedDays = counts.Shortened;
        total.workingDays += row.workingDays;
        total.daysOff += row.daysOff;
        total.shortenedDays += row.shortenedDays;
        text += figuresLine(MonthName(month), row);
    }
    text += figuresLine("Итого"_cp, total);
    return WriteOut(TextCodes::FromCore(text, codes->stdoutEncoding())) ? ExitOk : ExitFileError;
}

}  // namespace

Command YearCommand() {
    return {"year", "производственный календарь года: рабочие дни и норма часов", runYear};
}

}  // namespace trimelan::cli
