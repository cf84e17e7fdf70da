/*
 * Sends sheets through WriteSheetFile and back through ReadSheetFile, and compares names, cells
 * and sizes with what was put in. Each test works in a temporary directory, asserts that the
 * writer returned no error, and unwraps the reader's variant before it touches the Sheet. One test
 * stops at the writer: it gives all three formats a path that cannot be written. The .ods round
 * trip also inspects the raw bytes of the package before reading it. What comes back differs from
 * what was written only where the format cannot hold it.
 */
#include "documents/sheet_writer.h"

#include "documents/sheet_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace trimelan;
using namespace trimelan::documents;
using test_support::TempDir;

TEST(SheetWriter, XlsxKeepsTextsNumbersFormatsAndDates) {
    Sheet sheet;
    sheet.name = "Случаи";
    sheet.setCell(0, 0, SheetCell::Text("Примечание"));
    SheetCell money = SheetCell::Number(1234.5);
    money.numberFormat = "#,##0.00";
    sheet.setCell(1, 0, money);
    sheet.setCell(1, 1, SheetCell::Date(CalDate{29, 2, 2000}));
    // Before 01.03.1900 a date cell would be shown a day off: it becomes text.
    sheet.setCell(1, 2, SheetCell::Date(CalDate{1, 1, 1900}));
    // Row 2 and the cells before this one stay unset, so the far cell comes back in place only if
    // gaps keep their width and height.
    sheet.setCell(3, 4, SheetCell::Text("далеко"));

    const TempDir dir;
    const std::string path = (dir.path() / "book.xlsx").string();
    ASSERT_EQ(WriteSheetFile(path, SheetFormat::Xlsx, sheet), std::nullopt);
    const std::variant<Sheet, DocumentError> read = ReadSheetFile(path, SheetFormat::Xlsx);
    ASSERT_TRUE(std::holds_alternative<Sheet>(read));
    const Sheet& back = std::get<Sheet>(read);
    EXPECT_EQ(back.name, "Случаи");
    EXPECT_EQ(back.cell(0, 0), SheetCell::Text("Примечание"));
    EXPECT_EQ(back.cell(1, 0), money);
    // Only the kind and the day number are compared here; the other fields of the date cell are
    // left open.
    EXPECT_EQ(back.cell(1, 1).kind, CellKind::Date);
    EXPECT_EQ(DateOfDayNumber(back.cell(1, 1).number), (CalDate{29, 2, 2000}));
    EXPECT_EQ(back.cell(1, 2), SheetCell::Text("01.01.1900"));
    EXPECT_EQ(back.cell(3, 4), SheetCell::Text("далеко"));
}

TEST(SheetWriter, FailureNamesTheFileAndLeavesNothing) {
    const TempDir dir;
    Sheet sheet;
    sheet.setCell(0, 0, SheetCell::Number(1));
    for (const SheetFormat format : {SheetFormat::Xlsx, SheetFormat::Ods, SheetFormat::Csv}) {
        // The folder "missing" is not created, so no format can open a file at this path. Had the
        // writer made the folder itself, the check after the loop would find it.
        const std::string path = (dir.path() / "missing" / "book").string();
        const std::optional<DocumentError> error = WriteSheetFile(path, format, sheet);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, path);
        EXPECT_FALSE(error->reason.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The package starts with "mimetype", stored, so the format is told from the first bytes.
void expectMimetypeFirstAndStored(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The braces keep this from being parsed as the declaration of a function.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A ZIP local file header has 30 fixed bytes before the entry's name, so this guards the
    // indexing below. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // The method is a two-byte little-endian field at offset 8, and 0 means stored. Only then does
    // the media type stand in the file as plain text.
    EXPECT_EQ(bytes[8], '\0') << "compression method";
    EXPECT_EQ(bytes[9], '\0');
    // The low byte of each length is enough, since "mimetype" is 8 long. Without the unsigned cast
    // a byte from 0x80 up could turn negative and then into a huge size.
    const std::size_t nameLength = static_cast<unsigned char>(bytes[26]);
    const std::size_t extraLength = static_cast<unsigned char>(bytes[28]);
    EXPECT_EQ(bytes.substr(30, nameLength), "mimetype");
    // The content follows the name and the extra field: with no extra field it starts at 30 + 8 +
    // 0 = 38. The media type is 46 characters long.
    EXPECT_EQ(bytes.substr(30 + nameLength + extraLength, 46),
              "application/vnd.oasis.opendocument.spreadsheet");
}

TEST(SheetWriter, OdsReadsBackTheSameCellsWithDatesAsDates) {
    // OpenDocument collapses plain white space, so leading, trailing and doubled spaces, tabs and
    // line breaks survive only through markup of their own. The texts with &, < and quotes check
    // the escaping.
    const std::vector<std::string> texts = {
        "Примечание",
        "a & b <c> \"d\" 'e'",
        "  ведущие",
        "хвост  ",
        "два  пробела",
        "таб\tуляция",
        "первая\nвторая",
        "\nс начала",
        " ",
        "одна строка ",
        "<text:p>не тег</text:p>",
    };
    Sheet sheet;
    sheet.name = "Случаи & <итоги>";
    for (std::size_t row = 0; row < texts.size(); ++row)
        sheet.setCell(row, 0, SheetCell::Text(texts[row]));
    sheet.setCell(0, 1, SheetCell::Date(CalDate{29, 2, 2000}));
    // Unlike .xlsx, an .ods date cell is right before 01.03.1900 too.
    sheet.setCell(1, 1, SheetCell::Date(CalDate{1, 1, 1900}));
    sheet.setCell(2, 1, SheetCell::Date(CalDate{31, 12, 9999}));
    SheetCell withTime = SheetCell::Date(CalDate{15, 6, 2024});
    // The number counts days, so a half is noon: 15.06.2024 12:00. A writer that kept the date
    // alone would lose it.
    withTime.number += 0.5;
    sheet.setCell(3, 1, withTime);
    sheet.setCell(0, 2, SheetCell::Number(1234.5));
    // These need care when turned into digits: -0.1 has no exact binary form, 2147483648 is one
    // more than a signed 32-bit integer holds, and 1e-300 needs an exponent.
    sheet.setCell(1, 2, SheetCell::Number(-0.1));
    sheet.setCell(2, 2, SheetCell::Number(2147483648.0));
    sheet.setCell(3, 2, SheetCell::Number(1e-300));
    sheet.setCell(5, 6, SheetCell::Text("далеко"));

    const TempDir dir;
    const std::string path = (dir.path() / "book.ods").string();
    ASSERT_EQ(WriteSheetFile(path, SheetFormat::Ods, sheet), std::nullopt);
    expectMimetypeFirstAndStored(path);
    const std::variant<Sheet, DocumentError> read = ReadSheetFile(path, SheetFormat::Ods);
    // The message is evaluated only when the assertion fails, so std::get does not throw after a
    // successful read.
    ASSERT_TRUE(std::holds_alternative<Sheet>(read)) << std::get<DocumentError>(read).Text();
    const Sheet& back = std::get<Sheet>(read);
    EXPECT_EQ(back.name, sheet.name);
    // The loop runs over the rows that were written, so surplus rows read back would go unnoticed
    // without this check.
    ASSERT_EQ(back.rows.size(), sheet.rows.size());
    for (std::size_t row = 0; row < sheet.rows.size(); ++row)
        for (std::size_t column = 0; column < sheet.columnCount(); ++column)
            EXPECT_EQ(back.cell(row, column), sheet.cell(row, column)) << CellName(row, column);
}

// What XML 1.0 cannot carry would make a file unreadable. Bytes that are not UTF-8 (a CSV
// file's that claimed to be) become U+FFFD and U+FFFE and U+FFFF are left out, in .ods and .xlsx
// alike; control characters are left out of .ods, while the .xlsx writer keeps them in Excel's
// own _xHHHH_ form.
TEST(SheetWriter, WritesOnlyWhatXmlCanCarry) {
    struct Text {
        std::string written;
        std::string read;
        bool odsOnly;
    };
    // The first text is split because "\x01b" would be taken as one escape, b being a hex digit.
    // In the third, C3 lacks its continuation byte and becomes one U+FFFD, while the "(" after it
    // stays. ED A0 80 encodes a surrogate, which UTF-8 forbids, and gives one U+FFFD for each of
    // its three bytes.
    const Text texts[] = {
        {"a\x01"
         "b\x1F",
         "ab", true},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz", false},
        {"\xC3(\xE0\xF2\xE5", "\uFFFD(\uFFFD\uFFFD\uFFFD", false},
        {"\xED\xA0\x80!", "\uFFFD\uFFFD\uFFFD!", false},
        {"\uFFFD и ё", "\uFFFD и ё", false},
    };
    for (const SheetFormat format : {SheetFormat::Ods, SheetFormat::Xlsx}) {
        const bool ods = format == SheetFormat::Ods;
        SCOPED_TRACE(ods ? "ods" : "xlsx");
        Sheet sheet;
        // The control character goes only into the .ods name, where it is dropped; FF becomes
        // U+FFFD in both, so one expected name serves both formats.
        sheet.name = ods ? "Лист\x02\xFF" : "Лист\xFF";
        std::vector<std::string> expected;
        for (const Text& text : texts) {
            if (ods || !text.odsOnly) {
                // expected.size() is the next free row, so a skipped text leaves no gap; the cell
                // must be set before the push, or the rows would be off by one.
                sheet.setCell(expected.size(), 0, SheetCell::Text(text.written));
                expected.push_back(text.read);
            }
        }
        const TempDir dir;
        const std::string path = (dir.path() / (ods ? "book.ods" : "book.xlsx")).string();
        ASSERT_EQ(WriteSheetFile(path, format, sheet), std::nullopt);
        const std::variant<Sheet, DocumentError> read = ReadSheetFile(path, format);
        ASSERT_TRUE(std::holds_alternative<Sheet>(read)) << std::get<DocumentError>(read).Text();
        const Sheet& back = std::get<Sheet>(read);
        EXPECT_EQ(back.name, "Лист\uFFFD");
        for (std::size_t row = 0; row < expected.size(); ++row)
            EXPECT_EQ(back.cell(row, 0), SheetCell::Text(expected[row])) << row;
    }
}

TEST(SheetWriter, OdsOfAnEmptySheetIsAnEmptyBook) {
    const TempDir dir;
    const std::string path = (dir.path() / "empty.ods").string();
    // A sheet without rows must still give a file the reader accepts, and no column may appear in
    // it.
    ASSERT_EQ(WriteSheetFile(path, SheetFormat::Ods, Sheet{}), std::nullopt);
    const std::variant<Sheet, DocumentError> read = ReadSheetFile(path, SheetFormat::Ods);
    ASSERT_TRUE(std::holds_alternative<Sheet>(read)) << std::get<DocumentError>(read).Text();
    EXPECT_EQ(std::get<Sheet>(read).columnCount(), 0u);
}
