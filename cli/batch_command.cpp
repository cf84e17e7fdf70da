#include "cli/batch_command.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "toolkit/file_io.h"

#include <cstdio>
#include <vector>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"rule", true},   {"skip-holidays", false}, {"no-skip-holidays", false},
    {"output", true}, EncodingOption,           DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli batch ФАЙЛ|- [ПАРАМЕТРЫ]\n"
    "Расчёт по текстовому файлу, как с флажком «Данные из тект.файла»: каждая строка\n"
    "данных (номер, Дата1, Кол-во Дней, Дата2) рассчитывается и переписывается таблицей.\n"
    "ФАЙЛ - значит stdin.\n"
    "\n"
    "  --rule all|no-sundays|no-saturdays|no-weekends\n"
    "                         какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays        не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays     считать и праздники\n"
    "  --output ФАЙЛ|-        записать таблицу в файл (иначе и при - в stdout)\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Сообщения о строках с ошибками выводятся в stderr, по одному в строке.\n";

// The table in the output's encoding. The lines the batch wrote (the frames and the data lines)
// are code page 1251; every other line is still the input's own bytes, which stay as they are
// when the two encodings agree, so that a character without a code page 1251 form survives.
void tableToOutput(Lines& table, const std::vector<bool>& dataLines, bool headingAdded,
                   TextEncoding input, TextEncoding output) {
    const std::size_t offset = headingAdded ? BatchHeading().size() : 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool written = i < offset || i - offset >= dataLines.size() || dataLines[i - offset];
        if (written && output != TextEncoding::Cp1251)
            table[i] = TextCodes::FromCore(table[i], output);
        else if (!written && input != output)
            table[i] = TextCodes::FromCore(TextCodes::ToCore(table[i], input), output);
    }
}

int runBatch(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments = ParseCommandArguments("batch", args, kOptions);
    if (!arguments)
        return ExitUsage;
    if (arguments->help)
        return WriteHelp(std::string(kUsage) + std::string(EncodingHelp) +
                         std::string(DataDirHelp) + std::string(kUsageTail));
    if (arguments->operands.size() != 1) {
        PrintError("нужен один аргумент: ФАЙЛ\nПодробнее: trimelan-cli batch --help");
        return ExitUsage;
    }
    const std::optional<int> rule = RuleOption(*arguments);
    if (!rule)
        return ExitUsage;
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;
    const std::string output = arguments->value("output").value_or("-");
    const TextEncoding inputEncoding = codes->input();
    const TextEncoding outputEncoding = codes->outputEncoding(output);

    std::optional<Lines> file = ReadInputLines(arguments->operands.front());
    if (!file)
        return ExitFileError;
    Lines& lines = *file;

    // Only the data lines are read by the calculator; the others pass as the file's bytes.
    std::vector<bool> dataLines;
    const bool headingAdded = !lines.empty() && !IsBatchFrameLine(lines.front());
    dataLines.reserve(lines.size());
    for (std::string& line : lines) {
        dataLines.push_back(IsBatchDataLine(line));
        if (dataLines.back() && inputEncoding != TextEncoding::Cp1251)
            line = TextCodes::ToCore(line, inputEncoding);
    }

    CalculatorFields fields;
    fields.CountRule = *rule;
    fields.SkipHolidays = SkipHolidaysOption(*arguments);
    const std::unique_ptr<nvCalendar> calendar = WalkCalendar(context, *dataDir);
    StderrHost host;
    // Messages of failing lines can be many: they leave in blocks, not one write each.
    static char messageBuffer[1 << 16];
    std::setvbuf(stderr, messageBuffer, _IOFBF, sizeof messageBuffer);
    ProcessBatchLines(lines, fields, *calendar, host);
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    tableToOutput(lines, dataLines, headingAdded, inputEncoding, outputEncoding);
    return WriteOutputBytes(output, JoinLines(lines)) ? ExitOk : ExitFileError;
}

}  // namespace

Command BatchCommand() {
    return {"batch", "расчёт по текстовому файлу, результат - таблица", runBatch};
}

}  // namespace trimelan::cli
