/*
 * Turns the results of a calculation into PDF files and spreadsheets, and runs a whole batch over
 * a spreadsheet. RunSheetBatch settles the output format, loads the spreadsheet module and opens
 * the text output before any row is calculated; editSheet then drives a SheetBatch over the rows,
 * and commitTable finishes the text table last. Each step that fails prints its own message and
 * gives back false, nullptr or nullopt, so a caller only turns that into an exit status. Table
 * text is in code page 1251 unless a flag says UTF-8, and it is converted on the way to a PDF.
 */
#include "cli/documents_support.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/batch_sources.h"
#include "cli/cli_support.h"
#include "cli/command_output.h"
#include "documents/documents_module.h"
#include "documents/sheet_batch.h"
#include "toolkit/cp1251.h"

#include <array>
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
    // The result holds either the reason of the failure or the module, so once the reason is ruled
    // out the std::get below cannot throw.
    if (std::string* reason = std::get_if<std::string>(&module)) {
        PrintError(*reason);
        return nullptr;
    }
    return std::get<const DocumentsModule*>(module);
}

}  // namespace

const DocumentsModule* SheetsModule(const CommandContext& context) {
    return loadedModule(context, documents::SheetsModuleName);
}

std::string PdfHelp(std::string_view what) {
    const std::string_view text = PdfAvailable ? what : "нет: trimelan-cli собран без Qt";
    return "  --pdf ФАЙЛ|-           " + std::string(text) + "\n";
}

std::optional<std::string> PdfPathOption(const ParsedArguments& arguments, bool& ok) {
    std::optional<std::string> path = arguments.value(PdfOption.name);
    // Without --pdf `ok` is true in every build. The path is returned even when `ok` is false, so
    // the caller has to test `ok` and not the path.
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
    // localtime_r fills this local struct instead of the static buffer that localtime shares
    // between callers.
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 16 characters, as in "05.03.2025 09:07", and the closing null, so 32 bytes
    // hold it.
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

std::optional<SheetFormat> SheetOutputFormat(const ParsedArguments& arguments,
                                             const std::string& path) {
    // A given --format decides alone and the extension is not looked at: "--format csv" with the
    // path "out.xlsx" gives a CSV. This is also what lets RunSheetBatch pass "-" for stdout, which
    // has no extension to go by.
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
    // An extension can name Xls, which is refused for writing with its own message. An empty
    // optional compares unequal to Xls, so an unknown extension falls through to the check below.
    if (format == SheetFormat::Xls) {
        PrintError("«" + ShownPath(path) +
                   "»: в старом формате .xls таблица не записывается; нужно .xlsx, .ods или .csv");
        return std::nullopt;
    }
    if (!format) {
        PrintError("формат «" + ShownPath(path) +
                   "» не понять по расширению: нужно .xlsx, .ods или .csv, либо --format "
                   "xlsx|ods|csv");
        return std::nullopt;
    }
    return format;
}

namespace {

// A PDF that could not be written: the file and why, or stdout and why.
void printPdfError(const std::string& path, const DocumentError& error) {
    if (path == "-")
        PrintError("не удалось записать PDF в стандартный вывод: " + error.reason);
    else
        PrintError(error.Text());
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
    // The job holds its own UTF-8 copy of the whole table, so memory grows with the table;
    // WriteSpooledTablePdf hands its lines over one at a time instead.
    job.lines.reserve(table.size());
    for (const std::string& line : table)
        job.lines.push_back(utf8Lines ? line : Utf8FromCp1251(line));
    if (const std::optional<DocumentError> error = module->WritePdf(path, job)) {
        printPdfError(path, *error);
        return false;
    }
    return true;
}

std::vector<std::string> BatchAbout(const BatchModes& modes, std::optional<CountRule> rule,
                                    bool skipHolidays,
                                    const std::vector<YearSpan>& yearsWithoutHolidays) {
    // In the order of the window's modes (CalcMode).
    constexpr std::array<std::string_view, CalcModeCount> kModes = {
        "Дата2 = Дата1 + Дней", "Дней = Дата2 - Дата1", "Дата1 = Дата2 - Дней"};
    std::string asked;
    // `modes` is indexed in the same order as kModes. With the first and the third set, the text
    // becomes "Дата2 = Дата1 + Дней; Дата1 = Дата2 - Дней"; the separator is added only once
    // something stands before it.
    for (std::size_t m = 0; m < kModes.size(); ++m) {
        if (modes[m])
            asked += (asked.empty() ? "" : "; ") + std::string(kModes[m]);
    }
    std::vector<std::string> about;
    // With no mode asked for, this line is left out, so the result has from one to three lines. A
    // caller that counts them as heading has to use the size of the result.
    if (!asked.empty())
        about.push_back("Режимы расчёта: " + asked);
    std::string conditions = "Условия расчёта: ";
    conditions +=
        rule ? "«" + Utf8FromCp1251(RowOf(*rule).caption) + "»" : std::string("не выбраны");
    conditions += skipHolidays ? ", «Без праздников»" : ", праздники считаются";
    about.push_back(conditions);
    // Years without holidays matter only when holidays are skipped; otherwise the list is ignored
    // even if it is not empty.
    if (skipHolidays && !yearsWithoutHolidays.empty())
        about.push_back(Utf8FromCp1251(NoHolidaysNotice(yearsWithoutHolidays)));
    return about;
}

bool WriteSpooledTablePdf(const CommandContext& context, const std::string& path,
                          const std::string& title, OutputSpool& table, std::size_t headingLines,
                          bool utf8Lines, const std::function<void(int errorNumber)>& spoolFailed,
                          const std::vector<std::string>& about) {
    const DocumentsModule* module = PrintModule(context);
    if (!module)
        return false;
    // Set inside the callback and read after the module returns, to tell a failed read of the
    // spool from a failure of the PDF itself.
    std::optional<int> readError;
    // Holds the converted line while the sink looks at it through a view. It is declared outside
    // the callback so that its buffer is reused from line to line.
    std::string converted;
    // The `about` lines are fed as the first lines of the table, so they count as heading: two of
    // them above a heading of three make five repeated lines. The callback keeps no position of
    // its own and starts again from `about` at each call, which a second pass over the table
    // relies on.
    const std::optional<DocumentError> error = module->WritePdfStream(
        path, title, PrintStamp(), about.size() + headingLines,
        [&](const DocumentsModule::LineSink& sink) {
            for (const std::string& line : about) {
                // A sink that refuses a line ends the feed, but the callback still returns true:
                // false is kept for a failed read of the spool, and the module's own result tells
                // the rest.
                if (!sink(line))
                    return true;
            }
            readError = table.ReadLineBlocks(kPdfBlockBytes, [&](std::string_view block) {
                for (const std::string_view line : SplitLineViews(block)) {
                    if (!utf8Lines)
                        converted = Utf8FromCp1251(line);
                    // UTF-8 lines go to the sink as views into the block, without a copy; only
                    // code page 1251 lines pass through `converted`.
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
        printPdfError(path, *error);
        return false;
    }
    return true;
}

namespace {

// Where a sheet is written: the file of --output, or, for stdout, a file of a temporary folder
// that goes to stdout once it is whole.
class SheetTarget {
public:
    // When `written` is false, `file` must be empty, because path() gives back any file it was
    // handed. RunSheetBatch keeps to this: it passes no format only when there is no file either.
    SheetTarget(bool written, const std::optional<std::string>& file) : m_file(file) {
        if (written && !m_file) {
            m_folder.emplace();
            // An empty folder path means that the folder could not be made. m_file then stays
            // empty, and path() reports it as nullptr.
            if (!m_folder->path().empty())
                m_file = m_folder->file("stdout");
        }
    }
    // nullptr when nothing is written, or after a message when no folder could be made.
    const std::string* path() const { return m_file ? &*m_file : nullptr; }
    // The sheet of the folder to stdout; false after a message.
    bool Deliver() const {
        // A sheet written straight to the file of --output has no folder and is already in place,
        // so there is nothing left to do.
        if (!m_folder || !m_file)
            return true;
        // The file is read completely before the first byte goes out, so a failed read leaves
        // stdout untouched.
        const BytesResult written = ReadFileBytes(*m_file);
        if (written.status != ReadStatus::Ok) {
            PrintFileError(written.error, FileAction::Read);
            return false;
        }
        return WriteOut(written.bytes);
    }

private:
    std::optional<BatchTempFolder> m_folder;
    std::optional<std::string> m_file;
};

}  // namespace

bool WriteSheetTo(const DocumentsModule& module, const std::optional<std::string>& path,
                  SheetFormat format, const documents::Sheet& sheet, bool utf8Csv) {
    const documents::CsvEncoding encoding =
        utf8Csv ? documents::CsvEncoding::Utf8WithBom : documents::CsvEncoding::Cp1251;
    const SheetTarget target(true, path);
    if (!target.path())
        return false;
    // The return on an error comes before Deliver, so a sheet that failed halfway does not reach
    // stdout.
    if (const std::optional<DocumentError> error =
            module.WriteSheet(*target.path(), format, sheet, encoding)) {
        PrintError(error->Text());
        return false;
    }
    return target.Deliver();
}

namespace {

// The batch's passes over the sheet of the request and, in `format`, the completed sheet into
// `file`, or to stdout without one; without a format, only the passes. False after a message.
bool editSheet(const DocumentsModule& module, const SheetBatchRequest& request,
               const std::string& shown, std::optional<SheetFormat> format,
               const std::optional<std::string>& file, documents::SheetBatch& batch) {
    const documents::CsvEncoding encoding =
        request.utf8Files ? documents::CsvEncoding::Utf8WithBom : documents::CsvEncoding::Cp1251;
    const SheetTarget target(format.has_value(), file);
    // A null path has two meanings: with a format the temporary folder failed and the work stops,
    // without one it tells the module to run the passes and write nothing.
    if (format && !target.path())
        return false;
    if (std::optional<DocumentError> error =
            module.EditSheet(request.path, request.format, target.path(),
                             format.value_or(request.format), encoding, batch)) {
        // The error may concern the input or the output. Only the input is renamed, to the name
        // the user knows it by; this matters when shownPath differs from the path really read.
        if (error->file == request.path)
            error->file = shown;
        PrintError(error->Text());
        return false;
    }
    return target.Deliver();
}

// The notice of years without holidays, then the table to stdout or the PDF, its heading saying
// how the sheet was calculated. False after a message.
bool commitTable(const CommandContext& context, CommandOutput& table,
                 const SheetBatchRequest& request, const std::string& shown,
                 const BatchModes& modes, const HolidayCalendar& calendar) {
    // Asked after editSheet has run the batch, so that the years its rows needed are known.
    const std::vector<YearSpan> missing =
        request.skipHolidays ? calendar.YearsWithoutHolidays() : std::vector<YearSpan>{};
    if (!missing.empty())
        StderrHost().ShowNotice(NoHolidaysNotice(missing));
    // The heading size tells how many of the first lines are repeated on the pages, and utf8Stdout
    // states the encoding in which keepLine stored them. Both must agree with what RunSheetBatch
    // wrote.
    return table.Commit(
        context, {"Расчёт по таблице «" + shown + "»", BatchHeading().size(), request.utf8Stdout,
                  BatchAbout(modes, request.countRule, request.skipHolidays, missing)});
}

}  // namespace

int RunSheetBatch(const CommandContext& context, const ParsedArguments& arguments,
                  const SheetBatchRequest& request,
                  const std::function<std::unique_ptr<HolidayCalendar>()>& makeCalendar) {
    const std::optional<std::string> output = arguments.value("output");
    // No --output and "--output -" mean the same. "--output a.ods" writes the sheet to the file,
    // "--format csv" alone sends it to stdout, "--pdf p.pdf" alone makes only the PDF, and with
    // none of the three the text table goes to stdout.
    const bool toStdout = output.value_or("-") == "-";
    // A sheet is written into the file of --output, or to stdout when --format names one.
    const bool toSheet = !toStdout || arguments.value(FormatOption.name);
    std::optional<SheetFormat> writeFormat;
    // Checked before the module is loaded or an output opened, so a wrong format ends as a usage
    // error with nothing started.
    if (toSheet) {
        writeFormat = SheetOutputFormat(arguments, output.value_or("-"));
        if (!writeFormat)
            return ExitUsage;
    }
    const DocumentsModule* module = SheetsModule(context);
    if (!module)
        return ExitFileError;
    const std::optional<std::string> pdf = arguments.value("pdf");
    // The text table, for stdout or the PDF, goes where a text batch's goes: held as it is
    // made, beyond a block in a temporary file, so that a large sheet does not take the memory.
    const bool keep = pdf || !toSheet;
    CommandOutput table(toSheet || pdf ? std::nullopt : std::optional<std::string>("-"), pdf,
                        kPdfBlockBytes, "таблицу");
    if (!table.Open())
        return ExitFileError;
    std::string bytes;
    // Takes lines in code page 1251, as the heading, the batch and the closing line supply them,
    // and stores them in the encoding of stdout with CR LF. `bytes` lives outside so that its
    // buffer is reused.
    const auto keepLine = [&](std::string_view line) {
        bytes = request.utf8Stdout ? Utf8FromCp1251(line) : std::string(line);
        bytes += "\r\n";
        if (table.Write(bytes))
            table.Print(bytes);
    };
    // The heading has to go in before the batch yields its first row, since commitTable counts it
    // as the first lines of the table.
    if (keep) {
        for (const std::string_view line : BatchHeading())
            keepLine(line);
    }
    // Made only once the format, the module and the output are settled. It is declared before
    // `batch`, which works on it, and so outlives it.
    const std::unique_ptr<HolidayCalendar> calendar = makeCalendar();
    const std::string& shown = request.shownPath.empty() ? request.path : request.shownPath;
    // Rows are numbered from zero and shown from one, so row 6 is reported as «строка 7». Without
    // a table to keep, the batch gets an empty line callback.
    documents::SheetBatch batch(
        shown, request.countRule, request.skipHolidays, *calendar,
        [&](std::size_t row, const BatchMessage& message) {
            PrintMessage("строка " + std::to_string(row + 1) + ": " +
                         documents::RowErrorText(message));
        },
        keep ? documents::SheetTableLine(keepLine) : documents::SheetTableLine());
    // A CSV carries no cell types of its own, so this is switched on for that format alone, and
    // before editSheet starts the passes.
    if (request.format == SheetFormat::Csv)
        batch.TypeTexts();
    if (!editSheet(*module, request, shown, toSheet ? std::optional(*writeFormat) : std::nullopt,
                   toStdout ? std::nullopt : output, batch)) {
        // Drops the rows gathered so far, so a failed batch does not commit a partial table.
        table.Discard();
        return ExitFileError;
    }
    if (keep)
        keepLine(BatchClosingLine());
    // The sheet has already been delivered by now, so a failure here changes the exit status but
    // does not take the sheet back.
    if (!commitTable(context, table, request, shown, batch.Modes(), *calendar))
        return ExitFileError;
    // Failed rows do not stop the batch: the sheet and the table are complete by this point, and
    // only the exit status tells of them.
    return batch.failedRows() > 0 ? ExitFailedLines : ExitOk;
}

}  // namespace trimelan::cli
