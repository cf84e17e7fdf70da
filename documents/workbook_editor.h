// The first sheet of an .xlsx or .ods workbook edited where it stands: the package is written
// again part by part, every part but the sheet's copied as its packed bytes, and the sheet's XML
// copied byte for byte except the cells the editor changes (and, in an .xlsx book, its
// dimension). A date the editor writes takes the date style its column already uses; only a book
// without any date style in columns B and D gets one (dd.mm.yyyy), in styles.xml of an .xlsx
// book, among the automatic styles of the .ods sheet. Texts go in as inline strings, so the
// shared strings stay as they were.
//
// The sheet is read twice as a stream (the editor's two passes) and the new one written as a
// stream, so memory does not grow with the rows. A book that cannot be kept so is refused before
// anything is written.
#pragma once

#include "documents/csv_writer.h"
#include "documents/sheet.h"
#include "documents/sheet_edit.h"

#include <optional>
#include <string>

namespace trimelan::documents {

// Edits `source` (an .xlsx or .ods file) into `target`, replaced atomically; without a target
// only the passes are made (the editor sees every row, nothing is written).
std::optional<DocumentError> EditWorkbookFile(const std::string& source, SheetFormat format,
                                              const std::string* target, SheetRowEditor& editor);

// The edit from any format into any: a workbook into its own format (or without a target) by
// EditWorkbookFile; any other pair read whole, edited, and written anew.
std::optional<DocumentError> EditSheetFile(const std::string& source, SheetFormat sourceFormat,
                                           const std::string* target, SheetFormat targetFormat,
                                           CsvEncoding encoding, SheetRowEditor& editor);

}  // namespace trimelan::documents
