#include "documents/sheet_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace trimelan;
using namespace trimelan::documents;

namespace {

const std::string kData = TRIMELAN_DOCUMENTS_DATA;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Sheet readOk(const std::string& path, SheetFormat format) {
    std::variant<Sheet, DocumentError> read = ReadSheetFile(path, format);
    if (const DocumentError* error = std::get_if<DocumentError>(&read))
        ADD_FAILURE() << error->Text();
    return std::holds_alternative<Sheet>(read) ? std::get<Sheet>(read) : Sheet{};
}

// The workbooks of make_fixtures.py: date cells, text dates, «?», empty cells, a column of the
// clerk's own, from openpyxl and from LibreOffice.
struct WorkbookCase {
    const char* name;
    const char* file;
    SheetFormat format;
    std::size_t firstRow;  // 1 with the header row
};

class WorkbookFixture : public ::testing::TestWithParam<WorkbookCase> {};

}  // namespace

TEST_P(WorkbookFixture, ReadsCellsOfEveryKind) {
    const WorkbookCase& c = GetParam();
    const Sheet sheet = readOk(kData + "/" + c.file, c.format);
    EXPECT_EQ(sheet.name, "Случаи");
    ASSERT_EQ(sheet.rows.size(), c.firstRow + 6);
    if (c.firstRow == 1) {
        EXPECT_EQ(sheet.cell(0, 0), SheetCell::Text("№"));
        EXPECT_EQ(sheet.cell(0, 4), SheetCell::Text("Примечание"));
    }
    const std::size_t r = c.firstRow;
    EXPECT_EQ(sheet.cell(r, 0).number, 1);
    EXPECT_EQ(sheet.cell(r, 1).kind, CellKind::Date);
    EXPECT_EQ(sheet.cell(r, 1).number, 36892);  // 01.01.2001
    EXPECT_EQ(sheet.cell(r, 2).number, 10);
    EXPECT_EQ(sheet.cell(r, 3).kind, CellKind::Empty);
    EXPECT_EQ(sheet.cell(r, 4), SheetCell::Text("дата2 по дате1"));
    EXPECT_EQ(sheet.cell(r + 1, 1), SheetCell::Text("01.01.2001"));
    EXPECT_EQ(sheet.cell(r + 1, 2).kind, CellKind::Empty);
    EXPECT_EQ(sheet.cell(r + 3, 1), SheetCell::Text("?"));
    EXPECT_EQ(sheet.cell(r + 3, 3).kind, CellKind::Date);
    EXPECT_EQ(sheet.cell(r + 3, 3).number, 36951);  // 01.03.2001
    EXPECT_EQ(sheet.cell(r + 4, 1), SheetCell::Text("31.02.2001"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WorkbookFixture,
    ::testing::Values(WorkbookCase{"xlsx_from_openpyxl", "cases.xlsx", SheetFormat::Xlsx, 1},
                      WorkbookCase{"xlsx_without_header", "cases-no-header.xlsx", SheetFormat::Xlsx,
                                   0},
                      WorkbookCase{"ods_from_libreoffice", "cases.ods", SheetFormat::Ods, 1}),
    [](const auto& info) { return info.param.name; });

TEST(SheetReader, BadFilesAreErrorsNamingTheFileAndTheReason) {
    const std::string xlsx = fileBytes(kData + "/cases.xlsx");
    struct Case {
        const char* name;
        std::string bytes;
        SheetFormat format;
        const char* reason;
    } cases[] = {
        {"truncated package", xlsx.substr(0, xlsx.size() / 2), SheetFormat::Xlsx, "повреждён"},
        {"password-protected (a compound file)",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
         SheetFormat::Xlsx, "защищён паролем"},
        {"text named .xlsx", "1;01.01.2001;10;\r\n", SheetFormat::Xlsx, "это не файл .xlsx"},
        {"workbook without a sheet", fileBytes(kData + "/no-sheet.xlsx"), SheetFormat::Xlsx,
         "нет ни одного листа"},
        {"xlsx named .ods", xlsx, SheetFormat::Ods, "это не книга .ods"},
        {"empty file", "", SheetFormat::Ods, "повреждён"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::variant<Sheet, DocumentError> read = ReadSheetBytes(c.bytes, "book", c.format);
        ASSERT_TRUE(std::holds_alternative<DocumentError>(read));
        const DocumentError& error = std::get<DocumentError>(read);
        EXPECT_EQ(error.file, "book");
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

TEST(SheetReader, MissingFileAndFolderAreFileErrors) {
    const std::variant<Sheet, DocumentError> missing =
        ReadSheetFile(kData + "/no-such.xlsx", SheetFormat::Xlsx);
    ASSERT_TRUE(std::holds_alternative<DocumentError>(missing));
    EXPECT_EQ(std::get<DocumentError>(missing).file, kData + "/no-such.xlsx");
    const std::variant<Sheet, DocumentError> folder = ReadSheetFile(kData, SheetFormat::Csv);
    ASSERT_TRUE(std::holds_alternative<DocumentError>(folder));
    EXPECT_EQ(std::get<DocumentError>(folder).reason, "это папка, а не файл");
}

TEST(SheetReader, CsvEncodingsSeparatorsQuotesAndLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::vector<std::string>> cells;
    } cases[] = {
        {"code page 1251, CR LF",
         "\xB9;\xC4\xE0\xF2\xE0\r\n1;01.01.2001\r\n",
         {{"№", "Дата"}, {"1", "01.01.2001"}}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF№;Дата\n", {{"№", "Дата"}}},
        {"UTF-8 without one", "№;Дата\n", {{"№", "Дата"}}},
        {"commas when the first line has no «;»", "1,2\r3,4", {{"1", "2"}, {"3", "4"}}},
        {"tabs", "1\t2,5\n", {{"1", "2,5"}}},
        {"quoted separator, quote and line end",
         "\"a;b\";\"say \"\"hi\"\"\";\"x\r\ny\"\r\n",
         {{"a;b", "say \"hi\"", "x\r\ny"}}},
        {"quoted last field before CR LF", "1;\"2\"\r\n3;4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"empty fields stay empty", ";;3\r\n", {{"", "", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::variant<Sheet, DocumentError> read =
            ReadSheetBytes(c.bytes, "x.csv", SheetFormat::Csv);
        ASSERT_TRUE(std::holds_alternative<Sheet>(read));
        const Sheet& sheet = std::get<Sheet>(read);
        ASSERT_EQ(sheet.rows.size(), c.cells.size());
        for (std::size_t r = 0; r < c.cells.size(); ++r) {
            for (std::size_t col = 0; col < c.cells[r].size(); ++col) {
                const std::string& want = c.cells[r][col];
                EXPECT_EQ(sheet.cell(r, col), want.empty() ? SheetCell{} : SheetCell::Text(want))
                    << CellName(r, col);
            }
        }
    }
}

TEST(SheetReader, CsvQuoteNeverClosedNamesItsCell) {
    const std::variant<Sheet, DocumentError> read =
        ReadSheetBytes("1;2\r\n3;\"4\r\n5;6\r\n", "x.csv", SheetFormat::Csv);
    ASSERT_TRUE(std::holds_alternative<DocumentError>(read));
    EXPECT_EQ(std::get<DocumentError>(read).cell, "B2");
}

TEST(SheetReader, DateFormats) {
    struct Case {
        const char* code;
        std::size_t id;
        bool date;
    } cases[] = {
        {"dd.mm.yyyy", 165, true},
        {"yyyy-mm-dd h:mm:ss", 164, true},
        {"[$-419]d mmmm yyyy", 166, true},
        {"0.00", 2, false},
        {"#,##0\" дней\"", 167, false},
        {"[Red]0", 168, false},
        {"h:mm", 20, false},
        {"", 14, true},
        {"", 22, true},
        {"", 0, false},
        {"mm:ss", 47, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDateFormat(c.code, c.id), c.date) << c.code << " " << c.id;
}
