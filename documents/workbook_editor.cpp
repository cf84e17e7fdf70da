/*
 * Runs an editor over one sheet in two passes: the first shows it the rows that hold cells, then
 * Looked may refuse, and the second asks Edit for the changes of the same rows. When source and
 * target are the same package format, the sheet's XML is copied byte for byte except where
 * something changes, and libzip pulls it through the XML reader while it packs. Other pairs of
 * formats go through SourceRows and a SheetRowWriter. Without a target both passes still run and
 * nothing is written. An edited package is built in a temporary folder and copied over the target
 * at the end.
 */
#include "documents/workbook_editor.h"

#include "documents/sheet_reader.h"
#include "documents/sheet_writer.h"
#include "documents/temp_folder.h"
#include "documents/text_code.h"
#include "documents/workbook_parts.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace trimelan::documents {

namespace {

using namespace workbook;

// Columns are counted from zero here: 1 is B and 3 is D. Pairs of date styles below keep B's at
// index 0 and D's at index 1.
constexpr std::size_t kDate1Column = 1;
constexpr std::size_t kDate2Column = 3;
// The limit, 64 MiB, for parts read whole into memory: the styles, and also the content types and
// the relationships.
constexpr std::size_t kMaxStylesPart = std::size_t{64} << 20;
// Shared strings declared larger than this are read for the cells the batch reads only.
constexpr std::uint64_t kAllStringsBytes = std::uint64_t{8} << 20;
// The rows whose every cell is read, for the header's own error column; below them columns A..D.
constexpr std::size_t kHeadRows = 256;
constexpr std::size_t kBatchColumns = 4;
constexpr std::string_view kDateCode = "dd.mm.yyyy";
// The new sheet is packed at a fast level of deflate: packing is most of an edit's time, and
// level 3 takes half the time of the default for a file a fifth larger (an .ods, whose XML
// packs better at the default, nearly twice as large).
constexpr zip_uint32_t kSheetLevel = 3;
// Spreadsheets count 29.02.1900 as a day; an earlier date is written as text.
constexpr double kFirstSafeDateCell = 61;

bool holdsCell(const std::vector<SheetCell>& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const SheetCell& cell) { return cell.kind != CellKind::Empty; });
}

// The column limit is tested before the resize, so a far address in a file cannot size the vector.
// Gaps are filled with default cells, and an empty cell neither widens the row nor wipes a value
// put there before.
void putCell(std::vector<SheetCell>& cells, std::size_t column, SheetCell cell) {
    if (column >= kMaxColumns || cell.kind == CellKind::Empty)
        return;
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = std::move(cell);
}

// to_chars gives the shortest text that reads back as the same double and does not depend on the
// locale, so the decimal sign is a point as XML numbers need. That text is at most 24 characters,
// within the buffer.
std::string numberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Gives the last two decimal digits, with a leading zero: 7 becomes "07", 31 becomes "31".
std::string twoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// The year is padded to four digits, as ISO dates need: 987 gives "0987". A longer year is left as
// it is, since the insert count is then 0.
std::string isoDate(CalDate date) {
    std::string year = std::to_string(date.Year);
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + '-' + twoDigits(date.Month) + '-' + twoDigits(date.Day);
}

// The prefix is the one used in the file: "x" and "c" give "x:c", and an empty prefix gives "c".
// New elements must carry it to land in the same namespace as their neighbours.
std::string qualified(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(name) : std::string(prefix) + ':' + std::string(name);
}

// A start tag kept beyond its callback: its name and attributes as they were written.
struct SavedTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // qualified name, value
};

// Copies the strings, since the tag is written out long after the callback that saw it, for
// instance at the end of its row.
SavedTag saveTag(const XmlName& element, const Attributes& attributes) {
    SavedTag tag{qualified(element.ns, element.name), {}};
    for (const Attributes::Item& item : attributes.items())
        tag.attributes.emplace_back(item.qualified, item.value);
    return tag;
}

// A start tag written again from its attributes, one of them set to a new value (or left out
// when the value is nullopt; added at the end when the tag has none).
std::string startTag(const SavedTag& tag, std::string_view changed = {},
                     const std::optional<std::string>& value = std::nullopt,
                     bool selfClosing = false) {
    std::string out = '<' + tag.name;
    bool seen = false;
    const auto attribute = [&](std::string_view name, std::string_view text) {
        out += ' ';
        out += name;
        out += "=\"";
        AppendEscaped(out, text);
        out += '"';
    };
    for (const auto& [name, text] : tag.attributes) {
        // The comparison is by qualified name. A matching attribute with no new value is skipped
        // but still counts as seen, which is how a repeat count is removed from a tag.
        const bool isChanged = !changed.empty() && name == changed;
        seen = seen || isChanged;
        if (!isChanged)
            attribute(name, text);
        else if (value)
            attribute(name, *value);
    }
    if (!seen && value && !changed.empty())
        attribute(changed, *value);
    // The caller decides the form: a tag that was <e/> in the file comes out as an open <e> by
    // default, and its end tag is then the caller's to write.
    out += selfClosing ? "/>" : ">";
    return out;
}

// The bytes of a part as they are fed to a reader, held from the last byte copied out, so that
// what the edit does not change is copied as it was.
class HeldBytes {
public:
    void hold(std::string_view block) { m_bytes += block; }
    // Copies the held bytes up to `at` (an offset in the part) into out.
    void copyTo(std::uint64_t at, std::string& out) {
        // A place already passed is no error, so callers may ask for the same offset twice.
        // Offsets count from the start of the part: with m_base 1000, m_copied 1200 and `at` 1500,
        // the bytes 200 to 499 of m_bytes go out.
        if (at <= m_copied)
            return;
        out.append(m_bytes, static_cast<std::size_t>(m_copied - m_base),
                   static_cast<std::size_t>(at - m_copied));
        m_copied = at;
    }
    // A view into m_bytes, good until the next hold or trim. `from` must not lie before m_base;
    // bytes not yet copied or skipped are sure to be there.
    std::string_view bytes(std::uint64_t from, std::uint64_t to) const {
        return std::string_view(m_bytes).substr(static_cast<std::size_t>(from - m_base),
                                                static_cast<std::size_t>(to - from));
    }
    // Passes over bytes without writing them, after their replacement has gone to out. It does not
    // move backwards.
    void skipTo(std::uint64_t at) { m_copied = std::max(m_copied, at); }
    std::uint64_t copied() const { return m_copied; }
    // Forgets what was copied out.
    void trim() {
        const auto done = static_cast<std::size_t>(m_copied - m_base);
        // Erasing from the front moves all that remains, so it waits until more than 1 MiB is
        // done, or until everything is and nothing has to move. Bytes after m_copied stay, which
        // keeps an unfinished row whole in memory across blocks.
        if (done > (std::size_t{1} << 20) || done == m_bytes.size()) {
            m_bytes.erase(0, done);
            m_base = m_copied;
        }
    }
    void copyRest(std::string& out) {
        out.append(m_bytes, static_cast<std::size_t>(m_copied - m_base));
        m_copied = m_base + m_bytes.size();
    }

private:
    std::string m_bytes;
    std::uint64_t m_base = 0;    // the offset of m_bytes[0] in the part
    std::uint64_t m_copied = 0;  // the offset up to which the part went out
};

// The XML without the empty element that holds `attribute` (its text as written); nullopt when
// there is no such element.
std::optional<std::string> withoutElement(std::string_view xml, std::string_view attribute) {
    // Works on the text, at the first place the attribute is found: from the nearest '<' before it
    // to the nearest "/>" after it. <a/><b k="1"/><c/> searched for k="1" gives <a/><c/>.
    const std::size_t at = xml.find(attribute);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = xml.rfind('<', at);
    const std::size_t end = xml.find("/>", at);
    // A '>' in between means the tag closed earlier and the "/>" belongs to another element.
    // Cutting there would break the XML, so nothing is removed.
    if (start == std::string_view::npos || end == std::string_view::npos ||
        xml.substr(start, end - start).find('>') != std::string_view::npos)
        return std::nullopt;
    return std::string(xml.substr(0, start)) + std::string(xml.substr(end + 2));
}

// The end of an element's bytes: the end tag's, or for <e/> the start tag's.
std::uint64_t elementEnd(const XmlSpan& start, const XmlSpan& end) {
    // An element written as <e/> gets an end callback whose tag has size 0. <c r="A1"/> at offset
    // 100 is 11 bytes long, so its end is 111.
    return end.size == 0 ? start.at + start.size : end.at + end.size;
}

// ---- xlsx -------------------------------------------------------------------------------------

// Which shared strings the batch reads: every cell of the head rows, columns A..D below.
class XlsxStringUse : public XmlReader {
public:
    // Indexed by shared string number; numbers past its end are not wanted.
    std::vector<bool> wanted;

    void start(const XmlName& element, const Attributes& attributes) {
        m_cells.start(element, attributes);
    }
    void end(const XmlName& element) {
        if (!m_cells.end(element) || m_cells.cell.type != "s")
            return;
        const XlsxCellXml& cell = m_cells.cell;
        // Both tests must hold for a cell to be passed over: in row 300 column E is left out and
        // column D is kept, while in row 10 column E is kept as well.
        if (cell.row >= kHeadRows && cell.column >= kBatchColumns)
            return;
        const std::optional<std::size_t> index = ReadSize(cell.value);
        // The index comes from the file and sizes the vector below, so one of 2^28 or more is
        // ignored rather than allocated for.
        if (!index || *index >= (std::size_t{1} << 28))
            return;
        if (*index >= wanted.size())
            wanted.resize(*index + 1);
        wanted[*index] = true;
    }
    void text(std::string_view value) { m_cells.text(value); }

private:
    XlsxCellTracker m_cells;
};

// What the edit of an .xlsx sheet needs to know of its cells.
struct XlsxReading {
    // Holds references, so the strings and styles must outlive the reading and the passes that use
    // it. dayShift is given to XlsxCellValue on reading and taken off again when a date is
    // written.
    const XlsxStrings& strings;
    const XlsxStyles& styles;
    double dayShift;
};

// Every row that holds a cell to `sink` (pass 1 of an edit, or both passes of a conversion), the
// columns in use, the date styles of columns B and D.
class XlsxLook : public XmlReader {
public:
    // Both arguments are kept by reference and must live until the part has been parsed.
    XlsxLook(const XlsxReading& reading, const SheetRowSink& sink)
        : m_reading(reading), m_sink(sink) {}

    // One past the rightmost column that holds a value; cells that are empty, even styled ones, do
    // not count.
    std::size_t columnCount = 0;
    // The first date met in the column decides, later ones with another style do not change it.
    // Nullopt means the column shows no date anywhere.
    std::optional<std::size_t> dateStyle[2];  // of column B, of column D
    bool unaddressed = false;                 // a cell without its r="…"
    bool formulaInCases = false;  // a formula in columns B..D, which an edit may replace

    void start(const XmlName& element, const Attributes& attributes) {
        m_cells.start(element, attributes);
        if (element.name == "row")
            m_row.clear();
    }
    void end(const XmlName& element) {
        if (m_cells.end(element)) {
            const XlsxCellXml& cell = m_cells.cell;
            // Both flags are taken before empty cells are left out: a blank cell without an
            // address, or a formula without a stored value, matters to the edit too.
            unaddressed = unaddressed || !cell.hasReference;
            formulaInCases = formulaInCases || (cell.formula && cell.column >= kDate1Column &&
                                                cell.column <= kDate2Column);
            SheetCell value =
                XlsxCellValue(cell, m_reading.strings, m_reading.styles, m_reading.dayShift);
            if (value.kind == CellKind::Empty)
                return;
            columnCount = std::max(columnCount, cell.column + 1);
            if (value.kind == CellKind::Date &&
                (cell.column == kDate1Column || cell.column == kDate2Column)) {
                std::optional<std::size_t>& style = dateStyle[cell.column == kDate1Column ? 0 : 1];
                if (!style)
                    style = cell.style;
            }
            putCell(m_row, cell.column, std::move(value));
        } else if (element.name == "row" && holdsCell(m_row) && m_cells.row() < kMaxRows) {
            m_sink(m_cells.row(), m_row);
        }
    }
    void text(std::string_view value) { m_cells.text(value); }

private:
    const XlsxReading& m_reading;
    const SheetRowSink& m_sink;
    XlsxCellTracker m_cells;
    std::vector<SheetCell> m_row;
};

// Pass 2: the sheet copied, each row's changes made in it.
class XlsxEdit : public XmlReader {
public:
    // dateStyles are indexes of cell formats that exist in the book once it is written: taken from
    // its own date cells, or of the format XlsxStylesEdit adds.
    XlsxEdit(const XlsxReading& reading, SheetRowEditor& editor, std::size_t columnCount,
             const std::size_t dateStyles[2])
        : m_reading(reading), m_editor(editor), m_columnCount(columnCount) {
        m_dateStyle[0] = dateStyles[0];
        m_dateStyle[1] = dateStyles[1];
    }

    // The two members EditedPart works with: it adds a block to `held` before parsing it, and
    // takes away what the callbacks put in `out`.
    HeldBytes held;
    std::string out;

    void start(const XmlName& element, const Attributes& attributes) {
        m_cells.start(element, attributes);
        if (element.name == "dimension" && !m_inRow) {
            startDimension(element, attributes);
        } else if (element.name == "row") {
            // Everything before the row can go out now. From here to endRow nothing is copied, so
            // the offsets kept for its cells still point into held bytes.
            held.copyTo(tag.at, out);
            m_inRow = true;
            m_prefix = std::string(element.ns);
            m_rowStart = tag;
            m_rowCells.clear();
            m_row.clear();
        } else if (element.name == "c" && m_inRow) {
            // Kept because the end callback knows the end tag's place only, and a replaced cell
            // has to be cut from its start.
            m_cellStart = tag;
        }
    }
    void end(const XmlName& element) {
        if (m_cells.end(element) && m_inRow) {
            const XlsxCellXml& cell = m_cells.cell;
            // The tracker's cell is copied, as the tracker goes on to the next one while the row's
            // cells are needed together in endRow.
            m_rowCells.push_back({cell, m_cellStart.at, elementEnd(m_cellStart, tag)});
            putCell(m_row, cell.column,
                    XlsxCellValue(cell, m_reading.strings, m_reading.styles, m_reading.dayShift));
        } else if (element.name == "row" && m_inRow) {
            m_inRow = false;
            endRow();
        }
    }
    void text(std::string_view value) { m_cells.text(value); }

private:
    struct PlacedCell {
        XlsxCellXml xml;
        std::uint64_t at;
        std::uint64_t end;
    };

    // The dimension widened to the error column when the batch adds it.
    void startDimension(const XmlName& element, const Attributes& attributes) {
        const std::string* ref = attributes.get("", "ref");
        if (!ref)
            return;
        // The ref is either a range or a single cell, which then stands for both corners.
        const std::size_t colon = ref->find(':');
        const std::string last = colon == std::string::npos ? *ref : ref->substr(colon + 1);
        const auto position = CellPosition(last);
        // position is row and column. With "A1:D100" and 5 columns, 3 + 1 is less than 5 and the
        // ref becomes "A1:E100"; a sheet that is already wide enough keeps its tag untouched.
        if (!position || position->second + 1 >= m_columnCount)
            return;
        const std::string first = colon == std::string::npos ? *ref : ref->substr(0, colon);
        held.copyTo(tag.at, out);
        out += startTag(saveTag(element, attributes), "ref",
                        first + ':' + CellName(position->first, m_columnCount - 1), tag.size > 0);
        held.skipTo(tag.at + tag.size);
    }

    void endRow() {
        const std::uint64_t rowEnd = elementEnd(m_rowStart, tag);
        const std::vector<CellChange> changes = holdsCell(m_row) && m_cells.row() < kMaxRows
                                                    ? m_editor.Edit(m_cells.row(), m_row)
                                                    : std::vector<CellChange>{};
        // No changes, or a row the editor was not asked about: its bytes go out exactly as they
        // were.
        if (changes.empty()) {
            held.copyTo(rowEnd, out);
            return;
        }
        // A merge of two lists by column, so the editor must return its changes in ascending
        // order. With cells A, B, D and changes to B, C, E: A is copied, B is replaced, C is
        // written before D, D is copied, and E follows after the loop.
        std::size_t next = 0;
        for (const PlacedCell& cell : m_rowCells) {
            held.copyTo(cell.at, out);
            while (next < changes.size() && changes[next].column < cell.xml.column)
                writeCell(changes[next++], nullptr);
            if (next < changes.size() && changes[next].column == cell.xml.column) {
                writeCell(changes[next++], &cell.xml);
                // Without this the old cell would be copied after its replacement, and the row
                // would hold the same address twice.
                held.skipTo(cell.end);
            } else {
                held.copyTo(cell.end, out);
            }
        }
        // New cells go before the row's end tag.
        held.copyTo(tag.size == 0 ? rowEnd : tag.at, out);
        while (next < changes.size())
            writeCell(changes[next++], nullptr);
        held.copyTo(rowEnd, out);
    }

    // The style of a date written into a column: the cell's own when it shows a date, else the
    // column's, else the other date column's.
    std::size_t dateStyle(std::size_t column, const XlsxCellXml* old) const {
        // An old cell's own date style is preferred so that its font, fill and borders stay.
        if (old && old->hasStyle && m_reading.styles.format(old->style).second)
            return old->style;
        // Columns other than B share the second entry.
        return m_dateStyle[column == kDate1Column ? 0 : 1];
    }

    void writeCell(const CellChange& change, const XlsxCellXml* old) {
        const std::string c = qualified(m_prefix, "c");
        out += '<' + c + " r=\"" + CellName(m_cells.row(), change.column) + '"';
        const SheetCell& cell = change.cell;
        // Day 61 is 01.03.1900, the first day after the 29.02.1900 that did not exist. Below it a
        // spreadsheet's day number and the calendar disagree, so such a date takes the text path
        // at the end.
        const bool date = cell.kind == CellKind::Date && cell.number >= kFirstSafeDateCell;
        std::optional<std::size_t> style;
        if (date)
            style = dateStyle(change.column, old);
        else if (old && old->hasStyle)
            style = old->style;
        if (style)
            out += " s=\"" + std::to_string(*style) + '"';
        switch (cell.kind) {
            // The cell stays in place with its style and loses its content.
            case CellKind::Empty:
                out += "/>";
                return;
            case CellKind::Number:
                out += "><" + qualified(m_prefix, "v") + '>' + numberText(cell.number) + "</" +
                       qualified(m_prefix, "v") + "></" + c + '>';
                return;
            case CellKind::Date:
                if (date) {
                    // The reverse of the shift used on reading: the file stores days in the book's
                    // own count.
                    out += "><" + qualified(m_prefix, "v") + '>' +
                           numberText(cell.number - m_reading.dayShift) + "</" +
                           qualified(m_prefix, "v") + "></" + c + '>';
                    return;
                }
                break;
            case CellKind::Text:
                break;
        }
        // Reached by texts and by dates too early to be stored as a number, which are written the
        // way they would be shown.
        const std::string text =
            cell.kind == CellKind::Text
                ? XmlUtf8(cell.text)
                : FormatDate(DateOfDayNumber(cell.number).value_or(CalDate{})).text;
        // An inline string keeps the text in the cell itself, so the shared strings part needs no
        // change and can be copied packed.
        out += " t=\"inlineStr\"><" + qualified(m_prefix, "is") + "><" + qualified(m_prefix, "t");
        // Without this attribute spaces at either end of the text may be dropped when the book is
        // opened.
        if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
            out += " xml:space=\"preserve\"";
        out += '>';
        AppendEscaped(out, text);
        out +=
            "</" + qualified(m_prefix, "t") + "></" + qualified(m_prefix, "is") + "></" + c + '>';
    }

    const XlsxReading& m_reading;
    SheetRowEditor& m_editor;
    std::size_t m_columnCount;
    std::size_t m_dateStyle[2] = {0, 0};
    XlsxCellTracker m_cells;
    bool m_inRow = false;
    std::string m_prefix;
    XmlSpan m_rowStart;
    XmlSpan m_cellStart;
    std::vector<PlacedCell> m_rowCells;
    std::vector<SheetCell> m_row;
};

// styles.xml with a dd.mm.yyyy cell format added at the end of cellXfs.
class XlsxStylesEdit : public XmlReader {
public:
    // Filled with the whole of styles.xml before parsing, and not trimmed, as that part is read
    // into memory anyway.
    HeldBytes held;
    std::string out;
    std::size_t formatId = 164;  // the first id of a custom number format

    void start(const XmlName& element, const Attributes& attributes) {
        ++m_depth;
        if (m_depth == 1) {
            m_prefix = std::string(element.ns);
            // Just after the root's start tag: where numFmts goes if the file has none.
            m_rootEnd = tag.at + tag.size;
        } else if (m_depth == 2 && element.name == "numFmts") {
            m_numFmts = true;
            held.copyTo(tag.at, out);
            out += startTag(saveTag(element, attributes), "count", counted(attributes));
            held.skipTo(tag.at + tag.size);
            // A self-closed numFmts holds no formats and gets no room before an end tag, so it is
            // opened, filled and closed right here. An ordinary one is completed in end(), once
            // the ids of its formats are known.
            m_numFmtsSelfClosing = held.bytes(tag.at + tag.size - 2, tag.at + tag.size) == "/>";
            if (m_numFmtsSelfClosing)
                out += numFmt() + "</" + qualified(m_prefix, "numFmts") + '>';
        } else if (element.name == "numFmt") {
            // One more than the largest id seen: with 164 and 170 in use the new format gets 171.
            // Ids below 164 leave the start value as it is.
            if (const std::string* id = attributes.get("", "numFmtId"))
                formatId = std::max(formatId, ReadSize(*id).value_or(0) + 1);
        } else if (m_depth == 2 && element.name == "cellXfs") {
            if (!m_numFmts) {
                // numFmts, when there are any, come first in the style sheet.
                held.copyTo(m_rootEnd, out);
                out += '<' + qualified(m_prefix, "numFmts") + " count=\"1\">" + numFmt() + "</" +
                       qualified(m_prefix, "numFmts") + '>';
                m_numFmts = true;
            }
            held.copyTo(tag.at, out);
            out += startTag(saveTag(element, attributes), "count", counted(attributes));
            held.skipTo(tag.at + tag.size);
            m_inCellXfs = true;
        } else if (m_inCellXfs && m_depth == 3 && element.name == "xf") {
            // Formats are counted from the elements, not from the count attribute, because cells
            // refer to them by position. With five of them, 0 to 4, the added one is number 5.
            ++cellFormats;
        }
    }
    void end(const XmlName& element) {
        if (m_depth == 2 && element.name == "numFmts" && !m_numFmtsSelfClosing) {
            held.copyTo(tag.at, out);
            out += numFmt();
        } else if (m_depth == 2 && element.name == "cellXfs") {
            held.copyTo(tag.at, out);
            // Refers to the first font, fill and border of the book and to the number format added
            // above. It goes last so that the indexes in existing cells stay right.
            out += '<' + qualified(m_prefix, "xf") + " numFmtId=\"" + std::to_string(formatId) +
                   "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                   "applyNumberFormat=\"1\"/>";
            m_inCellXfs = false;
            added = true;
        }
        --m_depth;
    }
    void text(std::string_view) {}

    // After parsing, the index of the added format; good only if `added` is true, that is, if the
    // file had a cellXfs.
    std::size_t cellFormats = 0;
    bool added = false;

private:
    std::string numFmt() const {
        return '<' + qualified(m_prefix, "numFmt") + " numFmtId=\"" + std::to_string(formatId) +
               "\" formatCode=\"" + std::string(kDateCode) + "\"/>";
    }
    // "3" gives "4". A tag without a count stays without one, because startTag adds nothing for
    // nullopt.
    static std::optional<std::string> counted(const Attributes& attributes) {
        const std::string* count = attributes.get("", "count");
        if (!count)
            return std::nullopt;
        return std::to_string(ReadSize(*count).value_or(0) + 1);
    }

    int m_depth = 0;
    std::string m_prefix;
    std::uint64_t m_rootEnd = 0;
    bool m_numFmts = false;
    bool m_numFmtsSelfClosing = false;
    bool m_inCellXfs = false;
};

// ---- ods --------------------------------------------------------------------------------------

// What the two passes over content.xml share: where the first table is and its rows.
class OdsRows {
public:
    // Called with each start and end tag; true while inside the first table.
    bool inTable() const { return m_inTable; }
    bool tableDone() const { return m_done; }
    void start(const XmlName& element) {
        // The table's own tag sets the depth to 0 and is not counted; elements inside raise it.
        // m_done keeps later sheets of the book out.
        if (!m_done && !m_inTable && element.ns == "table" && element.name == "table")
            m_inTable = true, m_depth = 0;
        else if (m_inTable)
            ++m_depth;
    }
    // True when the first table has just ended.
    bool end(const XmlName& element) {
        if (!m_inTable)
            return false;
        // The depth tells the sheet's own end tag from that of a table nested in it.
        if (m_depth == 0 && element.ns == "table" && element.name == "table") {
            m_inTable = false;
            m_done = true;
            return true;
        }
        --m_depth;
        return false;
    }

private:
    bool m_inTable = false;
    bool m_done = false;
    int m_depth = 0;
};

// A covered cell lies under a merged one but still takes up a column, so leaving it out would
// shift the cells after it.
bool isOdsCell(const XmlName& element) {
    return element.ns == "table" &&
           (element.name == "table-cell" || element.name == "covered-table-cell");
}

bool isOdsRow(const XmlName& element) {
    return element.ns == "table" && element.name == "table-row";
}

// Every row of the first table that holds a cell to `sink`, as XlsxLook.
class OdsLook : public XmlReader {
public:
    // The sink is kept by reference and must outlive the parsing.
    explicit OdsLook(const SheetRowSink& sink) : m_sink(sink) {}

    std::string sheetName;
    // Tells a book without a sheet from one whose sheet is empty or has no name.
    bool found = false;
    std::size_t columnCount = 0;
    std::optional<std::string> dateStyle[2];

    void start(const XmlName& element, const Attributes& attributes) {
        // The change from outside to inside marks the table's own start tag, the one that carries
        // the sheet's name.
        const bool wasIn = m_rows.inTable();
        m_rows.start(element);
        if (!wasIn && m_rows.inTable()) {
            found = true;
            const std::string* name = attributes.get("table", "name");
            sheetName = name ? *name : std::string();
            return;
        }
        if (!m_rows.inTable())
            return;
        // Tested first, so that whatever stands inside a cell goes to the gatherer and is not
        // taken for a row or cell of the sheet.
        if (m_inCell) {
            m_cell.start(element, attributes);
        } else if (isOdsRow(element)) {
            m_rowRepeat = RepeatCount(attributes, "table", "number-rows-repeated");
            m_column = 0;
            m_cells.clear();
        } else if (isOdsCell(element)) {
            m_cell.begin(attributes, element.name == "covered-table-cell");
            m_inCell = true;
        }
    }
    void end(const XmlName& element) {
        if (!m_rows.inTable())
            return;
        if (m_inCell && isOdsCell(element)) {
            m_inCell = false;
            endCell();
        } else if (m_inCell) {
            m_cell.end(element);
        } else if (isOdsRow(element)) {
            endRow();
        }
        // Comes last, since at the table's own end tag it leaves the table, and the branches above
        // need to be inside it.
        m_rows.end(element);
    }
    void text(std::string_view value) {
        if (m_inCell)
            m_cell.text(value);
    }

private:
    void endCell() {
        const SheetCell value = OdsCellValue(m_cell.cell);
        // Empty cells just move the column on, so a filler repeated to the edge of the sheet costs
        // nothing.
        if (value.kind != CellKind::Empty) {
            columnCount = std::max(columnCount, m_column + m_cell.cell.repeat);
            for (std::size_t k = 0; k < m_cell.cell.repeat && m_column + k < kMaxColumns; ++k) {
                const std::size_t column = m_column + k;
                if (value.kind == CellKind::Date &&
                    (column == kDate1Column || column == kDate2Column)) {
                    std::optional<std::string>& style = dateStyle[column == kDate1Column ? 0 : 1];
                    // A date cell that names no style of its own is passed over, and a later one
                    // in the column may still give it.
                    if (!style && !m_cell.cell.styleName.empty())
                        style = m_cell.cell.styleName;
                }
                putCell(m_cells, column, value);
            }
        }
        m_column += m_cell.cell.repeat;
    }
    void endRow() {
        const bool holds = holdsCell(m_cells);
        // A row repeated 3 times at row 10 is reported as rows 10, 11 and 12 with the same cells,
        // and the next row is 13. An empty one moves the count on without calls.
        for (std::size_t k = 0; holds && k < m_rowRepeat && m_row + k < kMaxRows; ++k)
            m_sink(m_row + k, m_cells);
        m_row = std::min(m_row + m_rowRepeat, kMaxRows);
    }

    const SheetRowSink& m_sink;
    OdsRows m_rows;
    OdsCellGatherer m_cell;
    bool m_inCell = false;
    std::size_t m_row = 0;
    std::size_t m_rowRepeat = 1;
    std::size_t m_column = 0;
    std::vector<SheetCell> m_cells;
};

constexpr std::string_view kOdsDateStyle = "TrimelanDate";
constexpr std::string_view kOdsDateCellStyle = "TrimelanDateCell";

// Pass 2 over content.xml.
class OdsEdit : public XmlReader {
public:
    OdsEdit(SheetRowEditor& editor, const std::optional<std::string> dateStyles[2])
        : m_editor(editor) {
        m_dateStyle[0] = dateStyles[0];
        m_dateStyle[1] = dateStyles[1];
        // editOds passes both styles or neither. With neither, the added style stands for both
        // columns, so both entries are set from here on and writeCell may dereference them.
        m_addStyle = !m_dateStyle[0] && !m_dateStyle[1];
        if (m_addStyle)
            m_dateStyle[0] = m_dateStyle[1] = std::string(kOdsDateCellStyle);
    }

    HeldBytes held;
    std::string out;

    void start(const XmlName& element, const Attributes& attributes) {
        ++m_depth;
        // The added style goes in at one of three places: into a self-closed automatic-styles
        // opened here, before the end tag of an ordinary one in end(), or in a new element before
        // the body when there is none. Clearing m_addStyle keeps it to one of them.
        if (m_addStyle && element.ns == "office" && element.name == "automatic-styles") {
            if (tag.size > 0 && held.bytes(tag.at + tag.size - 2, tag.at + tag.size) == "/>") {
                held.copyTo(tag.at, out);
                out += startTag(saveTag(element, attributes)) + addedStyles() +
                       "</office:automatic-styles>";
                held.skipTo(tag.at + tag.size);
                m_addStyle = false;
            }
        } else if (m_addStyle && element.ns == "office" && element.name == "body") {
            held.copyTo(tag.at, out);
            out += "<office:automatic-styles>" + addedStyles() + "</office:automatic-styles>";
            m_addStyle = false;
        }
        m_rows.start(element);
        if (!m_rows.inTable())
            return;
        if (m_inCell) {
            m_cell.start(element, attributes);
        } else if (isOdsRow(element)) {
            // From here to endRow nothing is copied out, so the offsets of the row and its cells
            // stay valid in `held`.
            held.copyTo(tag.at, out);
            m_inRow = true;
            m_rowStart = tag;
            // The saved tag is needed when a repeated row is taken apart: its copies are written
            // without the repeat count.
            m_rowTag = saveTag(element, attributes);
            m_rowRepeat = RepeatCount(attributes, "table", "number-rows-repeated");
            m_placed.clear();
            m_cells.clear();
            m_column = 0;
        } else if (m_inRow && isOdsCell(element)) {
            m_cell.begin(attributes, element.name == "covered-table-cell");
            m_inCell = true;
            m_cellStart = tag;
            m_cellTag = saveTag(element, attributes);
        }
    }
    void end(const XmlName& element) {
        --m_depth;
        if (m_addStyle && element.ns == "office" && element.name == "automatic-styles") {
            held.copyTo(tag.at, out);
            out += addedStyles();
            m_addStyle = false;
        }
        if (!m_rows.inTable())
            return;
        if (m_inCell && isOdsCell(element)) {
            m_inCell = false;
            endCell();
        } else if (m_inCell) {
            m_cell.end(element);
        } else if (m_inRow && isOdsRow(element)) {
            m_inRow = false;
            endRow();
        }
        m_rows.end(element);
    }
    void text(std::string_view value) {
        if (m_inCell)
            m_cell.text(value);
    }

private:
    // A cell of the row as it stands in the file, with a repeated cell kept as one entry. `at` and
    // `end` bound the whole element, for copying it untouched; the inner offsets bound its
    // content, for writing it again under a changed start tag.
    struct PlacedCell {
        std::size_t column;
        std::size_t repeat;
        std::uint64_t at;
        std::uint64_t end;
        std::uint64_t innerAt;  // the content between the tags
        std::uint64_t innerEnd;
        SavedTag tag;
        std::string styleName;
    };

    std::string addedStyles() const {
        // The long forms give two digits for the day and month and four for the year, so the cells
        // show dd.mm.yyyy. The cell style refers to the date style by name.
        return "<number:date-style style:name=\"" + std::string(kOdsDateStyle) +
               "\"><number:day number:style=\"long\"/><number:text>.</number:text>"
               "<number:month number:style=\"long\"/><number:text>.</number:text>"
               "<number:year number:style=\"long\"/></number:date-style>"
               "<style:style style:name=\"" +
               std::string(kOdsDateCellStyle) +
               "\" style:family=\"table-cell\" style:data-style-name=\"" +
               std::string(kOdsDateStyle) + "\"/>";
    }

    void endCell() {
        const OdsCellXml& xml = m_cell.cell;
        const std::uint64_t end = elementEnd(m_cellStart, tag);
        // A self-closed cell has no content: both inner offsets are set to the end of its start
        // tag, and writePiece knows it by their being equal.
        const bool empty = tag.size == 0;
        // Empty cells are recorded too, since writeCells needs the columns they cover and their
        // styles.
        m_placed.push_back(
            {m_column, xml.repeat, m_cellStart.at, end, m_cellStart.at + m_cellStart.size,
             empty ? m_cellStart.at + m_cellStart.size : tag.at, m_cellTag, xml.styleName});
        const SheetCell value = OdsCellValue(xml);
        if (value.kind != CellKind::Empty) {
            for (std::size_t k = 0; k < xml.repeat && m_column + k < kMaxColumns; ++k)
                putCell(m_cells, m_column + k, value);
        }
        m_column += xml.repeat;
    }

    void endRow() {
        const std::uint64_t rowEnd = elementEnd(m_rowStart, tag);
        std::vector<std::vector<CellChange>> changes;
        bool changed = false;
        if (holdsCell(m_cells)) {
            // Repetitions are asked about one by one, as each has a row number of its own and may
            // get different changes.
            for (std::size_t k = 0; k < m_rowRepeat && m_row + k < kMaxRows; ++k) {
                changes.push_back(m_editor.Edit(m_row + k, m_cells));
                changed = changed || !changes.back().empty();
            }
        }
        m_row = std::min(m_row + m_rowRepeat, kMaxRows);
        // If no repetition changed, the row stays as it was, with its repeat count.
        if (!changed) {
            held.copyTo(rowEnd, out);
            return;
        }
        // Each repetition of the row is written as a row of its own.
        const std::string rowEndTag = "</" + m_rowTag.name + '>';
        for (std::size_t k = 0; k < changes.size(); ++k) {
            // Leaving the value out makes startTag drop the repeat count, as the copies now stand
            // for it.
            out += m_rowRepeat > 1
                       ? startTag(m_rowTag, "table:number-rows-repeated")
                       : std::string(held.bytes(m_rowStart.at, m_rowStart.at + m_rowStart.size));
            writeCells(changes[k]);
            out += rowEndTag;
        }
        // The old row has been written anew in full above, so its bytes are passed over.
        held.skipTo(rowEnd);
    }

    // Changes must be in ascending order of column and without duplicates: the counts below are
    // unsigned differences and would wrap otherwise.
    void writeCells(const std::vector<CellChange>& changes) {
        std::size_t next = 0;
        std::size_t column = 0;
        for (const PlacedCell& cell : m_placed) {
            std::size_t from = cell.column;
            const std::size_t to = cell.column + cell.repeat;
            while (next < changes.size() && changes[next].column < to) {
                const CellChange& change = changes[next++];
                // Splits a repeated cell around the change. For a cell at column 1 repeated 5
                // times and a change at 3: a piece of 2, the new cell, then `from` is 4 and the
                // last piece is 6 - 4 = 2, five columns in all.
                writePiece(cell, change.column - from);
                writeCell(change, cell.styleName);
                from = change.column + 1;
            }
            // Nothing in this cell was replaced, so its bytes go out as they were, repeat count
            // included.
            if (from == cell.column)
                out += held.bytes(cell.at, cell.end);
            else
                writePiece(cell, to - from);
            column = to;
        }
        for (; next < changes.size(); ++next) {
            const CellChange& change = changes[next];
            // Past the last cell of the row the columns between are filled with one repeated empty
            // cell. If the row ends after B, `column` is 2 and a change at E (4) gives a gap of 2.
            const std::size_t gap = change.column - column;
            if (gap > 0)
                out += "<table:table-cell" +
                       (gap > 1 ? " table:number-columns-repeated=\"" + std::to_string(gap) + '"'
                                : std::string()) +
                       "/>";
            writeCell(change, {});
            column = change.column + 1;
        }
    }

    // A part of a repeated cell: the same cell, `count` times.
    void writePiece(const PlacedCell& cell, std::size_t count) {
        if (count == 0)
            return;
        // For a single cell the attribute is removed rather than set to 1, by passing no value.
        const std::optional<std::string> repeat =
            count > 1 ? std::optional<std::string>(std::to_string(count)) : std::nullopt;
        const bool empty = cell.innerAt == cell.innerEnd;
        out += startTag(cell.tag, "table:number-columns-repeated", repeat, empty);
        if (!empty) {
            out += held.bytes(cell.innerAt, cell.innerEnd);
            out += "</" + cell.tag.name + '>';
        }
    }

    void writeCell(const CellChange& change, const std::string& style) {
        const SheetCell& cell = change.cell;
        std::string attributes;
        std::string text;
        // The replaced cell's style is the start value and stays for numbers, texts and emptied
        // cells; a date takes its column's date style instead.
        std::string cellStyle = style;
        switch (cell.kind) {
            case CellKind::Empty:
                break;
            case CellKind::Number:
                text = numberText(cell.number);
                attributes = " office:value-type=\"float\" office:value=\"" + text + '"';
                break;
            case CellKind::Date:
                // OpenDocument stores the date itself and not a day count, so the limit for early
                // dates that .xlsx needs has no place here.
                if (const std::optional<CalDate> date = DateOfDayNumber(cell.number)) {
                    cellStyle = *m_dateStyle[change.column == kDate1Column ? 0 : 1];
                    attributes =
                        " office:value-type=\"date\" office:date-value=\"" + isoDate(*date) + '"';
                    text = FormatDate(*date).text;
                }
                break;
            case CellKind::Text:
                text = XmlUtf8(cell.text);
                attributes = " office:value-type=\"string\"";
                break;
        }
        out += "<table:table-cell";
        if (!cellStyle.empty()) {
            out += " table:style-name=\"";
            AppendEscaped(out, cellStyle);
            out += '"';
        }
        out += attributes;
        if (cell.kind == CellKind::Empty) {
            out += "/>";
            return;
        }
        // The paragraph is what the cell shows; for numbers and dates the value stands in the
        // attributes.
        out += "><text:p>";
        AppendEscaped(out, text);
        out += "</text:p></table:table-cell>";
    }

    SheetRowEditor& m_editor;
    std::optional<std::string> m_dateStyle[2];
    bool m_addStyle = false;
    int m_depth = 0;
    OdsRows m_rows;
    OdsCellGatherer m_cell;
    bool m_inRow = false;
    bool m_inCell = false;
    XmlSpan m_rowStart;
    SavedTag m_rowTag;
    std::size_t m_rowRepeat = 1;
    XmlSpan m_cellStart;
    SavedTag m_cellTag;
    std::vector<PlacedCell> m_placed;
    std::vector<SheetCell> m_cells;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
};

// ---- the package --------------------------------------------------------------------------------

// The new XML of a part, made as libzip reads it: each block of the old part goes through the
// edit, and what came out is handed over.
template <typename Edit>
class EditedPart {
public:
    EditedPart(ZipPackage& package, std::uint64_t index, Edit& edit)
        : m_package(package), m_index(index), m_edit(edit), m_stream(edit) {
        // Paired with zip_error_fini in the destructor. The error is where libzip finds the cause
        // after a callback has returned -1.
        zip_error_init(&m_error);
    }
    ~EditedPart() { zip_error_fini(&m_error); }

    // The reason in words for a failed read. libzip can carry an error code only, so finishEdit
    // looks here first.
    std::optional<std::string> failure;

    // libzip's source callback.
    static zip_int64_t call(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
        auto& self = *static_cast<EditedPart*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Opens the old part anew but does not reset the edit, so the source is good for
                // one reading from start to end.
                self.m_part =
                    std::make_unique<ZipPackage::PartStream>(self.m_package, self.m_index);
                return 0;
            case ZIP_SOURCE_READ:
                return self.read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                self.m_part.reset();
                return 0;
            // The size is left unknown: it depends on the edit, which has not run yet.
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                return 0;
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self.m_error, data, length);
            // Nothing to release, as the object is a local of finishEdit and not owned by libzip.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // Seeking is not among the commands, so libzip takes the data as a stream.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self.m_error, ZIP_ER_INVAL, 0);
                return -1;
        }
    }

    // Both passes without writing: the part fed through the edit to its end.
    void drain() {
        // The editor gets the same Edit calls as when writing, while the output is thrown away
        // block by block. Errors leave as exceptions and are caught in EditWorkbookFile.
        ZipPackage::PartStream part(m_package, m_index);
        while (!m_ended) {
            step(part);
            m_edit.out.clear();
        }
    }

private:
    zip_int64_t read(char* data, zip_uint64_t length) {
        try {
            // One step may yield nothing, as a row is held back until its end, so steps go on
            // until the request can be met or the part ends. A short or zero count is then
            // returned at the end, and zero tells libzip that the data is over.
            while (m_edit.out.size() - m_given < length && !m_ended)
                step(*m_part);
            const std::size_t size = std::min<std::size_t>(length, m_edit.out.size() - m_given);
            std::copy_n(m_edit.out.data() + m_given, size, data);
            m_given += size;
            // As in HeldBytes::trim, the bytes handed over are erased in large lots, since each
            // erase moves the rest.
            if (m_given > (std::size_t{1} << 20)) {
                m_edit.out.erase(0, m_given);
                m_given = 0;
            }
            return static_cast<zip_int64_t>(size);
        } catch (const WorkbookError& error) {
            failure = error.reason;
        } catch (const std::bad_alloc&) {
            failure = "недостаточно памяти";
        } catch (const std::exception&) {
            failure = std::string(kDamaged);
        }
        zip_error_set(&m_error, ZIP_ER_INTERNAL, 0);
        return -1;
    }

    void step(ZipPackage::PartStream& part) {
        std::string_view block;
        if (std::optional<std::string> reason = part.next(block))
            throw WorkbookError(*reason);
        if (block.empty()) {
            // An empty block means the end of the part. The parser is finished first, and then the
            // tail after the last change is copied.
            m_stream.finish();
            m_edit.held.copyRest(m_edit.out);
            m_ended = true;
            return;
        }
        // The order matters: the callbacks run inside feed and look up their tags in `held`, so
        // the block must be there first; trimming waits until they are done with their views.
        m_edit.held.hold(block);
        m_stream.feed(block);
        m_edit.held.trim();
    }

    ZipPackage& m_package;
    std::uint64_t m_index;
    Edit& m_edit;
    XmlStream<Edit> m_stream;
    std::unique_ptr<ZipPackage::PartStream> m_part;
    std::size_t m_given = 0;
    bool m_ended = false;
    zip_error_t m_error;
};

// The package written again into `path`: the part `edited` from `source` (a libzip source
// callback and its state), `replaced` parts with new bytes, every other part as its packed
// bytes. The reason when it cannot be written.
std::optional<std::string> writePackage(ZipPackage& package, const std::string& path,
                                        std::uint64_t edited, zip_source_callback source,
                                        void* state,
                                        const std::map<std::uint64_t, std::string>& replaced,
                                        const std::set<std::uint64_t>& dropped) {
    int code = 0;
    // The sources added below are not read until zip_close. The old package, the `replaced`
    // strings and the callback's state must therefore all live until then.
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!out)
        return std::string("книгу не записать во временный файл");
    zip_t* in = package.archive();
    const zip_int64_t count = zip_get_num_entries(in, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // Names are taken and given back as raw bytes, so no conversion of their encoding can
        // change them.
        const char* name = zip_get_name(in, index, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (!name || zip_stat_index(in, index, 0, &stat) != 0) {
            zip_discard(out);
            return std::string(kDamaged);
        }
        if (dropped.contains(index))
            continue;
        // Three kinds of part: the sheet made by the callback, new bytes held in `replaced` (0
        // leaves their ownership with the map), and the old packed bytes, which ZIP_FL_COMPRESSED
        // passes on without unpacking.
        zip_source_t* part = nullptr;
        const auto found = replaced.find(index);
        const bool copied = index != edited && found == replaced.end();
        if (index == edited)
            part = zip_source_function(out, source, state);
        else if (!copied)
            part = zip_source_buffer(out, found->second.data(), found->second.size(), 0);
        else
            part = zip_source_zip(out, in, index, ZIP_FL_COMPRESSED, 0, -1);
        const zip_int64_t added =
            part ? zip_file_add(out, name, part, ZIP_FL_ENC_RAW) : zip_int64_t{-1};
        if (added < 0) {
            // The text is copied before the discard, because it belongs to the archive. The source
            // is freed here since zip_file_add takes it over on success only.
            std::string reason = std::string("книгу не записать: ") + zip_strerror(out);
            zip_source_free(part);
            zip_discard(out);
            return reason;
        }
        // A copied part keeps its method: libzip would deflate a stored one (the .ods
        // "mimetype" among them) again.
        const zip_int32_t method = copied && (stat.valid & ZIP_STAT_COMP_METHOD)
                                       ? static_cast<zip_int32_t>(stat.comp_method)
                                       : ZIP_CM_DEFLATE;
        // Level 0 asks for the default level of the method.
        zip_set_file_compression(out, static_cast<zip_uint64_t>(added), method,
                                 index == edited ? kSheetLevel : 0);
        if (stat.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(out, static_cast<zip_uint64_t>(added), stat.mtime, 0);
    }
    // Does the actual work: the sources are read and packed here, so the second pass over the
    // sheet runs inside this call. After a failure the archive is still open and has to be
    // discarded.
    if (zip_close(out) != 0) {
        std::string reason = std::string("книгу не записать: ") + zip_strerror(out);
        zip_discard(out);
        return reason;
    }
    return std::nullopt;
}

// Writes the edited package, or (without a target) only runs the edit through the part.
template <typename Edit>
std::optional<std::string> finishEdit(ZipPackage& package, std::uint64_t part, Edit& edit,
                                      const std::string* target,
                                      const std::map<std::uint64_t, std::string>& replaced,
                                      const std::set<std::uint64_t>& dropped = {}) {
    // Declared before the archive is written, as libzip calls back into it during writePackage.
    EditedPart<Edit> edited(package, part, edit);
    if (!target) {
        edited.drain();
        return std::nullopt;
    }
    // Lives until the copy below is done, then removes the temporary book on every way out.
    const TempFolder folder;
    if (folder.path().empty())
        return std::string("не создать временную папку для записи");
    const std::string temporary = folder.path() + "/book";
    std::optional<std::string> failure =
        writePackage(package, temporary, part, EditedPart<Edit>::call, &edited, replaced, dropped);
    // Checked first, since after a failed callback libzip's own message is the less telling one.
    if (edited.failure)
        return edited.failure;
    if (failure)
        return failure;
    // The target is first touched here, when the new package is complete and closed.
    return CopyFileAtomic(temporary, *target);
}

std::optional<DocumentError> editXlsx(ZipPackage& package, const std::string& source,
                                      const std::string* target, SheetRowEditor& editor) {
    const XlsxBook book = ReadXlsxBook(package);
    const auto error = [&](std::string reason) {
        return DocumentError{source, book.sheetName, {}, std::move(reason)};
    };
    XlsxStrings strings;
    if (book.stringsPart) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool large = zip_stat_index(package.archive(), *book.stringsPart, 0, &stat) == 0 &&
                           (stat.valid & ZIP_STAT_SIZE) && stat.size > kAllStringsBytes;
        // One more pass over the sheet is the price for not holding the whole table. If the size
        // is not known, the table is loaded in full.
        if (large) {
            XlsxStringUse use;
            ParsePart(package, book.sheetPart, use);
            strings.load(package, *book.stringsPart, &use.wanted);
        } else {
            strings.load(package, *book.stringsPart);
        }
    }
    std::string stylesXml;
    XlsxStyles styles;
    if (book.stylesPart) {
        // The XML is kept after the styles are read from it, as XlsxStylesEdit may have to extend
        // it further down.
        if (const std::optional<std::string> failure =
                package.readWhole(*book.stylesPart, kMaxStylesPart, stylesXml))
            return error(*failure);
        styles = ReadXlsxStyles(stylesXml);
    }
    const XlsxReading reading{strings, styles, book.dayShift};
    const SheetRowSink toEditor = [&](std::size_t row, const std::vector<SheetCell>& cells) {
        editor.Look(row, cells);
    };
    XlsxLook look(reading, toEditor);
    ParsePart(package, book.sheetPart, look);
    // The edit merges cells by column and writes cells with addresses, so it needs them in the
    // file. A run without a target writes nothing and goes on.
    if (target && look.unaddressed)
        return error(
            "в листе есть ячейки без адреса; сохраните книгу заново в Excel или "
            "LibreOffice");
    // The editor's chance to refuse, before the second pass and before anything is written.
    if (std::optional<DocumentError> refused = editor.Looked(look.columnCount, book.sheetName))
        return refused;

    std::map<std::uint64_t, std::string> replaced;
    std::size_t dateStyles[2] = {0, 0};
    if (look.dateStyle[0] || look.dateStyle[1]) {
        // A column without dates borrows the other's style: with none in B and 7 in D both become
        // 7, with 5 in B and none in D both become 5.
        dateStyles[0] = look.dateStyle[0].value_or(look.dateStyle[1].value_or(0));
        dateStyles[1] = look.dateStyle[1].value_or(dateStyles[0]);
    } else if (target) {
        // The sheet is streamed, so whether a date will be written is not known yet; the format is
        // added in any case when no column has one.
        if (!book.stylesPart)
            return error("в книге нет таблицы стилей: даты не записать");
        XlsxStylesEdit stylesEdit;
        stylesEdit.held.hold(stylesXml);
        ParseXml(stylesXml, stylesEdit);
        stylesEdit.held.copyRest(stylesEdit.out);
        if (!stylesEdit.added)
            return error("таблица стилей книги без форматов ячеек: даты не записать");
        // The added format's index equals the number of formats there were before it.
        dateStyles[0] = dateStyles[1] = stylesEdit.cellFormats;
        replaced[*book.stylesPart] = std::move(stylesEdit.out);
    }
    // A formula the edit replaces must leave the calculation chain, or Excel finds the book
    // damaged: the chain goes (Excel builds it again), with its entry in the content types and
    // its relationship.
    std::set<std::uint64_t> dropped;
    const std::optional<std::uint64_t> chain = package.find("xl/calcChain.xml");
    const std::optional<std::uint64_t> types = package.find("[Content_Types].xml");
    const std::optional<std::uint64_t> rels = package.find("xl/_rels/workbook.xml.rels");
    if (target && look.formulaInCases && chain && types && rels) {
        std::string typesXml;
        std::string relsXml;
        if (package.readWhole(*types, kMaxStylesPart, typesXml) ||
            package.readWhole(*rels, kMaxStylesPart, relsXml))
            return error(std::string(kDamaged));
        std::optional<std::string> newTypes =
            withoutElement(typesXml, "PartName=\"/xl/calcChain.xml\"");
        std::optional<std::string> newRels = withoutElement(relsXml, "calcChain.xml\"");
        // All or nothing: if either entry cannot be cut out, the chain and both lists stay,
        // because a part and the entries that name it must go together.
        if (newTypes && newRels) {
            replaced[*types] = std::move(*newTypes);
            replaced[*rels] = std::move(*newRels);
            dropped.insert(*chain);
        }
    }
    // Wide enough for the error column after the columns in use, or after D.
    XlsxEdit edit(reading, editor,
                  std::max({look.columnCount, editor.EditColumns(), kBatchColumns + 1}),
                  dateStyles);
    if (std::optional<std::string> failure =
            finishEdit(package, book.sheetPart, edit, target, replaced, dropped))
        return error(*failure);
    return std::nullopt;
}

std::optional<DocumentError> editOds(ZipPackage& package, const std::string& source,
                                     const std::string* target, SheetRowEditor& editor) {
    const std::optional<std::uint64_t> content = package.find("content.xml");
    // Thrown rather than returned; EditWorkbookFile catches it and adds the file's name.
    if (!content)
        throw WorkbookError("это не книга .ods");
    const SheetRowSink toEditor = [&](std::size_t row, const std::vector<SheetCell>& cells) {
        editor.Look(row, cells);
    };
    OdsLook look(toEditor);
    ParsePart(package, *content, look);
    if (!look.found)
        throw WorkbookError("в книге нет ни одного листа");
    if (std::optional<DocumentError> refused = editor.Looked(look.columnCount, look.sheetName))
        return refused;
    // As for .xlsx, a column without a date style takes the other's. When both are missing,
    // OdsEdit adds one.
    std::optional<std::string> dateStyles[2] = {look.dateStyle[0], look.dateStyle[1]};
    if (dateStyles[0] && !dateStyles[1])
        dateStyles[1] = dateStyles[0];
    if (dateStyles[1] && !dateStyles[0])
        dateStyles[0] = dateStyles[1];
    OdsEdit edit(editor, dateStyles);
    if (std::optional<std::string> failure = finishEdit(package, *content, edit, target, {}))
        return DocumentError{source, look.sheetName, {}, *failure};
    return std::nullopt;
}

}  // namespace

// The descriptor is closed on each way out. The package that reads from it is local to the try
// block, so it is gone before the close at the end.
std::optional<DocumentError> EditWorkbookFile(const std::string& source, SheetFormat format,
                                              const std::string* target, SheetRowEditor& editor) {
    const auto fileError = [&](std::string reason) {
        return DocumentError{source, {}, {}, std::move(reason)};
    };
    const OpenedFile file = OpenForReading(source);
    if (file.error)
        return fileError(Utf8FromCp1251(FileErrorReason(*file.error)));
    if (std::optional<DocumentError> refused = RefusedWorkbookFile(file.fd, source, format)) {
        CloseFile(file.fd);
        return refused;
    }
    std::optional<DocumentError> result;
    try {
        const std::unique_ptr<ZipPackage> package = ZipPackage::OpenFile(file.fd);
        if (!package)
            result = fileError(std::string(kDamaged) + " или это не файл ." +
                               (format == SheetFormat::Ods ? "ods" : "xlsx"));
        else if (format == SheetFormat::Ods)
            result = editOds(*package, source, target, editor);
        else
            result = editXlsx(*package, source, target, editor);
    } catch (const WorkbookError& error) {
        result = fileError(error.reason);
    } catch (const std::bad_alloc&) {
        result = fileError("недостаточно памяти");
    } catch (const std::exception&) {
        // Reached also by an editor's std::exception in a run without a target; when writing,
        // EditedPart has already turned it into a reason.
        result = fileError(std::string(kDamaged));
    }
    CloseFile(file.fd);
    return result;
}

namespace {

// A failure of the conversion that already names its file.
struct ConversionFailure {
    // Thrown because the row sinks return nothing and cannot report an error in another way;
    // EditSheetFile turns it back into a returned one.
    DocumentError error;
};

// One pass over the rows of a sheet in any format.
struct RowPass {
    std::string sheetName;
    std::size_t columnCount = 0;
};

class SourceRows {
public:
    SourceRows(const std::string& source, SheetFormat format) : m_source(source), m_format(format) {
        // A CSV file is not opened here; ReadCsvRows takes the path again on each pass.
        if (format == SheetFormat::Csv)
            return;
        if (format == SheetFormat::Xls) {
            // An .xls book is small by its format (65,536 rows): it is read whole.
            std::variant<Sheet, DocumentError> read = ReadSheetFile(source, format);
            if (DocumentError* error = std::get_if<DocumentError>(&read))
                throw ConversionFailure{std::move(*error)};
            m_sheet = std::move(std::get<Sheet>(read));
            return;
        }
        const OpenedFile file = OpenForReading(source);
        if (file.error)
            throw ConversionFailure{{source, {}, {}, Utf8FromCp1251(FileErrorReason(*file.error))}};
        m_fd = file.fd;
        if (std::optional<DocumentError> refused = RefusedWorkbookFile(m_fd, source, format))
            throw ConversionFailure{std::move(*refused)};
        m_package = ZipPackage::OpenFile(m_fd);
        if (!m_package)
            throw WorkbookError(std::string(kDamaged));
        if (format == SheetFormat::Xlsx) {
            m_book = ReadXlsxBook(*m_package);
            // All strings are loaded, whatever their size, since a conversion writes every cell
            // and not just the columns the batch reads.
            if (m_book->stringsPart)
                m_strings.load(*m_package, *m_book->stringsPart);
            if (m_book->stylesPart) {
                std::string xml;
                if (const std::optional<std::string> failure =
                        m_package->readWhole(*m_book->stylesPart, kMaxStylesPart, xml))
                    throw WorkbookError(*failure);
                m_styles = ReadXlsxStyles(xml);
            }
        }
    }
    ~SourceRows() {
        // The package reads through the descriptor, so it must go first.
        m_package.reset();
        if (m_fd >= 0)
            CloseFile(m_fd);
    }
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    // May be called again: a pass starts from the first row and reports the same rows, which lets
    // convertSheet look first and edit afterwards.
    RowPass pass(const SheetRowSink& sink) {
        RowPass result;
        if (m_sheet) {
            for (std::size_t row = 0; row < m_sheet->rows.size(); ++row) {
                if (holdsCell(m_sheet->rows[row]))
                    sink(row, m_sheet->rows[row]);
            }
            return {m_sheet->name, m_sheet->columnCount()};
        }
        if (m_format == SheetFormat::Csv) {
            // A CSV file states no width, so the widest row is noted on the way; its sheet name
            // stays empty.
            const SheetRowSink counted = [&](std::size_t row, const std::vector<SheetCell>& cells) {
                result.columnCount = std::max(result.columnCount, cells.size());
                sink(row, cells);
            };
            if (std::optional<DocumentError> error = ReadCsvRows(m_source, counted))
                throw ConversionFailure{std::move(*error)};
            return result;
        }
        if (m_book) {
            const XlsxReading reading{m_strings, m_styles, m_book->dayShift};
            XlsxLook look(reading, sink);
            ParsePart(*m_package, m_book->sheetPart, look);
            return {m_book->sheetName, look.columnCount};
        }
        const std::optional<std::uint64_t> content = m_package->find("content.xml");
        if (!content)
            throw WorkbookError("это не книга .ods");
        OdsLook look(sink);
        ParsePart(*m_package, *content, look);
        if (!look.found)
            throw WorkbookError("в книге нет ни одного листа");
        return {look.sheetName, look.columnCount};
    }

private:
    std::string m_source;
    SheetFormat m_format;
    int m_fd = -1;
    std::unique_ptr<ZipPackage> m_package;
    std::optional<XlsxBook> m_book;
    XlsxStrings m_strings;
    XlsxStyles m_styles;
    std::optional<Sheet> m_sheet;  // an .xls book
};

// Any other pair of formats: the rows read twice as a stream, the second time edited and
// written a row at a time.
std::optional<DocumentError> convertSheet(const std::string& source, SheetFormat sourceFormat,
                                          const std::string* target, SheetFormat targetFormat,
                                          CsvEncoding encoding, SheetRowEditor& editor) {
    SourceRows rows(source, sourceFormat);
    const RowPass look = rows.pass(
        [&](std::size_t row, const std::vector<SheetCell>& cells) { editor.Look(row, cells); });
    if (std::optional<DocumentError> refused = editor.Looked(look.columnCount, look.sheetName))
        return refused;
    std::unique_ptr<SheetRowWriter> writer;
    if (target) {
        // Begin needs the name and the full width, which is why the writer is made after the first
        // pass. The width allows for columns the editor adds.
        writer = SheetFileWriter(*target, targetFormat, encoding);
        if (std::optional<DocumentError> error =
                writer->Begin(look.sheetName, std::max(look.columnCount, editor.EditColumns())))
            return error;
    }
    std::vector<SheetCell> edited;
    rows.pass([&](std::size_t row, const std::vector<SheetCell>& cells) {
        // Asked even without a writer, so that a run without a target takes the editor through the
        // same calls.
        std::vector<CellChange> changes = editor.Edit(row, cells);
        if (!writer)
            return;
        // The source's row is const, so the changes are laid over a copy. The vector lives outside
        // the sink and its storage is reused from row to row.
        edited = cells;
        for (CellChange& change : changes) {
            // A change may lie beyond the row's end: for 3 cells and a change at column 5 the row
            // grows to 6, with empty cells between.
            if (change.column >= edited.size())
                edited.resize(change.column + 1);
            edited[change.column] = std::move(change.cell);
        }
        if (std::optional<DocumentError> error = writer->Row(row, edited))
            throw ConversionFailure{std::move(*error)};
    });
    return writer ? writer->Finish() : std::nullopt;
}

}  // namespace

std::optional<DocumentError> EditSheetFile(const std::string& source, SheetFormat sourceFormat,
                                           const std::string* target, SheetFormat targetFormat,
                                           CsvEncoding encoding, SheetRowEditor& editor) {
    const bool package = sourceFormat == SheetFormat::Xlsx || sourceFormat == SheetFormat::Ods;
    // The bytes can be kept only if the package format stays the same. A run without a target
    // needs no writer, so packages take this path too, whatever targetFormat says.
    if (package && (!target || targetFormat == sourceFormat))
        return EditWorkbookFile(source, sourceFormat, target, editor);
    // Settled before the source is read: for an .xls target the answer of the writer's Begin is
    // the result.
    if (target && targetFormat == SheetFormat::Xls)
        return SheetFileWriter(*target, targetFormat, encoding)->Begin({}, 0);
    try {
        return convertSheet(source, sourceFormat, target, targetFormat, encoding, editor);
    } catch (const ConversionFailure& failure) {
        return failure.error;
    } catch (const WorkbookError& error) {
        return DocumentError{source, {}, {}, error.reason};
    } catch (const std::bad_alloc&) {
        return DocumentError{source, {}, {}, "недостаточно памяти"};
    }
}

}  // namespace trimelan::documents
