/*
 * Checks that EditWorkbookFile puts changed cells into an ODS or XLSX book and leaves the rest of
 * the package as it was. Each test builds a small book from literal XML with writePackage, hands a
 * map of changes to a RecordedEdit, and edits into a second file of the same temporary folder. The
 * first two tests then look at the result through readBack, for the values a reader gets, and
 * through partsOf, for the raw XML; the calculation chain test needs the raw parts alone. Rows and
 * columns in the changes count from zero, so column 3 is D.
 */
#include "documents/workbook_editor.h"

#include "documents/sheet_batch.h"
#include "documents/sheet_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <map>

using namespace trimelan;
using namespace trimelan::documents;

namespace {

// A package of the parts, deflated, in the order given.
void writePackage(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& parts) {
    int code = 0;
    // ZIP_TRUNCATE drops whatever the path held before, so the package has these parts and no
    // others.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it and reads it only in zip_close. The loop therefore binds by reference, because a copy
        // of the string would be gone by then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // Once the part is added the archive owns the source, so it is not freed here.
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The file is written here, not by the calls above. A failed ASSERT leaves only this helper;
    // the calling test goes on and fails at its own checks.
    ASSERT_EQ(zip_close(archive), 0);
}

// Unpacks a package into a map from part name to uncompressed bytes. The order of the parts is
// lost. A package that cannot be opened gives an empty map, so a later lookup by [] yields an
// empty string and the search in it fails.
std::map<std::string, std::string> partsOf(const std::string& path) {
    std::map<std::string, std::string> parts;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        parts[stat.name] = bytes;
    }
    // Closes the archive without writing, as it was opened only for reading.
    zip_discard(archive);
    return parts;
}

// Reads the sheet through the ordinary reader. The function returns a value, so ASSERT cannot be
// used in it: an error is recorded with ADD_FAILURE and an empty Sheet is returned, which lets the
// test run on to its other checks.
Sheet readBack(const std::string& path, SheetFormat format) {
    std::variant<Sheet, DocumentError> read = ReadSheetFile(path, format);
    if (const DocumentError* error = std::get_if<DocumentError>(&read))
        ADD_FAILURE() << error->Text();
    return std::holds_alternative<Sheet>(read) ? std::get<Sheet>(read) : Sheet{};
}

}  // namespace

// Cells repeated across the changed columns and rows repeated are split, so that only the
// changed cells differ; the rest of the row keeps its repeats, and the other table is untouched.
TEST(WorkbookEditor, OdsRepeatedCellsAndRowsAreSplitAroundTheChangedCells) {
    const test_support::TempDir dir;
    // Kept as a string of its own so that the test can look for the very same bytes in the edited
    // content.xml.
    const std::string other =
        "<table:table table:name=\"Второй\"><table:table-row><table:table-cell "
        "office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>"
        "</table:table-row></table:table>";
    // The first table has one row element standing for rows 0 and 1. Its cells are the number in
    // column 0, one empty ce9 cell repeated over columns 1 to 4, and the text in column 5.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\">"
        "<office:automatic-styles/><office:body><office:spreadsheet>"
        "<table:table table:name=\"Первый\"><table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
        "</table:table-cell><table:table-cell table:style-name=\"ce9\" "
        "table:number-columns-repeated=\"4\"/><table:table-cell office:value-type=\"string\">"
        "<text:p>конец</text:p></table:table-cell></table:table-row></table:table>" +
        other + "</office:spreadsheet></office:body></office:document-content>";
    const std::string source = dir.file("book.ods");
    writePackage(source, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"content.xml", content}});
    const SheetCell date = SheetCell::Date(CalDate{9, 1, 2025});
    // The two rows share one row element but get different changes, so it has to become two.
    // Columns 3 and 2 fall inside the repeated empty cells, while column 7 lies past the last cell
    // of the row.
    const std::map<std::size_t, std::vector<CellChange>> changes = {
        {0, {{3, date}}},
        {1, {{2, SheetCell::Number(5)}, {7, SheetCell::Text("ошибка")}}},
    };
    RecordedEdit edit(changes);
    const std::string target = dir.file("done.ods");
    // No value means no error. ASSERT stops the test here, as everything below reads the target.
    ASSERT_EQ(EditWorkbookFile(source, SheetFormat::Ods, &target, edit), std::nullopt);

    const Sheet sheet = readBack(target, SheetFormat::Ods);
    EXPECT_EQ(sheet.name, "Первый");
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.cell(0, 0), SheetCell::Number(1));
    EXPECT_EQ(sheet.cell(0, 3), date);
    // The text must still be in column 5 after the split: one number, two empty cells, the date
    // and one empty cell come before it.
    EXPECT_EQ(sheet.cell(0, 5), SheetCell::Text("конец"));
    EXPECT_EQ(sheet.cell(1, 2), SheetCell::Number(5));
    // A column next to a changed one, from the same run of repeated cells, stays empty.
    EXPECT_EQ(sheet.cell(1, 3).kind, CellKind::Empty);
    EXPECT_EQ(sheet.cell(1, 5), SheetCell::Text("конец"));
    // The row ended at column 5, so column 6 has to be bridged for the text to land in column 7.
    EXPECT_EQ(sheet.cell(1, 7), SheetCell::Text("ошибка"));
    const std::string xml = partsOf(target)["content.xml"];
    // The date takes a date style of its own (the book had none); the other table stays.
    EXPECT_NE(xml.find("<number:date-style"), std::string::npos);
    // The second table is compared as bytes, so even a harmless rewriting of its XML would fail.
    EXPECT_NE(xml.find(other), std::string::npos);
    // Row 0 splits the run of four into columns 1 and 2, the date, and column 4; row 1 into column
    // 1, the number, and columns 3 and 4. Either way a run of two is left, with its style kept.
    EXPECT_NE(xml.find("table:style-name=\"ce9\" table:number-columns-repeated=\"2\"/>"),
              std::string::npos)
        << xml;
}

// A sheet whose elements carry a namespace prefix gets its new cells with the same prefix; a
// book without any date style gets one added to styles.xml, and every other part stays.
TEST(WorkbookEditor, XlsxPrefixedSheetAndADateStyleAdded) {
    const test_support::TempDir dir;
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + ns + "\" xmlns:r=\"" + rels +
                                "\"><x:sheets><x:sheet name=\"Л\" r:id=\"rId1\"/></x:sheets>"
                                "</x:workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/styles.xml", "<x:styleSheet xmlns:x=\"" + ns +
                              "\"><x:fonts count=\"1\"><x:font/></x:fonts><x:cellXfs "
                              "count=\"1\"><x:xf numFmtId=\"0\"/></x:cellXfs></x:styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<x:worksheet xmlns:x=\"" + ns +
             "\"><x:dimension ref=\"A1:C1\"/><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1"
             "</x:v></x:c><x:c r=\"C1\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row></x:sheetData>"
             "</x:worksheet>"},
    };
    const std::string source = dir.file("book.xlsx");
    writePackage(source, parts);
    const SheetCell date = SheetCell::Date(CalDate{9, 1, 2025});
    // B1 has to be inserted between the existing A1 and C1, and E1 added after the last cell. The
    // text begins and ends with a space, which must survive the writing and the reading.
    const std::map<std::size_t, std::vector<CellChange>> changes = {
        {0, {{1, date}, {4, SheetCell::Text(" с пробелом ")}}}};
    RecordedEdit edit(changes);
    const std::string target = dir.file("done.xlsx");
    ASSERT_EQ(EditWorkbookFile(source, SheetFormat::Xlsx, &target, edit), std::nullopt);

    const Sheet sheet = readBack(target, SheetFormat::Xlsx);
    EXPECT_EQ(sheet.cell(0, 0), SheetCell::Number(1));
    EXPECT_EQ(sheet.cell(0, 1).kind, CellKind::Date);
    EXPECT_EQ(DateOfDayNumber(sheet.cell(0, 1).number), (CalDate{9, 1, 2025}));
    // C1 holds a formula; the reader gives its stored result.
    EXPECT_EQ(sheet.cell(0, 2), SheetCell::Number(2));
    EXPECT_EQ(sheet.cell(0, 4), SheetCell::Text(" с пробелом "));
    std::map<std::string, std::string> after = partsOf(target);
    const std::string xml = after["xl/worksheets/sheet1.xml"];
    // The book had one cell format, index 0, so the added date format is index 1. Day 45658 is 1
    // January 2025, and eight days later 45666 is the 9th.
    EXPECT_NE(xml.find("<x:c r=\"B1\" s=\"1\"><x:v>45666</x:v></x:c>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<x:c r=\"C1\"><x:f>1+1</x:f><x:v>2</x:v></x:c>"), std::string::npos);
    // The used range grows from C1 to E1 to take in the new last cell.
    EXPECT_NE(xml.find("<x:dimension ref=\"A1:E1\"/>"), std::string::npos) << xml;
    // The count attribute has to follow the added format: one before, two now.
    EXPECT_NE(after["xl/styles.xml"].find("<x:cellXfs count=\"2\">"), std::string::npos)
        << after["xl/styles.xml"];
    // Every part but the sheet and the styles must come back byte for byte. A part that was lost
    // reads as an empty string here and fails too.
    for (const auto& [name, bytes] : parts) {
        if (name != "xl/worksheets/sheet1.xml" && name != "xl/styles.xml") {
            EXPECT_EQ(after[name], bytes) << name;
        }
    }
}

// A formula in the batch's columns may be replaced: the calculation chain that names it goes,
// with its content type and relationship, so that Excel does not find the book damaged.
TEST(WorkbookEditor, XlsxCalculationChainGoesWhenAFormulaMayBeReplaced) {
    const test_support::TempDir dir;
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string types =
        "<Types><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"s\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"c\"/></Types>";
    const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/calcChain\" Target=\"calcChain.xml\"/>"
        "</Relationships>";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", types},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Л\" r:id=\"rId1\"/>"
         "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/styles.xml", "<styleSheet xmlns=\"" + ns +
                              "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                              "formatCode=\"dd.mm.yyyy\"/></numFmts><cellXfs count=\"2\"><xf "
                              "numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"" + ns +
             "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>45666"
             "</v></c><c r=\"D1\" s=\"1\"><f>B1+1</f><v>45667</v></c></row></sheetData>"
             "</worksheet>"},
        {"xl/calcChain.xml", "<calcChain><c r=\"D1\" i=\"1\"/></calcChain>"},
    };
    const std::string source = dir.file("book.xlsx");
    writePackage(source, parts);
    // Column 3 of row 0 is D1, the formula cell that the calculation chain lists.
    const std::map<std::size_t, std::vector<CellChange>> changes = {
        {0, {{3, SheetCell::Date(CalDate{1, 2, 2025})}}}};
    RecordedEdit edit(changes);
    const std::string target = dir.file("done.xlsx");
    ASSERT_EQ(EditWorkbookFile(source, SheetFormat::Xlsx, &target, edit), std::nullopt);

    std::map<std::string, std::string> after = partsOf(target);
    // Asked with count, because [] would add the missing part to the map and could not tell it
    // from an empty one.
    EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(after["[Content_Types].xml"],
              "<Types><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"s\"/>"
              "</Types>");
    EXPECT_EQ(after["xl/_rels/workbook.xml.rels"],
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
              "</Relationships>");
    // Index 3 of the list is styles.xml: the date style found there is used again and the part is
    // not rewritten.
    EXPECT_EQ(after["xl/styles.xml"], parts[3].second);
    // The formula is gone, the style index is kept, and the value is 1 February 2025: 45658 for 1
    // January plus 31 days is 45689.
    EXPECT_NE(after["xl/worksheets/sheet1.xml"].find("<c r=\"D1\" s=\"1\"><v>45689</v></c>"),
              std::string::npos)
        << after["xl/worksheets/sheet1.xml"];
}
