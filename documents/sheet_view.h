// A sheet, a print job and an error as the module's C structures see them, and back. A view
// points into what it was made from, which must outlive it.
#pragma once

#include "documents/module_abi.h"
#include "documents/print_layout.h"
#include "documents/sheet.h"
#include "documents/sheet_edit.h"

#include <vector>

namespace trimelan::documents {

class SheetView {
public:
    explicit SheetView(const Sheet& sheet);
    SheetView(const SheetView&) = delete;
    SheetView& operator=(const SheetView&) = delete;

    const trimelan_sheet* get() const { return &m_sheet; }

private:
    std::vector<std::vector<trimelan_cell>> m_cells;
    std::vector<trimelan_row> m_rows;
    trimelan_sheet m_sheet{};
};

// A row's cells, or a row's changes, as the structures see them; assigned anew for each row.
class RowView {
public:
    void assign(const std::vector<SheetCell>& cells);
    const trimelan_row* get() const { return &m_row; }

private:
    std::vector<trimelan_cell> m_cells;
    trimelan_row m_row{};
};

class ChangesView {
public:
    void assign(std::vector<CellChange> changes);
    const trimelan_cell_change* data() const { return m_views.data(); }
    std::size_t size() const { return m_views.size(); }

private:
    std::vector<CellChange> m_changes;
    std::vector<trimelan_cell_change> m_views;
};

class PrintJobView {
public:
    explicit PrintJobView(const PrintJob& job);
    PrintJobView(const PrintJobView&) = delete;
    PrintJobView& operator=(const PrintJobView&) = delete;

    const trimelan_print_job* get() const { return &m_job; }

private:
    std::vector<trimelan_text> m_lines;
    trimelan_print_job m_job{};
};

class ErrorView {
public:
    explicit ErrorView(const DocumentError& error);
    const trimelan_error* get() const { return &m_error; }

private:
    trimelan_error m_error{};
};

Sheet SheetOfView(const trimelan_sheet& view);
std::vector<SheetCell> CellsOfView(const trimelan_row& view);
std::vector<CellChange> ChangesOfView(const trimelan_cell_change* changes, std::size_t count);
PrintJob PrintJobOfView(const trimelan_print_job& view);
DocumentError ErrorOfView(const trimelan_error& view);

}  // namespace trimelan::documents
