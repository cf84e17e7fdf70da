/*
 * Prints a year's table of working days, days off and norms of hours by month, with a total and a
 * line that says where the holidays came from. runYear loads the twelve months one after another,
 * turns each into a YearRow and adds it to the total, while figuresLine and tableLine lay the rows
 * out. The table is built in code page 1251 and converted to the output's encoding as a whole at
 * the end. Output is held in one string until then, so a file error on the way leaves stdout
 * empty.
 */
#include "cli/year_command.h"

#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "cli/labour_support.h"
#include "holidays/holiday_file.h"
#include "holidays/month_statistics.h"
#include "holidays/shipped_calendars.h"
#include "toolkit/cp1251.h"

#include <vector>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {{"hours", true}, EncodingOption, DataDirOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli year ГОД [ПАРАМЕТРЫ]\n"
    "Производственный календарь года по файлу праздников: для каждого месяца рабочие\n"
    "дни и выходные дни пятидневной недели и норма часов при 40-, 36- и 24-часовой\n"
    "неделе, затем итог за год (ГОД 1..65535). Под таблицей - откуда взяты праздники года:\n"
    "файл папки данных, производственный календарь из поставки (с датой календаря) или\n"
    "«праздники не заданы»; тогда и в stderr предупреждение «Для 2028 года праздники не\n"
    "заданы».\n"
    "\n"
    "  --hours H                  ещё столбец нормы часов при неделе в H часов (от 1 до 40,\n"
    "                             можно с десятыми: 38,5)\n";

// Columns of the table: the month's name, then the figures, each right-aligned. The lines are
// padded in code page 1251, where a character is a byte.
constexpr std::size_t kNameWidth = 10;
// A figure of this width or more is not cut: tableLine puts one space before it and the row grows.
constexpr std::size_t kFigureWidth = 10;

// The figures of a month or of the whole year.
struct YearRow {
    // The three counts are whole days. shortenedDays has no column of its own and goes into the
    // norms of hours.
    std::int64_t workingDays = 0;
    std::int64_t daysOff = 0;
    std::int64_t shortenedDays = 0;
};

// Text already as wide as the column comes back unchanged. The test also keeps the unsigned
// subtraction from wrapping round to a huge count. Width is counted in bytes, so UTF-8 Cyrillic
// passed here would be padded too little.
std::string padLeft(std::string text, std::size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// The same rules as padLeft, with the spaces put after the text.
std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Headings and figures both pass through here, which keeps them aligned. The figure "17" gets
// eight spaces in front to fill its ten characters, while a text of ten or more gets a single
// space, so neighbouring columns never run together.
std::string tableLine(std::string_view name, const std::vector<std::string>& figures) {
    std::string line = padRight(std::string(name), kNameWidth);
    for (const std::string& figure : figures)
        line += figure.size() < kFigureWidth ? padLeft(figure, kFigureWidth) : " " + figure;
    return line + "\n";
}

// weeklyTenths: the week of --hours, 0 for none.
std::string figuresLine(std::string_view name, const YearRow& row, std::int32_t weeklyTenths) {
    // The order of the figures has to follow the headings in runYear: working days, days off, the
    // norms in the order of NormWeeklyHours, then the week of --hours. A change to NormWeeklyHours
    // needs the same change in the headings.
    std::vector<std::string> figures = {std::to_string(row.workingDays),
                                        std::to_string(row.daysOff)};
    for (const std::int32_t hours : NormWeeklyHours)
        figures.push_back(HoursText(HoursNormTenths(hours, row.workingDays, row.shortenedDays)));
    // The extra column is kept in hundredths because the week may have tenths: a fifth of 38,1
    // hours is 7,62, while a fifth of 36 is 7,2 and fits in tenths.
    if (weeklyTenths != 0) {
        figures.push_back(HundredthsHoursText(
            HoursNormHundredths(weeklyTenths, row.workingDays, row.shortenedDays)));
    }
    return tableLine(name, figures);
}

// The line under the table that says where the year's holidays come from, in the output's
// encoding (the path is the system's bytes and goes out as it is).
std::string sourceLine(const YearSource& source, std::uint16_t year, const std::string& path,
                       TextEncoding encoding) {
    const std::string yearText = std::string("Праздники "_cp) + std::to_string(year);
    // Gives nothing when the source has no date, and drops the text passed in before it too, so
    // the shipped calendar's line does not end in a stray space.
    const auto issuedText = [&](std::string_view before) {
        return source.issued
                   ? std::string(before) + std::string("от "_cp) + FormatDate(*source.issued).text
                   : std::string();
    };
    switch (source.kind) {
        case YearSourceKind::DataFile:
            // The text is converted in two pieces around the path, since passing the path through
            // FromCore as well would alter its bytes.
            return TextCodes::FromCore(yearText + std::string(" года: файл "_cp), encoding) + path +
                   TextCodes::FromCore(source.issued
                                           ? std::string(" (календарь "_cp) + issuedText("") + ")"
                                           : std::string(),
                                       encoding) +
                   "\n";
        case YearSourceKind::Shipped:
            return TextCodes::FromCore(
                yearText + std::string(" года: производственный календарь из поставки"_cp) +
                    issuedText(" ") + "\n",
                encoding);
        // Leaves the switch for the return below it, which says that no holidays are set.
        case YearSourceKind::None:
            break;
    }
    return TextCodes::FromCore(yearText + std::string(" года не заданы\n"_cp), encoding);
}

// The operand and options are checked before the calendar is built, and a wrong one ends the run
// with ExitUsage. A month or a source that cannot be read gives ExitFileError.
int runYear(const CommandContext& context, std::span<const std::string> args) {
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("year", args, kOptions,
                     std::string(kUsage) + std::string(EncodingHelp) + std::string(DataDirHelp),
                     Operands{1, "нужен один аргумент: ГОД"}, status);
    if (!arguments)
        return status;
    // StartCommand was told to require one operand, so index 0 exists here.
    const std::optional<std::uint16_t> shownYear = YearOperand(arguments->operands[0]);
    if (!shownYear)
        return ExitUsage;
    const std::uint16_t year = *shownYear;
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    // Two different empties: nullopt means that the value was refused, while 0 inside the optional
    // means that --hours was not given.
    const std::optional<std::int32_t> weeklyTenths = WeeklyHoursOption(*arguments);
    if (!weeklyTenths)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    // Each month is read as the month command reads it, and nothing is written.
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, *dataDir);
    std::string text = std::string("Производственный календарь на "_cp) + std::to_string(year) +
                       std::string(" год, пятидневная неделя\n"_cp);
    std::vector<std::string> headings = {std::string("Рабочих"_cp), std::string("Выходных"_cp),
                                         std::string("Часов 40"_cp), std::string("Часов 36"_cp),
                                         std::string("Часов 24"_cp)};
    // The condition must stay the same as in figuresLine, or the table would have a heading
    // without figures or figures without a heading.
    if (*weeklyTenths != 0)
        headings.push_back(std::string("Часов "_cp) + WeeklyHoursText(*weeklyTenths));
    text += tableLine("Месяц"_cp, headings);
    YearRow total;
    for (std::uint16_t month = 1; month <= 12; ++month) {
        // The month has to be loaded first, because CountMonthDays takes no month and counts the
        // one the calendar holds.
        if (const std::optional<FileError> error = calendar->LoadMonth(year, month)) {
            PrintFileError(*error, FileAction::Read);
            return ExitFileError;
        }
        const DayCounts counts = calendar->CountMonthDays();
        YearRow row;
        row.workingDays = WorkingDays(counts);
        // Days off are what remains of the month, so the two columns always add up to its length:
        // 31 days with 17 working ones leave 14.
        row.daysOff = MonthLength(year, month) - row.workingDays;
        row.shortenedDays = counts.Shortened;
        total.workingDays += row.workingDays;
        total.daysOff += row.daysOff;
        total.shortenedDays += row.shortenedDays;
        text += figuresLine(MonthName(month), row, *weeklyTenths);
    }
    // The year's norms are worked out from the summed days by the same function as a month's, and
    // not by adding up the hours printed above.
    text += figuresLine("Итого"_cp, total, *weeklyTenths);
    const std::string path = calendar->FilePath(year);
    const YearSource source = FindYearSource(path, ShippedDirsOf(context), year);
    // The table is ready by now but still unwritten, so a failure here prints the error alone.
    if (source.error) {
        PrintFileError(*source.error, FileAction::Read);
        return ExitFileError;
    }
    // sourceLine returns text already in the output's encoding, so it is joined after the table's
    // conversion and not before.
    std::string out = TextCodes::FromCore(text, codes->stdoutEncoding()) +
                      sourceLine(source, year, path, codes->stdoutEncoding());
    // A year without holidays is no failure: the notice goes to stderr, the table is still
    // printed, and the exit status stays ExitOk if the write succeeds. The notice takes ranges of
    // years, here one that starts and ends with the same year.
    if (source.kind == YearSourceKind::None)
        StderrHost().ShowNotice(NoHolidaysNotice({{year, year}}));
    return WriteOut(out) ? ExitOk : ExitFileError;
}

}  // namespace

Command YearCommand() {
    return {"year", "производственный календарь года: рабочие дни и норма часов", runYear};
}

}  // namespace trimelan::cli
