// Spreadsheets and PDF files for the commands of trimelan-cli, through the documents module. The
// module (and with it Qt and liborcus) is loaded only by the first command that needs it.
#pragma once

#include "calculator/calculator.h"
#include "cli/command_line.h"
#include "documents/sheet.h"
#include "holidays/nv_calendar.h"
#include "toolkit/file_io.h"

#include <optional>
#include <string>

namespace trimelan::cli {

// The options the commands add for these files.
inline constexpr OptionSpec PdfOption{"pdf", true};
inline constexpr OptionSpec FormatOption{"format", true};

// Writes the table (lines in code page 1251, or UTF-8 when utf8Lines; the first headingLines of
// them repeated on every page) as a PDF file; false after a message.
bool WriteTablePdf(const CommandContext& context, const std::string& path, const std::string& title,
                   const Lines& table, std::size_t headingLines, bool utf8Lines = false);

// The batch over a spreadsheet: the completed sheet into --output (in the format of its extension
// or of --format, CSV in code page 1251 or, with --encoding utf-8, UTF-8 with a byte order mark),
// the table into --pdf, or, without either, the text table on stdout. Returns the exit status.
int RunSheetBatch(const CommandContext& context, const ParsedArguments& arguments,
                  const std::string& path, documents::SheetFormat format, bool utf8,
                  CalculatorFields& fields, nvCalendar& calendar, CalculatorHost& host);

}  // namespace trimelan::cli
