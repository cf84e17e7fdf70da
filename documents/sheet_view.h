// A sheet, a print job and an error as the module's C structures see them, and back. A view
// points into what it was made from, which must outlive it.
#pragma once

#include "documents/module_abi.h"
#include "documents/print_layout.h"
#include "documents/sheet.h"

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
PrintJob PrintJobOfView(const trimelan_print_job& view);
DocumentError ErrorOfView(const trimelan_error& view);

}  // namespace trimelan::documents
