// The main window as the clerk meets it: the start with and without a settings file, the close
// that saves the settings, the short cuts and where they work, and the batch from the open
// dialog to the saved table.
#include "ui/tform1.h"
#include "calculator/settings.h"
#include "documents/sheet_reader.h"
#include "documents/sheet_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/calculations_page.h"
#include "ui/count_edit.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/nvcalendar_widget.h"
#include "ui/radio_group.h"
#include "ui/service_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

using namespace trimelan;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

namespace {

// A field counts as the answer only when it is both read-only and yellow, so a field that is
// locked for some other reason does not pass. The field must be a QLineEdit or a spin box: if the
// first cast fails, the second one is dereferenced without a check.
bool isAnswerField(const QWidget* field) {
    const bool readOnly = qobject_cast<const QLineEdit*>(field)
                              ? qobject_cast<const QLineEdit*>(field)->isReadOnly()
                              : qobject_cast<const QAbstractSpinBox*>(field)->isReadOnly();
    return readOnly && field->palette().color(QPalette::Base) == QColor(Qt::yellow);
}

// Test literals are Unicode, while the batch text files and saved tables are compared as raw bytes
// in code page 1251. Input and expected output both go through this one conversion.
QByteArray cp1251(const QString& text) {
    return QByteArray::fromStdString(toCp1251(text));
}

}  // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() with a
// new fixture, and so with its own data directory state, prompter and clock. The fixture is
// declared before the form, so even the implicit destruction order takes the form down first, as
// cleanup() does.
class TForm1Test : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // Null until a test calls start() or builds the window itself; child(), edit() and countText()
    // dereference it, so they may be used only after that.
    std::unique_ptr<TForm1> form;

    // The window shown, active, and through its start-up step.
    void start() {
        // Files that the window must find at its start have to be written before this point.
        form = std::make_unique<TForm1>(fx->env);
        form->show();
        // Key presses and focus checks depend on the window being active. startedUp() is then
        // polled with the event loop running, because the start-up step comes after show() and
        // fills in the first answers.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(form->startedUp());
    }
    template <typename T>
    T* child(const char* name) const {
        // The search goes through the whole tree of children by object name. A missing name or a
        // wrong type ends the run with qFatal, so callers use the result unchecked. Tests that
        // expect a widget to be absent call form->findChild() themselves.
        T* widget = form->findChild<T*>(QLatin1String(name));
        if (widget == nullptr)
            qFatal("no child %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QString countText() const { return child<CountEdit>("SpinEdit1")->text(); }
    // FindDate2 over every day, so the answers below are plain day sums.
    void chooseAllDaysWithoutHolidays() {
        // Only the counting rule and the holiday box are set here; FindDate2 itself comes from the
        // defaults of a start without a settings file. With these choices the first day counts
        // too: 10 days from 01.01.2001 end on 10.01.2001.
        child<RadioGroup>("RadioGroup2")->button(0)->click();
        child<QCheckBox>("CheckBox1")->setChecked(false);
    }

private slots:
    void init() {
        // The date is pinned before the window exists, so the dates it starts with and the status
        // line are known in advance. The window asks for the date again later, which lets a test
        // move fx->today while the window is open.
        fx = std::make_unique<UiFixture>();
        fx->today = QDate(2001, 5, 15);  // a Tuesday
    }
    void cleanup() {
        // The window was built on fx->env, so it has to go while the fixture is still there;
        // finish() then runs on a fixture that no window uses any more.
        form.reset();
        fx->finish();
        fx.reset();
    }

    // The Calendar and Сроки pages are built when their tab is first chosen, before the start-up
    // step or after it, wired to the calculator, without changing the window's size.
    void pagesBuiltLaterWorkFromTheirFirstShow() {
        // start() is not used here because it waits for the start-up step, and the point is to
        // open a page before that step has run.
        form = std::make_unique<TForm1>(fx->env);
        form->show();
        const QSize shownSize = form->size();
        // Null at this moment shows that the page is built on demand; without these two checks the
        // test would also pass with all pages built in advance.
        QCOMPARE(form->findChild<QCalendarWidget*>(QStringLiteral("MonCal1")), nullptr);
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("TermCount")), nullptr);

        form->notebook()->setCurrentIndex(1);
        QWidget* calendarTab = form->notebook()->currentWidget();
        auto* calendar = calendarTab->findChild<QCalendarWidget*>(QStringLiteral("MonCal1"));
        QVERIFY(calendar != nullptr);
        QVERIFY(calendar->isVisible());
        // The two buttons carry dates in opposite directions: Button1 puts the calendar's date
        // into Edit1, and BitBtn6 moves the calendar to the date in Edit2. Both edits are outside
        // the calendar's tab, so this proves the late page is connected to the rest of the window.
        calendar->setSelectedDate(QDate(2003, 3, 3));
        calendarTab->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("03.03.2003"));
        edit("Edit2")->setText(QStringLiteral("04.04.2004"));
        calendarTab->findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
        QCOMPARE(calendar->selectedDate(), QDate(2004, 4, 4));

        QTRY_VERIFY(form->startedUp());
        // The start-up step must not build the remaining page as a side effect; it appears when
        // tab 4 is chosen.
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("TermCount")), nullptr);
        form->notebook()->setCurrentIndex(4);
        QVERIFY(form->findChild<QWidget*>(QStringLiteral("TermCount")) != nullptr);
        QVERIFY(form->findChild<QWidget*>(QStringLiteral("TermCount"))->isVisible());
        // findChildren() also counts hidden widgets, so a result of 1 means that neither the
        // start-up step nor the change of tab built a second calendar.
        QCOMPARE(form->findChildren<QCalendarWidget*>().size(), 1);
        QCOMPARE(form->size(), shownSize);
        QVERIFY(!form->windowIcon().isNull());
    }

    void startsWithoutSettingsFile() {
        start();
        // These are the defaults when no settings are found: find Date2, skip Sundays, and take
        // holidays into account.
        QCOMPARE(child<RadioGroup>("RadioGroup1")->itemIndex(), IndexOf(CalcMode::FindDate2));
        QCOMPARE(child<RadioGroup>("RadioGroup2")->itemIndex(), IndexOf(CountRule::NoSundays));
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("15.05.2001"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("15.05.2001"));
        // With a count of 0 the answer is the starting date itself, so Date1, Date2 and the result
        // all show the pinned date.
        QCOMPARE(edit("EditRes")->text(), QStringLiteral("15.05.2001"));
        QCOMPARE(countText(), QStringLiteral("0"));
        QVERIFY(isAnswerField(edit("Edit2")));
        QVERIFY(!isAnswerField(edit("Edit1")));
        QCOMPARE(child<QLabel>("Label5")->text(), QStringLiteral("Вторник"));
        QCOMPARE(child<QLabel>("Label20")->text(),
                 QStringLiteral("Сегодня : 15.05.2001 -> Вторник"));
        QCOMPARE(form->notebook()->currentIndex(), 0);
        QCOMPARE(form->windowTitle(), QStringLiteral("Тримелан"));
    }

    void startsWithSettingsFromFile() {
        // The values differ from all three defaults, so a file that was ignored would be noticed:
        // Mode=2 selects FindDate1, Condition=3 selects NoWeekends, and WithoutHoliday=0 clears
        // the box.
        fx->writeDataFile(QStringLiteral("Trimelan.ini"),
                          "[ANY]\r\nMode=2\r\nCondition=3\r\nWithoutHoliday=0\r\n");
        start();
        QCOMPARE(child<RadioGroup>("RadioGroup1")->itemIndex(), IndexOf(CalcMode::FindDate1));
        QCOMPARE(child<RadioGroup>("RadioGroup2")->itemIndex(), IndexOf(CountRule::NoWeekends));
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        // The answer field follows the mode: in FindDate1 it is Edit1 that is locked and yellow,
        // while Edit2 and the count remain open for input.
        QVERIFY(isAnswerField(edit("Edit1")));
        QVERIFY(!isAnswerField(edit("Edit2")));
        QVERIFY(!isAnswerField(child<CountEdit>("SpinEdit1")));
        // The start-up calculation ran in FindDate1: N = 0 gives Date2 itself.
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("15.05.2001"));
        QCOMPARE(edit("EditRes")->text(), QStringLiteral("15.05.2001"));
    }

    void closeSavesTheSettings_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("exit button") << true;
        QTest::newRow("close box") << false;
    }
    void closeSavesTheSettings() {
        QFETCH(bool, byButton);
        start();
        // Button 1 is FindCount. Together with the all-days rule and the cleared box, each of the
        // three settings now differs from its default, so saving plain defaults would fail the
        // comparison below.
        child<RadioGroup>("RadioGroup1")->button(1)->click();
        chooseAllDaysWithoutHolidays();
        if (byButton)
            child<QPushButton>("BitBtn2")->click();
        else
            QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        // The settings are read back from disk while the form object still exists, which ties the
        // saving to the close and not to the destructor.
        QCOMPARE(LoadSettings(fx->dataDir()),
                 (Settings{IndexOf(CalcMode::FindCount), IndexOf(CountRule::AllDays), false}));
    }

    // The window open beside the real command-line tool and another program: marks the tool
    // saves and a settings line another program adds are all in the files after the window has
    // marked a day of its own and closed.
    void closeKeepsWhatOtherProgramsSaved() {
        // True only if the tool started, ended within 30 seconds, did not crash and returned 0.
        // The exit status is checked first because an exit code means nothing after a crash. The
        // tool works on the same data directory as the window.
        const auto cli = [this](const char* date) {
            QProcess process;
            process.start(
                QStringLiteral(TRIMELAN_CLI),
                {QStringLiteral("holiday"), QStringLiteral("mark"), QString::fromLatin1(date),
                 QStringLiteral("--data-dir"), QString::fromStdString(fx->dataDir())});
            return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        };
        start();  // the Holidays page holds May 2001
        // These marks are written after the window has loaded its month, so the window's own
        // picture is now older than the file. The 3rd lies in the month on display and 4 June in
        // another month of the same year.
        QVERIFY(cli("03.05.2001"));
        QVERIFY(cli("04.06.2001"));
        // This settings file also appears after the window has read its settings, so the save on
        // closing has to add its section to what is there and not replace the whole file.
        fx->writeDataFile(QStringLiteral("Trimelan.ini"), "[Other]\r\nKept=1\r\n");

        auto* grid = form->findChild<nvCalendarWidget*>();
        QVERIFY(grid != nullptr);
        auto* tabs = form->findChild<QTabWidget*>();
        // The page is found by asking which tab contains the grid, so the test does not depend on
        // the order of the tabs. The grid must be on the visible page before it can take the
        // focus.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(grid))
                tabs->setCurrentIndex(i);
        }
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F7);  // marks and saves today, the 15th
        // This mark comes after the window's own save and before its close. If closing wrote the
        // window's remembered days again, the 20th would be lost.
        QVERIFY(cli("20.05.2001"));

        QVERIFY(form->close());
        // Destroying the window before the files are read means that anything written by the
        // destructor would be seen as well.
        form.reset();
        // Of the days in May, 3 and 20 come from the tool and 15 from the window; the June line
        // holds the tool's other mark.
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")),
                 QByteArray("05:> 3 15 20\r\n06:> 4\r\n"));
        // Only the beginning is compared: the foreign section keeps its place and its line, and
        // the window's own section follows it.
        QVERIFY(fx->readDataFile(QStringLiteral("Trimelan.ini"))
                    .startsWith("[Other]\r\nKept=1\r\n[ANY]\r\n"));
    }

    void failedSaveIsReportedAndTheWindowStillCloses() {
        // A directory where the file should be: neither readable as a file nor replaceable.
        QVERIFY(QDir(fx->dataPath(QString())).mkdir(QStringLiteral("Trimelan.ini")));
        start();
        // QWidget::close() returns true when the close was accepted, so a failed save must not
        // veto it.
        QVERIFY(form->close());
        const auto boxes = fx->prompter.takeBoxes();
        // Exactly one message is expected, so the unreadable settings at the start must pass
        // without a box and the failed save must not be reported twice.
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QCOMPARE(boxes[0].text, QStringLiteral("Unable to write to ") +
                                    fx->dataPath(QStringLiteral("Trimelan.ini")));
        QVERIFY(!form->isVisible());
    }

    void f3CalculatesFromEveryPage() {
        start();
        chooseAllDaysWithoutHolidays();
        edit("Edit1")->setText(QStringLiteral("01.01.2001"));
        child<CountEdit>("SpinEdit1")->setText(QStringLiteral("10"));
        for (int page = 0; page < 4; ++page) {
            form->notebook()->setCurrentIndex(page);
            // The next widget in the focus chain after the page puts the focus inside that page,
            // so the key press starts from a place where a user of that page could be.
            QWidget* focus = form->notebook()->currentWidget()->nextInFocusChain();
            focus->setFocus();
            // The answer is overwritten with garbage in each round; otherwise the correct date
            // left by the previous round would pass without a new calculation.
            edit("Edit2")->setText(QStringLiteral("x"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            // Ten days with 01.01.2001 as the first end on 10.01.2001. QVERIFY2 is used so that a
            // failure names the page.
            QVERIFY2(edit("Edit2")->text() == QStringLiteral("10.01.2001"),
                     qPrintable(QStringLiteral("page %1").arg(page)));
            // The menu item shows on the calculations page only.
            QCOMPARE(form->findChild<QAction*>(QStringLiteral("N1"))->isVisible(), page == 0);
            QCOMPARE(child<QLabel>("Label20")->text(),
                     QStringLiteral("Сегодня : 15.05.2001 -> Вторник"));
        }
    }

    void statusLineCatchesUpAtTheNextCalculation() {
        start();
        // Moving the clock alone changes nothing on the screen; the label still shows Tuesday the
        // 15th until a calculation asks for the date again.
        fx->today = QDate(2001, 5, 16);
        QCOMPARE(child<QLabel>("Label20")->text(),
                 QStringLiteral("Сегодня : 15.05.2001 -> Вторник"));
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(child<QLabel>("Label20")->text(), QStringLiteral("Сегодня : 16.05.2001 -> Среда"));
    }

    void yearsWithoutHolidaysAreNamedOnTheStatusLine() {
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), "05:> 1 9\r\n");
        start();
        child<RadioGroup>("RadioGroup2")->button(IndexOf(CountRule::NoWeekends))->click();
        child<QCheckBox>("CheckBox1")->setChecked(true);
        // 01.12.2001 is a Saturday, so counting starts on Monday the 3rd. 300 days at five a week
        // take 60 weeks and end on Friday 24.01.2003. The calculation thus touches 2001, which has
        // a holiday file, and 2002 and 2003, which have none and are the two years named.
        edit("Edit1")->setText(QStringLiteral("01.12.2001"));
        child<CountEdit>("SpinEdit1")->setText(QStringLiteral("300"));
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(child<QLabel>("Label20")->text(),
                 QStringLiteral("Сегодня : 15.05.2001 -> Вторник   Для 2002, 2003 годов "
                                "праздники не заданы"));
        QVERIFY(fx->prompter.takeBoxes().empty());  // no box

        // With holidays out of the calculation, missing holiday files no longer matter, so the
        // remark has to disappear from the line.
        child<QCheckBox>("CheckBox1")->setChecked(false);
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(child<QLabel>("Label20")->text(),
                 QStringLiteral("Сегодня : 15.05.2001 -> Вторник"));
    }

    // The terms page's answers remark on the status line too, and the next answer without a
    // remark takes it away.
    void termsPageNamesYearsWithoutHolidaysOnTheStatusLine() {
        fx->writeDataFile(QStringLiteral("YE2025.cnv"), "03:> 8\r\n");
        start();
        // This page is built when its tab is chosen, so the tab must be set before any of its
        // fields is looked up; child() would otherwise end the run.
        child<QTabWidget>("TN1")->setCurrentIndex(4);
        const QString today = QStringLiteral("Сегодня : 15.05.2001 -> Вторник");
        edit("TermEvent")->setText(QStringLiteral("15.01.2031"));
        edit("TermCount")->setText(QStringLiteral("1"));
        child<QComboBox>("TermUnit")->setCurrentIndex(2);  // months
        child<QPushButton>("TermCalculate")->click();
        // One month from 15.01.2031 is 15.02.2031, a Saturday, so the end moves to Monday the
        // 17th. There is no holiday file for 2031, hence the remark.
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("17.02.2031"));
        QCOMPARE(child<QLabel>("Label20")->text(),
                 today + QStringLiteral("   Для 2031 года праздники не заданы"));
        QVERIFY(fx->prompter.takeBoxes().empty());  // no box

        edit("TermEvent")->setText(QStringLiteral("08.02.2025"));
        child<QPushButton>("TermCalculate")->click();
        // The count and unit are still one month: 08.02.2025 leads to 08.03.2025, a Saturday that
        // is also marked as a holiday, and the end moves to Monday the 10th. 2025 has its file, so
        // the earlier remark must go.
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("10.03.2025"));
        QCOMPARE(child<QLabel>("Label20")->text(), today);

        // 14 days from 25.12.2029: seven in 2029, seven in 2030, back on Tuesday 08.01.2030.
        edit("LeaveStart")->setText(QStringLiteral("25.12.2029"));
        edit("LeaveDays")->setText(QStringLiteral("14"));
        child<QPushButton>("LeaveCalculate")->click();
        QCOMPARE(edit("LeaveLast")->text(), QStringLiteral("07.01.2030"));
        QCOMPARE(edit("LeaveBack")->text(), QStringLiteral("08.01.2030"));
        // The leave crosses the new year, so both years are named and the wording changes to the
        // plural form.
        QCOMPARE(child<QLabel>("Label20")->text(),
                 today + QStringLiteral("   Для 2029, 2030 годов праздники не заданы"));
    }

    void countedCalculationLeavesTheHolidaysPageAsItWas() {
        // The holidays are placed so that the calculation below has to read both years: 31
        // December closes 2001, and 2002 begins with a run of holidays.
        const QByteArray year2001 = "05:> 1 9\r\n12:> 31\r\n";
        const QByteArray year2002 = "01:> 1 2 3 4 7\r\n";
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), year2001);
        fx->writeDataFile(QStringLiteral("YE2002.cnv"), year2002);
        start();
        form->notebook()->setCurrentIndex(2);
        // Collects the texts of the holidays page in a fixed order, so the state before and after
        // can be compared as one list.
        const auto pageTexts = [this] {
            QStringList texts;
            for (const char* name :
                 {"Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"})
                texts << edit(name)->text();
            texts << child<QLabel>("Label11")->text();
            return texts;
        };
        const QStringList textsBefore = pageTexts();
        const CalDate dateBefore = form->calendar().date();
        const std::uint32_t holidaysBefore = form->calendar().HolidaySet();
        // Day n of the month is bit n of the set, so 1 and 9 May give bits 1 and 9. It also
        // confirms that the calendar stands on May 2001 before the calculation.
        QCOMPARE(holidaysBefore, (1u << 1) | (1u << 9));

        // Monday to Friday without holidays, from the last Friday of 2001 into 2002's holidays.
        child<RadioGroup>("RadioGroup2")->button(IndexOf(CountRule::NoWeekends))->click();
        child<QCheckBox>("CheckBox1")->setChecked(true);
        edit("Edit1")->setText(QStringLiteral("28.12.2001"));
        child<CountEdit>("SpinEdit1")->setText(QStringLiteral("5"));
        QTest::keyClick(form.get(), Qt::Key_F3);
        // Friday 28.12 is day 1. Monday 31.12, 1 to 4 January and Monday the 7th are holidays and
        // are skipped with the weekends, so the 8th, 9th, 10th and 11th are days 2 to 5.
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("11.01.2002"));

        // The calculation needed the holidays of 2002, yet the window's own calendar must still
        // hold May 2001 with the same marks. The files are compared byte for byte, so even
        // rewriting them in another form would fail.
        QCOMPARE(pageTexts(), textsBefore);
        QCOMPARE(form->calendar().date(), dateBefore);
        QCOMPARE(form->calendar().HolidaySet(), holidaysBefore);
        QCOMPARE(form->calendar().LoadedYear(), std::uint16_t(2001));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), year2001);
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2002.cnv")), year2002);
    }

    // The read-only Date2 row matters: in FindDate2 it is the answer field, and the short cut has
    // to work there although typing does not.
    void f5SwapsOnlyInTheDateFields_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("swaps");
        QTest::newRow("Date1") << QStringLiteral("Edit1") << true;
        QTest::newRow("Date2, read-only answer field") << QStringLiteral("Edit2") << true;
        QTest::newRow("count") << QStringLiteral("SpinEdit1") << false;
        QTest::newRow("result") << QStringLiteral("EditRes") << false;
        QTest::newRow("Calculate button") << QStringLiteral("BitBtn3") << false;
    }
    void f5SwapsOnlyInTheDateFields() {
        QFETCH(QString, focus);
        QFETCH(bool, swaps);
        start();
        edit("Edit1")->setText(QStringLiteral("01.01.2001"));
        // Text that is not a date shows that the swap moves the texts as they stand, with no need
        // for them to be valid.
        edit("Edit2")->setText(QStringLiteral("abc"));
        QWidget* target = form->findChild<QWidget*>(focus);
        target->setFocus();
        // The key goes to whichever widget holds the focus, since the test is about where the
        // short cut applies.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(edit("Edit1")->text(),
                 swaps ? QStringLiteral("abc") : QStringLiteral("01.01.2001"));
        QCOMPARE(edit("Edit2")->text(),
                 swaps ? QStringLiteral("01.01.2001") : QStringLiteral("abc"));
        // The weekday labels follow their fields: 01.01.2001 is a Monday, and a field with an
        // unreadable date has an empty label.
        QCOMPARE(child<QLabel>("Label5")->text(),
                 swaps ? QString() : QStringLiteral("Понедельник"));
        QCOMPARE(child<QLabel>("Label7")->text(),
                 swaps ? QStringLiteral("Понедельник") : QString());
    }

    void enterEntersAPeriodOnlyOnTheServicePage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("periods");
        QTest::newRow("service page, protocol memo") << 3 << QStringLiteral("Memo1") << 1;
        QTest::newRow("service page, end date field") << 3 << QStringLiteral("EditDate2") << 1;
        QTest::newRow("service page, year-and-half box") << 3 << QStringLiteral("CheckBox2") << 1;
        QTest::newRow("calculations page, Date1") << 0 << QStringLiteral("Edit1") << 0;
        QTest::newRow("holidays page") << 2 << QStringLiteral("nvCalendar1") << 0;
    }
    void enterEntersAPeriodOnlyOnTheServicePage() {
        QFETCH(int, page);
        QFETCH(QString, focus);
        QFETCH(int, periods);
        start();
        // The period is entered with the service page open, and only then is the page under test
        // chosen. Valid dates are therefore waiting in every row, and Enter on the wrong page
        // would have something to add.
        form->notebook()->setCurrentIndex(3);
        edit("EditDate1")->setText(QStringLiteral("01.01.2000"));
        edit("EditDate2")->setText(QStringLiteral("31.12.2000"));
        form->notebook()->setCurrentIndex(page);
        auto* memo = child<QPlainTextEdit>("Memo1");
        const QString protocolBefore = memo->toPlainText();
        QWidget* target = form->findChild<QWidget*>(focus);
        QVERIFY(target != nullptr);
        target->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->findChild<ServicePage*>()->periodCounter(), periods);
        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        // The protocol holds two lines before the first period, and each accepted period adds one.
        QCOMPARE(lines.size(), 2 + periods);
        if (periods == 0) {
            QCOMPARE(memo->toPlainText(), protocolBefore);
            QCOMPARE(edit("EditDate1")->text(), QStringLiteral("01.01.2000"));
        } else {
            // The period is exactly one year, written as +1.0. Afterwards the start field moves to
            // the day after the end, 1 January 2001, shown with a two-digit year.
            QCOMPARE(lines.last(), QStringLiteral("    1  01.01.2000  31.12.2000   +1.0:>"));
            QCOMPARE(edit("EditDate1")->text(), QStringLiteral("01.01.01"));
        }
    }

    void batchRunsFromTheOpenDialogToTheSavedTable() {
        start();
        chooseAllDaysWithoutHolidays();
        child<QCheckBox>("CheckBox3")->setChecked(true);
        const QString input = fx->dataPath(QStringLiteral("batch.txt"));
        const QString output = fx->dataPath(QStringLiteral("итог.txt"));
        fx->writeDataFile(
            QStringLiteral("batch.txt"),
            cp1251(QStringLiteral("; отпуска\r\n1 01.01.2000 10 ?\r\n2 ? 0 15.01.2000\r\n"
                                  "3 10.01.2000 0 09.01.2000\r\n")));
        // The answers are laid down before the click, because the click does not return until the
        // whole batch and its dialogs are over.
        fx->prompter.openAnswers = {input};
        fx->prompter.saveAnswers = {output};
        // Line 3 fails inside the calculation: look at the window while its message is open.
        bool sawBatchLocked = false;
        // The callback runs while a box is open, which is the one moment when the test can look at
        // the window in the middle of a batch. Boxes of other kinds are passed over.
        fx->prompter.onBox = [&](const Box& box) {
            if (box.kind != Box::Error)
                return;
            sawBatchLocked = !child<RadioGroup>("RadioGroup2")->isEnabled() &&
                             !child<QCheckBox>("CheckBox1")->isEnabled() &&
                             !child<QPushButton>("BitBtn3")->isEnabled();
            // A second Calculate command meanwhile is refused: no second open dialog.
            form->BitBtn3Click();
        };
        // Also registered in advance: it handles the results dialog, first pressing the save
        // button, which asks the prompter for a file name, and then OK to close the dialog.
        fx->onNextModal([](QWidget* dialog) {
            dialog->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        child<QPushButton>("BitBtn3")->click();

        const auto boxes = fx->prompter.takeBoxes();
        // The order is open, error, save. If the nested Calculate command had been accepted,
        // another open dialog would stand in this list.
        QCOMPARE(boxes.size(), size_t(3));
        QCOMPARE(boxes[0].kind, Box::OpenFile);
        // Both spellings of the extension are needed where file names are case-sensitive.
        QVERIFY(boxes[0].filter.contains(QStringLiteral("*.TXT")) &&
                boxes[0].filter.contains(QStringLiteral("*.txt")));
        QCOMPARE(boxes[1].kind, Box::Error);
        QCOMPARE(boxes[1].text, QStringLiteral("Бестолочь. \"Дата2\" меньше, чем \"Дата1\"  !!!"));
        QCOMPARE(boxes[2].kind, Box::SaveFile);
        QCOMPARE(boxes[2].proposed, input);
        QVERIFY(sawBatchLocked);

        QCOMPARE(fx->readDataFile(QStringLiteral("итог.txt")),
                 cp1251(QStringLiteral("================================\r\n"
                                       "Nп/п|  Дата1   |Дней|  Дата2   |\r\n"
                                       "----+----------+----+-----------\r\n"
                                       "; отпуска\r\n"
                                       "   1 01.01.2000   10 10.01.2000\r\n"
                                       "   2 15.01.2000    0 15.01.2000 -> Error\r\n"
                                       "   3 10.01.2000    0 09.01.2000\r\n"
                                       "================================\r\n")));
        // The page is unlocked and shows the last line's case; the input file is untouched.
        QVERIFY(child<RadioGroup>("RadioGroup2")->isEnabled());
        QCOMPARE(child<RadioGroup>("RadioGroup1")->itemIndex(), IndexOf(CalcMode::FindCount));
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("10.01.2000"));
        QCOMPARE(fx->readDataFile(QStringLiteral("batch.txt")).left(2),
                 cp1251(QStringLiteral("; ")));
    }

    // A batch that runs longer than half a second shows a modal progress box; «Отмена» stops it,
    // and no table is shown or saved.
    void longBatchShowsItsProgressAndStopsOnCancel() {
        start();
        chooseAllDaysWithoutHolidays();
        child<QCheckBox>("CheckBox3")->setChecked(true);
        // The first line fails because Date2 is before Date1, which opens the message used to gain
        // time. The 3000 good lines behind it keep the batch running after that message is closed.
        QByteArray lines = cp1251(QStringLiteral("1 10.01.2000 0 09.01.2000\r\n"));
        for (int i = 0; i < 3000; ++i)
            lines += "2 01.01.2000 10 ?\r\n";
        fx->writeDataFile(QStringLiteral("long.txt"), lines);
        fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("long.txt"))};
        // The first line's message holds the batch up past half a second; the events that run
        // next are those behind the progress box.
        bool sawProgress = false;
        fx->prompter.onBox = [&](const Box& box) {
            if (box.kind != Box::Error)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // A zero timer cannot fire during the sleep; it waits until events are processed
            // again, when the batch has gone on and the progress box can be found. The captured
            // locals are still alive then, because the click below has not returned.
            QTimer::singleShot(0, form.get(), [&] {
                auto* progress = form->findChild<QProgressDialog*>();
                sawProgress = progress && progress->isVisible() && progress->isModal();
                if (progress)
                    progress->cancel();
            });
        };
        child<QPushButton>("BitBtn3")->click();

        QVERIFY(sawProgress);
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(2));  // the open dialog and the message; no save dialog
        QCOMPARE(boxes[1].kind, Box::Error);
        // The progress box must be destroyed and not merely hidden, and the page must be unlocked
        // again after the cancelled batch.
        QVERIFY(!form->findChild<QProgressDialog*>());
        QVERIFY(child<QPushButton>("BitBtn3")->isEnabled());
    }

    void batchFileThatCannotBeReadEndsTheCommand_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("error");
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("нет-такого.txt") << true;
    }
    void batchFileThatCannotBeReadEndsTheCommand() {
        QFETCH(QString, answer);
        QFETCH(bool, error);
        start();
        const QString before = edit("Edit2")->text();
        child<QCheckBox>("CheckBox3")->setChecked(true);
        // An empty answer stands for a cancelled dialog and must stay empty; dataPath() would turn
        // it into the data directory.
        const QString path = answer.isEmpty() ? answer : fx->dataPath(answer);
        fx->prompter.openAnswers = {path};
        child<QPushButton>("BitBtn3")->click();
        const auto boxes = fx->prompter.takeBoxes();
        // Cancelling leaves just the open dialog in the list, while an unreadable file adds one
        // error message that names the path.
        QCOMPARE(boxes.size(), size_t(error ? 2 : 1));
        if (error) {
            QCOMPARE(boxes[1].kind, Box::Error);
            QVERIFY(boxes[1].text.contains(path));
        }
        QCOMPARE(edit("Edit2")->text(), before);
    }

    void closeDuringABatchSavesAndShowsNoTable() {
        start();
        child<QCheckBox>("CheckBox3")->setChecked(true);
        // Both lines fail, so a batch that went on after the close would betray itself with a
        // second message.
        fx->writeDataFile(QStringLiteral("b.txt"),
                          "1 10.01.2000 0 09.01.2000\r\n2 10.01.2000 0 09.01.2000\r\n");
        fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("b.txt"))};
        fx->prompter.onBox = [&](const Box& box) {
            // The window is closed from inside the message, while the batch is still on the call
            // stack. close() hides the window but does not destroy it, because the unique_ptr
            // still owns the form.
            if (box.kind == Box::Error)
                form->close();
        };
        child<QPushButton>("BitBtn3")->click();
        // The first failing line's message, then nothing: no second message, no results dialog.
        const auto boxes = fx->prompter.takeBoxes();
        // The two boxes are the open dialog and the first error.
        QCOMPARE(boxes.size(), size_t(2));
        QVERIFY(!form->isVisible());
        QVERIFY(QFile::exists(fx->dataPath(QStringLiteral("Trimelan.ini"))));
    }

    // A click as the platform delivers it, through the window: a popup open on the screen takes
    // it first, and a right button press makes Qt's context menu event.
    void clickAt(QWidget* widget, QPoint at, Qt::MouseButton button) {
        // The click goes to the native window and not to the widget, so the position has to be
        // translated into the window's coordinates. Sent straight to the widget, it would bypass a
        // popup that is holding the mouse.
        QTest::mouseClick(form->windowHandle(), button, Qt::NoModifier,
                          widget->mapTo(form.get(), at));
    }
    void popUpMenuSurvivesEveryRightClick() {
        start();
        auto* menu = child<QMenu>("PopupMenu1");
        auto* notebook = child<QTabWidget>("TN1");
        QTabBar* tabs = notebook->tabBar();
        // Every page in turn, reached with the mouse, right-clicked on an empty spot; the
        // menu comes and, once hidden, nothing is left on the screen to take the next click.
        for (int page : {1, 2, 3, 0, 2, 0}) {
            // Pages 2 and 0 come up twice, so the menu is also tried on pages that have been
            // visited before. A popup left over from the previous round would swallow this click,
            // and the tab would not change.
            clickAt(tabs, tabs->tabRect(page).center(), Qt::LeftButton);
            QTRY_COMPARE(notebook->currentIndex(), page);
            QWidget* shown = notebook->currentWidget();
            // Three pixels from the lower right corner is clear of the page's controls, so the
            // page itself gets the right click.
            clickAt(shown, QPoint(shown->width() - 3, shown->height() - 3), Qt::RightButton);
            // «Справка» is on every page's menu.
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
            // A short run of the event loop gives a popup that is late in opening the chance to
            // show itself before the check.
            QTest::qWait(20);
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        }
    }
    // At the size the window takes on a screen with room for it (the test screen is 800×600,
    // where the window starts as wide as the screen and the protocol scrolls).
    void protocolLineIsWhollyInViewAtTheDefaultSize() {
        start();
        form->resize(form->sizeHint());
        child<QTabWidget>("TN1")->setCurrentIndex(3);
        // The widest lines: a year-and-a-half period with its breakdown, and the totals.
        for (const auto& [start, end, yearAndHalf] :
             {std::tuple{"01.01.2000", "31.12.2000", false},
              std::tuple{"01.01.2001", "30.06.2001", true}}) {
            edit("EditDate1")->setText(QString::fromLatin1(start));
            edit("EditDate2")->setText(QString::fromLatin1(end));
            // The box is set for both periods, so each line gets its own value whatever the
            // previous entry left behind.
            child<QCheckBox>("CheckBox2")->setChecked(yearAndHalf);
            child<QPushButton>("BitBtn8")->click();
        }
        child<QPushButton>("BitBtn9")->click();
        auto* memo = child<QPlainTextEdit>("Memo1");
        const QFontMetrics metrics(memo->font());
        int widest = 0;
        for (const QString& line : memo->toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Guards the test itself: if the protocol lines became short, the width check below would
        // pass without proving anything. The measure is the width of 57 digits in the memo's font.
        QVERIFY2(widest >= metrics.horizontalAdvance(QString(57, QLatin1Char('0'))),
                 "the protocol has its long lines");
        // The document keeps a margin on the left and on the right inside the viewport, so both
        // are taken off to get the width left for text.
        const int inView =
            memo->viewport()->width() - 2 * static_cast<int>(memo->document()->documentMargin());
        QVERIFY2(
            inView >= widest,
            qPrintable(QStringLiteral("%1 px of a %2 px line in view").arg(inView).arg(widest)));
        QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    }
    // «Данные из Excel»: F3 asks for a spreadsheet, the results dialog saves the completed sheet
    // in the format the name asks for; a cell of garbage marks its row with the cell's name.
    void spreadsheetBatchRunsFromF3ToTheSavedSheet() {
        start();
        chooseAllDaysWithoutHolidays();
        child<QCheckBox>("CheckBox3")->setChecked(true);
        // The two batch sources exclude each other: ticking the spreadsheet box clears the text
        // file box.
        child<QCheckBox>("CheckBox4")->setChecked(true);
        QVERIFY(!child<QCheckBox>("CheckBox3")->isChecked());
        // An empty cell marks the value to be found: Date2 in the first case and the count in the
        // second. The second has Date2 before Date1 and so raises the message expected below.
        fx->writeDataFile(QStringLiteral("cases.csv"),
                          cp1251(QStringLiteral("№;Дата1;Дней;Дата2;Кто\r\n"
                                                "1;01.01.2000;10;;Иванов\r\n"
                                                "2;10.01.2000;;09.01.2000;\r\n")));
        const QString input = fx->dataPath(QStringLiteral("cases.csv"));
        fx->prompter.openAnswers = {input};
        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("итог.xlsx"))};
        // The text is copied out while the dialog is open, since the dialog may be gone once the
        // key press returns.
        QString shown;
        fx->onNextModal([&](QWidget* dialog) {
            shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("List1"))->toPlainText();
            dialog->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QTest::keyClick(form.get(), Qt::Key_F3);

        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(3));
        QCOMPARE(boxes[0].kind, Box::OpenFile);
        QVERIFY(boxes[0].filter.contains(QStringLiteral("*.xlsx")));
        QCOMPARE(boxes[1].text, QStringLiteral("Бестолочь. \"Дата2\" меньше, чем \"Дата1\"  !!!"));
        QCOMPARE(boxes[2].kind, Box::SaveFile);
        // The dialog proposes the input name and puts CSV first, yet the answer ends in .xlsx, and
        // the reading below shows that the name decided the format.
        QCOMPARE(boxes[2].proposed, fx->dataPath(QStringLiteral("cases.csv")));
        QVERIFY(boxes[2].filter.startsWith(QStringLiteral("CSV")));
        QVERIFY(shown.contains(QStringLiteral("   1 01.01.2000   10 10.01.2000")));
        const auto saved =
            documents::ReadSheetFile(fx->dataDir() + "итог.xlsx", documents::SheetFormat::Xlsx);
        QVERIFY(std::holds_alternative<documents::Sheet>(saved));
        const documents::Sheet& sheet = std::get<documents::Sheet>(saved);
        // Rows and columns count from 0 and row 0 is the heading, so (1, 3) is Date2 of the first
        // case. It must be a real date cell, not text that looks like a date.
        QCOMPARE(sheet.cell(1, 3).kind, documents::CellKind::Date);
        QVERIFY(documents::DateOfDayNumber(sheet.cell(1, 3).number) == (CalDate{10, 1, 2000}));
        // The extra column of the input is carried over unchanged, and the error column is added
        // behind it as column 5.
        QCOMPARE(sheet.cell(1, 4), documents::SheetCell::Text("Иванов"));
        QCOMPARE(sheet.cell(0, 5), documents::SheetCell::Text("Ошибка"));

        // Without a window manager the window gets the keyboard back after the dialog.
        QTRY_VERIFY(form->isActiveWindow());
        // This sheet has no heading row, so its only case is row 1 as a user counts it, and the
        // word in the third column is cell C1.
        fx->writeDataFile(QStringLiteral("bad.csv"), "1;01.01.2000;ten;\r\n");
        fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("bad.csv"))};
        fx->onNextModal([&](QWidget* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QTest::keyClick(form.get(), Qt::Key_F3);
        const auto bad = fx->prompter.takeBoxes();
        // The results dialog is closed without saving, which leaves the open dialog and the
        // message about the cell.
        QCOMPARE(bad.size(), size_t(2));
        QCOMPARE(bad[1].kind, Box::Error);
        QVERIFY2(bad[1].text.startsWith(QStringLiteral("C1: не число дней")),
                 qPrintable(bad[1].text));
    }
    // An .ods sheet is saved as .ods again, its dates still date cells.
    void odsSheetIsSavedInItsOwnFormat() {
        start();
        chooseAllDaysWithoutHolidays();
        child<QCheckBox>("CheckBox4")->setChecked(true);
        // The sheet has no heading and stops after the count, so Date2 is missing and the answer
        // belongs in column 3 of row 0.
        documents::Sheet cases;
        cases.setCell(0, 0, documents::SheetCell::Number(1));
        cases.setCell(0, 1, documents::SheetCell::Date(CalDate{1, 1, 2000}));
        cases.setCell(0, 2, documents::SheetCell::Number(10));
        const std::string input = fx->dataDir() + "cases.ods";
        // The function returns something that tests as true on failure, so the negation means that
        // the file was written.
        QVERIFY(!documents::WriteSheetFile(input, documents::SheetFormat::Ods, cases));
        fx->prompter.openAnswers = {QString::fromStdString(input)};
        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("итог.ods"))};
        fx->onNextModal([&](QWidget* dialog) {
            dialog->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QTest::keyClick(form.get(), Qt::Key_F3);

        const auto boxes = fx->prompter.takeBoxes();
        // No error box is expected: the one case is valid, ten days from 01.01.2000 to 10.01.2000.
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1].kind, Box::SaveFile);
        QCOMPARE(boxes[1].proposed, QString::fromStdString(input));
        QVERIFY(boxes[1].filter.startsWith(QStringLiteral("Таблица OpenDocument (*.ods)")));
        const auto saved =
            documents::ReadSheetFile(fx->dataDir() + "итог.ods", documents::SheetFormat::Ods);
        QVERIFY(std::holds_alternative<documents::Sheet>(saved));
        const documents::Sheet& sheet = std::get<documents::Sheet>(saved);
        QCOMPARE(sheet.cell(0, 3).kind, documents::CellKind::Date);
        QVERIFY(documents::DateOfDayNumber(sheet.cell(0, 3).number) == (CalDate{10, 1, 2000}));
    }
    // The real message boxes, on a platform without a window manager: after the box the window
    // is active again and the focus is on the field the period entry names, or back where it was.
    void focusComesBackAfterAModalBox() {
        QtPrompter boxes;
        // The fixture's clock and directories are kept and only the prompter is exchanged, so that
        // real modal boxes take the activation and the focus away from the window.
        Environment env{boxes, fx->env.today, fx->env.programDir, fx->env.settingsDir};
        form = std::make_unique<TForm1>(env);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(form->startedUp());
        // The cast relies on the modal widgets met in this test being dialogs, as Qt's message
        // boxes are.
        const auto closeBox = [](QWidget* box) { static_cast<QDialog*>(box)->accept(); };

        child<QTabWidget>("TN1")->setCurrentIndex(3);
        edit("EditDate1")->setText(QStringLiteral("01.01.2000"));
        // There is no month 13, so the entry fails on the end date. The focus is put on the start
        // date first, so finding it on EditDate2 afterwards shows that it was moved there and not
        // just restored.
        edit("EditDate2")->setText(QStringLiteral("31.13.2000"));
        edit("EditDate1")->setFocus();
        fx->onNextModal(closeBox);
        child<QPushButton>("BitBtn8")->click();
        QTRY_VERIFY(form->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), edit("EditDate2"));

        child<QTabWidget>("TN1")->setCurrentIndex(0);
        // Day 32 makes the calculation fail with a box; here the focus has to return to the field
        // it was in before.
        edit("Edit1")->setText(QStringLiteral("32.01.2000"));
        edit("Edit1")->setFocus();
        fx->onNextModal(closeBox);
        QTest::keyClick(edit("Edit1"), Qt::Key_F3);
        QTRY_VERIFY(form->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), edit("Edit1"));
        QVERIFY(fx->takeProblems().isEmpty());
    }
};

// Supplies the program's main function. The class with Q_OBJECT is defined in this source file, so
// the moc output has to be included below, where the class is already complete.
TRIMELAN_UI_TEST_MAIN(TForm1Test)
#include "tform1_test.moc"
