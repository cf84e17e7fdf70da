// The Calendar page: the buttons that set the calendar and their error boxes, the transfers, and
// the birthday greeting on a click.
#include "ui/calendar_page.h"

#include "tests/ui/ui_fixture.h"
#include "ui/birthday.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

using trimelan::CalendarPage;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

// Each test builds its own page through makePage, after init has made the fixture. The page learns
// the text of the two date fields only through callbacks, so no calculations page is needed.
class CalendarPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    std::unique_ptr<CalendarPage> page;
    // What the callbacks return for Date1 and Date2. They are asked anew when needed, so a test
    // may change these after the page is built.
    QString date1;
    QString date2;

    // The page is shown and waited for because clickDay needs real cell positions, which a widget
    // has only once it is laid out.
    void makePage() {
        page = std::make_unique<CalendarPage>(
            fx->env, [this] { return date1; }, [this] { return date2; });
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void click(const char* button) {
        page->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    // A real click on a day of the shown month.
    void clickDay(int day) {
        // QCalendarWidget draws its days in an inner table view; finding that view is the way to a
        // cell, since the public interface offers no position for a day.
        auto* view = page->calendar()->findChild<QTableView*>();
        QVERIFY(view);
        const QAbstractItemModel* model = view->model();
        // The first rows may show the end of the previous month; the day is taken further down
        // when it is late in the month.
        const int firstRow = day > 20 ? 3 : 1;
        // Row 0 holds the weekday names. Days 1 to 20 cannot be mistaken for the previous month,
        // whose visible tail starts at 22 or later. A day above 20 is sought from row 3 on: even
        // if the 1st opens row 1, rows 1 and 2 end at the 14th, so nothing is skipped.
        for (int row = firstRow; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (model->data(index).toInt() == day) {
                    // visualRect is in viewport coordinates, so the click goes to the viewport and
                    // not to the view around it.
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                      view->visualRect(index).center());
                    return;
                }
            }
        }
        QFAIL("day not shown");
    }

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    // The page holds callbacks into this object and uses the fixture's environment, so it is
    // destroyed before the fixture.
    void cleanup() {
        page.reset();
        fx->finish();
        fx.reset();
    }

    void setButtonsReadTheDateFields_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QDate>("shown");  // invalid: the error box, and the calendar stays
        QTest::addColumn<QString>("error");
        QTest::newRow("Date1 abc") << "BitBtn5"
                                   << "abc" << QDate() << "Бестолочь. \"Дата1\"=abc НЕ корректна !";
        // The question mark is what the calculations page shows for a missing answer; it is
        // refused like any other text that is no date.
        QTest::newRow("Date2 pending answer")
            << "BitBtn6"
            << "?" << QDate() << "Бестолочь. \"Дата2\"=? НЕ корректна !";
        // The message quotes the field as typed, outer blanks included, even though blanks around
        // a valid date are accepted in the last row.
        QTest::newRow("Date1 quoted untrimmed")
            << "BitBtn5"
            << " 31.02.2001 " << QDate() << "Бестолочь. \"Дата1\"= 31.02.2001  НЕ корректна !";
        // The first ten characters form a valid date; the eleventh must make the whole text
        // invalid instead of being cut off.
        QTest::newRow("Date2 with a character too many")
            << "BitBtn6"
            << "08.03.20011" << QDate() << "Бестолочь. \"Дата2\"=08.03.20011 НЕ корректна !";
        QTest::newRow("Date1 long form") << "BitBtn5"
                                         << "08.03.2001" << QDate(2001, 3, 8) << "";
        // A two-digit 16 is read as 2016, not 1916.
        QTest::newRow("Date2 short form in the two-digit year window")
            << "BitBtn6"
            << "08.03.16" << QDate(2016, 3, 8) << "";
        QTest::newRow("Date1 with blanks around") << "BitBtn5"
                                                  << " 08.03.2001 " << QDate(2001, 3, 8) << "";
    }

    void setButtonsReadTheDateFields() {
        QFETCH(QString, button);
        QFETCH(QString, fieldText);
        QFETCH(QDate, shown);
        QFETCH(QString, error);
        makePage();
        const QDate before(1999, 12, 31);
        // A date no row expects, so the check can tell a calendar that stayed put from one that
        // was set.
        page->calendar()->setSelectedDate(before);
        (button == "BitBtn5" ? date1 : date2) = fieldText;
        // Clicked only after the field text is in place, as the button reads it at that moment.
        click(qPrintable(button));
        if (shown.isValid()) {
            QCOMPARE(page->calendar()->selectedDate(), shown);
            // Selecting the date is not enough: the page shown must also turn from December 1999
            // to the month of the new date.
            QCOMPARE(page->calendar()->monthShown(), shown.month());
            QCOMPARE(page->calendar()->yearShown(), shown.year());
        } else {
            QCOMPARE(page->calendar()->selectedDate(), before);
            const auto boxes = fx->prompter.takeBoxes();
            QCOMPARE(boxes.size(), std::size_t(1));
            QCOMPARE(boxes[0].kind, Box::Error);
            QCOMPARE(boxes[0].text, error);
        }
    }

    void todayAndTransfers() {
        makePage();
        page->calendar()->setSelectedDate(QDate(1990, 1, 2));
        click("BitBtn4");
        // Compared with the fixture's date rather than the system clock, so the result does not
        // depend on the day of the run.
        QCOMPARE(page->calendar()->selectedDate(), fx->today);

        date1 = QStringLiteral("08.03.2001");
        click("BitBtn5");
        // A spy records from its creation on, so both are set up before the transfer buttons are
        // pressed.
        QSignalSpy toDate1(page.get(), &CalendarPage::transferToDate1);
        QSignalSpy toDate2(page.get(), &CalendarPage::transferToDate2);
        click("Button2");
        click("Button1");
        // After one click on each button, each signal has come exactly once; a button that sent
        // both would give 2.
        QCOMPARE(toDate2.size(), 1);
        QCOMPARE(toDate2[0][0].toString(), QStringLiteral("08.03.2001"));
        QCOMPARE(toDate1.size(), 1);
        QCOMPARE(toDate1[0][0].toString(), QStringLiteral("08.03.2001"));
    }

    void clickOnTheBirthdayGreets() {
        const auto birthday = trimelan::AuthorBirthday;
        makePage();
        // Brings the right month into view, as clickDay only finds days of the month shown. Any
        // year will do: the greeting depends on day and month.
        page->calendar()->setSelectedDate(QDate(1987, birthday.month, 1));
        clickDay(birthday.day);
        QCOMPARE(page->calendar()->selectedDate(), QDate(1987, birthday.month, birthday.day));
        auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(2));
        // The beep is recorded as a box of its own and comes before the message.
        QCOMPARE(boxes[0].kind, Box::Beep);
        QCOMPARE(boxes[1].kind, Box::Information);
        QCOMPARE(boxes[1].text, QStringLiteral("В этот день у Автора - День Рождения"));

        // Any other day must stay silent. The 14th is used unless it is the birthday itself, then
        // the 15th.
        clickDay(birthday.day == 14 ? 15 : 14);
        QVERIFY(fx->prompter.boxes.empty());
    }
};

TRIMELAN_UI_TEST_MAIN(CalendarPageTest)
#include "calendar_page_test.moc"
