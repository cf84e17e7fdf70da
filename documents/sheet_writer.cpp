#include "documents/sheet_writer.h"

#include "documents/print_layout.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace trimelan::documents {

namespace {

// Spreadsheets count 29.02.1900 as a day; dates before 01.03.1900 (day 61) would be shown a day
// off, and negative day numbers not at all, so those dates are written as text.
constexpr double kFirstSafeDateCell = 61;
constexpr std::string_view kDateFormat = "dd.mm.yyyy";

// A private folder for libxlsxwriter's files, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::error_code ignored;
        std::string pattern =
            (std::filesystem::temp_directory_path(ignored) / "trimelan-xlsx-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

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
            return worksheet_write_string(worksheet, row, column, cell.text.c_str(), nullptr);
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
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheetName(sheet.name).c_str());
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
            break;
    }
    return DocumentError{
        path, {}, {}, "запись в формате .ods не поддерживается: выберите .xlsx или .csv"};
}

}  // namespace trimelan::documents
