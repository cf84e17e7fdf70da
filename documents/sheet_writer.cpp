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

std::optional<DocumentError> writeXlsx(const std::string& path, const Sheet& sheet) {
    const auto failure = [&](std::string reason) {
        return DocumentError{path, {}, {}, std::move(reason)};
    };
    const TempFolder folder;
    if (folder.path().empty())
        return failure("не создать временную папку для записи");
    const std::string temporary = folder.path() + "/book.xlsx";
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(folder.path().c_str());
    lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
    if (!workbook)
        return failure("не создать книгу для записи");
    lxw_worksheet* worksheet =
        workbook_add_worksheet(workbook, sheetName(XmlUtf8(sheet.name)).c_str());
    Formats formats(workbook);
    lxw_error error = worksheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Dates need wider columns than the default, or the clerk sees «#####».
    if (error == LXW_NO_ERROR)
        error = worksheet_set_column(worksheet, 1, 3, 12, nullptr);
    for (std::size_t row = 0; row < sheet.rows.size() && error == LXW_NO_ERROR; ++row) {
        const std::vector<SheetCell>& cells = sheet.rows[row];
        for (std::size_t column = 0; column < cells.size() && error == LXW_NO_ERROR; ++column)
            error = writeCell(worksheet, formats, static_cast<lxw_row_t>(row),
                              static_cast<lxw_col_t>(column), cells[column]);
    }
    const lxw_error closed = workbook_close(workbook);
    if (error != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        return failure(std::string("книгу не записать: ") +
                       lxw_strerror(error != LXW_NO_ERROR ? error : closed));
    std::ifstream in(temporary, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof())
        return failure("книгу не записать: временный файл не прочитать");
    if (const std::optional<FileError> written = WriteBytesAtomic(path, bytes))
        return failure(Utf8FromCp1251(FileErrorReason(*written)));
    return std::nullopt;
}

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
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                    out += c;
        }
    }
}

// One line of a cell's text as a text:p. Readers collapse runs of spaces and drop them at either
// end of a paragraph, so such spaces are written as text:s, tabs as text:tab.
void appendParagraph(std::string& out, std::string_view line) {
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
        if (spaces == 1 && next > 0 && end < line.size())
            out += ' ';
        else
            out += "<text:s text:c=\"" + std::to_string(spaces) + "\"/>";
        at = end;
    }
    out += "</text:p>";
}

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
    const long seconds = std::lround((dayNumber - std::floor(dayNumber)) * 86400);
    if (seconds > 0 && seconds < 86400) {
        const auto s = static_cast<unsigned>(seconds);
        text += 'T' + twoDigits(s / 3600) + ':' + twoDigits(s / 60 % 60) + ':' + twoDigits(s % 60);
    }
    return text;
}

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
    if (!std::isfinite(cell.number)) {
        appendTextCell(out, numberText(cell.number));
        return;
    }
    const std::string value = numberText(cell.number);
    out += "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\">";
    appendParagraph(out, value);
    out += "</table:table-cell>";
}

constexpr std::string_view kOdsNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\"";

// Dates are shown dd.mm.yyyy (style ce1), and the date columns wide enough for them (co2).
std::string odsContent(const Sheet& sheet) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    out += kOdsNamespaces;
    out +=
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
        "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"";
    appendEscaped(out, sheetName(sheet.name));
    out += "\">";
    const std::size_t columns = std::max<std::size_t>(sheet.columnCount(), 1);
    out += "<table:table-column table:style-name=\"co1\"/>";
    if (columns > 1)
        out += "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"" +
               std::to_string(std::min<std::size_t>(columns - 1, 3)) + "\"/>";
    if (columns > 4)
        out += "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"" +
               std::to_string(columns - 4) + "\"/>";
    // A table holds at least one row, and a row at least one cell.
    if (sheet.rows.empty())
        out += "<table:table-row><table:table-cell/></table:table-row>";
    for (const std::vector<SheetCell>& cells : sheet.rows) {
        out += "<table:table-row>";
        if (cells.empty())
            out += "<table:table-cell/>";
        for (const SheetCell& cell : cells)
            appendCell(out, cell);
        out += "</table:table-row>";
    }
    out += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    return out;
}

std::string odsStyles() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
    out += kOdsNamespaces;
    out += "><office:styles/></office:document-styles>\n";
    return out;
}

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

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

}  // namespace

// The package is built in memory: "mimetype" first and stored, so that a reader can tell the
// format from the file's first bytes.
std::optional<std::string> OdsFromSheet(const Sheet& sheet) {
    const std::pair<const char*, std::string> parts[] = {
        {"mimetype", std::string(kOdsMediaType)},
        {"META-INF/manifest.xml", odsManifest()},
        {"content.xml", odsContent(sheet)},
        {"styles.xml", odsStyles()},
    };
    const SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, nullptr));
    if (!buffer)
        return std::nullopt;
    // The archive takes a reference of its own, so the bytes outlive zip_close().
    zip_source_keep(buffer.get());
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(buffer.get());
        return std::nullopt;
    }
    bool added = true;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            part ? zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) : zip_int64_t{-1};
        if (index < 0) {
            zip_source_free(part);
            added = false;
            break;
        }
        const zip_int32_t method = index == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
            added = false;
            break;
        }
    }
    if (!added) {
        zip_discard(archive);
        return std::nullopt;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return std::nullopt;
    }
    zip_stat_t size;
    zip_stat_init(&size);
    if (zip_source_stat(buffer.get(), &size) != 0 || !(size.valid & ZIP_STAT_SIZE) ||
        zip_source_open(buffer.get()) != 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.size), '\0');
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (read < 0 || static_cast<zip_uint64_t>(read) != size.size)
        return std::nullopt;
    return bytes;
}

namespace {

std::optional<DocumentError> writeOds(const std::string& path, const Sheet& sheet) {
    const std::optional<std::string> bytes = OdsFromSheet(sheet);
    if (!bytes)
        return DocumentError{path, {}, {}, "книгу не записать: не хватило памяти"};
    if (const std::optional<FileError> written = WriteBytesAtomic(path, *bytes))
        return DocumentError{path, {}, {}, Utf8FromCp1251(FileErrorReason(*written))};
    return std::nullopt;
}

}  // namespace

std::optional<DocumentError> WriteSheetFile(const std::string& path, SheetFormat format,
                                            const Sheet& sheet, CsvEncoding encoding) {
    switch (format) {
        case SheetFormat::Xlsx:
            return writeXlsx(path, sheet);
        case SheetFormat::Csv:
            if (const std::optional<FileError> written =
                    WriteBytesAtomic(path, CsvFromSheet(sheet, encoding)))
                return DocumentError{path, {}, {}, Utf8FromCp1251(FileErrorReason(*written))};
            return std::nullopt;
        case SheetFormat::Ods:
            return writeOds(path, sheet);
    }
    return DocumentError{path, {}, {}, "неизвестный формат таблицы"};
}

}  // namespace trimelan::documents
