/*
 * Writes a sheet row by row as .xlsx, .ods or .csv, and builds an .ods package in memory.
 * SheetFileWriter picks a writer by format; its calls go Begin, then Row with rising row numbers,
 * then Finish, and an error from any of them ends the work. The .xlsx and .ods writers build the
 * whole book in a temporary folder and copy it to the target in Finish, while the CSV writer hands
 * its bytes to an AtomicFileWriter and commits at the end. OdsContent produces the sheet's XML for
 * both the .ods file and the in-memory package, and addOdsParts packs it for both.
 */
#include "documents/sheet_writer.h"

#include "documents/print_layout.h"
#include "documents/temp_folder.h"
#include "documents/text_code.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace trimelan::documents {

namespace {

// Spreadsheets count 29.02.1900 as a day; dates before 01.03.1900 (day 61) would be shown a day
// off, and negative day numbers not at all, so those dates are written as text.
constexpr double kFirstSafeDateCell = 61;
constexpr std::string_view kDateFormat = "dd.mm.yyyy";

// The sheet's own name when a workbook may carry it (at most 31 characters, none of []:*?/\,
// no apostrophe at either end), otherwise the default one.
std::string sheetName(const std::string& name) {
    const bool fits = !name.empty() && TextWidth(name) <= 31 &&
                      name.find_first_of("[]:*?/\\") == std::string::npos && name.front() != '\'' &&
                      name.back() != '\'';
    return fits ? name : "Лист1";
}

// Keeps one workbook format for each distinct number format code, so 10000 cells with the code
// 0.00 add one format and not 10000. The pointers belong to the workbook and die with
// workbook_close, so of() must not be called after it.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : m_workbook(workbook) {}

    lxw_format* of(const std::string& code) {
        auto [it, added] = m_formats.try_emplace(code, nullptr);
        if (added) {
            it->second = workbook_add_format(m_workbook);
            format_set_num_format(it->second, code.c_str());
        }
        return it->second;
    }

private:
    lxw_workbook* m_workbook;
    std::map<std::string, lxw_format*> m_formats;
};

lxw_error writeCell(lxw_worksheet* worksheet, Formats& formats, lxw_row_t row, lxw_col_t column,
                    const SheetCell& cell) {
    switch (cell.kind) {
        case CellKind::Text:
            // libxlsxwriter writes the bytes as they are; a file with bytes that are not UTF-8
            // is one that no reader opens.
            return worksheet_write_string(worksheet, row, column, XmlUtf8(cell.text).c_str(),
                                          nullptr);
        case CellKind::Number:
            return worksheet_write_number(
                worksheet, row, column, cell.number,
                cell.numberFormat.empty() || cell.numberFormat == "General"
                    ? nullptr
                    : formats.of(cell.numberFormat));
        case CellKind::Date:
            // Day 61 and later go as numbers with the date format, so that they stay usable in
            // calculations. Day 45, say, goes as date text, and a number that DateOfDayNumber has
            // no date for is left as a bare number.
            if (cell.number >= kFirstSafeDateCell)
                return worksheet_write_number(worksheet, row, column, cell.number,
                                              formats.of(std::string(kDateFormat)));
            if (const std::optional<CalDate> date = DateOfDayNumber(cell.number))
                return worksheet_write_string(worksheet, row, column,
                                              FormatDate(*date).text.c_str(), nullptr);
            return worksheet_write_number(worksheet, row, column, cell.number, nullptr);
        case CellKind::Empty:
            break;
    }
    return LXW_NO_ERROR;
}

// libxlsxwriter in its constant-memory mode: each row goes to its temporary file as it comes.
class XlsxWriter final : public SheetRowWriter {
public:
    explicit XlsxWriter(std::string path) : m_path(std::move(path)) {}
    // The workbook is still open here only when the work stopped before Finish. workbook_close is
    // what frees it, and this runs before m_folder, which holds its temporary files, is destroyed.
    ~XlsxWriter() override {
        if (m_workbook)
            workbook_close(m_workbook);
    }

    std::optional<DocumentError> Begin(const std::string& name, std::size_t) override {
        if (m_folder.path().empty())
            return failure("не создать временную папку для записи");
        m_temporary = m_folder.path() + "/book.xlsx";
        lxw_workbook_options options{};
        // Constant memory keeps only the current row, so cells of a row already passed can no
        // longer be written: rows must come in order. tmpdir sends the library's own temporary
        // file to the same folder; the cast only fits the field's type.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(m_folder.path().c_str());
        m_workbook = workbook_new_opt(m_temporary.c_str(), &options);
        if (!m_workbook)
            return failure("не создать книгу для записи");
        m_worksheet = workbook_add_worksheet(m_workbook, sheetName(XmlUtf8(name)).c_str());
        m_formats.emplace(m_workbook);
        if (!m_worksheet)
            return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
        // Dates need wider columns than the default, or the clerk sees «#####».
        return failed(worksheet_set_column(m_worksheet, 1, 3, 12, nullptr));
    }
    std::optional<DocumentError> Row(std::size_t row,
                                     const std::vector<SheetCell>& cells) override {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (const std::optional<DocumentError> error =
                    failed(writeCell(m_worksheet, *m_formats, static_cast<lxw_row_t>(row),
                                     static_cast<lxw_col_t>(column), cells[column])))
                return error;
        }
        return std::nullopt;
    }
    std::optional<DocumentError> Finish() override {
        // workbook_close assembles the package and frees the workbook even when it fails. The
        // pointer is cleared before the result is looked at, or the destructor would close the
        // same workbook twice.
        const lxw_error closed = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (const std::optional<DocumentError> error = failed(closed))
            return error;
        return commit(m_temporary);
    }

private:
    DocumentError failure(std::string reason) const {
        return DocumentError{m_path, {}, {}, std::move(reason)};
    }
    std::optional<DocumentError> failed(lxw_error error) const {
        if (error == LXW_NO_ERROR)
            return std::nullopt;
        return failure(std::string("книгу не записать: ") + lxw_strerror(error));
    }
    // The only step that touches m_path, taken after the book has been closed whole.
    std::optional<DocumentError> commit(const std::string& temporary) const {
        if (const std::optional<std::string> reason = CopyFileAtomic(temporary, m_path))
            return failure(*reason);
        return std::nullopt;
    }

    std::string m_path;
    TempFolder m_folder;
    std::string m_temporary;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_worksheet = nullptr;
    std::optional<Formats> m_formats;
};

// ---- ods --------------------------------------------------------------------------------------

constexpr std::string_view kOdsMediaType = "application/vnd.oasis.opendocument.spreadsheet";

// Text for XML content and attribute values. Control characters other than tab and line feed,
// U+FFFE and U+FFFF cannot be written in XML 1.0 at all and are left out; bytes that are not
// UTF-8 (a CSV file's that claimed to be) become U+FFFD, so that the file is XML that readers
// take.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : XmlUtf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Without the cast a Cyrillic lead byte such as 0xD0 would be negative where char
                // is signed, and would be dropped as a control character.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                    out += c;
        }
    }
}

// One line of a cell's text as a text:p. Readers collapse runs of spaces and drop them at either
// end of a paragraph, so such spaces are written as text:s, tabs as text:tab.
void appendParagraph(std::string& out, std::string_view line) {
    // For a, two spaces, b and a last space this writes a, text:s with a count of 2, b, and text:s
    // with a count of 1. An empty line still gives an empty paragraph.
    out += "<text:p>";
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t next = line.find_first_of(" \t", at);
        appendEscaped(out, line.substr(at, next - at));
        if (next == std::string_view::npos)
            break;
        if (line[next] == '\t') {
            out += "<text:tab/>";
            at = next + 1;
            continue;
        }
        std::size_t end = line.find_first_not_of(' ', next);
        if (end == std::string_view::npos)
            end = line.size();
        const std::size_t spaces = end - next;
        // A lone space is kept as it is only between other characters: at position 0 or at the end
        // of the line it needs text:s.
        if (spaces == 1 && next > 0 && end < line.size())
            out += ' ';
        else
            out += "<text:s text:c=\"" + std::to_string(spaces) + "\"/>";
        at = end;
    }
    out += "</text:p>";
}

// Each line feed starts a new paragraph, so a text ending in one gets an empty last paragraph. An
// empty text is still a string cell with one empty paragraph. The CR of a CR LF is dropped later
// by appendEscaped.
void appendTextCell(std::string& out, std::string_view text) {
    out += "<table:table-cell office:value-type=\"string\">";
    std::size_t at = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         at = end + 1, end = text.find('\n', at))
        appendParagraph(out, text.substr(at, end - at));
    appendParagraph(out, text.substr(at));
    out += "</table:table-cell>";
}

// The shortest text that reads back as the same double, without the locale's decimal comma.
std::string numberText(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. Infinities and
    // NaN come out as words such as inf, which appendCell keeps out of numeric cells.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string twoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "2001-01-31", with "T08:30:00" when the day number holds a time of day.
std::optional<std::string> isoDate(double dayNumber) {
    const std::optional<CalDate> date = DateOfDayNumber(dayNumber);
    if (!date)
        return std::nullopt;
    std::string text =
        std::to_string(date->Year) + '-' + twoDigits(date->Month) + '-' + twoDigits(date->Day);
    // floor keeps the fraction positive for negative day numbers: -0.25 gives 0.75. For
    // 36922.354166667 the fraction makes 30600 seconds, written as T08:30:00.
    const long seconds = std::lround((dayNumber - std::floor(dayNumber)) * 86400);
    // A fraction that rounds to 0 or to the full 86400 seconds gets no time; the latter would read
    // T24:00:00.
    if (seconds > 0 && seconds < 86400) {
        const auto s = static_cast<unsigned>(seconds);
        text += 'T' + twoDigits(s / 3600) + ':' + twoDigits(s / 60 % 60) + ':' + twoDigits(s % 60);
    }
    return text;
}

// Text, dates and empty cells return from inside the switch; what breaks out of it is written as a
// number. That includes a date cell whose number isoDate cannot turn into a date.
void appendCell(std::string& out, const SheetCell& cell) {
    switch (cell.kind) {
        case CellKind::Text:
            appendTextCell(out, cell.text);
            return;
        case CellKind::Date:
            if (const std::optional<std::string> date = isoDate(cell.number)) {
                out +=
                    "<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" "
                    "office:date-value=\"" +
                    *date + "\">";
                // The date is there to dereference: isoDate returned a value only because the same
                // call gave one.
                appendParagraph(out, FormatDate(*DateOfDayNumber(cell.number)).text);
                out += "</table:table-cell>";
                return;
            }
            break;
        case CellKind::Number:
            break;
        case CellKind::Empty:
            out += "<table:table-cell/>";
            return;
    }
    // An infinity or NaN goes as a text cell, positive infinity as inf, so that office:value gets
    // an ordinary decimal number.
    if (!std::isfinite(cell.number)) {
        appendTextCell(out, numberText(cell.number));
        return;
    }
    const std::string value = numberText(cell.number);
    out += "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\">";
    appendParagraph(out, value);
    out += "</table:table-cell>";
}

// Shared by content.xml and styles.xml. It begins with a space because it directly follows the
// name of the root element, and each user adds the closing bracket itself.
constexpr std::string_view kOdsNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\"";

// Dates are shown dd.mm.yyyy (style ce1), and the date columns wide enough for them (co2).
// Written a row at a time into `out`, which the caller empties as it likes.
class OdsContent {
public:
    explicit OdsContent(std::string& out) : m_out(out) {}

    void begin(const std::string& name, std::size_t columnCount) {
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
        m_out += kOdsNamespaces;
        m_out +=
            "><office:automatic-styles>"
            "<style:style style:name=\"co1\" style:family=\"table-column\">"
            "<style:table-column-properties style:column-width=\"2.3cm\"/></style:style>"
            "<style:style style:name=\"co2\" style:family=\"table-column\">"
            "<style:table-column-properties style:column-width=\"2.8cm\"/></style:style>"
            "<number:date-style style:name=\"N1\">"
            "<number:day number:style=\"long\"/><number:text>.</number:text>"
            "<number:month number:style=\"long\"/><number:text>.</number:text>"
            "<number:year number:style=\"long\"/></number:date-style>"
            "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
            "style:data-style-name=\"N1\"/>"
            "</office:automatic-styles><office:body><office:spreadsheet><table:table "
            "table:name=\"";
        appendEscaped(m_out, sheetName(name));
        m_out += "\">";
        // A sheet without columns still declares one. The groups below add up to the count: 10
        // columns give 1 of co1, 3 of co2 and 6 of co1, while 3 columns give 1 of co1 and 2 of
        // co2.
        const std::size_t columns = std::max<std::size_t>(columnCount, 1);
        m_out += "<table:table-column table:style-name=\"co1\"/>";
        if (columns > 1)
            m_out +=
                "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"" +
                std::to_string(std::min<std::size_t>(columns - 1, 3)) + "\"/>";
        if (columns > 4)
            m_out +=
                "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"" +
                std::to_string(columns - 4) + "\"/>";
    }
    // Rows come in order; the empty ones between them are written too.
    void row(std::size_t index, const std::vector<SheetCell>& cells) {
        // Row 7 after row 3 (m_next is 4) puts 3 empty rows first. min gives 0 for an index below
        // m_next, where the plain unsigned subtraction would wrap round to a huge count.
        emptyRows(index - std::min(index, m_next));
        m_out += "<table:table-row>";
        if (cells.empty())
            m_out += "<table:table-cell/>";
        for (const SheetCell& cell : cells)
            appendCell(m_out, cell);
        m_out += "</table:table-row>";
        m_next = index + 1;
    }
    void finish() {
        // A table holds at least one row, and a row at least one cell.
        if (m_next == 0)
            emptyRows(1);
        m_out += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    }

private:
    // However long the gap, it costs one element: 3 rows become a single row with
    // number-rows-repeated set to 3.
    void emptyRows(std::size_t count) {
        if (count == 0)
            return;
        m_out += count > 1 ? "<table:table-row table:number-rows-repeated=\"" +
                                 std::to_string(count) + "\">"
                           : std::string("<table:table-row>");
        m_out += "<table:table-cell/></table:table-row>";
    }

    std::string& m_out;
    std::size_t m_next = 0;
};

// Builds the whole content.xml in memory for OdsFromSheet. Empty rows at the end of the sheet are
// written too, unlike in WriteSheetFile, which passes over them.
std::string odsContent(const Sheet& sheet) {
    std::string out;
    OdsContent content(out);
    content.begin(sheet.name, sheet.columnCount());
    for (std::size_t row = 0; row < sheet.rows.size(); ++row)
        content.row(row, sheet.rows[row]);
    content.finish();
    return out;
}

std::string odsStyles() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
    out += kOdsNamespaces;
    out += "><office:styles/></office:document-styles>\n";
    return out;
}

// Names the parts other than mimetype and the manifest itself, so a part added to addOdsParts
// needs an entry here as well.
std::string odsManifest() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<manifest:manifest "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
           "manifest:version=\"1.2\">"
           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
           "manifest:media-type=\"" +
           std::string(kOdsMediaType) +
           "\"/>"
           "<manifest:file-entry manifest:full-path=\"content.xml\" "
           "manifest:media-type=\"text/xml\"/>"
           "<manifest:file-entry manifest:full-path=\"styles.xml\" "
           "manifest:media-type=\"text/xml\"/>"
           "</manifest:manifest>\n";
}

// The parts of an .ods package: "mimetype" first and stored, so that a reader can tell the
// format from the file's first bytes; `content` is the content.xml's source.
bool addOdsParts(zip_t* archive, zip_source_t* content, const std::string& manifest,
                 const std::string& styles) {
    // The buffer sources refer to the bytes without copying them, and libzip reads them in
    // zip_close, so the callers must keep the manifest, the styles and the content alive until
    // then.
    const std::pair<const char*, zip_source_t*> parts[] = {
        {"mimetype", zip_source_buffer(archive, kOdsMediaType.data(), kOdsMediaType.size(), 0)},
        {"META-INF/manifest.xml", zip_source_buffer(archive, manifest.data(), manifest.size(), 0)},
        {"content.xml", content},
        {"styles.xml", zip_source_buffer(archive, styles.data(), styles.size(), 0)},
    };
    bool added = true;
    for (const auto& [name, part] : parts) {
        // After the first failure nothing more is added, but the loop goes on, because a source
        // not taken by zip_file_add is still ours to free. A null content takes the same path, and
        // zip_source_free accepts null.
        const zip_int64_t index =
            added && part ? zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) : zip_int64_t{-1};
        if (index < 0) {
            zip_source_free(part);
            added = false;
            continue;
        }
        // The archive is new, so index 0 is mimetype, the first of the parts; another order would
        // store the wrong one.
        const zip_int32_t method = index == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // content.xml, the sheet, at a fast level of deflate, as the edited sheet of a workbook.
        const zip_uint32_t level = std::string_view(name) == "content.xml" ? 3 : 0;
        added =
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, level) == 0;
    }
    return added;
}

// content.xml goes to a temporary file as it is written, and is packed from there.
class OdsWriter final : public SheetRowWriter {
public:
    // m_content writes into m_buffer by reference and flush empties it, so the two must stay in
    // the same object.
    explicit OdsWriter(std::string path) : m_path(std::move(path)), m_content(m_buffer) {}

    std::optional<DocumentError> Begin(const std::string& name, std::size_t columns) override {
        if (m_folder.path().empty())
            return failure("не создать временную папку для записи");
        m_file.open(m_folder.path() + "/content.xml", std::ios::binary);
        if (!m_file)
            return failure("не создать временный файл для записи");
        m_content.begin(name, columns);
        return flush(false);
    }
    std::optional<DocumentError> Row(std::size_t row,
                                     const std::vector<SheetCell>& cells) override {
        m_content.row(row, cells);
        return flush(false);
    }
    std::optional<DocumentError> Finish() override {
        m_content.finish();
        if (const std::optional<DocumentError> error = flush(true))
            return error;
        // Closing writes out what the stream still holds, so a full disk may show only now; hence
        // the state is checked afterwards. The file must also be complete before libzip reads it.
        m_file.close();
        if (!m_file)
            return failure("книгу не записать во временный файл");
        const std::string package = m_folder.path() + "/book.ods";
        int code = 0;
        zip_t* archive = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            return failure("книгу не записать во временный файл");
        const std::string manifest = odsManifest();
        const std::string styles = odsStyles();
        const std::string contentPath = m_folder.path() + "/content.xml";
        // The length -1 takes the file to its end. It is read during zip_close, so the temporary
        // file has to be there until then. If either step fails the archive still exists, and
        // zip_discard frees it without writing.
        if (!addOdsParts(archive, zip_source_file(archive, contentPath.c_str(), 0, -1), manifest,
                         styles) ||
            zip_close(archive) != 0) {
            zip_discard(archive);
            return failure("книгу не записать во временный файл");
        }
        if (const std::optional<std::string> reason = CopyFileAtomic(package, m_path))
            return failure(*reason);
        return std::nullopt;
    }

private:
    DocumentError failure(std::string reason) const {
        return DocumentError{m_path, {}, {}, std::move(reason)};
    }
    // Writes once 1 MiB (1048576 bytes) has gathered, or whatever there is when `all` is set. A
    // stream that failed stays failed, so a later write reports it again.
    std::optional<DocumentError> flush(bool all) {
        if (!all && m_buffer.size() < (std::size_t{1} << 20))
            return std::nullopt;
        m_file.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
        if (!m_file)
            return failure("книгу не записать во временный файл");
        return std::nullopt;
    }

    std::string m_path;
    TempFolder m_folder;
    std::ofstream m_file;
    std::string m_buffer;
    OdsContent m_content;
};

// An old binary workbook is not written: the book is saved as .xlsx.
class XlsRefused final : public SheetRowWriter {
public:
    explicit XlsRefused(std::string path) : m_path(std::move(path)) {}
    std::optional<DocumentError> Begin(const std::string&, std::size_t) override {
        return DocumentError{
            m_path, {}, {}, "в старом формате .xls не записать: сохраните в .xlsx"};
    }
    // Row and Finish have nothing to do: WriteSheetFile stops at the error from Begin.
    std::optional<DocumentError> Row(std::size_t, const std::vector<SheetCell>&) override {
        return std::nullopt;
    }
    std::optional<DocumentError> Finish() override { return std::nullopt; }

private:
    std::string m_path;
};

// CSV goes straight into the file's temporary file.
class CsvWriter final : public SheetRowWriter {
public:
    // path has been moved from by the time m_writer is made, so m_writer takes m_path. This relies
    // on m_path being declared before m_writer, as members are initialised in order of
    // declaration.
    CsvWriter(std::string path, CsvEncoding encoding)
        : m_path(std::move(path)), m_writer(m_path), m_encoding(encoding) {}

    std::optional<DocumentError> Begin(const std::string&, std::size_t columns) override {
        m_columns = columns;
        if (const std::optional<FileError> error = m_writer.Open())
            return failure(*error);
        // The mark must be the first thing in the buffer. Nothing is flushed here, so a sheet
        // without rows sends it in Finish.
        if (m_encoding == CsvEncoding::Utf8WithBom)
            m_buffer += CsvByteOrderMark;
        return std::nullopt;
    }
    std::optional<DocumentError> Row(std::size_t row,
                                     const std::vector<SheetCell>& cells) override {
        // Rows that were passed over are written as empty ones, so that the later ones keep their
        // numbers: before row 5 after row 2, rows 3 and 4 are filled in.
        for (; m_next < row; ++m_next)
            AppendCsvRow(m_buffer, {}, m_columns, m_encoding);
        // A row longer than the announced width keeps its own: with 4 columns and 6 cells the
        // width passed is 6.
        AppendCsvRow(m_buffer, cells, std::max(m_columns, cells.size()), m_encoding);
        m_next = row + 1;
        return flush(false);
    }
    std::optional<DocumentError> Finish() override {
        if (const std::optional<DocumentError> error = flush(true))
            return error;
        if (const std::optional<FileError> error = m_writer.Commit())
            return failure(*error);
        return std::nullopt;
    }

private:
    // The reason of a file error comes in code page 1251, while the messages written in this code
    // are UTF-8.
    DocumentError failure(const FileError& error) const {
        return DocumentError{m_path, {}, {}, Utf8FromCp1251(FileErrorReason(error))};
    }
    std::optional<DocumentError> flush(bool all) {
        if (!all && m_buffer.size() < (std::size_t{1} << 20))
            return std::nullopt;
        // The buffer is emptied before the error is looked at, so the same bytes are not handed
        // over twice.
        const std::optional<FileError> error = m_writer.Write(m_buffer);
        m_buffer.clear();
        if (error)
            return failure(*error);
        return std::nullopt;
    }

    std::string m_path;
    AtomicFileWriter m_writer;
    CsvEncoding m_encoding;
    std::size_t m_columns = 0;
    std::size_t m_next = 0;
    std::string m_buffer;
};

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

}  // namespace

// Returns the package's bytes, or nullopt when a libzip step fails. The archive is written into a
// memory source that starts empty and is read back from it after closing.
std::optional<std::string> OdsFromSheet(const Sheet& sheet) {
    const std::string content = odsContent(sheet);
    const std::string manifest = odsManifest();
    const std::string styles = odsStyles();
    const SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, nullptr));
    if (!buffer)
        return std::nullopt;
    // The archive takes a reference of its own, so the bytes outlive zip_close().
    zip_source_keep(buffer.get());
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
    if (!archive) {
        // A failed open does not take over the source, so the extra reference is dropped here and
        // the handle drops its own.
        zip_source_free(buffer.get());
        return std::nullopt;
    }
    if (!addOdsParts(archive, zip_source_buffer(archive, content.data(), content.size(), 0),
                     manifest, styles) ||
        zip_close(archive) != 0) {
        zip_discard(archive);
        return std::nullopt;
    }
    zip_stat_t size;
    zip_stat_init(&size);
    // The size field counts only when its bit in valid is set. Reading needs the source opened
    // anew, since zip_close has finished with it.
    if (zip_source_stat(buffer.get(), &size) != 0 || !(size.valid & ZIP_STAT_SIZE) ||
        zip_source_open(buffer.get()) != 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.size), '\0');
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    // A negative result is tested first, as the cast would turn -1 into a huge number. A short
    // read counts as failure, so no cut package is returned.
    if (read < 0 || static_cast<zip_uint64_t>(read) != size.size)
        return std::nullopt;
    return bytes;
}

// The encoding matters only for CSV, which is returned after the switch so that every path gives a
// writer.
std::unique_ptr<SheetRowWriter> SheetFileWriter(const std::string& path, SheetFormat format,
                                                CsvEncoding encoding) {
    switch (format) {
        case SheetFormat::Xlsx:
            return std::make_unique<XlsxWriter>(path);
        case SheetFormat::Ods:
            return std::make_unique<OdsWriter>(path);
        case SheetFormat::Xls:
            return std::make_unique<XlsRefused>(path);
        case SheetFormat::Csv:
            break;
    }
    return std::make_unique<CsvWriter>(path, encoding);
}

std::optional<DocumentError> WriteSheetFile(const std::string& path, SheetFormat format,
                                            const Sheet& sheet, CsvEncoding encoding) {
    // On an early return the writer is destroyed without Finish, the step that puts the new file
    // in place.
    const std::unique_ptr<SheetRowWriter> writer = SheetFileWriter(path, format, encoding);
    if (std::optional<DocumentError> error = writer->Begin(sheet.name, sheet.columnCount()))
        return error;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        // Only rows without any cells are skipped; the writers restore places from the row number.
        // When rows 0 and 3 of 6 hold cells, rows 1 and 2 come out empty, and 4 and 5 are not
        // written.
        if (sheet.rows[row].empty())
            continue;
        if (std::optional<DocumentError> error = writer->Row(row, sheet.rows[row]))
            return error;
    }
    return writer->Finish();
}

}  // namespace trimelan::documents
