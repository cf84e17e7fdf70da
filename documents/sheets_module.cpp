// The spreadsheet module's entry table: the readers and writers of .xlsx, .ods and .csv behind the
// plain C structures of module_abi.h, for the command-line tool. No Qt: a spreadsheet batch
// maps libzip, expat and libxlsxwriter only.
#include "documents/module_abi.h"
#include "documents/module_result.h"
#include "documents/sheet_reader.h"
#include "documents/sheet_view.h"
#include "documents/sheet_writer.h"
#include "documents/workbook_editor.h"

#include <stdexcept>
#include <string>

namespace {

using namespace trimelan::documents;
using namespace trimelan::documents::module;

// A value that is none of the three named ones, an unknown number included, is taken as CSV; no
// error comes from here.
SheetFormat formatOf(int format) {
    switch (format) {
        case TRIMELAN_FORMAT_XLSX:
            return SheetFormat::Xlsx;
        case TRIMELAN_FORMAT_ODS:
            return SheetFormat::Ods;
        case TRIMELAN_FORMAT_XLS:
            return SheetFormat::Xls;
        default:
            return SheetFormat::Csv;
    }
}

// The result is a plain pointer handed across the C boundary: a failed read gives one that carries
// the error, a good one gives one that carries the sheet and its view.
trimelan_result* readSheetUnguarded(const char* path, int format) {
    std::variant<Sheet, DocumentError> read = ReadSheetFile(path, formatOf(format));
    if (DocumentError* error = std::get_if<DocumentError>(&read))
        return resultOf(std::move(*error));
    trimelan_result* result = resultOf(std::nullopt);
    result->sheet = std::move(std::get<Sheet>(read));
    // Built from the sheet inside the result, after the move, because the one in `read` has been
    // emptied by then.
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

// The caller's editor behind the module's: a stop on its side ends the edit; what it says
// is the caller's to tell.
class CallerEditor final : public SheetRowEditor {
public:
    CallerEditor(const trimelan_row_editor& editor, std::string source)
        : m_editor(editor), m_source(std::move(source)) {}

    void Look(std::size_t row, const std::vector<SheetCell>& cells) override {
        // Look has no way to end the pass, so a stop is remembered: the remaining rows are passed
        // over without a call, and Looked reports it.
        if (m_stopped)
            return;
        m_row.assign(cells);
        m_stopped = m_editor.look(m_editor.context, row, m_row.get()) != 0;
    }
    std::optional<DocumentError> Looked(std::size_t columnCount,
                                        const std::string& sheetName) override {
        // After a stop the caller's looked is not called. Otherwise it may refuse by a nonzero
        // answer, or set m_columns, which EditColumns then gives as the width.
        if (m_stopped || m_editor.looked(m_editor.context, columnCount,
                                         {sheetName.data(), sheetName.size()}, &m_columns))
            return stopped();
        return std::nullopt;
    }
    std::size_t EditColumns() const override { return m_columns; }
    std::vector<CellChange> Edit(std::size_t row, const std::vector<SheetCell>& cells) override {
        m_row.assign(cells);
        const trimelan_cell_change* changes = nullptr;
        std::size_t count = 0;
        // Edit has no error to return, so a stop leaves as an exception. An edit within one
        // package format turns it into an ordinary failure; on the conversion path EditSheetFile
        // has no handler for it and it goes on to guarded.
        if (m_editor.edit(m_editor.context, row, m_row.get(), &changes, &count) != 0)
            throw std::runtime_error("stopped");
        return ChangesOfView(changes, count);
    }

private:
    DocumentError stopped() const { return DocumentError{m_source, {}, {}, "остановлено"}; }

    // A reference to the caller's structure, which has to stay alive while the edit runs;
    // editSheet keeps this object on its stack for that time.
    const trimelan_row_editor& m_editor;
    std::string m_source;
    RowView m_row;
    bool m_stopped = false;
    std::size_t m_columns = 0;
};

trimelan_result* editSheet(const char* source, int sourceFormat, const char* target,
                           int targetFormat, int encoding, const trimelan_row_editor* editor) {
    return guarded(source, [&] {
        CallerEditor caller(*editor, source);
        // A null target means a run without writing, which is not the same as an empty path, so
        // the pointer itself is tested again below.
        const std::string targetPath = target ? target : "";
        return resultOf(EditSheetFile(
            source, formatOf(sourceFormat), target ? &targetPath : nullptr, formatOf(targetFormat),
            encoding == TRIMELAN_CSV_UTF8_BOM ? CsvEncoding::Utf8WithBom : CsvEncoding::Cp1251,
            caller));
    });
}

// The values are matched to the fields by position, so a reordered structure needs this list
// reordered too.
constexpr trimelan_documents kEntry = {
    TRIMELAN_DOCUMENTS_ABI,
    readSheet,
    writeSheet,
    nullptr,
    errorOf,
    sheetOf,
    release,
    nullptr,
    editSheet,
};

}  // namespace

// C linkage keeps the name unmangled, and the visibility attribute exports it for lookup by that
// name.
extern "C" __attribute__((visibility("default"))) const trimelan_documents*
trimelan_documents_entry() {
    return &kEntry;
}
