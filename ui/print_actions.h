// «Печать…» and «Сохранить в PDF…» of the results dialog and the length-of-service page: a table
// or a protocol on fixed-pitch pages (documents/print_layout.h), to the printer through Qt's print
// preview (in its own module, print_preview.h) or into a PDF file.
#pragma once

#include "documents/print_layout.h"
#include "ui/environment.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QWidget;

namespace trimelan {

// A job of the lines as they stand: title (what was calculated), the stamp of the calculation,
// the first headingLines repeated on every page.
documents::PrintJob printJob(const QString& title, const QString& stamp, const QStringList& lines,
                             std::size_t headingLines);
// "dd.mm.yyyy hh:mm" of now, the stamp of a calculation just made.
QString calculationStamp();

// Qt's print preview of the job over parent, not yet shown, from the preview module (loaded by
// the first call); nullptr after an error box saying why the module could not be loaded.
std::unique_ptr<QDialog> printPreview(Environment& env, QWidget* parent,
                                      const documents::PrintJob& job);
// The print preview, modal; printing happens from it.
void printWithPreview(Environment& env, QWidget* parent, const documents::PrintJob& job);
// Asks for a PDF file (proposing `proposed`) and writes the job into it; a failure is reported.
void saveAsPdf(Environment& env, QWidget* parent, const documents::PrintJob& job,
               const QString& proposed);
// The file filter of the PDF save dialog.
QString pdfFileFilter();

}  // namespace trimelan
