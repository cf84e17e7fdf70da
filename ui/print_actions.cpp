#include "ui/print_actions.h"

#include "documents/print_document.h"
#include "edge/edge.h"

#include <QDateTime>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace trimelan {

documents::PrintJob printJob(const QString& title, const QString& stamp, const QStringList& lines,
                             std::size_t headingLines) {
    documents::PrintJob job;
    job.title = title.toStdString();
    job.stamp = stamp.toStdString();
    job.headingLines = headingLines;
    job.lines.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        job.lines.push_back(line.toStdString());
    return job;
}

QString calculationStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QString pdfFileFilter() {
    return QStringLiteral("Документы PDF (*.pdf *.PDF);;Все файлы (*)");
}

void printWithPreview(QWidget* parent, const documents::PrintJob& job) {
    const FocusReturn focus;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(job.title));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Печать: ") + QString::fromStdString(job.title));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&job](QPrinter* device) { documents::PaintPrintJob(*device, job); });
    preview.exec();
}

void saveAsPdf(Environment& env, QWidget* parent, const documents::PrintJob& job,
               const QString& proposed) {
    const QString path = env.prompter.saveFileName(parent, QStringLiteral("Сохранить в PDF"),
                                                   proposed, pdfFileFilter());
    if (path.isEmpty())
        return;
    if (const auto error = documents::WritePdfFile(pathFromQString(path), job))
        env.prompter.showError(parent, QString::fromStdString(error->Text()));
}

}  // namespace trimelan
