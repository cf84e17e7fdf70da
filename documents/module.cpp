// The documents module's entry table: the spreadsheet reader and writer and the PDF writer behind
// the plain C structures of module_abi.h, for the command-line tool.
#include "documents/module_abi.h"
#include "documents/print_document.h"
#include "documents/sheet_reader.h"
#include "documents/sheet_view.h"
#include "documents/sheet_writer.h"

#include <QGuiApplication>

#include <memory>
#include <optional>

struct trimelan_result {
    std::optional<trimelan::documents::Sheet> sheet;
    std::optional<trimelan::documents::DocumentError> error;
    std::unique_ptr<trimelan::documents::SheetView> sheetView;
    std::unique_ptr<trimelan::documents::ErrorView> errorView;
};

namespace {

using namespace trimelan::documents;

SheetFormat formatOf(int format) {
    switch (format) {
        case TRIMELAN_FORMAT_XLSX:
            return SheetFormat::Xlsx;
        case TRIMELAN_FORMAT_ODS:
            return SheetFormat::Ods;
        default:
            return SheetFormat::Csv;
    }
}

trimelan_result* resultOf(std::optional<DocumentError> error) {
    auto* result = new trimelan_result;
    if (error) {
        result->error = std::move(error);
        result->errorView = std::make_unique<ErrorView>(*result->error);
    }
    return result;
}

// Nothing may be thrown through the C entry points; what could be is a lack of memory.
template <typename Work>
trimelan_result* guarded(const char* path, Work work) {
    try {
        return work();
    } catch (...) {
        return resultOf(DocumentError{path, {}, {}, "недостаточно памяти"});
    }
}

trimelan_result* readSheetUnguarded(const char* path, int format) {
    std::variant<Sheet, DocumentError> read = ReadSheetFile(path, formatOf(format));
    if (DocumentError* error = std::get_if<DocumentError>(&read))
        return resultOf(std::move(*error));
    trimelan_result* result = resultOf(std::nullopt);
    result->sheet = std::move(std::get<Sheet>(read));
    result->sheetView = std::make_unique<SheetView>(*result->sheet);
    return result;
}

trimelan_result* readSheet(const char* path, int format) {
    return guarded(path, [&] { return readSheetUnguarded(path, format); });
}

trimelan_result* writeSheet(const char* path, int format, int encoding,
                            const trimelan_sheet* sheet) {
    return guarded(path, [&] {
        return resultOf(WriteSheetFile(
            path, formatOf(format), SheetOfView(*sheet),
            encoding == TRIMELAN_CSV_UTF8_BOM ? CsvEncoding::Utf8WithBom : CsvEncoding::Cp1251));
    });
}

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

const trimelan_error* errorOf(const trimelan_result* result) {
    return result->errorView ? result->errorView->get() : nullptr;
}

const trimelan_sheet* sheetOf(const trimelan_result* result) {
    return result->sheetView ? result->sheetView->get() : nullptr;
}

void release(trimelan_result* result) {
    delete result;
}

constexpr trimelan_documents kEntry = {
    TRIMELAN_DOCUMENTS_ABI, readSheet, writeSheet, writePdf, errorOf, sheetOf, release,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const trimelan_documents*
trimelan_documents_entry() {
    return &kEntry;
}
