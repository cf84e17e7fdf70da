// The calculations page's binding to the calculator: what the clerk typed reaches the calculation
// as typed, the answer comes back into the fields, the mode decides the yellow read-only field,
// and an error box shows the fields as the calculation left them, without the busy cursor.
#include "ui/calculations_page.h"
#include "holidays/nv_calendar.h"
#include "tests/ui/ui_fixture.h"
#include "ui/count_edit.h"
#include "ui/edge.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace trimelan;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus _data. init and cleanup run around every row, so each row gets a fresh fixture, calendar
// and page and cannot see what an earlier one typed.
class CalculationsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // Declared between fx and page: members are destroyed in reverse order, so the page goes
    // before the calendar and the fixture it was built with, as in cleanup.
    std::unique_ptr<nvCalendar> calendar;
    std::unique_ptr<CalculationsPage> page;

    // findChild matches type and objectName and gives null when nothing fits, so the names used
    // here must follow those set on the page.
    QLineEdit* edit(const char* name) const {
        return page->findChild<QLineEdit*>(QLatin1String(name));
    }
    CountEdit* count() const { return page->findChild<CountEdit*>(QStringLiteral("SpinEdit1")); }
    QLabel* label(const char* name) const { return page->findChild<QLabel*>(QLatin1String(name)); }
    // Which of Date1, Count, Date2 is the read-only yellow answer field: "1", "N", "2" or "".
    QString answerFields() const {
        // Collected in the fixed order 1, N, 2, so one comparison also catches a surplus answer
        // field: two of them would read "1N", for example.
        QString answers;
        // Both signs must agree: a read-only field that is not yellow, or a yellow one that can be
        // edited, does not count. readOnly is passed in because QWidget has no such property.
        const auto isAnswer = [](const QWidget* field, bool readOnly) {
            return readOnly && field->palette().color(QPalette::Base) == QColor(Qt::yellow);
        };
        if (isAnswer(edit("Edit1"), edit("Edit1")->isReadOnly()))
            answers += QLatin1Char('1');
        if (isAnswer(count(), count()->isReadOnly()))
            answers += QLatin1Char('N');
        if (isAnswer(edit("Edit2"), edit("Edit2")->isReadOnly()))
            answers += QLatin1Char('2');
        return answers;
    }

private slots:
    void init() {
        fx = std::make_unique<UiFixture>();
        // The fixed date is the one the today button is expected to fill in, so the result does
        // not depend on the day of the run.
        calendar = std::make_unique<nvCalendar>(CalDate{15, 5, 2001}, false, fx->env.programDir);
        page = std::make_unique<CalculationsPage>(fx->env, *calendar);
        // Every test starts in FindDate2 over all days: Edit1 and the count are input, Edit2 is
        // the answer.
        page->applySettings(
            Settings{IndexOf(CalcMode::FindDate2), IndexOf(CountRule::AllDays), false});
    }
    void cleanup() {
        // The page holds on to nothing that is already gone if it is dropped first; the fixture is
        // finished while it still exists and released last.
        page.reset();
        calendar.reset();
        fx->finish();
        fx.reset();
    }

    void countFieldTakesDigitsOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("countAfter");
        QTest::addColumn<QString>("date2");
        // The start date counts as day 1: 01.01.2001 with 10 gives 10.01.2001, not 11.01.2001. A
        // count of 0 gives the start date itself.
        QTest::newRow("whole number") << "10"
                                      << "10"
                                      << "10"
                                      << "10.01.2001";
        QTest::newRow("letters are not taken") << "abc"
                                               << ""
                                               << "0"
                                               << "01.01.2001";
        QTest::newRow("empty becomes 0") << ""
                                         << ""
                                         << "0"
                                         << "01.01.2001";
        QTest::newRow("no minus") << "-5"
                                  << "5"
                                  << "5"
                                  << "05.01.2001";
        QTest::newRow("no decimal point") << "1.5"
                                          << "15"
                                          << "15"
                                          << "15.01.2001";
        // Beyond the largest count no digit is taken, so no long number reads silently as 0.
        QTest::newRow("the largest count") << "2147483647"
                                           << "2147483647"
                                           << ""
                                           << "";
        // Nine digits fit; a tenth would make 9999999999, above 2147483647, so it and the eleventh
        // are refused.
        QTest::newRow("one digit beyond it") << "99999999999"
                                             << "999999999"
                                             << ""
                                             << "";
    }
    void countFieldTakesDigitsOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, countAfter);
        QFETCH(QString, date2);
        edit("Edit1")->setText(QStringLiteral("01.01.2001"));
        count()->setFocus();
        // Emptied first, so that the typed characters are not added to a number already there.
        count()->setText(QString());
        // Sent as key presses, because the filtering of typed characters is what is tested.
        QTest::keyClicks(count(), typed);
        QCOMPARE(count()->text(), shown);
        // Rows without an expected date check the typing alone and run no calculation.
        if (date2.isEmpty())
            return;
        page->RunCalculation();
        // The calculation writes the count back, which is how an empty field comes to show "0".
        QCOMPARE(count()->text(), countAfter);
        QCOMPARE(edit("Edit2")->text(), date2);
        QCOMPARE(edit("EditRes")->text(), date2);
    }

    void modeLayout_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("answers");
        // The mode is clamped to -1..2, so 7 becomes 2 and -5 becomes -1. Mode -1 is a valid state
        // with no button chosen and no answer field.
        QTest::newRow("FindDate2") << 0 << 0 << "2";
        QTest::newRow("FindCount") << 1 << 1 << "N";
        QTest::newRow("FindDate1") << 2 << 2 << "1";
        QTest::newRow("beyond the last selects the last") << 7 << 2 << "1";
        QTest::newRow("none selected: all editable") << -1 << -1 << "";
        QTest::newRow("below -1 selects none") << -5 << -1 << "";
    }
    void modeLayout() {
        QFETCH(int, mode);
        QFETCH(int, selected);
        QFETCH(QString, answers);
        page->applySettings(Settings{mode, IndexOf(CountRule::AllDays), false});
        QCOMPARE(page->settings().Mode, selected);
        QCOMPARE(answerFields(), answers);
        // The result field is read-only in every mode, even when the three others can all be
        // edited.
        QVERIFY(edit("EditRes")->isReadOnly());
        // A clerk's pick afterwards lays the page out again.
        page->findChild<RadioGroup*>(QStringLiteral("RadioGroup1"))->button(1)->click();
        QCOMPARE(answerFields(), QStringLiteral("N"));
    }

    void errorBoxShowsTheFieldsAsLeftWithoutTheBusyCursor() {
        edit("Edit1")->setText(QStringLiteral("32.01.2001"));
        // A valid date is put here so that the "?" seen later must come from the calculation and
        // not from an untouched field.
        edit("Edit2")->setText(QStringLiteral("01.01.2001"));
        QString date2AtBox, resultAtBox;
        // Starts as true, so the test fails if the callback does not run.
        bool busyCursorAtBox = true;
        // The fields are read inside the callback, at the moment of the box; a look after
        // RunCalculation could not tell whether they were set before or after it.
        fx->prompter.onBox = [&](const Box&) {
            date2AtBox = edit("Edit2")->text();
            resultAtBox = edit("EditRes")->text();
            busyCursorAtBox = QApplication::overrideCursor() != nullptr;
        };
        page->RunCalculation();
        const auto boxes = fx->prompter.takeBoxes();
        // QCOMPARE leaves the test on a mismatch, so boxes[0] is read only when there is exactly
        // one box.
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Бестолочь. \"Дата1\"=32.01.2001 НЕ корректна !"));
        QCOMPARE(date2AtBox, QStringLiteral("?"));
        QCOMPARE(resultAtBox, QStringLiteral("?"));
        QVERIFY(!busyCursorAtBox);
        // The busy cursor must not come back after the box either.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(label("Label7")->text(), QString());
    }

    void todayButtonInFindCountFillsOnlyTheInvalidDate() {
        // In FindCount both dates are input, so the button has two fields it could fill; only the
        // empty one may change.
        page->selectMode(IndexOf(CalcMode::FindCount));
        edit("Edit1")->setText(QStringLiteral("01.01.2001"));
        edit("Edit2")->setText(QString());
        page->findChild<QPushButton*>(QStringLiteral("BitBtn7"))->click();
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("01.01.2001"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("15.05.2001"));
        // Tuesday is the weekday of 15.05.2001. 01.01.2001 was a Monday, so the label must follow
        // the date just filled in.
        QCOMPARE(label("Label7")->text(), QStringLiteral("Вторник"));
    }

    void countArrowsStepTheWholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        // The number steps as a whole, with carry, not digit by digit.
        QTest::newRow("up") << "9" << int(Qt::Key_Up) << "10";
        QTest::newRow("stops at zero") << "0" << int(Qt::Key_Down) << "0";
        // setText puts in letters that typing would not; text that is no number counts as 0, so
        // one step up gives 1.
        QTest::newRow("no number steps from 0") << "abc" << int(Qt::Key_Up) << "1";
        // One more would overflow a 32-bit int, so the step is dropped instead of wrapping to a
        // negative count.
        QTest::newRow("stops at the largest count")
            << "2147483647" << int(Qt::Key_Up) << "2147483647";
    }
    void countArrowsStepTheWholeNumber() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(QString, after);
        count()->setText(text);
        QTest::keyClick(count(), Qt::Key(key));
        QCOMPARE(count()->text(), after);
        // The answer field of FindCount does not step.
        page->selectMode(IndexOf(CalcMode::FindCount));
        // The count is now read-only, so Up must leave it alone; the row that ends at "10" would
        // otherwise show "11".
        QTest::keyClick(count(), Qt::Key_Up);
        QCOMPARE(count()->text(), after);
    }
    // The date fields' menu: the clipboard items beside the swap, acting on the field clicked,
    // cutting and pasting only where the field may change.
    void dateMenuCutsCopiesAndPastes() {
        auto* menu = page->findChild<QMenu*>(QStringLiteral("PopupMenu2"));
        QStringList items;
        for (const QAction* item : menu->actions())
            items << item->text();
        // A separator has an empty text, hence the QString() before the swap item.
        QCOMPARE(items, (QStringList{QStringLiteral("Вырезать"), QStringLiteral("Копировать"),
                                     QStringLiteral("Вставить"), QString(),
                                     QStringLiteral("\"Дата1\" <=> \"Дата2\"")}));
        const auto item = [&](const char* name) {
            return menu->findChild<QAction*>(QLatin1String(name));
        };
        const auto openMenuOn = [&](QLineEdit* field) {
            // The signal is emitted by the field itself, which is how the menu learns whose text
            // to act on. The wait that follows allows for a menu that appears only once events are
            // processed.
            emit field->customContextMenuRequested(QPoint(2, 2));
            QTRY_VERIFY(menu->isVisible());
        };

        QLineEdit* date1 = edit("Edit1");
        QLineEdit* date2 = edit("Edit2");  // the answer of Date2 = Date1 + N: read-only
        // The disabled items checked below depend on this mode, set in init.
        QVERIFY(date2->isReadOnly());
        date1->setText(QStringLiteral("01.02.2001"));
        date1->selectAll();
        openMenuOn(date1);
        QVERIFY(item("DateCut")->isEnabled());
        item("DateCopy")->trigger();
        // Hidden again each time, so that the next openMenuOn waits for a new opening and not for
        // the old one.
        menu->hide();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("01.02.2001"));

        // Read-only stops the user's edits, not setText.
        date2->setText(QStringLiteral("10.02.2001"));
        // With text selected, a disabled Cut can only be due to the field being read-only, not to
        // an empty selection.
        date2->selectAll();
        openMenuOn(date2);
        QVERIFY(!item("DateCut")->isEnabled());
        QVERIFY(!item("DatePaste")->isEnabled());
        QVERIFY(item("DateCopy")->isEnabled());
        menu->hide();

        // Differs from the date copied before, so the paste is seen to take the current clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("15.05.2001"));
        // The selection makes the paste replace the old date; without it the new one would be
        // inserted beside it.
        date1->selectAll();
        openMenuOn(date1);
        item("DatePaste")->trigger();
        menu->hide();
        QCOMPARE(date1->text(), QStringLiteral("15.05.2001"));
        date1->selectAll();
        openMenuOn(date1);
        item("DateCut")->trigger();
        menu->hide();
        QCOMPARE(date1->text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("15.05.2001"));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included in that same file, after the
// class, so the include below must stay last.
TRIMELAN_UI_TEST_MAIN(CalculationsPageTest)
#include "calculations_page_test.moc"
