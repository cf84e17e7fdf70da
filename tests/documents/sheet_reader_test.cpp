/*
 * Feeds the sheet reader with .xlsx, .ods and CSV input and checks the cells or the error that
 * comes back. Some input is stored workbooks; the rest is built here, where zipPackage() wraps
 * named parts into an archive, so that a single part can be damaged or swapped while the others
 * stay good. A read returns either a Sheet or a DocumentError, so a test checks which one it holds
 * before taking it out. CSV is also read row by row from a file, and that result is compared with
 * the same bytes read whole.
 */
#include "documents/sheet_reader.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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

// A failed read is recorded without ending the test, and an empty Sheet comes back; the caller's
// own check of the row count then stops it.
Sheet readOk(const std::string& path, SheetFormat format) {
    std::variant<Sheet, DocumentError> read = ReadSheetFile(path, format);
    if (const DocumentError* error = std::get_if<DocumentError>(&read))
        ADD_FAILURE() << error->Text();
    return std::holds_alternative<Sheet>(read) ? std::get<Sheet>(read) : Sheet{};
}

// A zip package of the parts, stored uncompressed.
std::string zipPackage(const std::map<std::string, std::string>& parts) {
    // The usual CRC-32 of zip, worked out bit by bit with the reflected polynomial: start from all
    // ones, shift right, invert at the end.
    const auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFF;
        for (const char c : bytes) {
            // Without the cast a byte such as 0xD0 could be negative as a char and would be
            // widened with ones, flipping the upper 24 bits of crc as well.
            crc ^= static_cast<unsigned char>(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
        }
        return ~crc;
    };
    // Appends the lowest `bytes` bytes of the value, least significant first, as zip wants its
    // numbers: 0x04034b50 goes out as 50 4B 03 04. The product is worked out first, then the
    // shift, then the mask.
    const auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(value >> 8 * i & 0xFF);
    };
    std::string zip;
    std::string directory;
    for (const auto& [name, bytes] : parts) {
        // Taken before the header is added, since the directory entry has to point at the start of
        // that header.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const auto size = static_cast<std::uint32_t>(bytes.size());
        const std::uint32_t crc = crc32(bytes);
        put(zip, 0x04034b50, 4);
        put(zip, 20, 2);  // version needed
        // Two neighbouring fields of two bytes are written as one zero of four bytes; this works
        // just because both are zero.
        put(zip, 0, 4);   // flags, method: stored
        put(zip, 0, 4);   // time, date
        put(zip, crc, 4);
        // Packed size and full size, equal because nothing is compressed.
        put(zip, size, 4);
        put(zip, size, 4);
        put(zip, static_cast<std::uint32_t>(name.size()), 2);
        put(zip, 0, 2);
        zip += name + bytes;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);  // made by
        put(directory, 20, 2);
        put(directory, 0, 4);  // flags, method
        put(directory, 0, 4);  // time, date
        put(directory, crc, 4);
        put(directory, size, 4);
        put(directory, size, 4);
        put(directory, static_cast<std::uint32_t>(name.size()), 2);
        put(directory, 0, 4);  // extra, comment
        put(directory, 0, 4);  // disk, internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += name;
    }
    const auto start = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put(zip, 0x06054b50, 4);
    put(zip, 0, 4);
    put(zip, static_cast<std::uint32_t>(parts.size()), 2);
    put(zip, static_cast<std::uint32_t>(parts.size()), 2);
    put(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put(zip, start, 4);
    put(zip, 0, 2);
    return zip;
}

// A small workbook of every part the reader reads; `changed` replaces some of them.
std::string xlsxPackage(const std::map<std::string, std::string>& changed = {}) {
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml",
         R"(<workbook xmlns:r="r"><sheets><sheet name="A&amp;B&#1044;" r:id="rId1"/></sheets>)"
         "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/>)"
         "</Relationships>"},
        {"xl/sharedStrings.xml", "<sst><si><t>a&amp;b&#1044;c</t></si></sst>"},
        {"xl/styles.xml",
         R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/></numFmts>)"
         R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>)"
         R"(<c r="B1" s="1"><v>36892</v></c></row></sheetData></worksheet>)"},
    };
    for (const auto& [name, bytes] : changed)
        parts[name] = bytes;
    return zipPackage(parts);
}

std::string odsPackage(const std::string& content) {
    return zipPackage(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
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
    // The workbooks hold the same six cases, so firstRow alone shifts the indexes: 7 rows with a
    // header, 6 without.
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
    // A date typed as text stays text here; the reader makes no date of it, which is also why the
    // impossible 31.02.2001 below is no error.
    EXPECT_EQ(sheet.cell(r + 1, 1), SheetCell::Text("01.01.2001"));
    EXPECT_EQ(sheet.cell(r + 1, 2).kind, CellKind::Empty);
    EXPECT_EQ(sheet.cell(r + 3, 1), SheetCell::Text("?"));
    EXPECT_EQ(sheet.cell(r + 3, 3).kind, CellKind::Date);
    // 36951 is 59 days after 36892: 31 of January and 28 of February.
    EXPECT_EQ(sheet.cell(r + 3, 3).number, 36951);  // 01.03.2001
    EXPECT_EQ(sheet.cell(r + 4, 1), SheetCell::Text("31.02.2001"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WorkbookFixture,
    ::testing::Values(WorkbookCase{"xlsx_from_openpyxl", "cases.xlsx", SheetFormat::Xlsx, 1},
                      WorkbookCase{"xlsx_without_header", "cases-no-header.xlsx", SheetFormat::Xlsx,
                                   0},
                      WorkbookCase{"ods_from_libreoffice", "cases.ods", SheetFormat::Ods, 1}),
    [](const auto& test) { return test.param.name; });

TEST(SheetReader, BadFilesAreErrorsNamingTheFileAndTheReason) {
    // A zip archive keeps its directory at the end, so the first half alone has lost it.
    const std::string xlsx = fileBytes(kData + "/cases.xlsx");
    struct Case {
        std::string name;
        std::string bytes;
        SheetFormat format;
        const char* reason;
        bool whole = false;  // the reason is all of it, not a part
    };
    std::vector<Case> cases = {
        {"truncated package", xlsx.substr(0, xlsx.size() / 2), SheetFormat::Xlsx, "повреждён"},
        {"password-protected (a compound file)",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
         SheetFormat::Xlsx, "защищён паролем"},
        {"text named .xlsx", "1;01.01.2001;10;\r\n", SheetFormat::Xlsx, "это не файл .xlsx"},
        {"workbook without a sheet", fileBytes(kData + "/no-sheet.xlsx"), SheetFormat::Xlsx,
         "нет ни одного листа"},
        {"xlsx named .ods", xlsx, SheetFormat::Ods, "это не книга .ods"},
        {"empty file", "", SheetFormat::Ods, "повреждён"},
        {"shared string that is not there",
         xlsxPackage({{"xl/worksheets/sheet1.xml",
                       R"(<worksheet><sheetData><row><c t="s"><v>7</v></c></row></sheetData>)"
                       "</worksheet>"}}),
         SheetFormat::Xlsx, "повреждён: нет строки 7"},
    };
    // Malformed XML in any part; the first two ran a parser past the end of its buffer, the
    // character references name no character.
    const std::string damagedXml[] = {
        R"(<a b="&amp;)",  R"(<w x="">r><s al="A1"ef="&#70;<)",
        "<x>&#0;</x>",     "<x>&#xD800;</x>",
        R"(<x a="&#;"/>)", "<x>&#99999999;</x>",
        "<x><y></x>",
    };
    // Seven texts go into each of the five .xlsx parts in turn and into content.xml, 42 cases in
    // all. With the other parts left good, a parser error that goes unreported in a single part
    // shows up. Zero and the surrogate D800 are not XML characters, and 99999999 lies above the
    // last code point, 0x10FFFF.
    for (const std::string& xml : damagedXml) {
        for (const char* part :
             {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
              "xl/styles.xml", "xl/worksheets/sheet1.xml"})
            cases.push_back({part + (" is " + xml), xlsxPackage({{part, xml}}), SheetFormat::Xlsx,
                             "файл повреждён", true});
        cases.push_back(
            {"content.xml is " + xml, odsPackage(xml), SheetFormat::Ods, "файл повреждён", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::variant<Sheet, DocumentError> read = ReadSheetBytes(c.bytes, "book", c.format);
        ASSERT_TRUE(std::holds_alternative<DocumentError>(read));
        const DocumentError& error = std::get<DocumentError>(read);
        EXPECT_EQ(error.file, "book");
        // For broken XML the reason has to match exactly, so nothing may be added to it; elsewhere
        // a part of the text is enough.
        if (c.whole)
            EXPECT_EQ(error.reason, c.reason);
        else
            EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

// The XML parser hands over a text in pieces at references, line ends and the ends of the 1 MB
// it is given at a time; a cell must get it whole and decoded, attributes too.
TEST(SheetReader, TextsAndAttributesComeWholeAndDecoded) {
    std::string longXml;
    std::string longText;
    // One pass adds about 33 bytes of XML, so 40,000 of them make some 1.3 MB and the text is
    // certain to run across the end of a 1 MB piece. Every line also carries three references and
    // a line end, at each of which the parser may break off.
    for (int i = 0; i < 40'000; ++i) {
        longXml += "строка &lt;" + std::to_string(i) + "&gt;&#x44;\n";
        longText += "строка <" + std::to_string(i) + ">D\n";
    }
    const std::string xlsxSheet =
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1">)"
        R"(<v>36892</v></c><c r="C1" t="inlineStr"><is><t>)" +
        longXml + "</t></is></c></row></sheetData></worksheet>";
    // The same three cells in the .ods form, so that one set of checks serves both; here the date
    // is written as 2001-01-01 and has to come out as day number 36892.
    const std::string odsContent =
        R"(<office:document-content><office:body><office:spreadsheet><table:table )"
        R"(table:name="A&amp;B&#1044;"><table:table-row><table:table-cell )"
        R"(office:value-type="string"><text:p>a&amp;b&#1044;c</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2001-01-01"/>)"
        R"(<table:table-cell office:value-type="string"><text:p>)" +
        longXml +
        "</text:p></table:table-cell></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    const std::pair<SheetFormat, std::string> books[] = {
        {SheetFormat::Xlsx, xlsxPackage({{"xl/worksheets/sheet1.xml", xlsxSheet}})},
        {SheetFormat::Ods, odsPackage(odsContent)},
    };
    for (const auto& [format, bytes] : books) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::variant<Sheet, DocumentError> read = ReadSheetBytes(bytes, "book", format);
        // The error is taken out just when the check fails, since GoogleTest evaluates the
        // streamed part only then; on a good read std::get would throw.
        ASSERT_TRUE(std::holds_alternative<Sheet>(read)) << std::get<DocumentError>(read).Text();
        const Sheet& sheet = std::get<Sheet>(read);
        EXPECT_EQ(sheet.name, "A&BД");
        EXPECT_EQ(sheet.cell(0, 0), SheetCell::Text("a&bДc"));
        EXPECT_EQ(sheet.cell(0, 1).kind, CellKind::Date);
        EXPECT_EQ(sheet.cell(0, 1).number, 36892);
        EXPECT_EQ(sheet.cell(0, 2), SheetCell::Text(longText));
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
    // In the tab case the comma stays inside the value 2,5, so a tab goes before a comma as
    // separator. The comma case also ends its first line with a lone CR and its last with nothing.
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
                // An empty field is expected as an empty cell, not as a text cell of no
                // characters.
                EXPECT_EQ(sheet.cell(r, col), want.empty() ? SheetCell{} : SheetCell::Text(want))
                    << CellName(r, col);
            }
        }
    }
}

// The quote opens in the second field of the second line and swallows the rest of the input; the
// error names where it opened, B2, not where the input ran out.
TEST(SheetReader, CsvQuoteNeverClosedNamesItsCell) {
    const std::variant<Sheet, DocumentError> read =
        ReadSheetBytes("1;2\r\n3;\"4\r\n5;6\r\n", "x.csv", SheetFormat::Csv);
    ASSERT_TRUE(std::holds_alternative<DocumentError>(read));
    EXPECT_EQ(std::get<DocumentError>(read).cell, "B2");
}

// A file read as a stream, in blocks of 1 MB, gives the rows the bytes give read whole: whatever
// a block's end cuts (a quoted field, a doubled quote, a CR LF, a UTF-8 sequence), and whichever
// encoding the whole file has.
TEST(SheetReader, CsvStreamedInBlocksReadsAsReadWhole) {
    const test_support::TempDir dir;
    const std::string tail = "\"a;\"\"b\"\"\r\nc\";Дата;x\r\n";
    for (const bool cp1251 : {false, true}) {
        for (std::size_t shift = 0; shift < tail.size(); ++shift) {
            SCOPED_TRACE(shift);
            std::string bytes;
            while (bytes.size() < (std::size_t{1} << 20) - tail.size())
                bytes += "1;01.01.2001;10;\r\n";
            // Puts the end of the first block `shift` bytes into the line end and tail added next.
            // Shift 1 parts CR from LF, shift 6 falls between the doubled quotes before b, and
            // shift 16 cuts the two bytes of the letter Д.
            bytes.resize((std::size_t{1} << 20) - shift, ' ');
            bytes += "\r\n" + tail;
            if (cp1251)
                bytes += "\xC4\r\n";  // one byte that is not UTF-8, at the end
            const std::string path = (dir.path() / "streamed.csv").string();
            // The unnamed stream is destroyed at the end of the statement, which writes out and
            // closes the file before it is read.
            std::ofstream(path, std::ios::binary) << bytes;
            Sheet streamed;
            ASSERT_FALSE(
                ReadCsvRows(path, [&](std::size_t row, const std::vector<SheetCell>& cells) {
                    streamed.rows.resize(row + 1);
                    streamed.rows[row] = cells;
                }));
            const std::variant<Sheet, DocumentError> whole =
                ReadSheetBytes(bytes, path, SheetFormat::Csv);
            ASSERT_TRUE(std::holds_alternative<Sheet>(whole));
            ASSERT_EQ(streamed.rows, std::get<Sheet>(whole).rows);
            if (shift > 0)
                continue;
            // Row of the tail: the last one, or the last but one when the 1251 line follows it.
            const std::size_t last = streamed.rows.size() - (cp1251 ? 2 : 1);
            EXPECT_EQ(streamed.cell(last, 0), SheetCell::Text("a;\"b\"\r\nc"));
            // With the 1251 byte in the file its encoding is no longer UTF-8, so the bytes of this
            // word read as other characters.
            if (!cp1251) {
                EXPECT_EQ(streamed.cell(last, 1), SheetCell::Text("Дата"));
            }
        }
    }
}

// With an empty code the built-in id decides, 14 and 22 being dates and 0 not. With a code,
// letters inside brackets or quotes do not count, such as the d of [Red], and an m that stands
// only with h or s means minutes, so a pure time is no date.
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
