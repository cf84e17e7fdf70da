// «Печать…» and «Сохранить в PDF…» of the results dialog and the length-of-service page: a table
// or a protocol on fixed-pitch pages (documents/print_layout.h), to the printer through Qt's print
// preview or into a PDF file.
#pragma once

#include "documents/print_layout.h"
#include "ui/environment.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace trimelan {

// A job of the lines as they stand: title (what was calculated), the stamp of the calculation,
// the first headingLines repeated on every page.
documents::PrintJob printJob(const QString& title, const QString& stamp, const QStringList& lines,
                             std::size_t headingLines);
// "dd.mm.yyyy hh:mm" of now, the stamp of a calculation just made.
QString calculationStamp();

// The print preview, modal; printing happens from it.
void printWithPreview(QWidget* parent, const documents::PrintJob& job);
// Asks for a PDF file (proposing `proposed`) and writes the job into it; a failure is reported.
void saveAsPdf(Environment& env, QWidget* parent, const documents::PrintJob& job,
               const QString& proposed);
// The file filter of the PDF save dialog.
QString pdfFileFilter();

}  // namespace trimelan
