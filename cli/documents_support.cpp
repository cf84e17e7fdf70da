#include "cli/documents_support.h"

#include "calculator/batch.h"
#include "cli/cli_support.h"
#include "documents/documents_module.h"
#include "documents/sheet_batch.h"
#include "toolkit/cp1251.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace trimelan::cli {

namespace {

using documents::DocumentError;
using documents::DocumentsModule;
using documents::SheetFormat;

// The blocks a spooled table is read back in for its PDF.
constexpr std::size_t kPdfBlockBytes = std::size_t{1} << 20;

// A module, loaded once; nullptr after a message.
const DocumentsModule* loadedModule(const CommandContext& context, std::string_view name) {
    auto module = documents::LoadedModule(context.executableDir, name);
    if (std::string* reason = std::get_if<std::string>(&module)) {
        PrintError(*reason);
        return nullptr;
    }
    return std::get<const DocumentsModule*>(module);
}

// The spreadsheet module: no Qt.
const DocumentsModule* sheetsModule(const CommandContext& context) {
    return loadedModule(context, documents::SheetsModuleName);
}

}  // namespace

std::string PdfHelp(std::string_view what) {
    const std::string_view text = PdfAvailable ? what : "нет: trimelan-cli собран без Qt";
    return "  --pdf ФАЙЛ             " + std::string(text) + "\n";
}

std::optional<std::string> PdfPathOption(const ParsedArguments& arguments, bool& ok) {
    std::optional<std::string> path = arguments.value(PdfOption.name);
    ok = !path || PdfAvailable;
    if (!ok)
        PrintError("«--pdf» недоступен: trimelan-cli собран без Qt");
    return path;
}

const DocumentsModule* PrintModule(const CommandContext& context) {
    return loadedModule(context, documents::PrintModuleName);
}

std::string PrintStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

namespace {

// The output's format: --format, else the extension; nullopt after a message.
std::optional<SheetFormat> outputFormat(const ParsedArguments& arguments, const std::string& path) {
    if (const std::optional<std::string> name = arguments.value("format")) {
        const std::optional<SheetFormat> format = documents::SheetFormatOfName(*name);
        if (!format) {
            PrintError("недопустимое значение «" + *name +
                       "» параметра «--format» (допустимы xlsx, ods, csv)");
            return std::nullopt;
        }
        return format;
    }
    const std::optional<SheetFormat> format = documents::SheetFormatOfPath(path);
    if (!format) {
        PrintError("формат «" + path +
                   "» не понять по расширению: нужно .xlsx, .ods или .csv, либо --format "
                   "xlsx|ods|csv");
        return std::nullopt;
    }
    return format;
}

}  // namespace

bool WriteTablePdf(const CommandContext& context, const std::string& path, const std::string& title,
                   const Lines& table, std::size_t headingLines, bool utf8Lines) {
    const DocumentsModule* module = PrintModule(context);
    if (!module)
        return false;
    documents::PrintJob job;
    job.title = title;
    job.stamp = PrintStamp();
    job.headingLines = headingLines;
    job.lines.reserve(table.size());
    for (const std::string& line : table)
        job.lines.push_back(utf8Lines ? line : Utf8FromCp1251(line));
    if (const std::optional<DocumentError> error = module->WritePdf(path, job)) {
        PrintError(error->Text());
        return false;
    }
    return true;
}

bool WriteSpooledTablePdf(const CommandContext& context, const std::string& path,
                          const std::string& title, OutputSpool& table, std::size_t headingLines,
                          bool utf8Lines, const std::function<void(int errorNumber)>& spoolFailed) {
    const DocumentsModule* module = PrintModule(context);
    if (!module)
        return false;
    std::optional<int> readError;
    std::string converted;
    const std::optional<DocumentError> error = module->WritePdfStream(
        path, title, PrintStamp(), headingLines, [&](const DocumentsModule::LineSink& sink) {
            readError = table.ReadLineBlocks(kPdfBlockBytes, [&](std::string_view block) {
                for (const std::string_view line : SplitLineViews(block)) {
                    if (!utf8Lines)
                        converted = Utf8FromCp1251(line);
                    if (!sink(utf8Lines ? line : std::string_view(converted)))
                        return false;
                }
                return true;
            });
            return !readError;
        });
    // The module could not build the PDF from an incomplete table: the spool's failure says why.
    if (readError) {
        spoolFailed(*readError);
        return false;
    }
    if (error) {
        PrintError(error->Text());
        return false;
    }
    return true;
}

int RunSheetBatch(const CommandContext& context, const ParsedArguments& arguments,
                  const SheetBatchRequest& request,
                  const std::function<std::unique_ptr<HolidayCalendar>()>& makeCalendar) {
    const std::optional<std::string> output = arguments.value("output");
    const bool toFile = output && *output != "-";
    std::optional<SheetFormat> writeFormat;
    if (toFile) {
        writeFormat = outputFormat(arguments, *output);
        if (!writeFormat)
            return ExitUsage;
    }
    const DocumentsModule* module = sheetsModule(context);
    if (!module)
        return ExitFileError;
    const std::optional<std::string> pdf = arguments.value("pdf");
    // The text table, for stdout or the PDF, is held as it is made: beyond a block in a
    // temporary file, so that a large sheet does not take the memory.
    const bool table = pdf || !toFile;
    OutputSpool spool(kPdfBlockBytes);
    std::optional<int> spoolError;
    const auto keepLine = [&](std::string_view line) {
        if (spoolError)
            return;
        std::string bytes = request.utf8Stdout ? Utf8FromCp1251(line) : std::string(line);
        bytes += "\r\n";
        spoolError = spool.Write(bytes);
    };
    if (table) {
        for (const std::string_view line : BatchHeading())
            keepLine(line);
    }
    const std::unique_ptr<HolidayCalendar> calendar = makeCalendar();
    documents::SheetBatch batch(
        request.path, request.countRule, request.skipHolidays, *calendar,
        [&](std::size_t row, const BatchMessage& message) {
            PrintMessage("строка " + std::to_string(row + 1) + ": " +
                         documents::RowErrorText(message));
        },
        table ? documents::SheetTableLine(keepLine) : documents::SheetTableLine());
    if (request.format == SheetFormat::Csv)
        batch.TypeTexts();
    const documents::CsvEncoding encoding =
        request.utf8Files ? documents::CsvEncoding::Utf8WithBom : documents::CsvEncoding::Cp1251;
    if (const std::optional<DocumentError> error =
            module->EditSheet(request.path, request.format, toFile ? &*output : nullptr,
                              writeFormat.value_or(request.format), encoding, batch)) {
        PrintError(error->Text());
        return ExitFileError;
    }
    if (table)
        keepLine(BatchClosingLine());
    const auto spoolFailed = [](int errorNumber) {
        PrintError("не удалось придержать таблицу во временном файле: " +
                   Utf8FromCp1251(FileErrorReason(FileError{"", errorNumber})));
    };
    if (spoolError) {
        spoolFailed(*spoolError);
        return ExitFileError;
    }
    if (pdf && !WriteSpooledTablePdf(context, *pdf, "Расчёт по таблице «" + request.path + "»",
                                     spool, BatchHeading().size(), request.utf8Stdout, spoolFailed))
        return ExitFileError;
    if (!toFile && !pdf) {
        std::fflush(stdout);
        if (spool.CopyTo(STDOUT_FILENO)) {
            PrintError("не удалось записать в стандартный вывод");
            return ExitFileError;
        }
    }
    return batch.failedRows() > 0 ? ExitFailedLines : ExitOk;
}

}  // namespace trimelan::cli
