// The printed page of a table or a protocol, laid out in rows of a fixed-pitch font: what was
// calculated, when, and «Страница i из n» at the top of every page, then the table's heading
// lines again on every page, then as many of its lines as fit. A line wider than the page goes on
// in the next rows, and never across a page break: a line and its continuation stay together.
//
// Pure: the Qt printing code measures the font and the page, this unit decides what goes where.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace trimelan::documents {

struct PrintJob {
    std::string title;               // what was calculated, UTF-8
    std::string stamp;               // when it was calculated, "dd.mm.yyyy hh:mm"
    std::vector<std::string> lines;  // UTF-8
    std::size_t headingLines = 0;    // the first lines, repeated at the top of every page
};

// Characters per row and rows per page.
struct PageGeometry {
    std::size_t columns = 80;
    std::size_t rows = 60;
};

using PrintPage = std::vector<std::string>;

// Every page's rows, top to bottom. An empty table still gives one page with its header.
std::vector<PrintPage> LayoutPages(const PrintJob& job, PageGeometry geometry);

// The same layout for a table too long to hold: its lines are given one by one, and each page
// is handed out as soon as it is full, so that only one page is held at a time. The page number
// needs the number of pages, so a printer lays the table out twice: once counting, with a total
// of 0, and once giving the pages with the count of the first time.
class PageFlow {
public:
    using PageDone = std::function<void(const PrintPage& page)>;
    // `total`: the pages of the table, shown in every page's header (not checked).
    PageFlow(std::string title, std::string stamp, std::size_t headingLines, PageGeometry geometry,
             std::size_t total, PageDone done);

    // The next line of the table: the first headingLines of them are its heading.
    void Add(const std::string& line);
    // Hands out the last page (the only one of an empty table); returns the number of pages.
    std::size_t Finish();

private:
    void startBody();
    void pageFull();

    std::string m_title;
    std::string m_stamp;
    std::size_t m_headingLines;
    std::size_t m_columns;
    std::size_t m_rows;
    std::size_t m_total;
    PageDone m_done;
    std::vector<std::string> m_titleRows;
    std::vector<std::string> m_headingRows;
    std::size_t m_linesSeen = 0;
    bool m_bodyStarted = false;
    std::size_t m_bodyRows = 1;
    std::vector<std::string> m_body;  // the rows of the page being filled
    std::size_t m_pages = 0;          // handed out so far
};

// The number of characters of UTF-8 text (code points).
std::size_t TextWidth(const std::string& text);

}  // namespace trimelan::documents
