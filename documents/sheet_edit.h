// An edit of a sheet's rows in two passes, as the batch makes it: first every row is looked at
// (to find the header and the columns in use), then each row is asked what it changes. The same
// editor serves a sheet in memory and a workbook edited in its package (workbook_editor).
#pragma once

#include "documents/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace trimelan::documents {

// A cell the edit sets; an Empty cell clears it.
struct CellChange {
    std::size_t column = 0;
    SheetCell cell;
    friend bool operator==(const CellChange&, const CellChange&) = default;
};

class SheetRowEditor {
public:
    virtual ~SheetRowEditor() = default;
    // Pass 1: each row that holds a cell, in the sheet's order, with its cells from column A.
    virtual void Look(std::size_t row, const std::vector<SheetCell>& cells) = 0;
    // After pass 1: columnCount is one past the last column that holds a cell in any row. An
    // error ends the edit before anything is changed.
    virtual std::optional<DocumentError> Looked(std::size_t columnCount,
                                                const std::string& sheetName) = 0;
    // After Looked: how many columns every row has after the edit (a row may need one more for
    // its own cells, as a failing row of a sheet without a header needs its error cell).
    virtual std::size_t EditColumns() const = 0;
    // Pass 2: what the row changes, by column from left to right; each row once, in order.
    virtual std::vector<CellChange> Edit(std::size_t row, const std::vector<SheetCell>& cells) = 0;
};

// The edit of a sheet in memory.
std::optional<DocumentError> EditSheet(Sheet& sheet, SheetRowEditor& editor);

}  // namespace trimelan::documents
