/*
 * Turns the XML of .xlsx and .ods packages into located parts and typed cell values. For .xlsx,
 * ReadXlsxBook follows the workbook's relations to the first sheet, the strings and the styles;
 * strings and styles must be loaded before cells are converted, because XlsxCellValue resolves
 * string indexes and date formats against them. XlsxCellTracker and OdsCellGatherer are fed the
 * callbacks of a parse and hold one cell at a time, which the owner must use before the next one
 * starts. An .ods cell carries its type and value itself, so OdsCellValue needs no tables. Dates
 * become day numbers with the time as a fraction.
 */
#include "documents/workbook_parts.h"

#include "documents/sheet_reader.h"

namespace trimelan::documents::workbook {

namespace {

// The small parts (the book, its relations, the styles) are read whole up to this size.
constexpr std::size_t kMaxSmallPart = std::size_t{64} << 20;

// "2001-01-31" or "2001-01-31T12:00:00" as a day number; nullopt for anything else.
std::optional<double> isoDayNumber(std::string_view text) {
    // The length test comes first, so the fixed positions used here and in the substr calls lie
    // inside the text.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::optional<std::size_t> year = ReadSize(text.substr(0, 4));
    const std::optional<std::size_t> month = ReadSize(text.substr(5, 2));
    const std::optional<std::size_t> day = ReadSize(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    const std::optional<std::int64_t> number = DayNumberOfDate(
        CalDate{static_cast<std::uint16_t>(*day), static_cast<std::uint16_t>(*month),
                static_cast<std::uint16_t>(*year)});
    if (!number)
        return std::nullopt;
    // "2001-01-31T12:00:00" adds 12 * 3600 / 86400 = 0.5 to the day number. A time that cannot be
    // read leaves the fraction at 0 and the date is still returned; whatever follows the seconds
    // is ignored.
    double fraction = 0;
    if (text.size() >= 19 && text[10] == 'T') {
        const std::optional<std::size_t> hours = ReadSize(text.substr(11, 2));
        const std::optional<std::size_t> minutes = ReadSize(text.substr(14, 2));
        const std::optional<std::size_t> seconds = ReadSize(text.substr(17, 2));
        if (hours && minutes && seconds)
            fraction = static_cast<double>(*hours * 3600 + *minutes * 60 + *seconds) / 86400;
    }
    return static_cast<double>(*number) + fraction;
}

SheetCell dateCell(double dayNumber) {
    SheetCell cell = SheetCell::Number(dayNumber);
    cell.kind = CellKind::Date;
    return cell;
}

// Turns the failure reason of readWhole into a WorkbookError, so callers can pass the bytes
// straight to the parser without a check of their own.
std::string smallPart(ZipPackage& package, std::uint64_t index) {
    std::string bytes;
    if (const std::optional<std::string> failure = package.readWhole(index, kMaxSmallPart, bytes))
        throw WorkbookError(*failure);
    return bytes;
}

struct XlsxWorkbookXml : XmlReader {
    std::string sheetName;
    std::string sheetRelation;
    bool found = false;
    bool date1904 = false;

    void start(const XmlName& element, const Attributes& attributes) {
        if (element.name == "workbookPr") {
            const std::string* value = attributes.get("", "date1904");
            date1904 = value && (*value == "1" || *value == "true");
        } else if (element.name == "sheet" && !found) {
            // The first <sheet> with a relation id wins. One without an id leaves `found` false,
            // so the next <sheet> overwrites its name and is tried instead.
            const std::string* name = attributes.get("", "name");
            const std::string* id = attributes.get("r", "id");
            found = id != nullptr;
            sheetName = name ? *name : std::string();
            sheetRelation = id ? *id : std::string();
        }
    }
    void end(const XmlName&) {}
    void text(std::string_view) {}
};

struct XlsxRelations : XmlReader {
    std::map<std::string, std::string> targets;  // by id
    std::string sharedStrings;
    std::string styles;

    void start(const XmlName& element, const Attributes& attributes) {
        const std::string* id = attributes.get("", "Id");
        const std::string* target = attributes.get("", "Target");
        const std::string* type = attributes.get("", "Type");
        if (element.name != "Relationship" || !id || !target)
            return;
        targets[*id] = *target;
        // Matched by the ending only, because the transitional and strict variants of the format
        // use different URIs before the last segment.
        if (type && type->ends_with("/sharedStrings"))
            sharedStrings = *target;
        if (type && type->ends_with("/styles"))
            styles = *target;
    }
    void end(const XmlName&) {}
    void text(std::string_view) {}
};

// A part named by a relationship of xl/workbook.xml: relative to xl/, or absolute.
std::string workbookPart(std::string_view target) {
    // Names inside the package have no leading slash: "/xl/styles.xml" and "styles.xml" both give
    // "xl/styles.xml".
    if (target.starts_with('/'))
        return std::string(target.substr(1));
    return "xl/" + std::string(target);
}

// Calls `put` once for each <si>, in document order and also for empty ones, since cells refer to
// a string by its position. The <t> pieces of a formatted string are joined; those inside <rPh>
// are left out, as they spell the pronunciation.
class XlsxStringsXml : public XmlReader {
public:
    explicit XlsxStringsXml(const std::function<void(std::string&&)>& put) : m_put(put) {}

    void start(const XmlName& element, const Attributes&) {
        // Needed even after the move in end(): a receiver that does not want the string leaves it
        // unmoved, and its text would run into the next one.
        if (element.name == "si")
            m_current.clear();
        else if (element.name == "rPh")
            ++m_phonetic;
        else if (element.name == "t")
            m_inText = m_phonetic == 0;
    }
    void end(const XmlName& element) {
        if (element.name == "si")
            m_put(std::move(m_current));
        else if (element.name == "rPh")
            --m_phonetic;
        else if (element.name == "t")
            m_inText = false;
    }
    void text(std::string_view value) {
        if (m_inText)
            m_current += value;
    }

private:
    // A reference, so the std::function must outlive the reader. Passing a bare lambda to the
    // constructor would bind this to a temporary.
    const std::function<void(std::string&&)>& m_put;
    std::string m_current;
    bool m_inText = false;
    int m_phonetic = 0;
};

// Collects the custom format codes and the format id of each cell format. A cell's style number is
// a position in cellFormats, so the order of the <xf> elements must be kept.
struct XlsxStylesXml : XmlReader {
    XlsxStyles styles;
    bool inCellFormats = false;

    void start(const XmlName& element, const Attributes& attributes) {
        const std::string* id = attributes.get("", "numFmtId");
        const std::size_t formatId = id ? ReadSize(*id).value_or(0) : 0;
        if (element.name == "cellXfs") {
            // <xf> also occurs in <cellStyleXfs>, which cells do not index. Counting those would
            // shift every style number.
            inCellFormats = true;
        } else if (element.name == "numFmt" && id) {
            const std::string* code = attributes.get("", "formatCode");
            styles.formats[formatId] = code ? *code : std::string();
        } else if (element.name == "xf" && inCellFormats) {
            // Pushed even when the <xf> has no numFmtId (then 0), so that later positions stay
            // right.
            styles.cellFormats.push_back(formatId);
        }
    }
    void end(const XmlName& element) {
        if (element.name == "cellXfs")
            inCellFormats = false;
    }
    void text(std::string_view) {}
};

}  // namespace

XlsxBook ReadXlsxBook(ZipPackage& package) {
    const std::optional<std::uint64_t> workbookIndex = package.find("xl/workbook.xml");
    if (!workbookIndex)
        throw WorkbookError("это не книга .xlsx");
    // Asked before the part is read, so that the user is told about the password and not about
    // unreadable content.
    if (package.encrypted(*workbookIndex))
        throw WorkbookError("файл защищён паролем; сохраните его без пароля");
    XlsxWorkbookXml workbook;
    ParseXml(smallPart(package, *workbookIndex), workbook);
    if (!workbook.found)
        throw WorkbookError("в книге нет ни одного листа");
    XlsxRelations relations;
    if (const std::optional<std::uint64_t> index = package.find("xl/_rels/workbook.xml.rels"))
        ParseXml(smallPart(package, *index), relations);
    const auto target = relations.targets.find(workbook.sheetRelation);
    const std::optional<std::uint64_t> sheetIndex =
        target == relations.targets.end() ? std::nullopt
                                          : package.find(workbookPart(target->second));
    // Reached when the relations part is absent, the sheet's id is not among the relations, or the
    // part it names is not in the package.
    if (!sheetIndex)
        throw WorkbookError(std::string(kDamaged) + ": нет листа «" + workbook.sheetName + "»");
    XlsxBook book;
    book.sheetName = workbook.sheetName;
    book.sheetPart = *sheetIndex;
    // Strings and styles are optional. Without a relation the customary name is tried, and if that
    // is absent too the field stays nullopt, which the caller has to check.
    book.stringsPart =
        package.find(relations.sharedStrings.empty() ? "xl/sharedStrings.xml"
                                                     : workbookPart(relations.sharedStrings));
    book.stylesPart =
        package.find(relations.styles.empty() ? "xl/styles.xml" : workbookPart(relations.styles));
    // Day 0 of the 1904 calendar is 01.01.1904, day 1462 of the usual one.
    book.dayShift = workbook.date1904 ? 1462 : 0;
    return book;
}

// Nothing is cleared beforehand, so an object is meant for one load. With `wanted` the strings go
// into a map under their original index, otherwise into a vector.
void XlsxStrings::load(ZipPackage& package, std::uint64_t part, const std::vector<bool>* wanted) {
    m_filtered = wanted != nullptr;
    std::size_t index = 0;
    // A named std::function, because the reader keeps a reference to it during the parse.
    const std::function<void(std::string &&)> put = [&](std::string&& text) {
        if (!wanted)
            m_all.push_back(std::move(text));
        else if (index < wanted->size() && (*wanted)[index])
            m_some.emplace(index, std::move(text));
        // Advances for skipped strings too: if only string 7 is wanted, it must be stored under 7,
        // not 0.
        ++index;
    };
    XlsxStringsXml reader(put);
    ParsePart(package, part, reader);
}

const std::string* XlsxStrings::get(std::size_t index) const {
    if (!m_filtered)
        return index < m_all.size() ? &m_all[index] : nullptr;
    const auto found = m_some.find(index);
    return found == m_some.end() ? nullptr : &found->second;
}

std::pair<std::string, bool> XlsxStyles::format(std::size_t cellFormat) const {
    // A style number beyond the table gives no format and no date, so the cell stays a plain
    // number instead of failing the book.
    if (cellFormat >= cellFormats.size())
        return {{}, false};
    const std::size_t id = cellFormats[cellFormat];
    const auto it = formats.find(id);
    // Built-in formats usually have no <numFmt> entry, so the code is empty here and IsDateFormat
    // has the id to judge by.
    const std::string code = it == formats.end() ? std::string() : it->second;
    return {code, IsDateFormat(code, id)};
}

XlsxStyles ReadXlsxStyles(std::string_view xml) {
    XlsxStylesXml reader;
    ParseXml(xml, reader);
    // The move is needed: a member of a local object is not moved implicitly on return and would
    // be copied.
    return std::move(reader.styles);
}

SheetCell XlsxCellValue(const XlsxCellXml& cell, const XlsxStrings& strings,
                        const XlsxStyles& styles, double dayShift) {
    // Comes before the test for an empty value, because an inline string keeps its text outside
    // <v> and would be taken for an empty cell.
    if (cell.type == "inlineStr")
        return SheetCell::Text(cell.inlineText);
    // A cell that has only a style, or a formula without a stored result, ends here.
    if (cell.value.empty())
        return {};
    if (cell.type == "s") {
        const std::optional<std::size_t> index = ReadSize(cell.value);
        const std::string* text = index ? strings.get(*index) : nullptr;
        if (!text)
            throw WorkbookError(std::string(kDamaged) + ": нет строки " + cell.value);
        return SheetCell::Text(*text);
    }
    if (cell.type == "str" || cell.type == "e")
        return SheetCell::Text(cell.value);
    // An ISO date names the calendar day itself, so dayShift is not added. One that cannot be read
    // is kept as text.
    if (cell.type == "d") {
        if (const std::optional<double> day = isoDayNumber(cell.value))
            return dateCell(*day);
        return SheetCell::Text(cell.value);
    }
    const std::optional<double> number = ReadDouble(cell.value);
    if (!number)
        throw WorkbookError(std::string(kDamaged) + ": не число «" + cell.value + "»");
    SheetCell value = SheetCell::Number(*number);
    // Returned before the style is looked at, so a date format on a boolean cell cannot turn its 0
    // or 1 into a date.
    if (cell.type == "b")
        return value;
    auto [code, isDate] = styles.format(cell.style);
    value.numberFormat = std::move(code);
    // Only dates are shifted: in a 1904 book the stored day 0 becomes 1462, while an amount in the
    // same book keeps its value.
    if (isDate) {
        value.kind = CellKind::Date;
        value.number += dayShift;
    }
    return value;
}

std::optional<std::pair<std::size_t, std::size_t>> CellPosition(std::string_view reference) {
    std::size_t column = 0;
    std::size_t i = 0;
    // Letters are digits of base 26 running from 1 to 26: "BC" is 2 * 26 + 3 = 55, column 54 from
    // zero. The limit of four letters keeps the number small; a fifth is left to the row number.
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 4; ++i)
        column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
    const std::optional<std::size_t> row = ReadSize(reference.substr(i));
    if (column == 0 || !row || *row == 0)
        return std::nullopt;
    return std::pair{*row - 1, column - 1};
}

void XlsxCellTracker::start(const XmlName& element, const Attributes& attributes) {
    if (element.name == "row") {
        // A row without its number follows the one before.
        const std::string* r = attributes.get("", "r");
        const std::optional<std::size_t> number = r ? ReadSize(*r) : std::nullopt;
        // After a row with r="5" (index 4), a row without a number gets index 5.
        m_row = number && *number > 0 ? *number - 1 : m_nextRow;
        m_nextRow = m_row + 1;
        m_column = 0;
    } else if (element.name == "c") {
        const std::string* r = attributes.get("", "r");
        const std::string* t = attributes.get("", "t");
        const std::string* s = attributes.get("", "s");
        // A fresh cell, so that value, formula and style of the previous <c> do not leak into this
        // one; a missing t leaves the type at "n".
        cell = XlsxCellXml{};
        cell.row = m_row;
        cell.column = m_column;
        // A readable reference overrides the running position; without one the cell takes the next
        // column of the current row.
        if (const auto position = r ? CellPosition(*r) : std::nullopt) {
            cell.row = position->first, cell.column = position->second;
            cell.hasReference = true;
        }
        if (t)
            cell.type = *t;
        cell.hasStyle = s != nullptr;
        cell.style = s ? ReadSize(*s).value_or(0) : 0;
    } else if (element.name == "v") {
        m_inValue = true;
    } else if (element.name == "f") {
        // Only the presence of a formula is noted. Its text is not gathered, since neither text
        // flag is set inside <f>.
        cell.formula = true;
    } else if (element.name == "rPh") {
        ++m_phonetic;
    } else if (element.name == "t") {
        m_inInline = m_phonetic == 0;
    }
}

bool XlsxCellTracker::end(const XmlName& element) {
    if (element.name == "v") {
        m_inValue = false;
    } else if (element.name == "t") {
        m_inInline = false;
    } else if (element.name == "rPh") {
        --m_phonetic;
    } else if (element.name == "c") {
        // Counts on from the cell's real column: after "C2" a cell without a reference is in
        // column 3, that is D.
        m_column = cell.column + 1;
        return true;
    }
    return false;
}

void XlsxCellTracker::text(std::string_view value) {
    if (m_inValue)
        cell.value += value;
    else if (m_inInline)
        cell.inlineText += value;
}

SheetCell OdsCellValue(const OdsCellXml& cell) {
    // No value type means an empty cell, whatever paragraphs were gathered.
    if (cell.valueType.empty())
        return {};
    if (cell.valueType == "date") {
        if (const std::optional<double> day = isoDayNumber(cell.value))
            return dateCell(*day);
        return SheetCell::Text(cell.text);
    }
    if (cell.valueType == "boolean")
        return SheetCell::Number(cell.value == "true" ? 1 : 0);
    // If the number cannot be read, control falls through to the displayed text, as it does for
    // the types not handled here.
    if (cell.valueType == "float" || cell.valueType == "percentage" ||
        cell.valueType == "currency") {
        if (const std::optional<double> number = ReadDouble(cell.value))
            return SheetCell::Number(*number);
    }
    return SheetCell::Text(cell.text);
}

std::size_t RepeatCount(const Attributes& attributes, std::string_view ns, std::string_view name) {
    const std::string* value = attributes.get(ns, name);
    const std::size_t count = value ? ReadSize(*value).value_or(1) : 1;
    // A count of 0 is raised to 1, so an element that is present still takes up its place and the
    // following ones do not move.
    return count == 0 ? 1 : count;
}

void OdsCellGatherer::begin(const Attributes& attributes, bool covered) {
    cell = OdsCellXml{};
    cell.covered = covered;
    cell.repeat = RepeatCount(attributes, "table", "number-columns-repeated");
    const std::string* type = attributes.get("office", "value-type");
    cell.valueType = type ? *type : std::string();
    // The attribute depends on the value type; the first one present is taken, and OdsCellValue
    // interprets it by valueType.
    const std::string* value = attributes.get("office", "value");
    if (!value)
        value = attributes.get("office", "date-value");
    if (!value)
        value = attributes.get("office", "boolean-value");
    cell.value = value ? *value : std::string();
    const std::string* style = attributes.get("table", "style-name");
    cell.styleName = style ? *style : std::string();
    cell.formula = attributes.get("table", "formula") != nullptr;
    m_inText = false;
}

void OdsCellGatherer::start(const XmlName& element, const Attributes& attributes) {
    if (element.ns != "text")
        return;
    if (element.name == "p") {
        // The line break goes between paragraphs, not after them: "a" and "b" give "a\nb", a
        // single paragraph has none.
        if (cell.paragraphs++ > 0)
            cell.text += '\n';
        m_inText = true;
    } else if (element.name == "s") {
        // <text:s> stands for a run of spaces given as a count. The cap of 1024 keeps a huge count
        // from filling the memory.
        cell.text.append(std::min<std::size_t>(RepeatCount(attributes, "text", "c"), 1024), ' ');
    } else if (element.name == "tab") {
        cell.text += '\t';
    } else if (element.name == "line-break") {
        cell.text += '\n';
    }
}

void OdsCellGatherer::end(const XmlName& element) {
    if (element.ns == "text" && element.name == "p")
        m_inText = false;
}

void OdsCellGatherer::text(std::string_view value) {
    // White space between the paragraphs is layout of the XML, not content. Text in spans is kept,
    // since only the end of the paragraph clears the flag.
    if (m_inText)
        cell.text += value;
}

}  // namespace trimelan::documents::workbook
