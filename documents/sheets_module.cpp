// The spreadsheet module's entry table: the readers and writers of .xlsx, .ods and .csv behind the
// plain C structures of module_abi.h, for the command-line tool. No Qt: a spreadsheet batch
// maps liborcus and libxlsxwriter only.
#include "documents/module_abi.h"
#include "documents/module_result.h"
#include "documents/sheet_reader.h"
#include "documents/sheet_view.h"
#include "documents/sheet_writer.h"

namespace {

using namespace trimelan::documents;
using namespace trimelan::documents::module;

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

constexpr trimelan_documents kEntry = {
    TRIMELAN_DOCUMENTS_ABI, readSheet, writeSheet, nullptr, errorOf, sheetOf, release, nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const trimelan_documents*
trimelan_documents_entry() {
    return &kEntry;
}
