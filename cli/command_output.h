// Where a command's output goes, so that it is there whole or not at all: a file named on the
// command line, through its temporary file; stdout, held back until the command is done, or
// written straight into the regular file that stdout was sent to and cut off it again on a
// failure; and, beside either or alone, a PDF of the lines handed to Print, held in a spool of
// its own and printed at the commit. Each failure is told once, in the words of the place that
// failed.
#pragma once

#include "cli/command_line.h"
#include "toolkit/file_io.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::cli {

// The PDF's page: its title, the lines repeated at the top of every page, and the encoding of
// the lines printed (UTF-8, or code page 1251).
struct PdfPage {
    std::string title;
    std::size_t headingLines = 0;
    bool utf8Lines = false;
    // Lines under the title (UTF-8) that say how the table was made, on every page.
    std::vector<std::string> about = {};
};

class CommandOutput {
public:
    // `path` is the file written, "-" for stdout, nullopt for none (the PDF alone); `pdf` is the
    // PDF file, "-" for stdout. Beyond heldBytes, what stdout holds back goes to a temporary
    // file, and so do the PDF's lines beyond a block.
    // `what` names the output in the messages: "таблицу", "протокол".
    CommandOutput(std::optional<std::string> path, std::optional<std::string> pdf,
                  std::size_t heldBytes, std::string_view what);
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    // Opens the file's temporary file, or sets stdout up; false after a message.
    bool Open();
    bool printing() const { return m_pdf.has_value(); }
    // The next bytes of the output, and of the PDF's lines (nothing without a PDF); false once
    // anything failed, which is told at the commit.
    bool Write(std::string_view bytes);
    bool Print(std::string_view bytes);
    // The output made whole, in this order: the file replaced or the last block written straight
    // into stdout's file, the PDF written, then stdout given what it held back. False after a
    // message, with nothing left where it can still be taken back.
    bool Commit(const CommandContext& context, const PdfPage& page);
    // Takes back everything, without a message (the caller says why).
    void Discard();

private:
    enum class Failed { File, Straight, Held };
    bool fail(Failed where, int errorNumber);
    void report() const;
    void printKeepError(int errorNumber) const;
    bool commitOutput();
    bool writePdf(const CommandContext& context, const PdfPage& page);

    std::optional<std::string> m_path;
    std::optional<std::string> m_pdf;
    std::string m_what;
    std::optional<AtomicFileWriter> m_file;
    OutputSpool m_held;     // stdout's bytes, or its last block when written straight
    OutputSpool m_printed;  // the PDF's lines
    bool m_straight = false;
    std::optional<Failed> m_failed;
    std::optional<FileError> m_error;
};

}  // namespace trimelan::cli
