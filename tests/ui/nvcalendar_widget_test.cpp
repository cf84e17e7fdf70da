// The holiday calendar widget: the colours it paints for each kind of cell, and how clicks and
// keys move the day.
#include "ui/nvcalendar_widget.h"

#include "tests/ui/ui_fixture.h"

#include <QImage>

#include <memory>

using trimelan::CalDate;
using trimelan::nvCalendar;
using trimelan::nvCalendarWidget;
using trimelan::testing::UiFixture;

namespace {

// Compares channel by channel, and the limit itself still passes: with 8, a red of 247 matches 255
// and 246 does not.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Background: a pixel beside the centred text. Text: some pixel of the cell has its colour.
struct CellLook {
    QColor background;
    bool hasText = false;
};

// The search for text leaves out a border of two pixels, so grid lines and a focus frame are less
// likely to pass for text, and it stops at the first match. The tolerance of 40 is wide because
// smoothed glyph edges mix the text colour with the background.
CellLook lookOf(const QImage& image, const QRect& cell, const QColor& text) {
    CellLook look;
    look.background = image.pixelColor(cell.left() + 3, cell.center().y());
    for (int y = cell.top() + 2; y < cell.bottom() - 1 && !look.hasText; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1 && !look.hasText; ++x)
            look.hasText = near(image.pixelColor(x, y), text, 40);
    return look;
}

}  // namespace

// Shows the widget over its own calendar, without the page around it. The painting test grabs an
// image and samples one cell per row of data; the input test sends one click or key and then asks
// the calendar for its date. Both go through show() and use the widget's own cell geometry, so
// they hold no pixel positions of the grid.
class NvCalendarWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    std::unique_ptr<nvCalendar> calendar;
    std::unique_ptr<nvCalendarWidget> widget;

    // Called once per data row, with the members empty after cleanup(). The calendar is made first
    // because the widget refers to it. The fixed size gives the cells room for their text.
    void show(CalDate date) {
        calendar = std::make_unique<nvCalendar>(date, false, fx->env.programDir);
        widget = std::make_unique<nvCalendarWidget>(*calendar);
        widget->resize(300, 200);
        widget->show();
        QVERIFY(QTest::qWaitForWindowActive(widget.get()));
        widget->setFocus();
        QVERIFY(widget->hasFocus());
    }

    // Turns a day of the shown month into its rectangle by way of the calendar's column and row,
    // so the tests need no knowledge of how the month is laid out.
    QRect cellOfDay(std::uint16_t day) const {
        const auto [column, row] = calendar->CellOfDay(day);
        return widget->cellRect(column, row);
    }

private slots:
    // Runs before each data row, not just before each test function, so marks and dates never pass
    // from row to row.
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        // The widget refers to the calendar and has to go first.
        widget.reset();
        calendar.reset();
        fx->finish();
        fx.reset();
    }

    void paintsTheCellRule_data() {
        QTest::addColumn<QPoint>("cell");  // column, row; used when day is 0
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("look");
        // May 2001: the 1st is a Tuesday; 6 (Sunday) and 15 (Tuesday, selected) are marked.
        QTest::newRow("marked Sunday white on red") << QPoint() << 6 << "holiday";
        QTest::newRow("plain Sunday red on white") << QPoint() << 13 << "sunday";
        QTest::newRow("plain Saturday black on white") << QPoint() << 12 << "saturday";
        // The 15th is both marked and selected; the row settles that the selection wins over the
        // holiday colours.
        QTest::newRow("marked selected day in selection colours") << QPoint() << 15 << "selected";
        QTest::newRow("plain weekday in grid colours") << QPoint() << 16 << "grid";
        // Column 6 is Sunday and row 0 the header with the names of the days. Sunday's red must
        // stay out of it.
        QTest::newRow("header Sunday without weekend colours") << QPoint(6, 0) << 0 << "header";
        // The 1st is a Tuesday, so Monday's cell in the first week belongs to no day.
        QTest::newRow("blank cell plain, without text") << QPoint(0, 1) << 0 << "blank";
    }

    void paintsTheCellRule() {
        QFETCH(QPoint, cell);
        QFETCH(int, day);
        QFETCH(QString, look);
        show(CalDate{15, 5, 2001});
        // Marked before the image is taken. The 15th is also the date passed to show(), which
        // makes it the selected day.
        QVERIFY(calendar->MarkHoliday(6));
        QVERIFY(calendar->MarkHoliday(15));

        const QPalette& colors = widget->palette();
        // The weekend and holiday colours are fixed, while the others come from the widget's
        // palette, so the test holds under whatever colour scheme it runs. The invalid colour of
        // the blank cell means that no text is expected.
        const QMap<QString, std::pair<QColor, QColor>> looks = {
            {"holiday", {Qt::red, Qt::white}},
            {"sunday", {Qt::white, Qt::red}},
            {"saturday", {Qt::white, Qt::black}},
            {"selected",
             {colors.color(QPalette::Highlight), colors.color(QPalette::HighlightedText)}},
            {"grid", {colors.color(QPalette::Base), colors.color(QPalette::Text)}},
            {"header", {colors.color(QPalette::Button), colors.color(QPalette::ButtonText)}},
            {"blank", {colors.color(QPalette::Base), QColor()}},
        };
        const auto [background, text] = looks.value(look);

        const QImage image = widget->grab().toImage();
        // A day of 0 says that the row names its cell by column and row: the header and the blank
        // cell have no day to look up.
        const QRect rect =
            day ? cellOfDay(std::uint16_t(day)) : widget->cellRect(cell.x(), cell.y());
        // For a cell without text the ordinary text colour is searched for, so a number painted
        // there by mistake would be found.
        const CellLook painted =
            lookOf(image, rect, text.isValid() ? text : colors.color(QPalette::Text));
        QVERIFY2(near(painted.background, background, 8),
                 qPrintable(painted.background.name() + " instead of " + background.name()));
        QCOMPARE(painted.hasText, text.isValid());
    }

    void clicksAndKeysMoveTheDay_data() {
        // Each row starts in May 2001 and gives either a key or, with key 0, a cell and a mouse
        // button. The columns of the other kind are fillers that the test does not read.
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("key");       // 0: a click instead
        QTest::addColumn<QPoint>("click");  // column, row of the clicked cell
        QTest::addColumn<int>("button");
        QTest::addColumn<QDate>("expected");
        const QPoint none;
        // May 2001 starts on a Tuesday (column 1 of row 1); 26 is at column 5, row 4.
        QTest::newRow("click on a day")
            << 15 << 0 << QPoint(5, 4) << int(Qt::LeftButton) << QDate(2001, 5, 26);
        QTest::newRow("click on the header")
            << 15 << 0 << QPoint(3, 0) << int(Qt::LeftButton) << QDate(2001, 5, 15);
        QTest::newRow("click on a blank cell")
            << 15 << 0 << QPoint(0, 1) << int(Qt::LeftButton) << QDate(2001, 5, 15);
        QTest::newRow("right button selects nothing")
            << 15 << 0 << QPoint(5, 4) << int(Qt::RightButton) << QDate(2001, 5, 15);
        QTest::newRow("right") << 15 << int(Qt::Key_Right) << none << 0 << QDate(2001, 5, 16);
        QTest::newRow("left") << 15 << int(Qt::Key_Left) << none << 0 << QDate(2001, 5, 14);
        QTest::newRow("up a week") << 15 << int(Qt::Key_Up) << none << 0 << QDate(2001, 5, 8);
        QTest::newRow("down a week") << 15 << int(Qt::Key_Down) << none << 0 << QDate(2001, 5, 22);
        // Left from the 1st would reach 30 April and down from the 29th would reach 36; both keys
        // stop at the edge of the month and do not turn the page.
        QTest::newRow("left stays in the month")
            << 1 << int(Qt::Key_Left) << none << 0 << QDate(2001, 5, 1);
        QTest::newRow("down stays in the month")
            << 29 << int(Qt::Key_Down) << none << 0 << QDate(2001, 5, 29);
        // June has 30 days, so the 31st becomes the 30th. Paging changes the month, unlike the
        // arrows at its edge.
        QTest::newRow("page down cuts the day")
            << 31 << int(Qt::Key_PageDown) << none << 0 << QDate(2001, 6, 30);
        QTest::newRow("page up") << 15 << int(Qt::Key_PageUp) << none << 0 << QDate(2001, 4, 15);
    }

    void clicksAndKeysMoveTheDay() {
        QFETCH(int, startDay);
        QFETCH(int, key);
        QFETCH(QPoint, click);
        QFETCH(int, button);
        QFETCH(QDate, expected);
        show(CalDate{std::uint16_t(startDay), 5, 2001});
        int changes = 0;
        // Set after show(), so the count covers the click or key alone and not the making of the
        // calendar.
        calendar->OnChange = [&changes] { ++changes; };
        if (key)
            QTest::keyClick(widget.get(), Qt::Key(key));
        else
            QTest::mouseClick(widget.get(), Qt::MouseButton(button), {},
                              widget->cellRect(click.x(), click.y()).center());
        const CalDate date = calendar->date();
        QCOMPARE(QDate(date.Year, date.Month, date.Day), expected);
        // Input that leaves the date as it was must not report a change, and a real move reports
        // exactly one, even when page down changes the month and the day together.
        QCOMPARE(changes, expected == QDate(2001, 5, startDay) ? 0 : 1);
    }
};

TRIMELAN_UI_TEST_MAIN(NvCalendarWidgetTest)
#include "nvcalendar_widget_test.moc"
