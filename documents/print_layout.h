// The printed page of a table or a protocol, laid out in rows of a fixed-pitch font: what was
// calculated, when, and «Страница i из n» at the top of every page, then the table's heading
// lines again on every page, then as many of its lines as fit. A line wider than the page goes on
// in the next rows, and never across a page break: a line and its continuation stay together.
//
// Pure: the Qt printing code measures the font and the page, this unit decides what goes where.
#pragma once

#include <cstddef>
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

// The number of characters of UTF-8 text (code points).
std::size_t TextWidth(const std::string& text);

}  // namespace trimelan::documents
