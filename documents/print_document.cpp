#include "documents/print_document.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace trimelan::documents {

namespace {

constexpr qreal kFontPoints = 10;
constexpr qreal kMarginMillimetres = 15;

QFont fixedPitchFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(kFontPoints);
    return font;
}

}  // namespace

bool PaintPrintJob(QPagedPaintDevice& device, const PrintJob& job) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QFont font = fixedPitchFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, &device);
    const QRectF area = painter.viewport();
    const qreal pitch = metrics.horizontalAdvance(QLatin1Char('M'));
    const qreal lineHeight = metrics.lineSpacing();
    PageGeometry geometry;
    geometry.columns =
        static_cast<std::size_t>(std::max<qreal>(1, std::floor(area.width() / pitch)));
    geometry.rows =
        static_cast<std::size_t>(std::max<qreal>(1, std::floor(area.height() / lineHeight)));
    const std::vector<PrintPage> pages = LayoutPages(job, geometry);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            return false;
        qreal y = metrics.ascent();
        for (const std::string& row : pages[p]) {
            painter.drawText(QPointF(0, y),
                             QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
            y += lineHeight;
        }
    }
    return painter.end();
}

std::optional<DocumentError> WritePdfFile(const std::string& path, const PrintJob& job) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMillimetres, kMarginMillimetres,
                                                   kMarginMillimetres, kMarginMillimetres),
                                         QPageLayout::Millimeter));
        writer.setTitle(QString::fromStdString(job.title));
        writer.setCreator(QStringLiteral("Тримелан"));
        painted = PaintPrintJob(writer, job);
    }
    if (!painted)
        return DocumentError{path, {}, {}, "PDF не построить"};
    const QByteArray& bytes = buffer.data();
    if (const std::optional<FileError> error = WriteBytesAtomic(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return DocumentError{path, {}, {}, Utf8FromCp1251(FileErrorReason(*error))};
    return std::nullopt;
}

std::string PrintStampNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")).toStdString();
}

}  // namespace trimelan::documents
