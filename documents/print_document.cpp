/*
 * Turns a print job into painted pages, on a paged device or in a PDF file. A job held in memory
 * is first wrapped as a stream, so both kinds share one path: WritePdfStream opens the output
 * device, puts a QPdfWriter on it, and PaintPrintStream feeds the lines through PageFlow, once to
 * count pages and once to draw them. Bytes reach the target through PdfFileDevice, which must be
 * opened before painting and then either committed or discarded. The writer is gone before that
 * last step.
 */
#include "documents/print_document.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"
#include "ui/edge.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace trimelan::documents {

namespace {

constexpr qreal kFontPoints = 10;
constexpr qreal kMarginMillimetres = 15;

QFont fixedPitchFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // The hint lets Qt choose another typewriter face where the named family is not installed; the
    // layout counts characters and needs equal widths.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(kFontPoints);
    return font;
}

// The stream's line source refers to the job rather than copying its lines, so the job must
// outlive the stream. A sink that stops early still yields true: lines in memory cannot fail to be
// read.
PrintStream streamOf(const PrintJob& job) {
    return {job.title, job.stamp, job.headingLines, [&job](const PrintStream::Sink& sink) {
                for (const std::string& line : job.lines) {
                    if (!sink(line))
                        break;
                }
                return true;
            }};
}

// The PDF's bytes as the writer gives them, so that the document is never held whole: into a
// file replaced atomically, or, for "-", to stdout, held back (or written straight into the file
// that stdout was sent to) until the PDF is whole. The first failure is kept and every later
// write refused.
class PdfFileDevice : public QIODevice {
public:
    explicit PdfFileDevice(const std::string& path) : m_path(path) {}

    std::optional<FileError> Open() {
        if (m_path == "-") {
            // Text still waiting in the C library's buffer goes out first, because the spool is
            // given the descriptor itself and bypasses that buffer.
            std::fflush(stdout);
            m_stdout.emplace();
            m_stdout->WriteStraightTo(STDOUT_FILENO);
        } else {
            m_file.emplace(m_path);
            // On failure the QIODevice stays closed, and the caller must not paint on it.
            if ((m_error = m_file->Open()))
                return m_error;
        }
        QIODevice::open(QIODevice::WriteOnly);
        return std::nullopt;
    }
    // Needs a successful Open, which fills exactly one of m_file and m_stdout; that is why
    // m_stdout is used unchecked once m_file is ruled out. An error kept from an earlier write is
    // returned instead of committing.
    std::optional<FileError> Commit() {
        close();
        if (m_error)
            return m_error;
        if (m_file)
            return m_file->Commit();
        if (const std::optional<int> error = m_stdout->CopyTo(STDOUT_FILENO)) {
            m_stdout->Discard();
            return FileError{m_path, *error};
        }
        return std::nullopt;
    }
    void Discard() {
        close();
        if (m_file)
            m_file->Discard();
        else if (m_stdout)
            m_stdout->Discard();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Takes all of the bytes or reports -1, never a partial count.
    qint64 writeData(const char* data, qint64 size) override {
        if (m_error)
            return -1;
        const std::string_view bytes(data, static_cast<std::size_t>(size));
        if (m_file) {
            m_error = m_file->Write(bytes);
        } else if (const std::optional<int> error = m_stdout->Write(bytes)) {
            m_error = FileError{m_path, *error};
        }
        return m_error ? -1 : size;
    }

private:
    std::string m_path;
    std::optional<AtomicFileWriter> m_file;
    std::optional<OutputSpool> m_stdout;
    std::optional<FileError> m_error;
};

}  // namespace

bool PaintPrintJob(QPagedPaintDevice& device, const PrintJob& job) {
    return PaintPrintStream(device, streamOf(job));
}

bool PaintPrintStream(QPagedPaintDevice& device, const PrintStream& job) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QFont font = fixedPitchFont();
    painter.setFont(font);
    // Measured against the device, not the screen, so that widths and heights are in the units the
    // painter draws in.
    const QFontMetricsF metrics(font, &device);
    const QRectF area = painter.viewport();
    // In a fixed-pitch font one letter's advance stands for any character's.
    const qreal pitch = metrics.horizontalAdvance(QLatin1Char('M'));
    const qreal lineHeight = metrics.lineSpacing();
    PageGeometry geometry;
    // Rounded down so that no row crosses the right edge: a width of 1000 with a pitch of 6.5
    // gives 153 columns. At least one column and one row remain on a tiny page.
    geometry.columns =
        static_cast<std::size_t>(std::max<qreal>(1, std::floor(area.width() / pitch)));
    geometry.rows =
        static_cast<std::size_t>(std::max<qreal>(1, std::floor(area.height() / lineHeight)));

    // Once to count the pages, once to paint them.
    const auto layout = [&](std::size_t total, const PageFlow::PageDone& done) {
        PageFlow flow(job.title, job.stamp, job.headingLines, geometry, total, done);
        const bool read = job.eachLine([&](const std::string& line) {
            flow.Add(line);
            return true;
        });
        const std::size_t pages = flow.Finish();
        // Finish counts at least one page even for an empty table, so 0 can only mean that the
        // lines could not be read.
        return read ? pages : 0;
    };
    // The header shows a total of 0 in this pass, but that cannot shift the pages: PageFlow gives
    // the stamp and number two rows whether or not they fit side by side.
    const std::size_t total = layout(0, [](const PrintPage&) {});
    if (total == 0) {
        painter.end();
        return false;
    }
    bool painted = true;
    std::size_t page = 0;
    const std::size_t again = layout(total, [&](const PrintPage& rows) {
        // The device begins with its first page open, so a new one is requested only from the
        // second page on.
        if (page++ > 0 && !device.newPage())
            painted = false;
        if (!painted)
            return;
        // drawText takes the baseline, hence the start at the ascent: with an ascent of 12 and a
        // line height of 15 the rows stand at 12, 27, 42.
        qreal y = metrics.ascent();
        for (const std::string& row : rows) {
            painter.drawText(QPointF(0, y), fromUtf8(row));
            y += lineHeight;
        }
    });
    // The painter is ended first, whatever happened before. A different count the second time
    // means that the source gave other lines or failed, and the printed totals would be wrong.
    return painter.end() && painted && again == total;
}

namespace {

// The document's title, author and subject as XMP, where readers of PDF look for the author and
// the subject (Qt's own information dictionary holds only the title and the creator): the
// subject is what was calculated, as the title says.
QByteArray xmpMetadata(const QString& title) {
    // The title goes into XML, so "A&B" must become "A&amp;B"; the single argument below fills
    // both places marked %1.
    const QString text = title.toHtmlEscaped();
    return QStringLiteral(
               "<?xpacket begin=\"\xFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
               "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
               "<dc:creator><rdf:Seq><rdf:li>Тримелан</rdf:li></rdf:Seq></dc:creator>"
               "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
               "</dc:description><xmp:CreatorTool>Тримелан</xmp:CreatorTool>"
               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
        .arg(text)
        .toUtf8();
}

}  // namespace

std::optional<DocumentError> WritePdfFile(const std::string& path, const PrintJob& job) {
    return WritePdfStream(path, streamOf(job));
}

std::optional<DocumentError> WritePdfStream(const std::string& path, const PrintStream& job) {
    PdfFileDevice file(path);
    if (const std::optional<FileError> error = file.Open())
        return DocumentError{path, {}, {}, Utf8FromCp1251(FileErrorReason(*error))};
    bool painted = false;
    {
        // The inner scope destroys the writer while the device it points to is still open, before
        // Commit or Discard closes it.
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMillimetres, kMarginMillimetres,
                                                   kMarginMillimetres, kMarginMillimetres),
                                         QPageLayout::Millimeter));
        writer.setTitle(fromUtf8(job.title));
        writer.setCreator(QStringLiteral("Тримелан"));
        writer.setDocumentXmpMetadata(xmpMetadata(fromUtf8(job.title)));
        painted = PaintPrintStream(writer, job);
    }
    if (!painted) {
        file.Discard();
        return DocumentError{path, {}, {}, "PDF не построить"};
    }
    // Also returns a write error that the painting itself did not report.
    if (const std::optional<FileError> error = file.Commit())
        return DocumentError{path, {}, {}, Utf8FromCp1251(FileErrorReason(*error))};
    return std::nullopt;
}

std::string PrintStampNow() {
    return toUtf8(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

}  // namespace trimelan::documents
