// What the batch reads besides a text file or a workbook named by its extension: a workbook that
// arrives on stdin, known by its signature, which becomes a file of a private temporary folder
// for the sheet batch; and a text batch whose table is saved as a sheet (.xlsx, .ods, .csv).
#pragma once

#include "calculator/batch.h"
#include "cli/command_line.h"
#include "documents/sheet.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trimelan::cli {

// A private folder for those files, removed with everything in it.
class BatchTempFolder {
public:
    BatchTempFolder();
    ~BatchTempFolder();
    BatchTempFolder(const BatchTempFolder&) = delete;
    BatchTempFolder& operator=(const BatchTempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

// The workbook format of what stdin holds when it starts with a zip's signature: .ods when its
// first entry is the OpenDocument "mimetype", else .xlsx; nullopt for anything else. Nothing is
// taken from stdin: a regular file is looked at where it stands, a pipe through tee(2), and a
// terminal or any other stdin is taken for text.
std::optional<documents::SheetFormat> StdinWorkbookFormat();

// All of stdin into a new file; false after a message.
bool CopyStdinToFile(const std::string& path);

// The text batch of `source` ("-": stdin) as a sheet: a heading row, then for each data line
// its completed row number, Date1, N and Date2 (dates as date cells, numbers as numbers) and,
// for a failing line, its error in a fifth column; beside it the table as the text batch prints
// it, for a PDF. The file's encoding is `utf8`, or without it its byte order mark's. Each failing
// line is handed to `failed` with its number in the file. nullopt after a message.
struct TextAsSheet {
    documents::Sheet sheet;
    Lines table;  // code page 1251
    std::uint64_t failedLines = 0;
};
using LineFailure = std::function<void(std::uint64_t lineNumber, const BatchMessage& message)>;
std::optional<TextAsSheet> CalculateTextAsSheet(const std::string& source, std::optional<bool> utf8,
                                                BatchCalculator& calculator,
                                                const LineFailure& failed);

}  // namespace trimelan::cli
