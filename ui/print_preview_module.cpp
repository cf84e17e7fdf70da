// The module libtrimelan-preview.so (print_preview.h): Qt's print preview of a job, whose pages
// documents_print paints. It exports only its entry.
#include "ui/print_preview.h"

#include "documents/print_document.h"
#include "ui/edge.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

using trimelan::documents::PrintJob;

// The printer is a base ahead of the dialog, so that it outlives the dialog that paints on it.
struct HeldPrinter {
    QPrinter heldPrinter{QPrinter::HighResolution};
};

// Adds no signals of its own, so it is still a QPrintPreviewDialog to whoever asks its class.
class PreviewDialog final : private HeldPrinter, public QPrintPreviewDialog {
public:
    PreviewDialog(QWidget* parent, const PrintJob& job)
        : QPrintPreviewDialog(&heldPrinter, parent), m_job(job) {
        const QString title = trimelan::fromUtf8(m_job.title);
        heldPrinter.setDocName(title);
        setObjectName(QStringLiteral("PrintPreview"));
        setWindowTitle(QStringLiteral("Печать: ") + title);
        connect(this, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* device) { trimelan::documents::PaintPrintJob(*device, m_job); });
    }

private:
    PrintJob m_job;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) QDialog* trimelan_print_preview_1(
    QWidget* parent, const PrintJob& job) {
    static_assert(std::string_view(trimelan::PreviewEntryName) == "trimelan_print_preview_1");
    return new PreviewDialog(parent, job);
}
