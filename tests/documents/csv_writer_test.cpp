/*
 * Compares the exact bytes of CSV text made from small in-memory sheets, then reads such text back
 * through ReadSheetBytes to see what survives. sampleSheet feeds both kinds of check with awkward
 * content: a gap, a short row, quotes, a line break and a time of day. Encoding, separator,
 * decimal sign and quoting are all fixed by the expected strings, so changing one of them in the
 * writer shows up here.
 */
#include "documents/csv_writer.h"

#include "documents/sheet_reader.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::documents;

namespace {

Sheet sampleSheet() {
    Sheet sheet;
    sheet.setCell(0, 0, SheetCell::Text("№"));
    sheet.setCell(0, 1, SheetCell::Text("Дата1"));
    sheet.setCell(0, 3, SheetCell::Text("Примечание; с \"кавычками\""));
    sheet.setCell(1, 0, SheetCell::Number(1));
    sheet.setCell(1, 1, SheetCell::Date(CalDate{31, 1, 2001}));
    sheet.setCell(1, 2, SheetCell::Number(2.5));
    sheet.setCell(1, 3, SheetCell::Text(" две\r\nстроки"));
    SheetCell noon = SheetCell::Date(CalDate{1, 2, 2001});
    // A date cell counts in days, so adding 0.5 to 1 February makes it 12:00:00 of the same day.
    noon.number += 0.5;
    sheet.setCell(2, 1, noon);
    return sheet;
}

}  // namespace

TEST(CsvWriter, Rfc4180WithSemicolonsCrLfAndCodePage1251) {
    // The last row fills only column 1 but is padded to the sheet's four columns. The heading's
    // literal is split before its digit 1, which the hex escape \xE0 would otherwise swallow.
    EXPECT_EQ(CsvFromSheet(sampleSheet(), CsvEncoding::Cp1251),
              "\xB9;\xC4\xE0\xF2\xE0"
              "1;;\"\xCF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5; \xF1 "
              "\"\"\xEA\xE0\xE2\xFB\xF7\xEA\xE0\xEC\xE8\"\"\"\r\n"
              "1;31.01.2001;\"2,5\";\" \xE4\xE2\xE5\r\n\xF1\xF2\xF0\xEE\xEA\xE8\"\r\n"
              ";01.02.2001 12:00:00;;\r\n");
}

TEST(CsvWriter, Utf8WithByteOrderMarkAndCommas) {
    Sheet sheet;
    sheet.setCell(0, 0, SheetCell::Text("Ёж, ё"));
    // With a comma as separator the number keeps its decimal point, where the semicolon form above
    // writes "2,5".
    sheet.setCell(0, 1, SheetCell::Number(0.25));
    EXPECT_EQ(CsvFromSheet(sheet, CsvEncoding::Utf8WithBom, ','), "\xEF\xBB\xBF\"Ёж, ё\",0.25\r\n");
}

TEST(CsvWriter, CharactersWithoutCodePage1251FormBecomeQuestionMarks) {
    Sheet sheet;
    sheet.setCell(0, 0, SheetCell::Text("日本 €"));
    // Replacement goes by character, not by byte: the two ideographs take six bytes in UTF-8 and
    // give two question marks.
    EXPECT_EQ(CsvFromSheet(sheet, CsvEncoding::Cp1251), "?? \x88\r\n");
}

TEST(CsvWriter, WhatItWritesReadsBackAsText) {
    for (const CsvEncoding encoding : {CsvEncoding::Cp1251, CsvEncoding::Utf8WithBom}) {
        const std::variant<Sheet, DocumentError> read =
            ReadSheetBytes(CsvFromSheet(sampleSheet(), encoding), "x.csv", SheetFormat::Csv);
        ASSERT_TRUE(std::holds_alternative<Sheet>(read));
        const Sheet& sheet = std::get<Sheet>(read);
        EXPECT_EQ(sheet.cell(0, 3), SheetCell::Text("Примечание; с \"кавычками\""));
        EXPECT_EQ(sheet.cell(1, 1), SheetCell::Text("31.01.2001"));
        EXPECT_EQ(sheet.cell(1, 3), SheetCell::Text(" две\r\nстроки"));
        // The line break inside the quoted cell must not start a fourth row.
        EXPECT_EQ(sheet.rows.size(), 3u);
    }
}
