#include "documents/sheet_reader.h"

#include "documents/csv_writer.h"
#include "documents/text_code.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include "documents/workbook_reader.h"
#include "documents/xls_reader.h"

#include <unistd.h>

#include <cerrno>
#include <exception>

namespace trimelan::documents {

namespace {

// A CSV file of the clerk's cases is far smaller; a larger file is not read at all, so a wrong
// file cannot take the memory. A workbook is read as a stream, whatever its size.
constexpr std::size_t kMaxCsvFileSize = 64u << 20;
// The blocks a CSV file is streamed in for a batch.
constexpr std::size_t kCsvBlockBytes = std::size_t{1} << 20;
// Rows and columns kept of a CSV file, as of a workbook's sheet.
constexpr std::size_t kMaxRows = 1'000'000;
constexpr std::size_t kMaxColumns = 1'024;

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kCompoundMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

DocumentError fileError(const std::string& path, std::string reason) {
    return DocumentError{path, {}, {}, std::move(reason)};
}

std::string_view formatName(SheetFormat format) {
    switch (format) {
        case SheetFormat::Xlsx:
            return "xlsx";
        case SheetFormat::Ods:
            return "ods";
        case SheetFormat::Xls:
            return "xls";
        case SheetFormat::Csv:
            break;
    }
    return "csv";
}

// A workbook refused by its first bytes: an old binary one, or no zip package at all.
std::optional<DocumentError> refusedWorkbook(std::string_view start, const std::string& path,
                                             SheetFormat format) {
    if (format == SheetFormat::Xls) {
        if (!start.starts_with(kCompoundMagic))
            return fileError(path, "файл повреждён или это не книга .xls");
        return std::nullopt;
    }
    if (start.starts_with(kCompoundMagic))
        return fileError(path,
                         "файл защищён паролем или сохранён в старом формате .xls; сохраните "
                         "его без пароля в формате .xlsx или .ods");
    if (!start.starts_with(kZipMagic))
        return fileError(path,
                         "файл повреждён или это не файл ." + std::string(formatName(format)));
    return std::nullopt;
}

std::variant<Sheet, DocumentError> readWorkbook(std::string_view bytes, const std::string& path,
                                                SheetFormat format) {
    if (std::optional<DocumentError> refused = refusedWorkbook(bytes, path, format))
        return *refused;
    std::variant<Sheet, std::string> read =
        format == SheetFormat::Xlsx ? ReadXlsxSheet(bytes) : ReadOdsSheet(bytes);
    if (std::string* reason = std::get_if<std::string>(&read))
        return fileError(path, std::move(*reason));
    return std::move(std::get<Sheet>(read));
}

char csvSeparator(std::string_view bytes) {
    bool quoted = false;
    bool comma = false;
    bool tab = false;
    for (const char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            return ';';
        else if (!quoted)
            comma = comma || c == ',', tab = tab || c == '\t';
    }
    return tab ? '\t' : comma ? ',' : ';';
}

// RFC 4180, read leniently: lines may end at CR LF, LF or CR; a quote inside an unquoted field
// is taken as it stands. A quoted field that never closes is an error at its cell. Each line
// that holds a field goes to `sink` as it ends. The bytes come in blocks, cut anywhere.
class CsvParser {
public:
    CsvParser(bool utf8, char separator, const std::string& path, const SheetRowSink& sink)
        : m_utf8(utf8), m_separator(separator), m_path(path), m_sink(sink) {}

    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (m_afterCr) {
                m_afterCr = false;
                if (c == '\n' && !m_quoted)
                    continue;
            }
            if (m_quoted) {
                if (m_quoteSeen) {
                    m_quoteSeen = false;
                    if (c == '"') {
                        m_field += '"';
                        continue;
                    }
                    m_quoted = false;  // the closing quote; c is read as outside quotes
                } else if (c == '"') {
                    m_quoteSeen = true;
                    continue;
                } else {
                    m_field += c;
                    continue;
                }
            }
            if (c == '"' && m_field.empty() && !m_fieldQuoted) {
                m_quoted = true;
                m_fieldQuoted = true;
            } else if (c == m_separator) {
                endField();
            } else if (c == '\r' || c == '\n') {
                m_afterCr = c == '\r';
                endField();
                endRow();
            } else {
                m_field += c;
            }
        }
    }
    std::optional<DocumentError> finish() {
        if (m_quoted && !m_quoteSeen)
            return DocumentError{m_path,
                                 {},
                                 CellName(m_row, m_column),
                                 "кавычка открыта и не закрыта до конца файла"};
        if (!m_field.empty() || m_column > 0 || m_fieldQuoted) {
            endField();
            endRow();
        }
        return std::nullopt;
    }

private:
    void endField() {
        if (m_row < kMaxRows && m_column < kMaxColumns && !m_field.empty()) {
            m_cells.resize(m_column + 1);
            m_cells[m_column] = SheetCell::Text(m_utf8 ? m_field : Utf8FromCp1251(m_field));
        }
        m_field.clear();
        m_fieldQuoted = false;
        m_quoted = false;
        m_quoteSeen = false;
        ++m_column;
    }
    void endRow() {
        if (!m_cells.empty() && m_row < kMaxRows)
            m_sink(m_row, m_cells);
        m_cells.clear();
        ++m_row;
        m_column = 0;
    }

    bool m_utf8;
    char m_separator;
    const std::string& m_path;
    const SheetRowSink& m_sink;
    std::vector<SheetCell> m_cells;
    std::string m_field;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
    bool m_quoted = false;       // inside a quoted field
    bool m_quoteSeen = false;    // a quote inside it, which may close it or double it
    bool m_fieldQuoted = false;  // the field began with a quote
    bool m_afterCr = false;
};

std::optional<DocumentError> csvRows(std::string_view bytes, const std::string& path,
                                     const SheetRowSink& sink) {
    const bool hadBom = bytes.starts_with(CsvByteOrderMark);
    if (hadBom)
        bytes.remove_prefix(CsvByteOrderMark.size());
    CsvParser parser(hadBom || IsValidUtf8(bytes), csvSeparator(bytes), path, sink);
    parser.feed(bytes);
    return parser.finish();
}

std::variant<Sheet, DocumentError> readCsv(std::string_view bytes, const std::string& path) {
    Sheet sheet;
    if (std::optional<DocumentError> error =
            csvRows(bytes, path, [&](std::size_t row, const std::vector<SheetCell>& cells) {
                if (sheet.rows.size() <= row)
                    sheet.rows.resize(row + 1);
                sheet.rows[row] = cells;
            }))
        return std::move(*error);
    return sheet;
}

// Drops what a number format shows literally: "quoted text", \x escapes, [colour] and [$-419]
// sections, so that their letters are not taken for a day or a year.
std::string formatLetters(std::string_view code) {
    std::string letters;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else {
            letters += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return letters;
}

}  // namespace

bool IsDateFormat(std::string_view code, std::size_t builtinId) {
    if (code.empty()) {
        return (builtinId >= 14 && builtinId <= 17) || builtinId == 22 ||
               (builtinId >= 27 && builtinId <= 36) || (builtinId >= 50 && builtinId <= 58);
    }
    return formatLetters(code).find_first_of("dy") != std::string::npos;
}

std::variant<Sheet, DocumentError> ReadSheetBytes(std::string_view bytes, const std::string& path,
                                                  SheetFormat format) {
    if (format == SheetFormat::Csv)
        return readCsv(bytes, path);
    return readWorkbook(bytes, path, format);
}

// Reads an open file from its start in blocks; false when a read failed (errno kept).
bool readBlocks(int fd, const std::function<bool(std::string_view block)>& block) {
    std::string buffer(kCsvBlockBytes, '\0');
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0 || !block(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return true;
        at += got;
    }
}

std::optional<DocumentError> ReadCsvRows(const std::string& path, const SheetRowSink& sink) {
    const OpenedFile file = OpenForReading(path);
    if (file.error)
        return fileError(path, Utf8FromCp1251(FileErrorReason(*file.error)));
    // The file is read twice as a stream: first for its encoding and separator, then its rows.
    std::string start;
    bool hadBom = false;
    bool utf8 = true;
    std::string carry;  // a UTF-8 sequence that a block cut in two
    bool read = readBlocks(file.fd, [&](std::string_view block) {
        if (start.empty()) {
            start = std::string(block);
            hadBom = block.starts_with(CsvByteOrderMark);
            if (hadBom)
                return false;  // UTF-8 by its mark, whatever follows
        }
        std::string bytes = carry + std::string(block);
        std::size_t whole = bytes.size();
        // A sequence's lead byte within its last three bytes may be continued in the next block.
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((c & 0xC0) == 0xC0) {
                whole = bytes.size() - back;
                break;
            }
            if ((c & 0x80) == 0)
                break;
        }
        utf8 = IsValidUtf8(std::string_view(bytes).substr(0, whole));
        carry = bytes.substr(whole);
        return utf8;  // a file found not UTF-8 needs no more reading
    });
    utf8 = hadBom || (utf8 && IsValidUtf8(carry));
    std::optional<DocumentError> result;
    if (read) {
        std::string_view first(start);
        if (hadBom)
            first.remove_prefix(CsvByteOrderMark.size());
        CsvParser parser(utf8, csvSeparator(first), path, sink);
        bool skipBom = hadBom;
        read = readBlocks(file.fd, [&](std::string_view block) {
            if (skipBom)
                block.remove_prefix(std::min(block.size(), CsvByteOrderMark.size()));
            skipBom = false;
            parser.feed(block);
            return true;
        });
        if (read)
            result = parser.finish();
    }
    const int error = errno;
    CloseFile(file.fd);
    if (!read)
        return fileError(path, Utf8FromCp1251(FileErrorReason(FileError{path, error})));
    return result;
}

std::optional<DocumentError> RefusedWorkbookFile(int fd, const std::string& path,
                                                 SheetFormat format) {
    char magic[8] = {};
    const ssize_t got = ::pread(fd, magic, sizeof magic, 0);
    return refusedWorkbook(std::string_view(magic, got > 0 ? static_cast<std::size_t>(got) : 0),
                           path, format);
}

std::variant<Sheet, DocumentError> ReadSheetFile(const std::string& path, SheetFormat format) {
    if (format == SheetFormat::Csv) {
        BytesResult file = ReadFileBytes(path, kMaxCsvFileSize);
        if (const std::optional<FileError> error = RequiredFileError(path, file.status, file.error))
            return fileError(path, Utf8FromCp1251(FileErrorReason(*error)));
        return readCsv(file.bytes, path);
    }
    const OpenedFile file = OpenForReading(path);
    if (file.error)
        return fileError(path, Utf8FromCp1251(FileErrorReason(*file.error)));
    std::variant<Sheet, DocumentError> read = Sheet{};
    if (const std::optional<DocumentError> refused = RefusedWorkbookFile(file.fd, path, format)) {
        read = *refused;
    } else if (format == SheetFormat::Xls) {
        std::variant<Sheet, std::string> sheet = ReadXlsSheet(path);
        if (std::string* reason = std::get_if<std::string>(&sheet))
            read = fileError(path, std::move(*reason));
        else
            read = std::move(std::get<Sheet>(sheet));
    } else {
        std::variant<Sheet, std::string> sheet =
            format == SheetFormat::Xlsx ? ReadXlsxSheetFile(file.fd) : ReadOdsSheetFile(file.fd);
        if (std::string* reason = std::get_if<std::string>(&sheet))
            read = fileError(path, std::move(*reason));
        else
            read = std::move(std::get<Sheet>(sheet));
    }
    CloseFile(file.fd);
    return read;
}

}  // namespace trimelan::documents
