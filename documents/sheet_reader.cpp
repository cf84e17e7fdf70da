#include "documents/sheet_reader.h"

#include "documents/text_code.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include "documents/workbook_reader.h"

#include <unistd.h>

#include <exception>

namespace trimelan::documents {

namespace {

// A CSV file of the clerk's cases is far smaller; a larger file is not read at all, so a wrong
// file cannot take the memory. A workbook is read as a stream, whatever its size.
constexpr std::size_t kMaxCsvFileSize = 64u << 20;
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
        case SheetFormat::Csv:
            break;
    }
    return "csv";
}

// A workbook refused by its first bytes: an old binary one, or no zip package at all.
std::optional<DocumentError> refusedWorkbook(std::string_view start, const std::string& path,
                                             SheetFormat format) {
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
// is taken as it stands. A quoted field that never closes is an error at its cell.
std::variant<Sheet, DocumentError> readCsv(std::string_view bytes, const std::string& path) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    const bool hadBom = bytes.starts_with(bom);
    if (hadBom)
        bytes.remove_prefix(bom.size());
    const bool utf8 = hadBom || IsValidUtf8(bytes);
    const char separator = csvSeparator(bytes);
    Sheet sheet;
    std::size_t row = 0;
    std::size_t column = 0;
    std::string field;
    const auto endField = [&] {
        if (row < kMaxRows && column < kMaxColumns && !field.empty())
            sheet.setCell(row, column, SheetCell::Text(utf8 ? field : Utf8FromCp1251(field)));
        field.clear();
        ++column;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '"' && field.empty()) {
            ++i;
            while (true) {
                if (i >= bytes.size()) {
                    return DocumentError{path,
                                         {},
                                         CellName(row, column),
                                         "кавычка открыта и не закрыта до конца файла"};
                }
                if (bytes[i] == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (bytes[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += bytes[i++];
                }
            }
            continue;
        }
        const char c = bytes[i++];
        if (c == separator) {
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
                ++i;
            endField();
            ++row;
            column = 0;
        } else {
            field += c;
        }
    }
    if (!field.empty() || column > 0)
        endField();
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
