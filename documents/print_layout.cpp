#include "documents/print_layout.h"

#include <algorithm>
#include <utility>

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

PageFlow::PageFlow(std::string title, std::string stamp, std::size_t headingLines,
                   PageGeometry geometry, std::size_t total, PageDone done)
    : m_title(std::move(title)),
      m_stamp(std::move(stamp)),
      m_headingLines(headingLines),
      m_columns(std::max<std::size_t>(geometry.columns, 1)),
      m_rows(geometry.rows),
      m_total(total),
      m_done(std::move(done)),
      m_titleRows(wrap(m_title, m_columns)) {}

void PageFlow::startBody() {
    m_bodyStarted = true;
    // Title, the stamp with the page number, one blank row; then the heading.
    const std::size_t topRows = m_titleRows.size() + 2 + m_headingRows.size();
    m_bodyRows = m_rows > topRows ? m_rows - topRows : 1;
}

void PageFlow::pageFull() {
    PrintPage page = m_titleRows;
    const std::string number =
        "Страница " + std::to_string(m_pages + 1) + " из " + std::to_string(m_total);
    const std::string stamp = "Расчёт от " + m_stamp;
    const std::size_t width = TextWidth(stamp) + TextWidth(number);
    // The page number at the right edge when both fit on the row, else on a row of its own.
    if (width < m_columns) {
        page.push_back(stamp + std::string(m_columns - width, ' ') + number);
        page.emplace_back();
    } else {
        page.push_back(stamp);
        page.push_back(number);
    }
    append(page, m_headingRows);
    append(page, m_body);
    m_body.clear();
    ++m_pages;
    m_done(page);
}

void PageFlow::Add(const std::string& line) {
    if (m_linesSeen++ < m_headingLines) {
        append(m_headingRows, wrap(line, m_columns));
        return;
    }
    if (!m_bodyStarted)
        startBody();
    std::vector<std::string> rows = wrap(line, m_columns);
    // A line that would cross the page's end starts the next page, unless no page could hold
    // it whole: then it fills pages from where it stands.
    if (!m_body.empty() && m_body.size() + rows.size() > m_bodyRows && rows.size() <= m_bodyRows)
        pageFull();
    for (std::string& row : rows) {
        if (m_body.size() == m_bodyRows)
            pageFull();
        m_body.push_back(std::move(row));
    }
}

std::size_t PageFlow::Finish() {
    if (!m_bodyStarted)
        startBody();
    pageFull();
    return m_pages;
}

std::vector<PrintPage> LayoutPages(const PrintJob& job, PageGeometry geometry) {
    const auto layout = [&](std::size_t total, const PageFlow::PageDone& done) {
        PageFlow flow(job.title, job.stamp, job.headingLines, geometry, total, done);
        for (const std::string& line : job.lines)
            flow.Add(line);
        return flow.Finish();
    };
    const std::size_t total = layout(0, [](const PrintPage&) {});
    std::vector<PrintPage> pages;
    layout(total, [&](const PrintPage& page) { pages.push_back(page); });
    return pages;
}

}  // namespace trimelan::documents
