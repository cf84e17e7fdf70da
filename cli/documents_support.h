// Spreadsheets and PDF files for the commands of trimelan-cli, through the documents modules: the
// spreadsheet module (libzip, libxlsxwriter) and the print module (Qt), each loaded only by
// the first command that needs it.
#pragma once

#include "calculator/batch.h"
#include "calculator/count_rule.h"
#include "cli/command_line.h"
#include "documents/documents_module.h"
#include "documents/sheet.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/file_io.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trimelan::cli {

// The options the commands add for these files.
inline constexpr OptionSpec PdfOption{"pdf", true};
inline constexpr OptionSpec FormatOption{"format", true};

// Whether this build has the print module: one built without Qt has none, and refuses --pdf.
inline constexpr bool PdfAvailable = TRIMELAN_WITH_PDF;
// The help line of --pdf, saying what it does, or that this build has none.
std::string PdfHelp(std::string_view what);
// The file of --pdf, nullopt without one; `ok` is false after a message when it is given to a
// build without PDF.
std::optional<std::string> PdfPathOption(const ParsedArguments& arguments, bool& ok);

// The spreadsheet module (no Qt) and the print module, each loaded by its first call; nullptr
// after a message.
const documents::DocumentsModule* SheetsModule(const CommandContext& context);
const documents::DocumentsModule* PrintModule(const CommandContext& context);
// The moment of a calculation as a printed page shows it: "dd.mm.yyyy hh:mm", local time.
std::string PrintStamp();

// Writes the table (lines in code page 1251, or UTF-8 when utf8Lines; the first headingLines of
// them repeated on every page) as a PDF file; false after a message.
bool WriteTablePdf(const CommandContext& context, const std::string& path, const std::string& title,
                   const Lines& table, std::size_t headingLines, bool utf8Lines = false);

// The same for a table held in a spool (as its bytes were written: lines ending with CR LF or
// LF), read back from it twice instead of being held in memory. A failed read of the spool is
// handed to `spoolFailed` (errno), which says what was held; false after a message.
// `about` (UTF-8) comes under the title on every page, above the table's heading.
bool WriteSpooledTablePdf(const CommandContext& context, const std::string& path,
                          const std::string& title, OutputSpool& table, std::size_t headingLines,
                          bool utf8Lines, const std::function<void(int errorNumber)>& spoolFailed,
                          const std::vector<std::string>& about = {});

// What a batch's PDF says under its title (UTF-8): the modes its lines asked for, the counting
// rule and «Без праздников», and the years whose holidays were missing when they were skipped.
std::vector<std::string> BatchAbout(const BatchModes& modes, std::optional<CountRule> rule,
                                    bool skipHolidays,
                                    const std::vector<YearSpan>& yearsWithoutHolidays);

// The format a sheet is saved in: --format, else the extension of `path`; nullopt after a
// message.
std::optional<documents::SheetFormat> SheetOutputFormat(const ParsedArguments& arguments,
                                                        const std::string& path);
// The sheet into the file `path`, or, without one, into a temporary file that then goes to
// stdout whole; a CSV in UTF-8 with a byte order mark when utf8Csv, else in code page 1251.
// False after a message.
bool WriteSheetTo(const documents::DocumentsModule& module, const std::optional<std::string>& path,
                  documents::SheetFormat format, const documents::Sheet& sheet, bool utf8Csv);

struct SheetBatchRequest {
    std::string path;
    documents::SheetFormat format = documents::SheetFormat::Xlsx;
    std::optional<CountRule> countRule = CountRule::NoSundays;
    bool skipHolidays = true;
    bool utf8Files = false;   // CSV written in UTF-8 with a byte order mark
    bool utf8Stdout = false;  // the text table on stdout in UTF-8
    std::string shownPath;    // the file as the messages and the PDF name it; "": path
};

// The batch over a spreadsheet: the completed sheet into --output (in the format of --format, or
// of its extension), or to stdout in the format of --format; the table into --pdf ("-": stdout);
// without any of them, the text table on stdout. Failing
// rows are named on stderr («строка 7: …»). Returns the exit status.
int RunSheetBatch(const CommandContext& context, const ParsedArguments& arguments,
                  const SheetBatchRequest& request,
                  const std::function<std::unique_ptr<HolidayCalendar>()>& makeCalendar);

}  // namespace trimelan::cli
