/*
 * Reads the first sheet of an .xlsx or .ods package into a Sheet. The public functions differ in
 * how the package is opened and which reader they hand to guarded(), which turns exceptions into a
 * message. Cells of both formats pass through SheetBuilder, which applies the limits. The .xlsx
 * reader loads strings and styles before it parses the sheet, because cells are converted as they
 * end; the .ods reader collects a row first and writes it at the row's end, as the whole row may
 * be repeated.
 */
#include "documents/workbook_reader.h"

#include "documents/workbook_parts.h"

#include <exception>

namespace trimelan::documents {

namespace {

using namespace workbook;

constexpr std::size_t kMaxCells = 4'000'000;
constexpr std::size_t kMaxStylesPart = std::size_t{64} << 20;

// Puts cells into the sheet within the limits.
class SheetBuilder {
public:
    explicit SheetBuilder(Sheet& sheet) : m_sheet(sheet) {}

    void put(std::size_t row, std::size_t column, SheetCell cell) {
        // Cells outside the limits are dropped silently and not counted; only too many filled
        // cells are an error.
        if (row >= kMaxRows || column >= kMaxColumns || cell.kind == CellKind::Empty)
            return;
        // Repeated cells count one by one: a row of 5 filled cells repeated 1,000,000 times fails
        // at cell 4,000,001, so a tiny file cannot expand without bound.
        if (++m_cells > kMaxCells)
            throw WorkbookError("в листе больше 4 000 000 ячеек");
        m_sheet.setCell(row, column, std::move(cell));
    }

private:
    Sheet& m_sheet;
    std::size_t m_cells = 0;
};

// ---- xlsx -------------------------------------------------------------------------------------

class XlsxSheetXml : public XmlReader {
public:
    // Strings and styles are kept by reference, so they must be loaded already and outlive the
    // parse.
    XlsxSheetXml(Sheet& sheet, const XlsxStrings& strings, const XlsxStyles& styles,
                 double dayShift)
        : m_builder(sheet), m_strings(strings), m_styles(styles), m_dayShift(dayShift) {}

    void start(const XmlName& element, const Attributes& attributes) {
        m_cells.start(element, attributes);
    }
    void end(const XmlName& element) {
        // True only at the end of a <c>. The cell has to be converted now, because the next <c>
        // resets it.
        if (m_cells.end(element))
            m_builder.put(m_cells.cell.row, m_cells.cell.column,
                          XlsxCellValue(m_cells.cell, m_strings, m_styles, m_dayShift));
    }
    void text(std::string_view value) { m_cells.text(value); }

private:
    SheetBuilder m_builder;
    XlsxCellTracker m_cells;
    const XlsxStrings& m_strings;
    const XlsxStyles& m_styles;
    double m_dayShift;
};

Sheet readXlsx(ZipPackage& package) {
    const XlsxBook book = ReadXlsxBook(package);
    XlsxStrings strings;
    // A book without shared strings is fine as long as no cell refers to one; XlsxCellValue throws
    // if a cell does.
    if (book.stringsPart)
        strings.load(package, *book.stringsPart);
    // Left empty when the book has no styles part; numbers then have no format code and are not
    // taken for dates.
    XlsxStyles styles;
    if (book.stylesPart) {
        std::string xml;
        if (const std::optional<std::string> failure =
                package.readWhole(*book.stylesPart, kMaxStylesPart, xml))
            throw WorkbookError(*failure);
        styles = ReadXlsxStyles(xml);
    }
    Sheet sheet;
    sheet.name = book.sheetName;
    XlsxSheetXml cells(sheet, strings, styles, book.dayShift);
    ParsePart(package, book.sheetPart, cells);
    return sheet;
}

// ---- ods --------------------------------------------------------------------------------------

class OdsContentXml : public XmlReader {
public:
    explicit OdsContentXml(Sheet& sheet) : m_sheet(sheet), m_builder(sheet) {}

    bool found() const { return m_done || m_inTable; }

    void start(const XmlName& element, const Attributes& attributes) {
        // Everything after the first table is skipped, so later sheets do not get mixed into this
        // one.
        if (m_done)
            return;
        if (element.ns == "table" && element.name == "table" && !m_inTable) {
            m_inTable = true;
            const std::string* name = attributes.get("table", "name");
            m_sheet.name = name ? *name : std::string();
        } else if (!m_inTable) {
            // Tested before rows and cells, so that tags inside a cell go to the gatherer and
            // cannot start a new row or cell.
            return;
        } else if (m_inCell) {
            m_cell.start(element, attributes);
        } else if (element.ns == "table" && element.name == "table-row") {
            m_rowRepeat = RepeatCount(attributes, "table", "number-rows-repeated");
            m_column = 0;
            m_rowCells.clear();
        } else if (element.ns == "table" &&
                   (element.name == "table-cell" || element.name == "covered-table-cell")) {
            m_cell.begin(attributes, element.name == "covered-table-cell");
            m_inCell = true;
        }
    }
    void end(const XmlName& element) {
        if (m_done || !m_inTable)
            return;
        if (element.ns == "table" && element.name == "table") {
            m_inTable = false;
            m_done = true;
        } else if (element.ns == "table" && element.name == "table-row") {
            endRow();
        } else if (element.ns == "table" &&
                   (element.name == "table-cell" || element.name == "covered-table-cell")) {
            m_inCell = false;
            endCell();
        } else if (m_inCell) {
            m_cell.end(element);
        }
    }
    void text(std::string_view value) {
        if (m_inCell)
            m_cell.text(value);
    }

private:
    void endCell() {
        SheetCell cell = OdsCellValue(m_cell.cell);
        // Capped because files often fill the rest of a row with one cell repeated many times.
        const std::size_t repeat = std::min(m_cell.cell.repeat, kMaxColumns);
        if (cell.kind != CellKind::Empty) {
            // A filled cell at column 1020 repeated 10 times is stored in columns 1020 to 1023;
            // the other six copies lie past the limit.
            for (std::size_t k = 0; k < repeat && m_column + k < kMaxColumns; ++k)
                m_rowCells.emplace_back(m_column + k, cell);
        }
        // Empty cells advance the column as well, otherwise the filled cells after a gap would
        // move left.
        m_column += repeat;
    }

    void endRow() {
        // A repeated row is written out only when it holds something: files end their sheets
        // with a million empty rows.
        const std::size_t repeat =
            m_rowCells.empty() ? m_rowRepeat : std::min(m_rowRepeat, kMaxRows);
        // The cells are copied, not moved, because the next repetition needs them again.
        for (std::size_t k = 0; k < repeat && !m_rowCells.empty(); ++k) {
            for (const auto& [column, cell] : m_rowCells)
                m_builder.put(m_row + k, column, cell);
        }
        // Held at kMaxRows: a filled row at index 3 repeated 1,000,000 times leaves m_row at
        // 1,000,000, and put() drops whatever follows.
        m_row = m_row + repeat > kMaxRows ? kMaxRows : m_row + repeat;
    }

    Sheet& m_sheet;
    SheetBuilder m_builder;
    OdsCellGatherer m_cell;
    bool m_inTable = false;
    bool m_inCell = false;
    bool m_done = false;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
    std::size_t m_rowRepeat = 1;
    std::vector<std::pair<std::size_t, SheetCell>> m_rowCells;
};

Sheet readOds(ZipPackage& package) {
    const std::optional<std::uint64_t> content = package.find("content.xml");
    if (!content)
        throw WorkbookError("это не книга .ods");
    Sheet sheet;
    OdsContentXml cells(sheet);
    ParsePart(package, *content, cells);
    if (!cells.found())
        throw WorkbookError("в книге нет ни одного листа");
    return sheet;
}

// Owns the package for the length of the read and closes it on return. A null package, one that
// could not be opened, is reported as damaged.
std::variant<Sheet, std::string> guarded(Sheet (*reader)(ZipPackage&),
                                         std::unique_ptr<ZipPackage> package) {
    if (!package)
        return std::string(kDamaged);
    try {
        return reader(*package);
    } catch (const WorkbookError& error) {
        // The reason is already worded for the user and is passed on unchanged.
        return error.reason;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception too, so this handler must stand before the general
        // one, or lack of memory would be reported as a damaged file.
        return std::string("недостаточно памяти");
    } catch (const std::exception&) {
        return std::string(kDamaged);
    }
}

}  // namespace

std::variant<Sheet, std::string> ReadXlsxSheet(std::string_view bytes) {
    return guarded(readXlsx, ZipPackage::OpenBytes(bytes));
}

std::variant<Sheet, std::string> ReadOdsSheet(std::string_view bytes) {
    return guarded(readOds, ZipPackage::OpenBytes(bytes));
}

std::variant<Sheet, std::string> ReadXlsxSheetFile(int fd) {
    return guarded(readXlsx, ZipPackage::OpenFile(fd));
}

std::variant<Sheet, std::string> ReadOdsSheetFile(int fd) {
    return guarded(readOds, ZipPackage::OpenFile(fd));
}

}  // namespace trimelan::documents
