/*
 * Collects a command's output and its PDF lines, and makes them final only at the commit. Open has
 * to come first, as it chooses between a named file and stdout; Write and Print then feed separate
 * sinks. They share m_failed, so the first failure stops both and stays recorded with its error
 * until Commit discards the output and reports it.
 */
#include "cli/command_output.h"

#include "cli/cli_support.h"
#include "cli/documents_support.h"
#include "toolkit/cp1251.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace trimelan::cli {

namespace {

// The PDF's lines in memory, before they go to a temporary file.
constexpr std::size_t kPrintedMemoryBytes = std::size_t{1} << 20;

}  // namespace

CommandOutput::CommandOutput(std::optional<std::string> path, std::optional<std::string> pdf,
                             std::size_t heldBytes, std::string_view what)
    : m_path(std::move(path)),
      m_pdf(std::move(pdf)),
      m_what(what),
      m_held(heldBytes),
      m_printed(kPrintedMemoryBytes) {}

// A failure here is printed at once and not recorded in m_failed, so the caller must stop on false
// instead of going on to Commit.
bool CommandOutput::Open() {
    if (!m_path)
        return true;
    if (*m_path != "-") {
        m_file.emplace(*m_path);
        if (const std::optional<FileError> error = m_file->Open()) {
            PrintFileError(*error, FileAction::Write);
            return false;
        }
        return true;
    }
    // The spool writes to the descriptor, past stdio's buffer; text still in that buffer would
    // otherwise land after the spool's bytes.
    std::fflush(stdout);
    m_straight = m_held.WriteStraightTo(STDOUT_FILENO);
    return true;
}

bool CommandOutput::Write(std::string_view bytes) {
    // Without a path there is nothing to write, which counts as success; after a failure in either
    // sink the answer stays false.
    if (m_failed || !m_path)
        return !m_failed;
    if (m_file) {
        if (const std::optional<FileError> error = m_file->Write(bytes)) {
            m_error = error;
            m_failed = Failed::File;
            return false;
        }
        return true;
    }
    if (const std::optional<int> error = m_held.Write(bytes))
        return fail(m_straight ? Failed::Straight : Failed::Held, *error);
    return true;
}

bool CommandOutput::Print(std::string_view bytes) {
    if (m_failed || !m_pdf)
        return !m_failed;
    if (const std::optional<int> error = m_printed.Write(bytes))
        return fail(Failed::Held, *error);
    return true;
}

// The path stays empty because no file named by the user is involved; the reports for these two
// places use only the error number.
bool CommandOutput::fail(Failed where, int errorNumber) {
    m_failed = where;
    m_error = FileError{"", errorNumber};
    return false;
}

void CommandOutput::Discard() {
    if (m_file)
        m_file->Discard();
    m_held.Discard();
}

void CommandOutput::printKeepError(int errorNumber) const {
    PrintError("не удалось придержать " + m_what + " во временном файле: " +
               Utf8FromCp1251(FileErrorReason(FileError{"", errorNumber})));
}

// Needs m_failed and m_error both set, as each place that records a failure does.
void CommandOutput::report() const {
    switch (*m_failed) {
        case Failed::File:
            PrintFileError(*m_error, FileAction::Write);
            break;
        case Failed::Straight:
            PrintError("не удалось записать в стандартный вывод: " +
                       Utf8FromCp1251(FileErrorReason(*m_error)));
            break;
        case Failed::Held:
            printKeepError(m_error->errorNumber);
            break;
    }
}

// Output held back for stdout is not sent here: it waits in m_held until the PDF has succeeded.
bool CommandOutput::commitOutput() {
    if (m_file) {
        if (const std::optional<FileError> error = m_file->Commit()) {
            m_error = error;
            m_failed = Failed::File;
        }
    } else if (m_straight) {
        // A file that stdout was sent to gets its last block before the PDF is written, so that
        // no PDF is left beside an output that failed.
        if (const std::optional<int> error = m_held.CopyTo(STDOUT_FILENO))
            fail(Failed::Straight, *error);
    }
    if (!m_failed)
        return true;
    // Discarding first does not disturb the message, as the error is already kept in m_error.
    Discard();
    report();
    return false;
}

// By now a named output file has been replaced, and a PDF failure leaves it in place; only
// stdout's bytes are dropped.
bool CommandOutput::writePdf(const CommandContext& context, const PdfPage& page) {
    // What the run held is freed by now, but the allocator keeps its pages; Qt's PDF engine
    // would come on top of them.
    ::malloc_trim(0);
    if (WriteSpooledTablePdf(
            context, *m_pdf, page.title, m_printed, page.headingLines, page.utf8Lines,
            [this](int error) { printKeepError(error); }, page.about))
        return true;
    // The PDF's failure still cuts off an output written straight.
    m_held.Discard();
    return false;
}

// Bytes given to a pipe or terminal cannot be withdrawn, so held output goes out last, after every
// step whose failure should suppress it.
bool CommandOutput::Commit(const CommandContext& context, const PdfPage& page) {
    if (m_failed) {
        Discard();
        report();
        return false;
    }
    if (!commitOutput())
        return false;
    if (m_pdf && !writePdf(context, page))
        return false;
    // Straight output was already completed in commitOutput, so only the flush remains for it.
    // CopyTo returns an error number on failure, so a value there means the copy failed.
    if (m_path == "-" &&
        ((!m_straight && m_held.CopyTo(STDOUT_FILENO)) || std::fflush(stdout) != 0)) {
        PrintError("не удалось записать в стандартный вывод");
        return false;
    }
    return true;
}

}  // namespace trimelan::cli
