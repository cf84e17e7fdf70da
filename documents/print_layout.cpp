#include "documents/print_layout.h"

#include <algorithm>

namespace trimelan::documents {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text cut into rows of at most `columns` characters; "" gives one empty row.
std::vector<std::string> wrap(const std::string& text, std::size_t columns) {
    std::vector<std::string> rows;
    std::string row;
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isContinuationByte(text[i])) {
            if (width == columns) {
                rows.push_back(std::move(row));
                row.clear();
                width = 0;
            }
            ++width;
        }
        row += text[i];
    }
    rows.push_back(std::move(row));
    return rows;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

}  // namespace

std::size_t TextWidth(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

std::vector<PrintPage> LayoutPages(const PrintJob& job, PageGeometry geometry) {
    const std::size_t columns = std::max<std::size_t>(geometry.columns, 1);
    const std::vector<std::string> titleRows = wrap(job.title, columns);
    std::vector<std::string> headingRows;
    const std::size_t headingLines = std::min(job.headingLines, job.lines.size());
    for (std::size_t i = 0; i < headingLines; ++i)
        append(headingRows, wrap(job.lines[i], columns));
    // Title, the stamp with the page number, one blank row; then the heading.
    const std::size_t topRows = titleRows.size() + 2 + headingRows.size();
    const std::size_t bodyRows = geometry.rows > topRows ? geometry.rows - topRows : 1;

    std::vector<std::vector<std::string>> bodies(1);
    std::size_t used = 0;
    for (std::size_t i = headingLines; i < job.lines.size(); ++i) {
        std::vector<std::string> rows = wrap(job.lines[i], columns);
        // A line that would cross the page's end starts the next page, unless no page could
        // hold it whole: then it fills pages from where it stands.
        if (used > 0 && used + rows.size() > bodyRows && rows.size() <= bodyRows) {
            bodies.emplace_back();
            used = 0;
        }
        for (std::string& row : rows) {
            if (used == bodyRows) {
                bodies.emplace_back();
                used = 0;
            }
            bodies.back().push_back(std::move(row));
            ++used;
        }
    }

    std::vector<PrintPage> pages;
    const std::string total = std::to_string(bodies.size());
    for (std::size_t p = 0; p < bodies.size(); ++p) {
        PrintPage page = titleRows;
        const std::string number = "Страница " + std::to_string(p + 1) + " из " + total;
        const std::string stamp = "Расчёт от " + job.stamp;
        const std::size_t width = TextWidth(stamp) + TextWidth(number);
        // The page number at the right edge when both fit on the row, else on a row of its own.
        if (width < columns) {
            page.push_back(stamp + std::string(columns - width, ' ') + number);
            page.emplace_back();
        } else {
            page.push_back(stamp);
            page.push_back(number);
        }
        append(page, headingRows);
        append(page, bodies[p]);
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace trimelan::documents
