#include "cli/batch_command.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "cli/command_output.h"
#include "cli/documents_support.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"rule", true},
    {"skip-holidays", false},
    {"no-skip-holidays", false},
    {"output", true},
    EncodingOption,
    {"threads", true},
    DataDirOption,
    PdfOption,
    FormatOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli batch ФАЙЛ|- [ПАРАМЕТРЫ]\n"
    "Расчёт по текстовому файлу, как с флажком «Данные из тект.файла»: каждая строка\n"
    "данных (номер, Дата1, Кол-во Дней, Дата2) рассчитывается и переписывается таблицей.\n"
    "ФАЙЛ - значит stdin. ФАЙЛ .xlsx, .ods или .csv - таблица: её первый лист, столбцы\n"
    "A-D (номер, Дата1, Кол-во Дней, Дата2), над ними можно заголовок и строки названия; нет\n"
    "значения - пустая ячейка или «?». С --output таблица записывается заполненной, со\n"
    "столбцом «Ошибка» после последнего; книга в свой же формат - вся, как была, меняются\n"
    "только рассчитанные ячейки и столбец ошибок.\n"
    "\n";

// After the line of --rule, which the rules' table writes.
constexpr std::string_view kUsageAfterRule =
    "                         какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays        не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays     считать и праздники\n"
    "  --output ФАЙЛ|-        записать таблицу в файл (иначе и при - в stdout); таблицу\n"
    "                         .xlsx, .ods, .csv - в .xlsx, .ods или .csv, по расширению\n"
    "  --format xlsx|ods|csv  формат --output для таблицы, вопреки расширению\n";

constexpr std::string_view kUsageThreads =
    "  --threads N            сколько потоков считают большой файл (по умолчанию по числу\n"
    "                         ядер, 1 - один поток)\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Файл, который начинается с метки порядка байтов UTF-8, читается как utf-8, если не\n"
    "указан --encoding. Сообщения о строках с ошибками выводятся в stderr по одному в\n"
    "строке и называют строку файла: «строка 7: …». CSV пишется в cp1251, с --encoding\n"
    "utf-8 - в utf-8 с меткой порядка байтов.\n";

// A failing line of the batch on stderr, named by its number in the file.
void printLineFailure(std::uint64_t lineNumber, const BatchMessage& message) {
    const std::string prefix = "строка " + std::to_string(lineNumber) + ": ";
    if (message.fileError) {
        const FileErrorWords words = FileErrorWording(*message.fileError, FileAction::Read);
        PrintMessage(prefix + Utf8FromCp1251(words.beforePath) + message.fileError->path +
                     Utf8FromCp1251(words.afterPath));
    } else if (!message.text.empty()) {
        PrintMessage(prefix + Utf8FromCp1251(message.text));
    } else {
        PrintMessage(
            prefix +
            "не рассчитана (-> Error): нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2");
    }
}

BatchText batchText(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? BatchText::Utf8 : BatchText::Cp1251;
}

// What the table holds back for stdout in memory, before it goes to a temporary file.
constexpr std::size_t kHeldMemoryBytes = std::size_t{16} << 20;

// The batch's options and encodings read from the command line; nullopt after a message.
struct BatchSetup {
    BatchRunOptions options;
    TextCodes codes;
};
std::optional<BatchSetup> readSetup(const CommandContext& context, const ParsedArguments& arguments,
                                    bool toStdout) {
    const std::optional<CountRule> rule = RuleOption(arguments);
    if (!rule)
        return std::nullopt;
    const std::optional<TextCodes> codes = ReadTextCodes(context, arguments);
    if (!codes)
        return std::nullopt;
    bool threadsOk = true;
    const std::optional<std::int64_t> threads =
        StrictNumberOption(arguments, "threads", 1, 1024, threadsOk);
    if (!threadsOk)
        return std::nullopt;
    BatchSetup setup{{}, *codes};
    BatchRunOptions& options = setup.options;
    options.countRule = *rule;
    options.skipHolidays = SkipHolidaysOption(arguments);
    options.threads = static_cast<unsigned>(threads.value_or(0));
    // Without --encoding the file's byte order mark or its bytes decide how it is read; the
    // table goes to stdout in the locale's encoding, to a file in code page 1251 unless the
    // file was marked UTF-8.
    if (const std::optional<TextEncoding> given = codes->given())
        options.input = batchText(*given);
    if (toStdout)
        options.output = batchText(codes->stdoutEncoding());
    else if (options.input)
        options.output = options.input;
    return setup;
}

// The text batch of the file at `path` into `output`. Returns the exit status.
int runTextBatch(const CommandContext& context, const std::string& path, const std::string& dataDir,
                 const BatchRunOptions& options, CommandOutput& output) {
    const std::optional<int> input = OpenInputFile(path);
    if (!input)
        return ExitFileError;
    // The table goes to the output file's temporary file, or is held back for stdout, so that
    // a file that fails to read halfway leaves no part of a table anywhere.
    if (!output.Open()) {
        CloseInputFile(*input);
        return ExitFileError;
    }
    BatchRunSinks sinks;
    sinks.write = [&](std::string_view bytes) {
        return output.Write(bytes) && output.Print(bytes);
    };
    sinks.message = printLineFailure;
    sinks.calendar = [&] { return WalkCalendar(context, dataDir); };

    // Messages of failing lines can be many: they leave in blocks, not one write each.
    static char messageBuffer[1 << 16];
    std::setvbuf(stderr, messageBuffer, _IOFBF, sizeof messageBuffer);
    const BatchRunResult result = RunBatch(*input, options, sinks);
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    CloseInputFile(*input);

    if (result.readError) {
        output.Discard();
        PrintInputReadError(path, *result.readError);
        return ExitFileError;
    }
    if (!result.yearsWithoutHolidays.empty())
        StderrHost().ShowNotice(NoHolidaysNotice(result.yearsWithoutHolidays));
    const PdfPage page{"Расчёт по файлу «" + path + "»", BatchHeading().size(),
                       result.output == BatchText::Utf8};
    if (!output.Commit(context, page))
        return ExitFileError;
    return result.failedLines > 0 ? ExitFailedLines : ExitOk;
}

int runBatch(const CommandContext& context, std::span<const std::string> args) {
    const std::string help = std::string(kUsage) + RuleOptionHelp() + std::string(kUsageAfterRule) +
                             PdfHelp("записать таблицу расчёта в PDF для печати") +
                             std::string(kUsageThreads) + std::string(EncodingHelp) +
                             std::string(DataDirHelp) + std::string(kUsageTail);
    int status = ExitOk;
    const std::optional<ParsedArguments> arguments =
        StartCommand("batch", args, kOptions, help, {1, "нужен один аргумент: ФАЙЛ"}, status);
    if (!arguments)
        return status;
    bool pdfOk = true;
    const std::optional<std::string> pdf = PdfPathOption(*arguments, pdfOk);
    if (!pdfOk)
        return ExitUsage;
    const std::optional<std::string> output = arguments->value("output");
    const bool toStdout = output.value_or("-") == "-";
    const std::optional<BatchSetup> setup = readSetup(context, *arguments, toStdout);
    if (!setup)
        return ExitUsage;
    const BatchRunOptions& options = setup->options;
    const TextCodes& codes = setup->codes;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    const std::string& path = arguments->operands.front();
    if (const std::optional<documents::SheetFormat> sheet = documents::SheetFormatOfPath(path)) {
        SheetBatchRequest request{path, *sheet, options.countRule, options.skipHolidays};
        request.utf8Files = codes.input() == TextEncoding::Utf8;
        request.utf8Stdout = codes.stdoutEncoding() == TextEncoding::Utf8;
        return RunSheetBatch(context, *arguments, request,
                             [&] { return WalkCalendar(context, *dataDir); });
    }
    if (arguments->value(FormatOption.name)) {
        PrintError("«--format» - только для таблиц .xlsx, .ods, .csv");
        return ExitUsage;
    }
    CommandOutput out(output.value_or("-"), pdf, kHeldMemoryBytes, "таблицу");
    return runTextBatch(context, path, *dataDir, options, out);
}

}  // namespace

Command BatchCommand() {
    return {"batch", "расчёт по текстовому файлу, результат - таблица", runBatch};
}

}  // namespace trimelan::cli
