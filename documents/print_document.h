// Prints a job (print_layout.h) on a printer or into a PDF file: A4, a fixed-pitch font, the
// rows that PageFlow gives. Needs a QGuiApplication for the fonts.
#pragma once

#include "documents/print_layout.h"
#include "documents/sheet.h"

#include <functional>
#include <optional>
#include <string>

class QPagedPaintDevice;

namespace trimelan::documents {

// A job whose lines are not held: `eachLine` hands every line (UTF-8), from the first, to its
// argument each time it is called, and stops when that returns false; it returns false when the
// lines could not all be given. The printer calls it twice and holds one page at a time.
struct PrintStream {
    using Sink = std::function<bool(const std::string& line)>;
    std::string title;
    std::string stamp;
    std::size_t headingLines = 0;
    std::function<bool(const Sink& sink)> eachLine;
};

// Paints every page of the job on the device (a QPrinter or a QPdfWriter); false when the
// device cannot be painted on or the lines could not be read.
bool PaintPrintJob(QPagedPaintDevice& device, const PrintJob& job);
bool PaintPrintStream(QPagedPaintDevice& device, const PrintStream& job);

// Writes the job as a PDF file, page by page into a temporary file that then replaces the file
// atomically; nothing is replaced after a failure. The path "-" is stdout, which gets the whole
// PDF or nothing.
std::optional<DocumentError> WritePdfFile(const std::string& path, const PrintJob& job);
std::optional<DocumentError> WritePdfStream(const std::string& path, const PrintStream& job);

// The moment of a calculation as the page header shows it: "dd.mm.yyyy hh:mm", local time.
std::string PrintStampNow();

}  // namespace trimelan::documents
