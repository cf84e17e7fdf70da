/*
 * Turns the bytes of an .xlsx or .ods package into a Sheet with the first sheet of the book, or
 * into a reason as text. Package unpacks a named part after checking its declared size, parseXml
 * runs expat over it, and ExpatAdapter passes tags and gathered text to a small reader made for
 * that part. For .xlsx the order counts: shared strings and styles must be parsed before the cells
 * that refer to them, while .ods needs content.xml alone. Both formats put their cells through
 * SheetBuilder, which applies the limits. Failures travel as exceptions until the last guarded
 * turns them into text.
 */
#include "documents/workbook_reader.h"

#include "documents/sheet_reader.h"

#include <expat.h>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace trimelan::documents {

namespace {

// A sheet of the clerk's cases is far smaller. Limits keep a stray cell at a sheet's far corner,
// or a row repeated a million times, from building a huge sheet of empty cells.
constexpr std::size_t kMaxRows = 1'000'000;
// Columns past this are dropped, not refused: AMJ, index 1023, is the last one kept.
constexpr std::size_t kMaxColumns = 1'024;
// The two limits above still leave room for about a billion cells, so filled cells have a limit of
// their own, and passing it fails the read.
constexpr std::size_t kMaxCells = 4'000'000;

constexpr std::string_view kDamaged = "файл повреждён";
// A part of a workbook unpacked: the sheet of a 64 MB file may be that large, a lie in a damaged
// file's directory (4 GB) is refused.
constexpr std::uint64_t kMaxPartBytes = 256u << 20;

// Reading failed; what() is the reason for the clerk.
struct WorkbookError : std::exception {
    explicit WorkbookError(std::string text) : reason(std::move(text)) {}
    // The pointer leads into reason and is good only while the exception lives, so the text is
    // copied out where it is caught.
    const char* what() const noexcept override { return reason.c_str(); }
    std::string reason;
};

// The sizes the package declares for each entry, by name. liborcus allocates what an entry
// declares before it reads it, so a damaged or hostile size must be refused first. Empty when the
// directory cannot be found (liborcus then fails on its own).
std::map<std::string, std::uint64_t, std::less<>> declaredSizes(std::string_view zip) {
    // ZIP numbers are little-endian. Neither this nor u32 checks bounds: whoever calls them must
    // first make sure that the bytes are there.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::map<std::string, std::uint64_t, std::less<>> sizes;
    constexpr std::size_t kEndRecord = 22;
    if (zip.size() < kEndRecord)
        return sizes;
    // The end record sits in the last 22 bytes plus a comment of at most 65535.
    std::size_t end = zip.size() - kEndRecord;
    // A file of 100 bytes is searched from offset 78 down to 0; one longer than 65557 bytes only
    // over the last 65536 possible places.
    const std::size_t lowest = zip.size() > kEndRecord + 65535 ? end - 65535 : 0;
    while (u32(end) != 0x06054b50) {
        if (end == lowest)
            return sizes;
        --end;
    }
    const std::size_t entries = u16(end + 10);
    std::size_t at = u32(end + 16);
    for (std::size_t i = 0; i < entries; ++i) {
        constexpr std::size_t kHeader = 46;
        // The offset comes from the file, so it is compared with the size before the subtraction,
        // which would wrap round otherwise. A bad entry ends the walk but keeps the sizes found so
        // far; part() then refuses an entry whose size is not known.
        if (at > zip.size() || zip.size() - at < kHeader || u32(at) != 0x02014b50)
            break;
        const std::size_t nameSize = u16(at + 28);
        // The 46 fixed bytes are followed by the name, an extra field and a comment, whose lengths
        // stand at 28, 30 and 32. All three must be stepped over to reach the next entry.
        const std::size_t skip = kHeader + nameSize + u16(at + 30) + u16(at + 32);
        if (zip.size() - at < skip)
            break;
        // liborcus allocates by the entry's local header as well as by the directory, for the
        // packed bytes as for the unpacked: the largest of the four sizes counts.
        std::uint64_t size = std::max(u32(at + 20), u32(at + 24));
        const std::size_t local = u32(at + 42);
        // An entry whose local header cannot be found gets the largest size there is, so that
        // part() refuses it by the same comparison as one that is too big.
        if (local <= zip.size() && zip.size() - local >= 30 && u32(local) == 0x04034b50)
            size = std::max<std::uint64_t>({size, u32(local + 18), u32(local + 22)});
        else
            size = std::numeric_limits<std::uint64_t>::max();
        sizes[std::string(zip.substr(at + kHeader, nameSize))] = size;
        at += skip;
    }
    return sizes;
}

class Package {
public:
    explicit Package(std::string_view bytes)
        : m_sizes(declaredSizes(bytes)),
          m_stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
          m_archive(&m_stream) {
        m_archive.load();
    }

    // Tells a part that is absent from one that cannot be had. Absence gives nullopt, which the
    // caller may accept, as for styles; a part that is listed but has no known size, declares too
    // much or does not unpack throws.
    std::optional<std::string> part(std::string_view name) const {
        std::vector<unsigned char> buffer;
        for (std::size_t i = 0; i < m_archive.get_file_entry_count(); ++i) {
            if (m_archive.get_file_entry_name(i) != name)
                continue;
            const auto size = m_sizes.find(name);
            if (size == m_sizes.end())
                throw WorkbookError(std::string(kDamaged));
            if (size->second > kMaxPartBytes)
                throw WorkbookError("часть книги «" + std::string(name) + "» больше 256 МБ");
            if (!m_archive.read_file_entry(name, buffer))
                throw WorkbookError(std::string(kDamaged));
            return std::string(buffer.begin(), buffer.end());
        }
        return std::nullopt;
    }

private:
    std::map<std::string, std::uint64_t, std::less<>> m_sizes;
    // The archive is given the address of this stream, so the stream must stay declared before it:
    // built first, destroyed last. The stream is given the caller's bytes by pointer, so they must
    // outlive the package.
    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_archive;
};

// A name as the part writes it, split at its first ':' into the namespace prefix and the local
// name: the readers know the prefixes that the formats' writers use.
struct XmlName {
    std::string_view ns;
    std::string_view name;
};

// "table:table-row" gives "table" and "table-row". A name without a colon gets an empty prefix,
// which is how the .xlsx readers ask for plain attributes. Both halves are views into the argument
// and last no longer than it.
XmlName splitName(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {{}, qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// The attributes of the element being started, their values decoded.
class Attributes {
public:
    // expat's list: name, value, name, value, ..., nullptr.
    void assign(const XML_Char** attributes) {
        m_items.clear();
        // Names and values alternate, hence the step of two. Values are copied while names stay
        // views, so get() may be used only until the start callback returns.
        for (const XML_Char** a = attributes; *a; a += 2)
            m_items.push_back({splitName(a[0]), a[1]});
    }
    // The value of ns:name; nullptr when the element has none.
    const std::string* get(std::string_view ns, std::string_view name) const {
        // The pointer handed back leads into m_items and is lost at the next element, so readers
        // copy what they keep.
        for (const Item& item : m_items) {
            if (item.name.name == name && item.name.ns == ns)
                return &item.value;
        }
        return nullptr;
    }

private:
    struct Item {
        XmlName name;  // points into expat's list, which lives while the element starts
        std::string value;
    };
    std::vector<Item> m_items;
};

// Turns expat's callbacks into start(element, attributes), end(element) and text(value) of a
// reader. expat hands a run of text over in pieces (at references, line ends and the ends of its
// buffers), so the pieces are gathered and given once, before the next tag. An exception of the
// reader must not unwind through expat's C frames: it is kept, the parse is stopped, and it is
// thrown again once XML_Parse has returned.
template <typename Reader>
class ExpatAdapter {
public:
    ExpatAdapter(XML_Parser parser, Reader& reader) : m_parser(parser), m_reader(reader) {}

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<ExpatAdapter*>(data);
        self.guarded([&] {
            // The text gathered so far stands before this tag. It has to be handed over before
            // start() changes the reader's flags, which still tell where that text belongs.
            self.giveText();
            self.m_attributes.assign(attributes);
            self.m_reader.start(splitName(name), self.m_attributes);
            ++self.m_depth;
        });
    }

    static void XMLCALL onEnd(void* data, const XML_Char* name) {
        auto& self = *static_cast<ExpatAdapter*>(data);
        self.guarded([&] {
            self.giveText();
            self.m_reader.end(splitName(name));
            // The part is whole once its root element ends; what trails it is not read.
            if (--self.m_depth == 0) {
                // Stopping the parser makes XML_Parse return an error status; this flag is how
                // finish() tells a completed part from malformed XML.
                self.m_done = true;
                XML_StopParser(self.m_parser, XML_FALSE);
            }
        });
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int size) {
        auto& self = *static_cast<ExpatAdapter*>(data);
        // expat's text has no terminating zero, so its length must be passed along.
        self.guarded([&] { self.m_text.append(text, static_cast<std::size_t>(size)); });
    }

    // After XML_Parse: the reader's exception, or the damaged reason for malformed XML.
    void finish(XML_Status status) const {
        // Must come before the status test: a parse stopped for an exception has an error status
        // too, and the exact reason would be lost behind the general one.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_done && status != XML_STATUS_OK)
            throw WorkbookError(std::string(kDamaged));
    }

private:
    template <typename Call>
    void guarded(Call call) {
        // expat may still call a handler after XML_StopParser.
        if (m_failure || m_done)
            return;
        try {
            call();
        } catch (...) {
            // Keeps an exception of any type, so that std::bad_alloc is still told apart from
            // damage when it is thrown again.
            m_failure = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    // A reader gets no call for an empty run. Should text() throw, the run stays uncleared, which
    // does no harm: guarded lets no later callback through.
    void giveText() {
        if (m_text.empty())
            return;
        m_reader.text(m_text);
        m_text.clear();
    }

    XML_Parser m_parser;
    Reader& m_reader;
    Attributes m_attributes;
    std::string m_text;
    // Elements open at the moment; it comes back to 0 only when the root element ends.
    int m_depth = 0;
    bool m_done = false;  // the root element has ended
    std::exception_ptr m_failure;
};

// XML_Parser is a pointer to XML_ParserStruct, so a unique_ptr with this deleter can own it and
// frees it also when finish() throws.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// expat rejects what cannot be XML, an undecodable character reference among it, with an error
// rather than a crash; an internal entity that expands beyond measure is refused by it as well.
template <typename Reader>
void parseXml(const std::string& xml, Reader& reader) {
    // With nullptr the encoding is taken from the part itself. expat hands over UTF-8 in any case,
    // so the readers need no conversion.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw std::bad_alloc();
    ExpatAdapter<Reader> adapter(parser.get(), reader);
    // expat keeps this address and gives it back as the data of each callback, so the adapter must
    // stay in place until the last XML_Parse has returned.
    XML_SetUserData(parser.get(), &adapter);
    XML_SetElementHandler(parser.get(), ExpatAdapter<Reader>::onStart, ExpatAdapter<Reader>::onEnd);
    XML_SetCharacterDataHandler(parser.get(), ExpatAdapter<Reader>::onText);
    // expat copies what it is given into a buffer of its own: given in pieces of 1 MB, that stays
    // small.
    constexpr std::size_t kPiece = 1 << 20;
    XML_Status status = XML_STATUS_OK;
    // The loop also ends on an error status, which includes the adapter's own stop at the root's
    // end.
    for (std::size_t at = 0; status == XML_STATUS_OK;) {
        const std::size_t size = std::min(kPiece, xml.size() - at);
        // A part of 2.5 MB goes in as 1, 1 and 0.5 MB, and only the last piece is marked final,
        // which makes expat check that the document is complete. An empty part is still parsed
        // once, with size 0, so that it fails as malformed and does not pass unnoticed.
        const bool last = at + size == xml.size();
        status = XML_Parse(parser.get(), xml.data() + at, static_cast<int>(size),
                           last ? XML_TRUE : XML_FALSE);
        at += size;
        if (last)
            break;
    }
    adapter.finish(status);
}

// The readers' callbacks that most of them leave empty.
struct XmlReader {
    // These are not virtual. The adapter knows the exact type of its reader, so a function of the
    // same name in the reader hides the empty one at compile time; a call through a reference to
    // XmlReader would reach the empty one.
    void start(const XmlName&, const Attributes&) {}
    void end(const XmlName&) {}
    void text(std::string_view) {}
};

// The whole text must be one number: "", " 12", "-1", "12a" and a value too large for size_t all
// give nullopt.
std::optional<std::size_t> readSize(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// from_chars takes no notice of the locale: "1.5e3" is 1500 under any settings, and "1,5" fails
// because its tail is left unread. It does accept "inf" and "nan", which isfinite turns away.
std::optional<double> readDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "2001-01-31" or "2001-01-31T12:00:00" as a day number; nullopt for anything else.
std::optional<double> isoDayNumber(std::string_view text) {
    // The length test comes first, as the indexing and the slices below rely on ten characters
    // being there.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::optional<std::size_t> year = readSize(text.substr(0, 4));
    const std::optional<std::size_t> month = readSize(text.substr(5, 2));
    const std::optional<std::size_t> day = readSize(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    // The casts lose nothing: four digits make at most 9999, two at most 99.
    const std::optional<std::int64_t> number = DayNumberOfDate(
        CalDate{static_cast<std::uint16_t>(*day), static_cast<std::uint16_t>(*month),
                static_cast<std::uint16_t>(*year)});
    if (!number)
        return std::nullopt;
    double fraction = 0;
    // "T12:00:00" gives 43200 / 86400 = 0.5 of a day. A time that is shorter or not made of digits
    // leaves the fraction at 0, and the date still counts.
    if (text.size() >= 19 && text[10] == 'T') {
        const std::optional<std::size_t> hours = readSize(text.substr(11, 2));
        const std::optional<std::size_t> minutes = readSize(text.substr(14, 2));
        const std::optional<std::size_t> seconds = readSize(text.substr(17, 2));
        if (hours && minutes && seconds)
            fraction = static_cast<double>(*hours * 3600 + *minutes * 60 + *seconds) / 86400;
    }
    return static_cast<double>(*number) + fraction;
}

// Puts cells into the sheet within the limits.
class SheetBuilder {
public:
    explicit SheetBuilder(Sheet& sheet) : m_sheet(sheet) {}

    // Empty cells and cells outside the limits are dropped without an error and are not counted,
    // so a sheet with a stray far cell can still be read.
    void put(std::size_t row, std::size_t column, SheetCell cell) {
        if (row >= kMaxRows || column >= kMaxColumns || cell.kind == CellKind::Empty)
            return;
        // The count is raised before the test: cell number 4 000 000 is still stored, and the next
        // one throws.
        if (++m_cells > kMaxCells)
            throw WorkbookError("в листе больше 4 000 000 ячеек");
        m_sheet.setCell(row, column, std::move(cell));
    }

private:
    Sheet& m_sheet;
    std::size_t m_cells = 0;
};

// ---- xlsx -------------------------------------------------------------------------------------

struct XlsxWorkbook : XmlReader {
    std::string sheetName;
    std::string sheetRelation;
    bool found = false;
    bool date1904 = false;

    void start(const XmlName& element, const Attributes& attributes) {
        if (element.name == "workbookPr") {
            // The flag may be written as "1" or "true"; when it is absent the usual calendar
            // holds.
            const std::string* value = attributes.get("", "date1904");
            date1904 = value && (*value == "1" || *value == "true");
        } else if (element.name == "sheet" && !found) {
            const std::string* name = attributes.get("", "name");
            const std::string* id = attributes.get("r", "id");
            // A sheet element without r:id leaves this false, so the next one gets its turn and
            // overwrites the name. After the first with an id, the rest are passed over.
            found = id != nullptr;
            sheetName = name ? *name : std::string();
            sheetRelation = id ? *id : std::string();
        }
    }
};

// Ties the r:id that the workbook gives for a sheet to the part that holds its cells, and finds
// the shared strings by the type of their relationship.
struct XlsxRelations : XmlReader {
    std::map<std::string, std::string> targets;  // by id
    std::string sharedStrings;

    void start(const XmlName& element, const Attributes& attributes) {
        const std::string* id = attributes.get("", "Id");
        const std::string* target = attributes.get("", "Target");
        const std::string* type = attributes.get("", "Type");
        if (element.name != "Relationship" || !id || !target)
            return;
        targets[*id] = *target;
        // The type is a URI whose beginning differs between the transitional and the strict form
        // of the format, so only its end is compared.
        if (type && type->ends_with("/sharedStrings"))
            sharedStrings = *target;
    }
};

// A part named by a relationship of xl/workbook.xml: relative to xl/, or absolute.
std::string workbookPart(std::string_view target) {
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml", since entries of the package are named without a leading slash.
    if (target.starts_with('/'))
        return std::string(target.substr(1));
    return "xl/" + std::string(target);
}

// Cells refer to these strings by their place in the list, counted from 0. Each si must therefore
// add exactly one string, even an empty one, or all later references would shift.
struct XlsxSharedStrings : XmlReader {
    std::vector<std::string> strings;
    std::string current;
    // Keeps out the white space that stands between the tags of an indented part.
    bool inText = false;
    int phonetic = 0;  // inside <rPh>: a reading aid, not the text

    void start(const XmlName& element, const Attributes&) {
        if (element.name == "si")
            current.clear();
        else if (element.name == "rPh")
            ++phonetic;
        else if (element.name == "t")
            inText = phonetic == 0;
    }
    void end(const XmlName& element) {
        // A string with mixed formatting has several t elements in one si; they are joined because
        // current is cleared only when an si starts. That clearing also gives the moved-from
        // string a known value again.
        if (element.name == "si")
            strings.push_back(std::move(current));
        else if (element.name == "rPh")
            --phonetic;
        else if (element.name == "t")
            inText = false;
    }
    void text(std::string_view value) {
        if (inText)
            current += value;
    }
};

// Resolves a cell's style in two steps: its number is an index into cellXfs, and the entry there
// names a numFmtId, under which the format code is kept. With s="2", cellFormats[2] might be 164
// and formats[164] "dd.mm.yyyy".
struct XlsxStyles : XmlReader {
    std::map<std::size_t, std::string> formats;  // by numFmtId
    std::vector<std::size_t> cellFormats;        // numFmtId of each cell format
    bool inCellFormats = false;

    void start(const XmlName& element, const Attributes& attributes) {
        const std::string* id = attributes.get("", "numFmtId");
        const std::size_t formatId = id ? readSize(*id).value_or(0) : 0;
        if (element.name == "cellXfs") {
            // xf elements stand in cellStyleXfs too. Taking those in would shift the indexes that
            // cells use, so only the ones inside cellXfs are counted.
            inCellFormats = true;
        } else if (element.name == "numFmt" && id) {
            const std::string* code = attributes.get("", "formatCode");
            formats[formatId] = code ? *code : std::string();
        } else if (element.name == "xf" && inCellFormats) {
            // An xf without a numFmtId still takes its place in the list, with id 0, so that those
            // after it keep their indexes.
            cellFormats.push_back(formatId);
        }
    }
    void end(const XmlName& element) {
        if (element.name == "cellXfs")
            inCellFormats = false;
    }

    // The format code of a cell format and whether it shows a date.
    std::pair<std::string, bool> format(std::size_t cellFormat) const {
        // A style number past the end of the list, or a book without styles, leaves a plain number
        // with no format.
        if (cellFormat >= cellFormats.size())
            return {{}, false};
        const std::size_t id = cellFormats[cellFormat];
        const auto it = formats.find(id);
        // Built-in formats have an id but usually no numFmt element. Their code stays empty here,
        // which is why IsDateFormat is given the id as well.
        const std::string code = it == formats.end() ? std::string() : it->second;
        return {code, IsDateFormat(code, id)};
    }
};

// "BC12" as row 11, column 54.
std::optional<std::pair<std::size_t, std::size_t>> cellPosition(std::string_view reference) {
    std::size_t column = 0;
    std::size_t i = 0;
    // Letters count as digits from 1 to 26: BC is 2 * 26 + 3 = 55, and one less is column 54. At
    // most four are taken, so the sum stays small; a fifth is left to readSize, which fails on it,
    // as it does on "$" or small letters.
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 4; ++i)
        column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
    const std::optional<std::size_t> row = readSize(reference.substr(i));
    if (column == 0 || !row || *row == 0)
        return std::nullopt;
    return std::pair{*row - 1, column - 1};
}

// Builds one cell at a time from a stream of tags: the start of c notes the place, type and style,
// text() gathers the value, and the end of c turns all this into a SheetCell and stores it. The
// strings and styles are held by reference, so they must be complete before the parse and outlive
// it.
class XlsxSheet : public XmlReader {
public:
    XlsxSheet(Sheet& sheet, const std::vector<std::string>& strings, const XlsxStyles& styles,
              double dayShift)
        : m_builder(sheet), m_strings(strings), m_styles(styles), m_dayShift(dayShift) {}

    void start(const XmlName& element, const Attributes& attributes) {
        if (element.name == "row") {
            // A row without its number follows the one before.
            const std::string* r = attributes.get("", "r");
            const std::optional<std::size_t> number = r ? readSize(*r) : std::nullopt;
            // Row numbers count from 1 in the file and from 0 here. m_nextRow is kept apart from
            // m_row so that a first row without a number becomes row 0.
            m_row = number && *number > 0 ? *number - 1 : m_nextRow;
            m_nextRow = m_row + 1;
            m_column = 0;
        } else if (element.name == "c") {
            const std::string* r = attributes.get("", "r");
            const std::string* t = attributes.get("", "t");
            const std::string* s = attributes.get("", "s");
            m_cellRow = m_row;
            m_cellColumn = m_column;
            // A cell's own reference wins over its place in the row. A cell without one stands to
            // the right of the cell before: after C3 it goes to column 3, which is D.
            if (const auto position = r ? cellPosition(*r) : std::nullopt)
                m_cellRow = position->first, m_cellColumn = position->second;
            // A missing type means a number, and a missing style means style 0.
            m_type = t ? *t : "n";
            m_style = s ? readSize(*s).value_or(0) : 0;
            // Clearing both texts keeps a cell that has only a style from taking over the value of
            // the cell before it.
            m_value.clear();
            m_inline.clear();
        } else if (element.name == "v") {
            m_inValue = true;
        } else if (element.name == "rPh") {
            ++m_phonetic;
        } else if (element.name == "t") {
            m_inInline = m_phonetic == 0;
        }
    }
    void end(const XmlName& element) {
        if (element.name == "v") {
            m_inValue = false;
        } else if (element.name == "t") {
            m_inInline = false;
        } else if (element.name == "rPh") {
            --m_phonetic;
        } else if (element.name == "c") {
            m_builder.put(m_cellRow, m_cellColumn, value());
            // Counted from where the cell really stood, so that gaps between references are kept.
            m_column = m_cellColumn + 1;
        }
    }
    void text(std::string_view value) {
        // Other text inside a cell, such as the formula in f, matches neither flag and is dropped;
        // the result stored beside the formula is what is read.
        if (m_inValue)
            m_value += value;
        else if (m_inInline)
            m_inline += value;
    }

private:
    SheetCell value() const {
        // Inline text comes in t and leaves m_value empty, so this test must stand before the next
        // one, which makes a cell without a value Empty and so lets put() drop it.
        if (m_type == "inlineStr")
            return SheetCell::Text(m_inline);
        if (m_value.empty())
            return {};
        if (m_type == "s") {
            const std::optional<std::size_t> index = readSize(m_value);
            // A reference to a string that does not exist fails the whole read, so that no cell is
            // quietly lost or filled with other text.
            if (!index || *index >= m_strings.size())
                throw WorkbookError(std::string(kDamaged) + ": нет строки " + m_value);
            return SheetCell::Text(m_strings[*index]);
        }
        // "str" is the text result of a formula and "e" an error such as #DIV/0!; both are kept as
        // they are written.
        if (m_type == "str" || m_type == "e")
            return SheetCell::Text(m_value);
        if (m_type == "d") {
            // An ISO date names its calendar day itself, so the shift of the 1904 calendar is not
            // added here. A text that is no such date is kept as text.
            if (const std::optional<double> day = isoDayNumber(m_value)) {
                SheetCell cell = SheetCell::Number(*day);
                cell.kind = CellKind::Date;
                return cell;
            }
            return SheetCell::Text(m_value);
        }
        const std::optional<double> number = readDouble(m_value);
        if (!number)
            throw WorkbookError(std::string(kDamaged) + ": не число «" + m_value + "»");
        SheetCell cell = SheetCell::Number(*number);
        // A boolean stays 0 or 1 and takes no number format from its style.
        if (m_type == "b")
            return cell;
        auto [code, isDate] = m_styles.format(m_style);
        cell.numberFormat = std::move(code);
        // Only dates are shifted: in a 1904 book a stored 1 shown as a date becomes 1463, while a
        // 1 shown as an amount stays 1.
        if (isDate) {
            cell.kind = CellKind::Date;
            cell.number += m_dayShift;
        }
        return cell;
    }

    SheetBuilder m_builder;
    const std::vector<std::string>& m_strings;
    const XlsxStyles& m_styles;
    double m_dayShift;
    std::size_t m_row = 0;
    std::size_t m_nextRow = 0;
    std::size_t m_column = 0;
    std::size_t m_cellRow = 0;
    std::size_t m_cellColumn = 0;
    std::string m_type;
    std::size_t m_style = 0;
    std::string m_value;
    std::string m_inline;
    bool m_inValue = false;
    bool m_inInline = false;
    int m_phonetic = 0;
};

// The workbook, the relationship of its first sheet and that sheet's part are required, and the
// lack of any of them throws with its own reason. Shared strings and styles are optional: a book
// of plain numbers can do without both.
Sheet readXlsx(std::string_view bytes) {
    const Package package(bytes);
    XlsxWorkbook workbook;
    const std::optional<std::string> workbookXml = package.part("xl/workbook.xml");
    if (!workbookXml)
        throw WorkbookError("это не книга .xlsx");
    parseXml(*workbookXml, workbook);
    if (!workbook.found)
        throw WorkbookError("в книге нет ни одного листа");
    XlsxRelations relations;
    // Without this part the targets stay empty, and the lookup below reports the sheet as not
    // found.
    if (const std::optional<std::string> xml = package.part("xl/_rels/workbook.xml.rels"))
        parseXml(*xml, relations);
    const auto target = relations.targets.find(workbook.sheetRelation);
    if (target == relations.targets.end())
        throw WorkbookError(std::string(kDamaged) + ": нет листа «" + workbook.sheetName + "»");
    const std::optional<std::string> sheetXml = package.part(workbookPart(target->second));
    if (!sheetXml)
        throw WorkbookError(std::string(kDamaged) + ": нет листа «" + workbook.sheetName + "»");

    XlsxSharedStrings strings;
    const std::string stringsPart = relations.sharedStrings.empty()
                                        ? "xl/sharedStrings.xml"
                                        : workbookPart(relations.sharedStrings);
    // An absent part leaves the list empty, which matters only if a cell refers to a shared
    // string; that cell then throws.
    if (const std::optional<std::string> xml = package.part(stringsPart))
        parseXml(*xml, strings);
    XlsxStyles styles;
    if (const std::optional<std::string> xml = package.part("xl/styles.xml"))
        parseXml(*xml, styles);

    Sheet sheet;
    sheet.name = workbook.sheetName;
    // Day 0 of the 1904 calendar is 01.01.1904, day 1462 of the usual one.
    XlsxSheet cells(sheet, strings.strings, styles, workbook.date1904 ? 1462 : 0);
    parseXml(*sheetXml, cells);
    return sheet;
}

// ---- ods --------------------------------------------------------------------------------------

class OdsContent : public XmlReader {
public:
    // Reads the first table of content.xml. The cells of a row are gathered in m_rowCells and
    // stored only when the row ends, since the repeat count of a row applies to all its cells
    // together.
    explicit OdsContent(Sheet& sheet) : m_sheet(sheet), m_builder(sheet) {}

    bool found() const { return m_done || m_inTable; }

    void start(const XmlName& element, const Attributes& attributes) {
        // The tables after the first still pass through the parser but are ignored.
        if (m_done)
            return;
        // A repeat count that is missing or is no number counts as 1.
        const auto number = [&](std::string_view ns, std::string_view name) {
            const std::string* value = attributes.get(ns, name);
            return value ? readSize(*value).value_or(1) : 1;
        };
        if (element.ns == "table" && element.name == "table" && !m_inTable) {
            m_inTable = true;
            const std::string* name = attributes.get("table", "name");
            m_sheet.name = name ? *name : std::string();
        } else if (!m_inTable) {
            return;
        } else if (element.ns == "table" && element.name == "table-row") {
            m_rowRepeat = number("table", "number-rows-repeated");
            m_column = 0;
            m_rowCells.clear();
        } else if (element.ns == "table" &&
                   (element.name == "table-cell" || element.name == "covered-table-cell")) {
            // A covered cell lies under a merged one. It has to take up its column all the same,
            // or the cells to its right would move left.
            m_cellRepeat = number("table", "number-columns-repeated");
            const std::string* type = attributes.get("office", "value-type");
            m_valueType = type ? *type : std::string();
            // The value is taken from the attribute that goes with its type, as the paragraphs
            // hold it only in the form shown to people, such as "1 234,50".
            const std::string* value = attributes.get("office", "value");
            if (!value)
                value = attributes.get("office", "date-value");
            if (!value)
                value = attributes.get("office", "boolean-value");
            m_value = value ? *value : std::string();
            m_text.clear();
            m_paragraphs = 0;
        } else if (element.ns == "text" && element.name == "p") {
            // The line feed goes before each paragraph but the first, so "a" and "b" give "a\nb"
            // with none at the end.
            if (m_paragraphs++ > 0)
                m_text += '\n';
            m_inText = true;
        } else if (element.ns == "text" && element.name == "s") {
            // A run of spaces is written as one element with a count, because XML readers of the
            // format collapse repeated spaces. The cap keeps a huge count from filling memory.
            m_text.append(std::min<std::size_t>(number("text", "c"), 1024), ' ');
        } else if (element.ns == "text" && element.name == "tab") {
            m_text += '\t';
        } else if (element.ns == "text" && element.name == "line-break") {
            m_text += '\n';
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
            endCell();
        } else if (element.ns == "text" && element.name == "p") {
            m_inText = false;
        }
    }
    void text(std::string_view value) {
        // Text counts only inside a paragraph; the line breaks and indents between tags are no
        // part of a cell.
        if (m_inTable && m_inText)
            m_text += value;
    }

private:
    SheetCell value() const {
        // A cell without a value type is Empty: it stores nothing but still moves the column on.
        if (m_valueType.empty())
            return {};
        if (m_valueType == "date") {
            if (const std::optional<double> day = isoDayNumber(m_value)) {
                SheetCell cell = SheetCell::Number(*day);
                cell.kind = CellKind::Date;
                return cell;
            }
            return SheetCell::Text(m_text);
        }
        if (m_valueType == "boolean")
            return SheetCell::Number(m_value == "true" ? 1 : 0);
        // A number that cannot be read falls through to the text shown in the cell, as do strings
        // and types not named here, such as "time".
        if (m_valueType == "float" || m_valueType == "percentage" || m_valueType == "currency") {
            if (const std::optional<double> number = readDouble(m_value))
                return SheetCell::Number(*number);
        }
        return SheetCell::Text(m_text);
    }

    void endCell() {
        SheetCell cell = value();
        // A value repeated 3 times at column 2 fills columns 2, 3 and 4 and leaves m_column at 5.
        // The count is cut first, since a row often ends in one empty cell repeated up to the
        // sheet's edge.
        const std::size_t repeat = std::min(m_cellRepeat, kMaxColumns);
        if (cell.kind != CellKind::Empty) {
            for (std::size_t k = 0; k < repeat && m_column + k < kMaxColumns; ++k)
                m_rowCells.emplace_back(m_column + k, cell);
        }
        m_column += repeat;
    }

    void endRow() {
        // A repeated row is written out only when it holds something: files end their sheets
        // with a million empty rows.
        const std::size_t repeat =
            m_rowCells.empty() ? m_rowRepeat : std::min(m_rowRepeat, kMaxRows);
        for (std::size_t k = 0; k < repeat && !m_rowCells.empty(); ++k) {
            // put() gets a copy of each cell, because the same row may be stored again in the next
            // round.
            for (const auto& [column, cell] : m_rowCells)
                m_builder.put(m_row + k, column, cell);
        }
        // With 10 rows read, a million empty ones would lead to 1 000 010; the row is held at
        // kMaxRows instead, where put() drops what follows.
        m_row = m_row + repeat > kMaxRows ? kMaxRows : m_row + repeat;
    }

    Sheet& m_sheet;
    SheetBuilder m_builder;
    bool m_inTable = false;
    bool m_done = false;
    bool m_inText = false;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
    std::size_t m_rowRepeat = 1;
    std::size_t m_cellRepeat = 1;
    std::size_t m_paragraphs = 0;
    std::string m_valueType;
    std::string m_value;
    std::string m_text;
    std::vector<std::pair<std::size_t, SheetCell>> m_rowCells;
};

// content.xml is enough, as each cell carries its own value type and dates are written in ISO
// form. Styles are not looked at, so these cells have no number format.
Sheet readOds(std::string_view bytes) {
    const Package package(bytes);
    const std::optional<std::string> content = package.part("content.xml");
    if (!content)
        throw WorkbookError("это не книга .ods");
    Sheet sheet;
    OdsContent cells(sheet);
    parseXml(*content, cells);
    // A package may have a content.xml without any table, as a text document does.
    if (!cells.found())
        throw WorkbookError("в книге нет ни одного листа");
    return sheet;
}

// The exceptions of a read end here. std::bad_alloc must be caught before std::exception, its
// base, or a lack of memory would be reported as a damaged file; other standard exceptions, those
// of liborcus among them, get the general reason.
template <typename Reader>
std::variant<Sheet, std::string> guarded(Reader reader, std::string_view bytes) {
    try {
        return reader(bytes);
    } catch (const WorkbookError& error) {
        return error.reason;
    } catch (const std::bad_alloc&) {
        return std::string("недостаточно памяти");
    } catch (const std::exception&) {
        return std::string(kDamaged);
    }
}

}  // namespace

std::variant<Sheet, std::string> ReadXlsxSheet(std::string_view bytes) {
    return guarded(readXlsx, bytes);
}

std::variant<Sheet, std::string> ReadOdsSheet(std::string_view bytes) {
    return guarded(readOds, bytes);
}

}  // namespace trimelan::documents
