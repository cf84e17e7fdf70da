// The holiday calendar widget: the colours it paints for each kind of cell, that they are readable
// and the kinds told apart by more than hue, the day in words, and how clicks and keys move the
// day.
#include "ui/nvcalendar_widget.h"

#include "tests/ui/ui_fixture.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using trimelan::CalDate;
using trimelan::nvCalendar;
using trimelan::nvCalendarWidget;
using trimelan::testing::UiFixture;

namespace {

// Each channel is held to the tolerance on its own, bounds included, so two colours that are 40
// apart in red, green and blue alike still count as near at a tolerance of 40.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Background: a pixel beside the centred text. Text: some pixel of the cell has its colour.
struct CellLook {
    QColor background;
    // Stays false until a matching pixel is found; lookOf() also uses it to end its scan.
    bool hasText = false;
};

// Takes the text colour to search for, not one it finds: the result says whether that colour
// occurs in the cell. The cell's rectangle serves directly as image coordinates, so the grab must
// have one image pixel per widget pixel.
CellLook lookOf(const QImage& image, const QRect& cell, const QColor& text) {
    CellLook look;
    look.background = image.pixelColor(cell.left() + 3, cell.center().y());
    // Two pixels are left out along each edge, so that nothing drawn on the cell's border is taken
    // for text. QRect::bottom() is the last row inside: a cell with top 0 and height 28 has bottom
    // 27, and y runs from 2 to 25.
    for (int y = cell.top() + 2; y < cell.bottom() - 1 && !look.hasText; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1 && !look.hasText; ++x)
            look.hasText = near(image.pixelColor(x, y), text, 40);
    return look;
}

}  // namespace

// init() makes just the fixture. A test that needs the grid calls show() once with its own date,
// marks days on the calendar and then reads the widget's pixels, looks, words or the date it moved
// to. QtTest runs init() and cleanup() around every data row, so no marks carry over from one row
// to the next.
class NvCalendarWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // The widget is built on this object, so the calendar must outlive it. Declared before the
    // widget, it is also destroyed after it when the members go in reverse order.
    std::unique_ptr<nvCalendar> calendar;
    std::unique_ptr<nvCalendarWidget> widget;

    // A failed check in here marks the test as failed but returns from this helper, not from the
    // test that called it.
    void show(CalDate date) {
        calendar = std::make_unique<nvCalendar>(date, false, fx->env.programDir);
        widget = std::make_unique<nvCalendarWidget>(*calendar);
        // A fixed size keeps the seven columns and seven rows large enough for the pixel samples
        // of lookOf() and for clicks at cell centres.
        widget->resize(300, 200);
        widget->show();
        // Keyboard focus takes effect only in an active window, so the wait comes before
        // setFocus(); the key tests and the selection colours need it.
        QVERIFY(QTest::qWaitForWindowActive(widget.get()));
        widget->setFocus();
        QVERIFY(widget->hasFocus());
    }

    // The calendar turns the day into a column and row, the widget turns these into pixels. In May
    // 2001 the 1st is at column 1, row 1, so the 15th, two weeks on, is at column 1, row 3.
    QRect cellOfDay(std::uint16_t day) const {
        const auto [column, row] = calendar->CellOfDay(day);
        return widget->cellRect(column, row);
    }

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    // The widget goes before the calendar it shows, and both before the fixture. After a test that
    // never called show(), such as contrastRatio(), the first two pointers are null and reset()
    // does nothing.
    void cleanup() {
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
        // The 15th is both marked and selected, so this row fixes which rule wins: the selection's
        // colours over the holiday's.
        QTest::newRow("marked selected day in selection colours") << QPoint() << 15 << "selected";
        QTest::newRow("plain weekday in grid colours") << QPoint() << 16 << "grid";
        // Row 0 holds the weekday names and columns start at Monday, so column 6 is the Sunday
        // heading.
        QTest::newRow("header Sunday without weekend colours") << QPoint(6, 0) << 0 << "header";
        // Column 0 of row 1 is the Monday before Tuesday the 1st, which belongs to no day of the
        // month.
        QTest::newRow("blank cell plain, without text") << QPoint(0, 1) << 0 << "blank";
    }

    void paintsTheCellRule() {
        QFETCH(QPoint, cell);
        QFETCH(int, day);
        QFETCH(QString, look);
        show(CalDate{15, 5, 2001});
        QVERIFY(calendar->MarkHoliday(6));
        QVERIFY(calendar->MarkHoliday(15));

        // Read after show(), since the palette's current colour group depends on whether the
        // window is active.
        const QPalette& colors = widget->palette();
        // The rule's colours, made readable where they are not.
        const auto pair = [](const QColor& ruleBackground, const QColor& ruleText) {
            // White on red has a contrast of about 4.0, which contrastRatio_data() puts below the
            // line, so the raw pair can't be expected on screen. The expectation goes through the
            // same readable() as the rule's colours.
            const trimelan::DayLook made = trimelan::readable({ruleBackground, ruleText, {}});
            return std::pair{made.background, made.text};
        };
        // An invalid text colour, as in "blank", means that no text is expected. The keys must
        // match the look names of the data rows: QMap::value() gives invalid colours for an
        // unknown name instead of failing.
        const QMap<QString, std::pair<QColor, QColor>> looks = {
            {"holiday", pair(Qt::red, Qt::white)},
            {"sunday", pair(Qt::white, Qt::red)},
            {"saturday", {Qt::white, Qt::black}},
            {"selected",
             pair(colors.color(QPalette::Highlight), colors.color(QPalette::HighlightedText))},
            {"grid", {colors.color(QPalette::Base), colors.color(QPalette::Text)}},
            {"header", {colors.color(QPalette::Button), colors.color(QPalette::ButtonText)}},
            {"blank", {colors.color(QPalette::Base), QColor()}},
        };
        const auto [background, text] = looks.value(look);

        // grab() renders the widget afresh, so the marks set above show without waiting for a
        // paint event.
        const QImage image = widget->grab().toImage();
        const QRect rect =
            day ? cellOfDay(std::uint16_t(day)) : widget->cellRect(cell.x(), cell.y());
        // A blank cell has no text colour to look for, so the grid's ordinary one is searched
        // instead; a number painted there by mistake would be found.
        const CellLook painted =
            lookOf(image, rect, text.isValid() ? text : colors.color(QPalette::Text));
        QVERIFY2(near(painted.background, background, 8),
                 qPrintable(painted.background.name() + " instead of " + background.name()));
        QCOMPARE(painted.hasText, text.isValid());
    }

    void contrastRatio_data() {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        // The two ends of the scale: black on white gives (1 + 0.05) / (0 + 0.05) = 21, and a
        // colour on itself gives 1.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on red, below the line")
            << QColor(Qt::white) << QColor(Qt::red) << 4.0;
        QTest::newRow("the same colour")
            << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << 1.0;
        QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    // The margin of 0.02 allows for rounded table values: white on red is 1.05 / 0.2626 = 3.998,
    // written as 4.0. The last check requires that the order of the two colours makes no
    // difference.
    void contrastRatio() {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(trimelan::contrastRatio(first, second) - ratio) < 0.02,
                 qPrintable(QString::number(trimelan::contrastRatio(first, second))));
        QCOMPARE(trimelan::contrastRatio(second, first), trimelan::contrastRatio(first, second));
    }

    // Every text of the grid reaches the contrast, for every kind of day, selected or not, with
    // the grid's own colours and with colour properties set to poor ones.
    void everyTextOfTheGridIsReadable() {
        show(CalDate{15, 5, 2001});
        // One day for each kind of mark, with the 15th both marked and selected. The 5th is a
        // Saturday, so the worked mark falls on a weekend; the unmarked Sundays use the Sunday
        // colour.
        QVERIFY(calendar->MarkHoliday(1));
        QVERIFY(calendar->MarkTransferredDay(2));
        QVERIFY(calendar->MarkWorkedDay(5));
        QVERIFY(calendar->MarkShortenedDay(4));
        QVERIFY(calendar->MarkHoliday(15));
        // The poor colours come second because they are not set back afterwards.
        for (const bool poor : {false, true}) {
            if (poor) {
                // Red is in the lowest byte here, so 0x00FFFF is full red and green without blue.
                calendar->setHolidayColor(0x00FFFF);  // yellow on white
                calendar->setHolidayBkColor(trimelan::ColorWhite);
                calendar->setSundayColor(0xC0C0C0);
            }
            for (const bool focused : {true, false}) {
                if (!focused)
                    widget->clearFocus();
                // Row 0 and the blank cells are included, 49 cells in all. The colours come from
                // cellLook() rather than from pixels, so smoothed glyph edges don't matter.
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 7; ++column) {
                        const trimelan::DayLook look = widget->cellLook(column, row);
                        QVERIFY2(trimelan::contrastRatio(look.text, look.background) >=
                                     trimelan::MinContrast,
                                 qPrintable(QStringLiteral("cell %1,%2: %3 on %4")
                                                .arg(column)
                                                .arg(row)
                                                .arg(look.text.name(), look.background.name())));
                    }
            }
        }
    }

    // The kinds differ in their marks, not in hue alone: in shades of grey (as no colour vision
    // at all sees them, stricter than any red-green or blue-yellow deficiency) each kind's cell
    // still differs from every other's, and a selected day keeps its kind's mark.
    void kindsDifferInShadesOfGrey() {
        // The window supplies just the palette and the font; the cells compared below are painted
        // by paintDay() into images of their own.
        show(CalDate{15, 5, 2001});
        const QColor base = widget->palette().color(QPalette::Base);
        const QColor text = widget->palette().color(QPalette::Text);
        const QColor highlight = widget->palette().color(QPalette::Highlight);
        const QColor highlightText = widget->palette().color(QPalette::HighlightedText);
        using trimelan::DayMarks;
        // The flags stand in the order holiday, transferred, worked, shortened. The last entry
        // sets two at once, since it must differ from either mark alone.
        const std::vector<std::pair<const char*, DayMarks>> kinds = {
            {"plain", {}},
            {"holiday", {true, false, false, false}},
            {"transferred", {false, true, false, false}},
            {"worked", {false, false, true, false}},
            {"shortened", {false, false, false, true}},
            {"worked and shortened", {false, false, true, true}},
        };
        for (const bool selected : {false, true}) {
            std::vector<QImage> cells;
            for (const auto& [name, marks] : kinds) {
                // Selected cells all get the same two colours, whatever their kind, so their marks
                // alone can tell them apart.
                trimelan::DayLook look{selected ? highlight : base, selected ? highlightText : text,
                                       marks};
                // The colours of the kind, as the grid gives them.
                if (!selected && marks.holiday)
                    look = {Qt::red, Qt::white, marks};
                if (!selected && marks.transferred)
                    look = {QColor(0xFF, 0xB4, 0xB4), Qt::black, marks};
                if (!selected && marks.worked)
                    look = {QColor(0xC8, 0xF0, 0xC8), Qt::black, marks};
                // A new QImage has undefined pixels, so the comparison relies on paintDay()
                // covering the whole rectangle.
                QImage image(48, 30, QImage::Format_RGB32);
                QPainter painter(&image);
                trimelan::paintDay(painter, image.rect(), trimelan::readable(look),
                                   QStringLiteral("15"), widget->font());
                painter.end();
                // The same number, size and font are used for each kind, which leaves colours and
                // marks as the sources of difference.
                cells.push_back(image.convertToFormat(QImage::Format_Grayscale8));
            }
            // Starting at i + 1 compares each pair once: 6 kinds make 15 pairs, unselected and
            // again selected.
            for (std::size_t i = 0; i < cells.size(); ++i)
                for (std::size_t j = i + 1; j < cells.size(); ++j) {
                    // A pixel counts when its greys are more than 40 apart, and 20 of the 1440
                    // must. By qGray's weights the transferred background is 205 and the worked
                    // one 220, just 15 apart, so these backgrounds add nothing and the marks have
                    // to make the difference.
                    int differing = 0;
                    for (int y = 0; y < cells[i].height(); ++y)
                        for (int x = 0; x < cells[i].width(); ++x)
                            differing += std::abs(qGray(cells[i].pixel(x, y)) -
                                                  qGray(cells[j].pixel(x, y))) > 40;
                    QVERIFY2(
                        differing >= 20,
                        qPrintable(QStringLiteral("%1 and %2%3: %4 pixels apart")
                                       .arg(QLatin1String(kinds[i].first),
                                            QLatin1String(kinds[j].first),
                                            selected ? QStringLiteral(", selected") : QString())
                                       .arg(differing)));
                }
        }
    }

    void dayInWords_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("words");
        QTest::newRow("holiday") << 1 << QStringLiteral("Пт 01.05.2026 — праздник");
        QTest::newRow("transferred")
            << 11 << QStringLiteral("Пн 11.05.2026 — перенесенный выходной");
        // A mark overrides the weekday: this Saturday reads the same as the unmarked Tuesday the
        // 12th below.
        QTest::newRow("worked Saturday") << 16 << QStringLiteral("Сб 16.05.2026 — рабочий день");
        QTest::newRow("shortened") << 8 << QStringLiteral("Пт 08.05.2026 — сокращенный день");
        QTest::newRow("plain weekday") << 12 << QStringLiteral("Вт 12.05.2026 — рабочий день");
        QTest::newRow("plain Sunday") << 17 << QStringLiteral("Вс 17.05.2026 — выходной");
    }
    // The same four days are marked for every row; the 12th and 17th stay unmarked, so their words
    // follow from the weekday.
    void dayInWords() {
        QFETCH(int, day);
        QFETCH(QString, words);
        show(CalDate{15, 5, 2026});
        QVERIFY(calendar->MarkHoliday(1));
        QVERIFY(calendar->MarkTransferredDay(11));
        QVERIFY(calendar->MarkWorkedDay(16));
        QVERIFY(calendar->MarkShortenedDay(8));
        QCOMPARE(widget->dayInWords(std::uint16_t(day)), words);
    }

    void clicksAndKeysMoveTheDay_data() {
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
        // The day before would be 30 April; the arrow keys don't leave the month, unlike Page Up
        // and Page Down. Likewise, a week after the 29th would be day 36 of 31, so the day stays.
        QTest::newRow("left stays in the month")
            << 1 << int(Qt::Key_Left) << none << 0 << QDate(2001, 5, 1);
        QTest::newRow("down stays in the month")
            << 29 << int(Qt::Key_Down) << none << 0 << QDate(2001, 5, 29);
        // June has no 31st, so the day is cut to the month's last.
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
        // Set after show(), so that building the calendar and the widget is not counted.
        calendar->OnChange = [&changes] { ++changes; };
        if (key)
            QTest::keyClick(widget.get(), Qt::Key(key));
        else
            QTest::mouseClick(widget.get(), Qt::MouseButton(button), {},
                              widget->cellRect(click.x(), click.y()).center());
        const CalDate date = calendar->date();
        QCOMPARE(QDate(date.Year, date.Month, date.Day), expected);
        // A move must be reported exactly once, even when Page Down changes both month and day;
        // input that leaves the date as it was must report nothing.
        QCOMPARE(changes, expected == QDate(2001, 5, startDay) ? 0 : 1);
    }
};

TRIMELAN_UI_TEST_MAIN(NvCalendarWidgetTest)
#include "nvcalendar_widget_test.moc"
