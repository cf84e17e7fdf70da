/*
 * Lays out print jobs on pages of a given size in columns and rows and checks what lands on each
 * row. tableJob builds a job with three heading lines and numbered body lines, so a lost, repeated
 * or misplaced line can be told by its number. The page sizes are chosen so that the rows left for
 * the body can be counted by hand, which is what the expected page counts rest on.
 */
#include "documents/print_layout.h"

#include <gtest/gtest.h>

#include <string>

using namespace trimelan::documents;

namespace {

PrintJob tableJob(std::size_t bodyLines) {
    PrintJob job;
    job.title = "Расчёт по файлу «cases.txt»";
    job.stamp = "20.12.2026 12:00";
    job.lines = {"========", "Nп/п|Дата", "----+----"};
    job.headingLines = 3;
    // Numbering starts at 1, matching the counter the first test runs over the body rows.
    for (std::size_t i = 1; i <= bodyLines; ++i)
        job.lines.push_back("строка " + std::to_string(i));
    return job;
}

}  // namespace

TEST(PrintLayout, EveryPageHasTheHeaderTheHeadingAndItsShareOfTheLines) {
    const PrintJob job = tableJob(40);
    const PageGeometry geometry{60, 16};  // 3 header + 3 heading rows: 10 lines a page
    const std::vector<PrintPage> pages = LayoutPages(job, geometry);
    ASSERT_EQ(pages.size(), 4u);
    // Runs on across pages instead of restarting, so it checks the order of the lines over the
    // whole job.
    std::size_t next = 1;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PrintPage& page = pages[p];
        SCOPED_TRACE(p);
        ASSERT_LE(page.size(), geometry.rows);
        EXPECT_EQ(page[0], job.title);
        EXPECT_TRUE(page[1].starts_with("Расчёт от 20.12.2026 12:00"));
        EXPECT_TRUE(page[1].ends_with("Страница " + std::to_string(p + 1) + " из 4"));
        // The stamp stands at the left and the page number at the right, with the gap between them
        // filled so that the row is exactly 60 columns wide.
        EXPECT_EQ(TextWidth(page[1]), geometry.columns);
        EXPECT_EQ(page[3], "========");
        EXPECT_EQ(page[5], "----+----");
        for (std::size_t row = 6; row < page.size(); ++row)
            EXPECT_EQ(page[row], "строка " + std::to_string(next++));
    }
    // One past the last line: all 40 were seen, none twice.
    EXPECT_EQ(next, 41u);
}

TEST(PrintLayout, WideLineContinuesInTheNextRowsAndNeverAcrossAPage) {
    PrintJob job = tableJob(9);
    job.lines.push_back(std::string(45, 'x'));  // three rows of 20
    const std::vector<PrintPage> pages = LayoutPages(job, PageGeometry{20, 17});
    // 2 title rows (the title is wrapped too), the stamp and the page number on rows of their
    // own, 3 heading rows: 10 body rows, of which the wide line would take the 10th to 12th.
    ASSERT_EQ(pages.size(), 2u);
    // 7 rows of header and heading plus 9 body lines. The tenth body row stays empty because the
    // wide line needs three rows and moves to the next page whole.
    EXPECT_EQ(pages[0].size(), 16u);
    EXPECT_EQ(pages[0].back(), "строка 9");
    ASSERT_EQ(pages[1].size(), 10u);
    EXPECT_EQ(pages[1][7], std::string(20, 'x'));
    EXPECT_EQ(pages[1][8], std::string(20, 'x'));
    EXPECT_EQ(pages[1][9], std::string(5, 'x'));
}

TEST(PrintLayout, LineLongerThanAPageFillsPagesFromWhereItStands) {
    PrintJob job = tableJob(1);
    job.lines.push_back(std::string(300, 'y'));
    // Header and heading take 6 of the 12 rows. The long line needs 8 rows of 40 columns, more
    // than the 6 a page has left, so it cannot be kept whole. It starts right after the first
    // line: 1 + 5 rows on page one and 3 on page two. Moving it to a fresh page first would make
    // three pages.
    const std::vector<PrintPage> pages = LayoutPages(job, PageGeometry{40, 12});
    std::string joined;
    for (const PrintPage& page : pages) {
        ASSERT_LE(page.size(), 12u);
        for (std::size_t row = 6; row < page.size(); ++row)
            joined += page[row];
    }
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(joined, "строка 1" + std::string(300, 'y'));
}

TEST(PrintLayout, EmptyTableIsOnePageAndCyrillicCountsAsOneColumn) {
    PrintJob job;
    job.title = "Стаж";
    job.stamp = "01.01.2001 00:00";
    const std::vector<PrintPage> pages = LayoutPages(job, PageGeometry{50, 10});
    ASSERT_EQ(pages.size(), 1u);
    // Width is counted in characters. In UTF-8 each Cyrillic letter takes two bytes, so padding by
    // byte length would leave this row short of 50 columns.
    EXPECT_EQ(TextWidth(pages[0][1]), 50u);
    EXPECT_TRUE(pages[0][1].ends_with("Страница 1 из 1"));
}
