/*
 * Converts sheets, rows, cell changes, print jobs and errors into flat C structures of pointers
 * and counts, and copies them back. On the way out textView and cellView store only addresses: a
 * view object keeps the arrays its structure points to, while the strings stay in the source
 * object or, for changes, in ChangesView itself. On the way back the functions ending in OfView
 * copy the strings, so their results no longer depend on the view.
 */
#include "documents/sheet_view.h"

namespace trimelan::documents {

namespace {

// The length travels with the pointer, so a text may hold zero bytes. The string must stay alive
// and unchanged while the view is used, so never pass a temporary.
trimelan_text textView(const std::string& text) {
    return {text.data(), text.size()};
}

// Building a std::string from a null pointer is undefined, so null data gives an empty string
// whatever the size says.
std::string textOf(const trimelan_text& text) {
    return text.data ? std::string(text.data, text.size) : std::string();
}

// The kind comes as a plain int; a value that is none of the three named here reads as an empty
// cell.
CellKind kindOf(int kind) {
    switch (kind) {
        case TRIMELAN_CELL_TEXT:
            return CellKind::Text;
        case TRIMELAN_CELL_NUMBER:
            return CellKind::Number;
        case TRIMELAN_CELL_DATE:
            return CellKind::Date;
        default:
            return CellKind::Empty;
    }
}

int kindView(CellKind kind) {
    switch (kind) {
        case CellKind::Text:
            return TRIMELAN_CELL_TEXT;
        case CellKind::Number:
            return TRIMELAN_CELL_NUMBER;
        case CellKind::Date:
            return TRIMELAN_CELL_DATE;
        case CellKind::Empty:
            break;
    }
    return TRIMELAN_CELL_EMPTY;
}

trimelan_cell cellView(const SheetCell& cell) {
    return {kindView(cell.kind), cell.number, textView(cell.text), textView(cell.numberFormat)};
}

SheetCell cellOf(const trimelan_cell& cell) {
    return SheetCell{kindOf(cell.kind), cell.number, textOf(cell.text), textOf(cell.number_format)};
}

}  // namespace

// m_row is filled last, since push_back may move the array while it grows. A second assign
// invalidates the cells that get() showed before.
void RowView::assign(const std::vector<SheetCell>& cells) {
    m_cells.clear();
    for (const SheetCell& cell : cells)
        m_cells.push_back(cellView(cell));
    m_row = {m_cells.data(), m_cells.size()};
}

// The changes are taken over first and the views are built from m_changes, whose strings then live
// as long as the views do.
void ChangesView::assign(std::vector<CellChange> changes) {
    m_changes = std::move(changes);
    m_views.clear();
    for (const CellChange& change : m_changes)
        m_views.push_back({change.column, cellView(change.cell)});
}

std::vector<SheetCell> CellsOfView(const trimelan_row& view) {
    std::vector<SheetCell> cells;
    cells.reserve(view.count);
    for (std::size_t c = 0; c < view.count; ++c)
        cells.push_back(cellOf(view.cells[c]));
    return cells;
}

std::vector<CellChange> ChangesOfView(const trimelan_cell_change* changes, std::size_t count) {
    std::vector<CellChange> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back({changes[i].column, cellOf(changes[i].cell)});
    return result;
}

SheetView::SheetView(const Sheet& sheet) {
    m_cells.reserve(sheet.rows.size());
    for (const std::vector<SheetCell>& row : sheet.rows) {
        std::vector<trimelan_cell>& cells = m_cells.emplace_back();
        cells.reserve(row.size());
        for (const SheetCell& cell : row)
            cells.push_back(cellView(cell));
        // The row's cells are complete here and later rows go to vectors of their own, so this
        // pointer holds while m_rows itself grows.
        m_rows.push_back({cells.data(), cells.size()});
    }
    m_sheet = {textView(sheet.name), m_rows.data(), m_rows.size()};
}

PrintJobView::PrintJobView(const PrintJob& job) {
    m_lines.reserve(job.lines.size());
    for (const std::string& line : job.lines)
        m_lines.push_back(textView(line));
    m_job = {textView(job.title), textView(job.stamp), m_lines.data(), m_lines.size(),
             job.headingLines};
}

ErrorView::ErrorView(const DocumentError& error)
    : m_error{textView(error.file), textView(error.sheet), textView(error.cell),
              textView(error.reason)} {}

Sheet SheetOfView(const trimelan_sheet& view) {
    Sheet sheet;
    sheet.name = textOf(view.name);
    sheet.rows.resize(view.count);
    for (std::size_t r = 0; r < view.count; ++r) {
        const trimelan_row& row = view.rows[r];
        std::vector<SheetCell>& cells = sheet.rows[r];
        cells.resize(row.count);
        for (std::size_t c = 0; c < row.count; ++c)
            cells[c] = cellOf(row.cells[c]);
    }
    return sheet;
}

PrintJob PrintJobOfView(const trimelan_print_job& view) {
    PrintJob job;
    job.title = textOf(view.title);
    job.stamp = textOf(view.stamp);
    job.lines.reserve(view.count);
    for (std::size_t i = 0; i < view.count; ++i)
        job.lines.push_back(textOf(view.lines[i]));
    job.headingLines = view.heading_lines;
    return job;
}

DocumentError ErrorOfView(const trimelan_error& view) {
    return {textOf(view.file), textOf(view.sheet), textOf(view.cell), textOf(view.reason)};
}

}  // namespace trimelan::documents
