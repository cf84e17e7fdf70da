// The print module's entry table: PDF pages of a table through Qt, behind the plain C
// structures of module_abi.h, for the command-line tool's --pdf.
#include "documents/module_abi.h"
#include "documents/module_result.h"
#include "documents/print_document.h"
#include "documents/sheet_view.h"

#include <QGuiApplication>

namespace {

using namespace trimelan::documents;
using namespace trimelan::documents::module;

// The tool's stderr carries its messages, one a line; Qt's notes about its environment (such as
// a missing XDG_RUNTIME_DIR) would be mixed into them.
void dropQtNotes(QtMsgType, const QMessageLogContext&, const QString&) {}

// The tool has no application object of its own; the fonts of a PDF need one, on the platform
// that needs no display.
void ensureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    qInstallMessageHandler(dropQtNotes);
    static int argc = 3;
    static char name[] = "trimelan-cli";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv);
}

trimelan_result* writePdf(const char* path, const trimelan_print_job* job) {
    return guarded(path, [&] {
        ensureGuiApplication();
        return resultOf(WritePdfFile(path, PrintJobOfView(*job)));
    });
}

// The tool's line source behind the printer's: a C callback cannot throw, and a line the sink
// refuses stops the source.
trimelan_result* writePdfStream(const char* path, const trimelan_print_stream* job) {
    return guarded(path, [&] {
        ensureGuiApplication();
        PrintStream stream;
        stream.title.assign(job->title.data, job->title.size);
        stream.stamp.assign(job->stamp.data, job->stamp.size);
        stream.headingLines = job->heading_lines;
        const trimelan_line_source source = job->lines;
        stream.eachLine = [source](const PrintStream::Sink& sink) {
            struct Call {
                const PrintStream::Sink* sink;
                std::string line;
                bool failed = false;
            } call{&sink, {}, false};
            const auto line = [](void* context, trimelan_text text) -> int {
                auto* c = static_cast<Call*>(context);
                try {
                    c->line.assign(text.data, text.size);
                    return (*c->sink)(c->line) ? 0 : 1;
                } catch (...) {
                    c->failed = true;
                    return 1;
                }
            };
            return source.each(source.context, line, &call) == 0 && !call.failed;
        };
        return resultOf(WritePdfStream(path, stream));
    });
}

constexpr trimelan_documents kEntry = {
    TRIMELAN_DOCUMENTS_ABI, nullptr, nullptr, writePdf, errorOf, sheetOf, release,
    writePdfStream,         nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const trimelan_documents*
trimelan_documents_entry() {
    return &kEntry;
}
