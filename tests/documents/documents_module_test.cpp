/*
 * Checks a module loaded at run time from a shared library: where it is searched for, what a
 * failed load reports, and that sheet calls made through it give what the directly linked
 * functions give. Tests that need a working module get it from one helper, which keeps loaded
 * modules for the whole run. Sheets are handled by one module and PDF output by another, and a
 * call made on the wrong one is expected to return an error.
 */
#include "documents/documents_module.h"

#include "documents/sheet_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

using namespace trimelan;
using namespace trimelan::documents;
using test_support::TempDir;

namespace {

const std::string kData = TRIMELAN_DOCUMENTS_DATA;

// Loads each name once and keeps the result, a failure included, so a module that did not load
// throws its reason again on every call. The map keys are views, so the characters behind `name`
// must outlive the map; the returned reference stays good because the map owns the module until
// the program ends.
const DocumentsModule& moduleBesideTheTool(std::string_view name) {
    static std::map<std::string_view, std::variant<std::unique_ptr<DocumentsModule>, std::string>>
        loaded;
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, DocumentsModule::Load(TRIMELAN_DOCUMENTS_MODULE_DIR, name)).first;
    if (const std::string* reason = std::get_if<std::string>(&it->second))
        throw std::runtime_error(*reason);
    return *std::get<std::unique_ptr<DocumentsModule>>(it->second);
}

}  // namespace

TEST(DocumentsModule, LooksOnlyBesideTheProgramAndInItsInstalledLibraryFolder) {
    const std::vector<std::string> places = DocumentsModulePlaces("/usr/bin", SheetsModuleName);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], "/usr/bin/libtrimelan-documents.so");
    // Checked by its two ends, so the name of the library folder may go on after "lib", as in
    // lib64.
    EXPECT_TRUE(places[1].starts_with("/usr/bin/../lib"));
    EXPECT_TRUE(places[1].ends_with("/trimelan/libtrimelan-documents.so"));
    EXPECT_TRUE(DocumentsModulePlaces("", PrintModuleName).empty());
}

TEST(DocumentsModule, WithoutTheModuleLoadSaysWhereItLooked) {
    const TempDir dir;
    const auto loaded = DocumentsModule::Load(dir.path().string(), SheetsModuleName);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_NE(std::get<std::string>(loaded).find("libtrimelan-documents.so"), std::string::npos);
}

TEST(DocumentsModule, ReadsAndWritesSheetsAsTheLibraryDoes) {
    const DocumentsModule& module = moduleBesideTheTool(SheetsModuleName);
    for (const auto& [file, format] :
         {std::pair{"cases.xlsx", SheetFormat::Xlsx}, std::pair{"cases.ods", SheetFormat::Ods},
          std::pair{"cases.csv", SheetFormat::Csv}}) {
        SCOPED_TRACE(file);
        const std::string path = kData + "/" + file;
        const auto direct = ReadSheetFile(path, format);
        const auto through = module.ReadSheet(path, format);
        ASSERT_TRUE(std::holds_alternative<Sheet>(through));
        EXPECT_EQ(std::get<Sheet>(through).rows, std::get<Sheet>(direct).rows);
        EXPECT_EQ(std::get<Sheet>(through).name, std::get<Sheet>(direct).name);
    }
    const TempDir dir;
    const std::string out = (dir.path() / "out.csv").string();
    Sheet sheet;
    // Column A is left unset, so the row has to be written as an empty field, the separator and
    // the text, after the three bytes of the byte order mark.
    sheet.setCell(0, 1, SheetCell::Text("Дата"));
    EXPECT_EQ(module.WriteSheet(out, SheetFormat::Csv, sheet, CsvEncoding::Utf8WithBom),
              std::nullopt);
    EXPECT_EQ(test_support::ReadBytes(out), "\xEF\xBB\xBF;Дата\r\n");
}

TEST(DocumentsModule, ErrorsComeBackWithTheirPartsAndEachModuleOffersItsOwnCalls) {
    const DocumentsModule& sheets = moduleBesideTheTool(SheetsModuleName);
    const auto read = sheets.ReadSheet(kData + "/cases.csv", SheetFormat::Xlsx);
    ASSERT_TRUE(std::holds_alternative<DocumentError>(read));
    EXPECT_EQ(std::get<DocumentError>(read).file, kData + "/cases.csv");
    EXPECT_EQ(std::get<DocumentError>(read).reason, "файл повреждён или это не файл .xlsx");
    const PrintJob job{"Стаж", "01.01.2001 00:00", {"1"}, 0};
    EXPECT_TRUE(sheets.WritePdf("/nonexistent/out.pdf", job));

    if (!TRIMELAN_WITH_PDF)
        return;  // built without Qt: there is no print module
    const DocumentsModule& print = moduleBesideTheTool(PrintModuleName);
    const std::optional<DocumentError> pdf = print.WritePdf("/nonexistent/folder/out.pdf", job);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->file, "/nonexistent/folder/out.pdf");
    EXPECT_TRUE(std::holds_alternative<DocumentError>(
        print.ReadSheet(kData + "/cases.csv", SheetFormat::Csv)));
}
