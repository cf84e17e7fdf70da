#include "documents/sheet_writer.h"

#include "documents/sheet_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(back.cell(1, 1).kind, CellKind::Date);
    EXPECT_EQ(DateOfDayNumber(back.cell(1, 1).number), (CalDate{29, 2, 2000}));
    EXPECT_EQ(back.cell(1, 2), SheetCell::Text("01.01.1900"));
    EXPECT_EQ(back.cell(3, 4), SheetCell::Text("далеко"));
}

TEST(SheetWriter, FailureNamesTheFileAndLeavesNothing) {
    const TempDir dir;
    Sheet sheet;
    sheet.setCell(0, 0, SheetCell::Number(1));
    for (const SheetFormat format : {SheetFormat::Xlsx, SheetFormat::Csv}) {
        const std::string path = (dir.path() / "missing" / "book").string();
        const std::optional<DocumentError> error = WriteSheetFile(path, format, sheet);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, path);
        EXPECT_FALSE(error->reason.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SheetWriter, OdsIsNotWrittenButSaysWhatToChoose) {
    const std::optional<DocumentError> error =
        WriteSheetFile("/nonexistent/book.ods", SheetFormat::Ods, Sheet{});
    ASSERT_TRUE(error);
    EXPECT_NE(error->reason.find(".xlsx"), std::string::npos);
}
