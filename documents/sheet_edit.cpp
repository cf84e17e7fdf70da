/*
 * Applies an editor's changes directly to a sheet in memory, skipping in both passes the rows that
 * hold no cell.
 */
#include "documents/sheet_edit.h"

namespace trimelan::documents {

namespace {

bool holdsCell(const std::vector<SheetCell>& cells) {
    for (const SheetCell& cell : cells) {
        if (cell.kind != CellKind::Empty)
            return true;
    }
    return false;
}

}  // namespace

std::optional<DocumentError> EditSheet(Sheet& sheet, SheetRowEditor& editor) {
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        // Skipped rows still count: if only row 1 of three is empty, the editor gets 0, then 2.
        if (holdsCell(sheet.rows[row]))
            editor.Look(row, sheet.rows[row]);
    }
    if (std::optional<DocumentError> error = editor.Looked(sheet.columnCount(), sheet.name))
        return error;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        if (!holdsCell(sheet.rows[row]))
            continue;
        // Edit returns its whole list before the first setCell, so it reads the row's cells as
        // they were.
        for (CellChange& change : editor.Edit(row, sheet.rows[row]))
            sheet.setCell(row, change.column, std::move(change.cell));
    }
    return std::nullopt;
}

}  // namespace trimelan::documents
