// What the reader and the editor of workbooks share: the parts of an .xlsx book that say where
// its first sheet is and how to read its cells, and the cells of an .xlsx or .ods sheet as their
// XML gives them. Internal to both; errors are thrown as WorkbookError.
#pragma once

#include "documents/sheet.h"
#include "documents/workbook_xml.h"
#include "documents/zip_package.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace trimelan::documents::workbook {

// A sheet of the clerk's cases is far smaller. Limits keep a stray cell at a sheet's far corner,
// or a row repeated a million times, from building a huge sheet of empty cells.
inline constexpr std::size_t kMaxRows = 1'000'000;
inline constexpr std::size_t kMaxColumns = 1'024;

// ---- xlsx ----

struct XlsxBook {
    std::string sheetName;
    std::uint64_t sheetPart = 0;               // the first sheet's index in the package
    std::optional<std::uint64_t> stringsPart;  // the shared strings
    std::optional<std::uint64_t> stylesPart;
    double dayShift = 0;  // 1462 for a book of the 1904 calendar
};
XlsxBook ReadXlsxBook(ZipPackage& package);

// The shared strings: every one, or only those whose index `wanted` marks.
class XlsxStrings {
public:
    void load(ZipPackage& package, std::uint64_t part, const std::vector<bool>* wanted = nullptr);
    // nullptr for an index the book does not have (or that was not wanted).
    const std::string* get(std::size_t index) const;

private:
    std::vector<std::string> m_all;
    std::unordered_map<std::size_t, std::string> m_some;
    bool m_filtered = false;
};

struct XlsxStyles {
    std::map<std::size_t, std::string> formats;  // format codes by numFmtId
    std::vector<std::size_t> cellFormats;        // numFmtId of each cell format (xf)

    // The format code of a cell format and whether it shows a date.
    std::pair<std::string, bool> format(std::size_t cellFormat) const;
};
XlsxStyles ReadXlsxStyles(std::string_view xml);

// A cell's XML: <c r t s> with its <v>, inline text and formula.
struct XlsxCellXml {
    std::size_t row = 0;
    std::size_t column = 0;
    bool hasReference = false;  // written with r="…"
    std::string type = "n";
    std::size_t style = 0;
    bool hasStyle = false;
    std::string value;
    std::string inlineText;
    bool formula = false;
};
// The cell's value; damaged references are errors.
SheetCell XlsxCellValue(const XlsxCellXml& cell, const XlsxStrings& strings,
                        const XlsxStyles& styles, double dayShift);

// Follows the rows and cells of a sheet part: which row and column each <c> stands for, and
// what it holds. The owner forwards its XML callbacks and reads `cell` when cellEnded() says so.
class XlsxCellTracker {
public:
    void start(const XmlName& element, const Attributes& attributes);
    // True when a <c> has just ended: `cell` is whole.
    bool end(const XmlName& element);
    void text(std::string_view value);

    std::size_t row() const { return m_row; }
    XlsxCellXml cell;

private:
    std::size_t m_row = 0;
    std::size_t m_nextRow = 0;
    std::size_t m_column = 0;
    bool m_inValue = false;
    bool m_inInline = false;
    int m_phonetic = 0;  // inside <rPh>: a reading aid, not the text
};

// "BC12" as row 11, column 54.
std::optional<std::pair<std::size_t, std::size_t>> CellPosition(std::string_view reference);

// ---- ods ----

// A cell of <table:table-cell> or <table:covered-table-cell> with its paragraphs.
struct OdsCellXml {
    std::size_t repeat = 1;
    bool covered = false;
    std::string valueType;
    std::string value;
    std::string styleName;
    std::string text;
    std::size_t paragraphs = 0;
    bool formula = false;
};
SheetCell OdsCellValue(const OdsCellXml& cell);

// Gathers the content of the cell being read; the owner calls begin() at the cell's start tag
// and forwards the tags and texts inside it.
class OdsCellGatherer {
public:
    void begin(const Attributes& attributes, bool covered);
    void start(const XmlName& element, const Attributes& attributes);
    void end(const XmlName& element);
    void text(std::string_view value);

    OdsCellXml cell;

private:
    bool m_inText = false;
};

// A repeat count of an attribute; 1 when it has none or it is not a number.
std::size_t RepeatCount(const Attributes& attributes, std::string_view ns, std::string_view name);

}  // namespace trimelan::documents::workbook
