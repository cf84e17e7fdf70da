/*
 * Reads the first worksheet of a binary .xls book into a Sheet through libfreexl. ReadXlsSheet
 * opens the book with XlsHandle, turns away protected books and those without sheets, selects
 * sheet 0 and then asks for its cells row by row. cellOf maps each library value to a SheetCell
 * and passes date texts on to dateCell. The sheet must be selected before its dimensions or cells
 * are asked for, since freexl answers for the selected one. A cell that cannot be read gives a
 * reason in place of the whole sheet.
 */
#include "documents/xls_reader.h"

#include <freexl.h>

#include <charconv>
#include <cmath>

namespace trimelan::documents {

namespace {

// As the workbooks' readers keep them.
constexpr unsigned kMaxRows = 1'000'000;
constexpr unsigned short kMaxColumns = 1'024;

class XlsHandle {
public:
    explicit XlsHandle(const std::string& path) { m_opened = freexl_open(path.c_str(), &m_handle); }
    // Goes by the handle and not by the status, so a handle left behind by a failed open is closed
    // too.
    ~XlsHandle() {
        if (m_handle)
            freexl_close(m_handle);
    }
    // A copy would close the same handle twice.
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    bool opened() const { return m_opened == FREEXL_OK && m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
    int m_opened = FREEXL_OK;
};

// Reads the leading digits and ignores what follows them; a field with no digits gives 0.
unsigned readNumber(std::string_view text) {
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "2001-01-31" or "2001-01-31 12:30:00" as a date cell; a text cell when it is no date.
SheetCell dateCell(std::string_view text) {
    // The fields are cut by position and CalDate takes day, month, year: "2001-01-31" gives 31, 1,
    // 2001. The length test comes first because substr throws when it starts past the end.
    const std::optional<std::int64_t> day =
        text.size() >= 10
            ? DayNumberOfDate(CalDate{static_cast<std::uint16_t>(readNumber(text.substr(8, 2))),
                                      static_cast<std::uint16_t>(readNumber(text.substr(5, 2))),
                                      static_cast<std::uint16_t>(readNumber(text.substr(0, 4)))})
            : std::nullopt;
    if (!day)
        return SheetCell::Text(std::string(text));
    SheetCell cell = SheetCell::Number(static_cast<double>(*day));
    // The time becomes a fraction of the day: 12:30:00 is 45000 seconds, which adds about 0.5208.
    // A shorter text stays at midnight.
    if (text.size() >= 19) {
        const unsigned seconds = readNumber(text.substr(11, 2)) * 3600 +
                                 readNumber(text.substr(14, 2)) * 60 +
                                 readNumber(text.substr(17, 2));
        cell.number += static_cast<double>(seconds) / 86400;
    }
    cell.kind = CellKind::Date;
    return cell;
}

SheetCell cellOf(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return SheetCell::Number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            // NaN and infinity do not become number cells.
            return std::isfinite(value.value.double_value)
                       ? SheetCell::Number(value.value.double_value)
                       : SheetCell{};
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        // A time alone has no day to count from, so it stays text.
        case FREEXL_CELL_TIME:
            return value.value.text_value ? SheetCell::Text(value.value.text_value) : SheetCell{};
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            return value.value.text_value ? dateCell(value.value.text_value) : SheetCell{};
        default:
            return {};
    }
}

}  // namespace

std::variant<Sheet, std::string> ReadXlsSheet(const std::string& path) {
    const XlsHandle book(path);
    if (!book.opened())
        return std::string("файл повреждён, защищён паролем или это не книга .xls");
    unsigned info = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return std::string("файл защищён паролем; сохраните его без пароля");
    if (freexl_get_info(book.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return std::string("в книге нет ни одного листа");
    Sheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(book.get(), 0, &name) == FREEXL_OK && name)
        sheet.name = name;
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(book.get(), &rows, &columns) != FREEXL_OK)
        return std::string("файл повреждён");
    // Cells beyond the two limits are not asked for; those within them are still returned.
    for (unsigned row = 0; row < rows && row < kMaxRows; ++row) {
        for (unsigned short column = 0; column < columns && column < kMaxColumns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(book.get(), row, column, &value) != FREEXL_OK)
                return std::string("файл повреждён");
            SheetCell cell = cellOf(value);
            if (cell.kind != CellKind::Empty)
                sheet.setCell(row, column, std::move(cell));
        }
    }
    return sheet;
}

}  // namespace trimelan::documents
