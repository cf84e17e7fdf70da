// Prints a job (print_layout.h) on a printer or into a PDF file: A4, a fixed-pitch font, the
// rows that LayoutPages gives. Needs a QGuiApplication for the fonts.
#pragma once

#include "documents/print_layout.h"
#include "documents/sheet.h"

#include <optional>
#include <string>

class QPagedPaintDevice;

namespace trimelan::documents {

// Paints every page of the job on the device (a QPrinter or a QPdfWriter); false when the
// device cannot be painted on.
bool PaintPrintJob(QPagedPaintDevice& device, const PrintJob& job);

// Writes the job as a PDF file, replacing the file atomically.
std::optional<DocumentError> WritePdfFile(const std::string& path, const PrintJob& job);

// The moment of a calculation as the page header shows it: "dd.mm.yyyy hh:mm", local time.
std::string PrintStampNow();

}  // namespace trimelan::documents
