#include "cli/batch_command.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/batch_sources.h"
#include "cli/cli_support.h"
#include "cli/command_output.h"
#include "cli/documents_support.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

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
    "только рассчитанные ячейки и столбец ошибок. Книга старого формата .xls читается\n"
    "(первый лист), а сохраняется в .xlsx, .ods или .csv.\n"
    "\n";

// After the line of --rule, which the rules' table writes.
constexpr std::string_view kUsageAfterRule =
    "                         какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays        не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays     считать и праздники\n"
    "  --output ФАЙЛ|-        записать таблицу в файл (иначе и при - в stdout); в .xlsx,\n"
    "                         .ods, .csv - листом по расширению, и текстовую таблицу:\n"
    "                         номер, Дата1, Кол-во Дней, Дата2 и ошибка\n"
    "  --format xlsx|ods|csv  формат --output, и в stdout, вопреки расширению\n";

constexpr std::string_view kUsageThreads =
    "  --threads N            сколько потоков считают большой файл (по умолчанию по числу\n"
    "                         ядер, доступных процессу: маска процессоров и квота cgroup;\n"
    "                         1 - один поток)\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Файл, который начинается с метки порядка байтов UTF-8, читается как utf-8, если не\n"
    "указан --encoding. Сообщения о строках с ошибками выводятся в stderr по одному в\n"
    "строке и называют строку файла: «строка 7: …». CSV пишется в utf-8 с меткой порядка\n"
    "байтов, с --encoding cp1251 - в cp1251. Книга .xlsx или .ods в stdin узнаётся по\n"
    "сигнатуре zip. С --pdf - PDF идёт в stdout, а таблица - только в файл --output.\n";

// A failing line of the batch on stderr, named by its number in the file.
void printLineFailure(std::uint64_t lineNumber, const BatchMessage& message) {
    const std::string prefix = "строка " + std::to_string(lineNumber) + ": ";
    if (message.fileError) {
        const FileErrorWords words = FileErrorWording(*message.fileError, FileAction::Read);
        PrintMessage(prefix + Utf8FromCp1251(words.beforePath) +
                     ShownPath(message.fileError->path) + Utf8FromCp1251(words.afterPath));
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
                       result.output == BatchText::Utf8,
                       BatchAbout(result.modes, options.countRule, options.skipHolidays,
                                  result.yearsWithoutHolidays)};
    if (!output.Commit(context, page))
        return ExitFileError;
    return result.failedLines > 0 ? ExitFailedLines : ExitOk;
}

// The batch's file and what the command line says about it.
struct BatchFile {
    const std::string& path;
    const ParsedArguments& arguments;
    const BatchSetup& setup;
    const std::string& dataDir;
};

// The sheet batch over `sheet` (the file that `shown` names in the messages).
int runSheet(const CommandContext& context, const BatchFile& file, const std::string& sheet,
             documents::SheetFormat format, const std::string& shown) {
    SheetBatchRequest request;
    request.path = sheet;
    request.format = format;
    request.countRule = file.setup.options.countRule;
    request.skipHolidays = file.setup.options.skipHolidays;
    request.shownPath = shown;
    // CSV in UTF-8 with a byte order mark, which both Excel and LibreOffice open without a
    // question, unless code page 1251 is asked for.
    request.utf8Files = file.setup.codes.given() != TextEncoding::Cp1251;
    request.utf8Stdout = file.setup.codes.stdoutEncoding() == TextEncoding::Utf8;
    return RunSheetBatch(context, file.arguments, request,
                         [&] { return WalkCalendar(context, file.dataDir); });
}

// A text batch whose table is saved as a sheet: into --output in the format of --format or of
// its extension, or to stdout in the format of --format. The exit status.
int runTextAsSheet(const CommandContext& context, const BatchFile& file) {
    const std::optional<std::string> output = file.arguments.value("output");
    const bool toStdout = output.value_or("-") == "-";
    const std::optional<documents::SheetFormat> format =
        SheetOutputFormat(file.arguments, output.value_or("-"));
    if (!format)
        return ExitUsage;
    const documents::DocumentsModule* module = SheetsModule(context);
    if (!module)
        return ExitFileError;
    const BatchRunOptions& options = file.setup.options;
    const std::unique_ptr<HolidayCalendar> calendar = WalkCalendar(context, file.dataDir);
    // The whole file is one command of the clerk: its lines see the year files as they were.
    const HolidayFileSnapshot files(*calendar);
    BatchCalculator calculator(options.countRule, options.skipHolidays, *calendar);
    const std::optional<bool> utf8 =
        options.input ? std::optional(*options.input == BatchText::Utf8) : std::nullopt;
    const std::optional<TextAsSheet> done =
        CalculateTextAsSheet(file.path, utf8, calculator, printLineFailure);
    if (!done)
        return ExitFileError;
    if (options.skipHolidays && !calendar->YearsWithoutHolidays().empty())
        StderrHost().ShowNotice(NoHolidaysNotice(calendar->YearsWithoutHolidays()));
    const bool utf8Csv = file.setup.codes.given() != TextEncoding::Cp1251;
    if (!WriteSheetTo(*module, toStdout ? std::nullopt : output, *format, done->sheet, utf8Csv))
        return ExitFileError;
    const std::optional<std::string> pdf = file.arguments.value(PdfOption.name);
    if (pdf && !WriteTablePdf(context, *pdf, "Расчёт по файлу «" + file.path + "»", done->table,
                              BatchHeading().size()))
        return ExitFileError;
    return done->failedLines > 0 ? ExitFailedLines : ExitOk;
}

// The batch as a sheet batch, when it is one: a workbook or a CSV file by its extension, a
// workbook on stdin (copied into a temporary folder), or a text file whose table is saved as a
// sheet (by --format or the extension of --output). The exit status; nullopt for a text batch.
std::optional<int> runSheetBatch(const CommandContext& context, const BatchFile& file) {
    using documents::SheetFormat;
    if (const std::optional<SheetFormat> format = documents::SheetFormatOfPath(file.path))
        return runSheet(context, file, file.path, *format, file.path);
    if (const std::optional<SheetFormat> book =
            file.path == "-" ? StdinWorkbookFormat() : std::nullopt) {
        const BatchTempFolder folder;
        if (folder.path().empty())
            return ExitFileError;
        const std::string copy = folder.file(book == SheetFormat::Ods ? "stdin.ods" : "stdin.xlsx");
        if (!CopyStdinToFile(copy))
            return ExitFileError;
        return runSheet(context, file, copy, book.value_or(SheetFormat::Xlsx), file.path);
    }
    const std::optional<std::string> output = file.arguments.value("output");
    if (file.arguments.value(FormatOption.name) ||
        (output && documents::SheetFormatOfPath(*output)))
        return runTextAsSheet(context, file);
    return std::nullopt;
}

int runBatch(const CommandContext& context, std::span<const std::string> args) {
    const std::string help = std::string(kUsage) + RuleOptionHelp() + std::string(kUsageAfterRule) +
                             PdfHelp("записать таблицу расчёта в PDF для печати (- в stdout)") +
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
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitUsage;

    // stdout takes one output: the PDF of «--pdf -», or the table.
    if (pdf == "-" && (output == "-" || (!output && arguments->value(FormatOption.name)))) {
        PrintError("«--pdf -» и таблица не поместятся вместе в stdout: нужен --output ФАЙЛ");
        return ExitUsage;
    }
    const BatchFile file{arguments->operands.front(), *arguments, *setup, *dataDir};
    if (const std::optional<int> sheetStatus = runSheetBatch(context, file))
        return *sheetStatus;
    CommandOutput out(pdf == "-" && !output ? std::nullopt : std::optional(output.value_or("-")),
                      pdf, kHeldMemoryBytes, "таблицу");
    return runTextBatch(context, file.path, *dataDir, setup->options, out);
}

}  // namespace

Command BatchCommand() {
    return {"batch", "расчёт по текстовому файлу, результат - таблица", runBatch};
}

}  // namespace trimelan::cli
