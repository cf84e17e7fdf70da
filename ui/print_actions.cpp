/*
 * Turns a calculation's text into a print job in UTF-8 and sends it to the preview or a PDF file.
 * printWithPreview runs the dialog that printPreview makes; saveAsPdf writes the job without
 * loading the preview module.
 */
#include "ui/print_actions.h"

#include "documents/documents_module.h"
#include "documents/print_document.h"
#include "ui/edge.h"
#include "ui/print_preview.h"

#include <QDateTime>
#include <QDialog>

#include <map>
#include <string>

namespace trimelan {

documents::PrintJob printJob(const QString& title, const QString& stamp, const QStringList& lines,
                             std::size_t headingLines) {
    documents::PrintJob job;
    job.title = toUtf8(title);
    job.stamp = toUtf8(stamp);
    job.headingLines = headingLines;
    job.lines.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        job.lines.push_back(toUtf8(line));
    return job;
}

QString calculationStamp() {
    // In Qt's format MM is the month and mm the minutes; hh without an AM/PM mark runs to 23, as
    // in 09.05.2001 14:07.
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QString pdfFileFilter() {
    return QStringLiteral("Документы PDF (*.pdf *.PDF);;Все файлы (*)");
}

std::unique_ptr<QDialog> printPreview(Environment& env, QWidget* parent,
                                      const documents::PrintJob& job) {
    // Per folder of the program, which the tests vary; the window has one.
    static std::map<std::string, PreviewEntry> loaded;
    PreviewEntry& entry = loaded[env.executableDir];
    // The entry stays null after a failed load, so the next call tries again; after a success the
    // module is not looked up a second time.
    if (!entry) {
        auto symbol =
            documents::LoadModuleSymbol(env.executableDir, PreviewModuleName, PreviewEntryName);
        if (const std::string* reason = std::get_if<std::string>(&symbol)) {
            env.prompter.showError(parent, fromUtf8(*reason));
            return nullptr;
        }
        // The cast is unchecked: the symbol must have exactly the signature of PreviewEntry.
        entry = reinterpret_cast<PreviewEntry>(std::get<void*>(symbol));
    }
    return std::unique_ptr<QDialog>(entry(parent, job));
}

void printWithPreview(Environment& env, QWidget* parent, const documents::PrintJob& job) {
    // Declared before the preview, so it is destroyed only after the dialog is gone.
    const FocusReturn focus;
    if (const std::unique_ptr<QDialog> preview = printPreview(env, parent, job))
        preview->exec();
}

void saveAsPdf(Environment& env, QWidget* parent, const documents::PrintJob& job,
               const QString& proposed) {
    const QString path = env.prompter.saveFileName(parent, QStringLiteral("Сохранить в PDF"),
                                                   proposed, pdfFileFilter());
    // An empty path means the clerk cancelled: nothing is written and nothing reported.
    if (path.isEmpty())
        return;
    if (const auto error = documents::WritePdfFile(pathFromQString(path), job))
        env.prompter.showError(parent, fromUtf8(error->Text()));
}

}  // namespace trimelan
