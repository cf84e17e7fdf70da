// The Holidays page: statistics, marking with an immediate save, the spin edits moving the
// calendar, the short cuts bound to the calendar, file errors, transfers and the birthday.
#include "ui/holidays_page.h"

#include "tests/ui/ui_fixture.h"
#include "toolkit/file_io.h"
#include "ui/birthday.h"
#include "ui/edge.h"
#include "ui/nvcalendar_widget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>
#include <utility>
#include <vector>

using trimelan::CalDate;
using trimelan::HolidaysPage;
using trimelan::nvCalendar;
using trimelan::nvCalendarWidget;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

class HolidaysPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // The page works on this calendar by reference, so the calendar is declared first: members are
    // destroyed in reverse order and the page goes before it.
    std::unique_ptr<nvCalendar> calendar;
    std::unique_ptr<HolidaysPage> page;

    // The page as the main window starts it: made, shown, started up, spin edits live.
    void startPage() {
        // The date is read here, so a test that wants another day changes fx->today before this
        // call. Where no test changes it, the page opens on Tuesday, 15 May 2001, and the expected
        // counts rest on that.
        const QDate today = fx->today;
        calendar =
            std::make_unique<nvCalendar>(trimelan::calDateOf(today), false, fx->env.programDir);
        page = std::make_unique<HolidaysPage>(fx->env, *calendar);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->startup();
        // Until this is switched on, a changed spin edit does not move the calendar;
        // spinEditsMoveTheCalendar() checks that state too.
        page->setSpinSyncOn(true);
    }

    nvCalendarWidget* grid() const { return page->calendarWidget(); }
    // Looks for a line edit of that name first and falls back to a label, so one helper reads both
    // sorts of field. The name must belong to one of the two: the label is used without a null
    // check.
    QString text(const char* name) const {
        if (auto* edit = page->findChild<QLineEdit*>(QLatin1String(name)))
            return edit->text();
        return page->findChild<QLabel*>(QLatin1String(name))->text();
    }
    QSpinBox* spin(const char* name) const {
        return page->findChild<QSpinBox*>(QLatin1String(name));
    }
    // Edit4..Edit10: working days, Saturdays, Sundays, holidays, on weekdays, Saturdays, Sundays.
    QString statistics() const {
        // The seven values become one string, so a single comparison covers the whole row and a
        // failure shows all of it. Plain May 2001 gives "23 4 4 0 0 0 0": 31 days less 4 Saturdays
        // and 4 Sundays leave 23 working days.
        QStringList values;
        for (int edit = 4; edit <= 10; ++edit)
            values << text(qPrintable(QStringLiteral("Edit%1").arg(edit)));
        return values.join(QLatin1Char(' '));
    }
    // Asks the calendar and not the page's fields, so a test can tell a calendar that really moved
    // from a field that merely changed.
    QDate shown() const {
        const CalDate date = calendar->date();
        return QDate(date.Year, date.Month, date.Day);
    }
    // Finds the day's cell through the calendar and clicks its centre as a user would. The day
    // must belong to the month shown. The click also gives the grid the focus that its short cuts
    // need.
    void clickDay(std::uint16_t day) {
        const auto [column, row] = calendar->CellOfDay(day);
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cellRect(column, row).center());
    }
    // The page follows a spin edit only while that edit has the focus, so the tests call this
    // before setValue(). The check makes a refused focus fail here and not as a puzzling date
    // later.
    void focusSpin(QSpinBox* spinEdit) {
        spinEdit->setFocus();
        QVERIFY(spinEdit->hasFocus());
    }

    // A shipped calendar folder inside the temporary folder, with the given year files.
    void shipCalendars(const std::vector<std::pair<QString, QByteArray>>& files) {
        const QString dir = fx->dataPath(QStringLiteral("shipped"));
        QVERIFY(QDir().mkpath(dir));
        for (const auto& [name, bytes] : files) {
            // The file object ends with each turn of the loop, which closes the file, so the bytes
            // are on disk before the page looks for them.
            QFile file(dir + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Replaces the whole list, so the calendars offered are exactly those the test wrote. The
        // folder is passed with its closing slash.
        fx->env.shippedDirs = {dir.toStdString() + '/'};
    }
    // The actions are searched for under the grid, their parent, not under the page.
    QAction* menuAction(const char* name) const {
        return grid()->findChild<QAction*>(QLatin1String(name));
    }

private slots:
    // Qt Test runs init() and cleanup() around each test function, so every test gets a fresh
    // fixture and no marks carry over.
    void init() { fx = std::make_unique<UiFixture>(); }
    // Order matters: the page refers to the calendar, and both were built from the fixture's
    // environment, so the fixture goes last. The fault plan is set through a free function and
    // outlives these objects; clearing it here keeps a test that stopped half-way from breaking
    // file access in the next one.
    void cleanup() {
        page.reset();
        calendar.reset();
        trimelan::SetIoFaultPlan({});
        fx->finish();
        fx.reset();
    }

    // Follows one month through marks and an unmark, comparing the counts and the file after the
    // steps. A marked weekday leaves the working days, while the Saturday and Sunday totals do not
    // change when such a day is marked.
    void markingUpdatesStatisticsAndSavesAtOnce() {
        startPage();
        QCOMPARE(text("Edit3"), QStringLiteral("15, Май, 2001"));
        QCOMPARE(text("Label11"), QStringLiteral("вторник"));
        QCOMPARE(statistics(), QStringLiteral("23 4 4 0 0 0 0"));

        clickDay(1);
        QCOMPARE(text("Edit3"), QStringLiteral("1, Май, 2001"));
        QCOMPARE(spin("SEDay")->value(), 1);  // the calendar had the focus
        QTest::keyClick(grid(), Qt::Key_F7);
        // The 1st is a Tuesday: working days fall from 23 to 22, holidays rise to 1, and that one
        // is counted under weekdays.
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 1\r\n"));

        // Marking a marked day changes nothing, but the file is written all the same.
        QVERIFY(QFile::remove(fx->dataPath(QStringLiteral("YE2001.cnv"))));
        // The file was removed just before, so its return proves that this key press wrote it.
        QTest::keyClick(grid(), Qt::Key_F7);
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 1\r\n"));

        clickDay(26);
        QCOMPARE(text("Edit3"), QStringLiteral("26, Май, 2001"));
        QCOMPARE(text("Label11"), QStringLiteral("суббота"));
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));
        QTest::keyClick(grid(), Qt::Key_F7);
        // The 26th is a Saturday, so holidays go to 2 and holidays on Saturdays to 1, while the 22
        // working days stay.
        QCOMPARE(statistics(), QStringLiteral("22 4 4 2 1 1 0"));

        clickDay(1);
        QTest::keyClick(grid(), Qt::Key_F8);
        // Unmarking the 1st gives its working day back, 22 to 23, and leaves the Saturday mark as
        // the one holiday in the counts and in the file.
        QCOMPARE(statistics(), QStringLiteral("23 4 4 1 0 1 0"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 26\r\n"));
    }

    // The production calendar's rows: worked weekend days, transferred, shortened, the norms.
    QString calendarRows() const {
        QStringList values;
        for (const char* name : {"EditWorkedWeekendDays", "EditTransferredDays",
                                 "EditShortenedDays", "EditNorm40", "EditNorm36", "EditNorm24"})
            values << text(name);
        return values.join(QLatin1Char(' '));
    }

    void aYearWithoutHolidaysIsSaidOnTheStatusLine() {
        shipCalendars({{QStringLiteral("YE2024.cnv"), "01:> 1 2\r\n"}});
        startPage();
        QSignalSpy notices(page.get(), &HolidaysPage::noticeShown);
        calendar->setYear(2024);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.takeFirst().at(0).toString(), QString());
        calendar->setYear(2028);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.takeFirst().at(0).toString(),
                 QStringLiteral("Для 2028 года праздники не заданы"));
        calendar->setMonth(2);
        QCOMPARE(notices.size(), 0);  // said once for the year
    }

    void kindsOfDaysMarkFromTheirKeysAndSaveAtOnce() {
        startPage();
        QCOMPARE(calendarRows(), QStringLiteral("0 0 0 184 165,6 110,4"));
        // May 2001: Saturday the 5th worked and one hour shorter, Monday the 7th a transferred
        // day off.
        clickDay(5);
        QTest::keyClick(grid(), Qt::Key_F9);
        QCOMPARE(statistics(), QStringLiteral("24 4 4 0 0 0 0"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:>\r\n05:W> 5\r\n"));
        QTest::keyClick(grid(), Qt::Key_F6);
        QCOMPARE(calendarRows(), QStringLiteral("1 0 1 191 171,8 114,2"));
        QCOMPARE(trimelan::fromCp1251(calendar->DayKindText(5)),
                 QStringLiteral("Рабочий день, сокращенный"));
        clickDay(7);
        QTest::keyClick(grid(), Qt::Key_F7, Qt::ShiftModifier);
        // A transferred day off is no holiday: it counts in its own row only.
        QCOMPARE(statistics(), QStringLiteral("23 4 4 0 0 0 0"));
        QCOMPARE(calendarRows(), QStringLiteral("1 1 1 183 164,6 109,4"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")),
                 QByteArray("05:> 7\r\n05:T> 7\r\n05:W> 5\r\n05:S> 5\r\n"));

        // A weekday cannot be a worked weekend day, nor a day off shortened: a box says why and
        // nothing changes.
        const QByteArray before = fx->readDataFile(QStringLiteral("YE2001.cnv"));
        clickDay(8);
        QTest::keyClick(grid(), Qt::Key_F9);
        clickDay(6);
        QTest::keyClick(grid(), Qt::Key_F6);
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(boxes[0].text, QStringLiteral("День 08.05.2001 не суббота и не воскресенье: "
                                               "рабочим выходным он быть не может"));
        QCOMPARE(boxes[1].text,
                 QStringLiteral("День 06.05.2001 выходной: сократить можно только рабочий день"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), before);

        // F8 clears every kind of the day.
        clickDay(5);
        QTest::keyClick(grid(), Qt::Key_F8);
        QCOMPARE(calendarRows(), QStringLiteral("0 1 0 176 158,4 105,6"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")),
                 QByteArray("05:> 7\r\n05:T> 7\r\n05:W>\r\n05:S>\r\n"));
    }

    void everyStatisticsCaptionShowsWhole() {
        startPage();
        // A caption narrower than its size hint would be cut off. Hidden and empty labels are
        // passed over because they show nothing to cut.
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        const auto* group = page->findChild<QWidget*>(QStringLiteral("GroupBox3"));
        // The edits hold numbers, so they are measured against a sample, the 36-hour norm of a
        // month with 23 working days, in the edit's own font.
        for (QLineEdit* edit : group->findChildren<QLineEdit*>()) {
            QVERIFY2(
                edit->width() >= edit->fontMetrics().horizontalAdvance(QStringLiteral("165,6")),
                qPrintable(edit->objectName()));
        }
    }

    void shortCutsWorkOnlyOnTheCalendar() {
        startPage();
        focusSpin(spin("SEDay"));
        // The same key that marks a day on the grid must do nothing here: neither the counts
        // change nor does a year file appear.
        QTest::keyClick(spin("SEDay"), Qt::Key_F7);
        QCOMPARE(statistics(), QStringLiteral("23 4 4 0 0 0 0"));
        QVERIFY(!QFile::exists(fx->dataPath(QStringLiteral("YE2001.cnv"))));

        // F2 from another year shows today's month with that year's file as it is now.
        focusSpin(spin("SEYear"));
        spin("SEYear")->setValue(2003);
        QCOMPARE(shown(), QDate(2003, 5, 1));
        // Written while 2003 is shown, so the mark on the 9th can reach the page only if F2 reads
        // the file again. The 9th is a Wednesday, hence 22 working days and one holiday on a
        // weekday.
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), "05:> 9\r\n");
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_F2);
        QCOMPARE(shown(), QDate(2001, 5, 15));
        QCOMPARE(text("Edit3"), QStringLiteral("15, Май, 2001"));
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));
    }

    void spinEditsMoveTheCalendar() {
        startPage();
        // Starts from the 31st on purpose: April has no such day, and a month change has to end on
        // a day that exists. The result is the 1st, not the last day of April.
        calendar->setDate(CalDate{31, 1, 2001});

        focusSpin(spin("SEMonth"));
        spin("SEMonth")->setValue(4);
        QCOMPARE(shown(), QDate(2001, 4, 1));
        QCOMPARE(spin("SEDay")->value(), 1);
        QCOMPARE(text("Edit3"), QStringLiteral("1, Апрель, 2001"));

        // A day beyond April is ignored by the calendar; the spin edit keeps it.
        focusSpin(spin("SEDay"));
        spin("SEDay")->setValue(31);
        QCOMPARE(shown(), QDate(2001, 4, 1));
        QCOMPARE(spin("SEDay")->value(), 31);
        // Selecting all first makes the typed digits replace the 31 and not add to it.
        QTest::keyClick(spin("SEDay"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin("SEDay"), QStringLiteral("20"));
        QCOMPARE(shown(), QDate(2001, 4, 20));

        focusSpin(spin("SEYear"));
        spin("SEYear")->setValue(2004);
        QCOMPARE(shown(), QDate(2004, 4, 1));
        QCOMPARE(spin("SEDay")->value(), 1);

        // Without the sync, or without the focus, a spin edit moves nothing.
        focusSpin(spin("SEMonth"));
        page->setSpinSyncOn(false);
        // Ignored because the sync is off, though this edit has the focus. Switching the sync on
        // again does not apply the 7 afterwards.
        spin("SEMonth")->setValue(7);
        page->setSpinSyncOn(true);
        focusSpin(spin("SEYear"));
        // Now the sync is on but the focus is in the year. The value has to differ from the 7 set
        // above, since a spin box reports nothing when it is set to the value it already holds.
        // The one check below covers both cases.
        spin("SEMonth")->setValue(8);
        QCOMPARE(shown(), QDate(2004, 4, 1));
    }

    void unreadableYearIsReportedAndThePageGoesOn() {
        // A directory where the year's file should be: it exists but cannot be read.
        QVERIFY(QDir(fx->dataPath(QString())).mkdir(QStringLiteral("YE2001.cnv")));
        startPage();
        // QTRY_COMPARE keeps the event loop running while it waits, so a box that comes after
        // start-up has returned is still caught.
        QTRY_COMPARE(fx->prompter.boxes.size(), std::size_t(1));
        auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes[0].kind, Box::Error);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Не удалось прочитать файл «")) &&
                     boxes[0].text.contains(fx->dataPath(QStringLiteral("YE2001.cnv"))),
                 qPrintable(boxes[0].text));
        // With no marks read, the page shows the bare month and stays usable.
        QCOMPARE(statistics(), QStringLiteral("23 4 4 0 0 0 0"));

        // Marking still works on screen; the save is refused with a box, not written over.
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_F7);
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));
        // The message speaks of reading although a save was asked for: the year's file is read
        // before it is written, and when that fails the save stops there. The mark stays in the
        // counts all the same.
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Не удалось прочитать файл «")),
                 qPrintable(boxes[0].text));
        QVERIFY(QFileInfo(fx->dataPath(QStringLiteral("YE2001.cnv"))).isDir());
    }

    void failedSaveIsReported() {
        startPage();
        grid()->setFocus();
        // The plan is set after start-up and cleared right after the key, so of all the file work
        // it is this save that meets the fault.
        trimelan::SetIoFaultPlan({1, true});
        QTest::keyClick(grid(), Qt::Key_F7);
        trimelan::SetIoFaultPlan({});
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Не удалось записать файл «")) &&
                     boxes[0].text.contains(QStringLiteral("YE2001.cnv")),
                 qPrintable(boxes[0].text));
        // The failed save leaves no file behind, not even a partial one, and the mark on the 15th
        // is still in memory.
        QVERIFY(!QFile::exists(fx->dataPath(QStringLiteral("YE2001.cnv"))));
        QCOMPARE(statistics(), QStringLiteral("22 4 4 1 1 0 0"));

        // The next save goes through.
        QTest::keyClick(grid(), Qt::Key_F7);
        // The day is marked already, but F7 writes in any case, so pressing it again serves as the
        // retry.
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 15\r\n"));
    }

    // Another program (the command-line tool, run for real) marks and unmarks days while the
    // page is open: on other months, another year and other days of the shown month. Saving a
    // mark, leaving the month and closing the window keep every one of them, and the page shows
    // them once it shows their month again.
    void otherProgramsMarksAreKept() {
        // Runs the tool on the fixture's data folder and returns true only if it ended by itself
        // within 30 seconds with exit code 0. The wait blocks, so the change is in the file before
        // the next step of the test.
        const auto cli = [this](const char* action, const char* date) {
            QProcess process;
            process.start(
                QStringLiteral(TRIMELAN_CLI),
                {QStringLiteral("holiday"), QString::fromLatin1(action), QString::fromLatin1(date),
                 QStringLiteral("--data-dir"), QString::fromStdString(fx->dataDir())});
            return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        };
        startPage();  // May 2001
        QVERIFY(cli("mark", "03.05.2001"));
        QVERIFY(cli("mark", "04.06.2001"));
        QVERIFY(cli("mark", "05.01.2002"));

        clickDay(10);
        QTest::keyClick(grid(), Qt::Key_F7);
        // The save merges: the page knew of the 10th only, yet the 3rd and the June line, added
        // after the page had read the file, are kept.
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")),
                 QByteArray("05:> 3 10\r\n06:> 4\r\n"));
        QVERIFY(calendar->IsHoliday(3));  // the save brought the other program's mark in
        QCOMPARE(text("Edit7"), QStringLiteral("2"));

        // The page still remembers the 3rd as marked and knows nothing of the 11th. Leaving May
        // must neither bring the 3rd back nor drop the 11th.
        QVERIFY(cli("mark", "11.05.2001"));
        QVERIFY(cli("unmark", "03.05.2001"));
        focusSpin(spin("SEMonth"));
        spin("SEMonth")->setValue(6);  // leaves May untouched since its save
        QCOMPARE(shown().month(), 6);
        QVERIFY(calendar->IsHoliday(4));
        // Made while June is shown, so this mark can appear only when May is read again.
        QVERIFY(cli("mark", "20.05.2001"));
        spin("SEMonth")->setValue(5);
        // Day n is bit n of the set, so the lowest bit stands for no day. The 10th, 11th and 20th
        // are in, and the 3rd, unmarked by the tool, is out.
        QCOMPARE(calendar->HolidaySet(), (1u << 10) | (1u << 11) | (1u << 20));

        // The page never shows this mark; it is there to prove that closing does not write an
        // older May over it.
        QVERIFY(cli("mark", "21.05.2001"));
        page.reset();
        calendar.reset();  // closing the window
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")),
                 QByteArray("05:> 10 11 20 21\r\n06:> 4\r\n"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2002.cnv")), QByteArray("01:> 5\r\n"));
    }

    void transferButtonsGiveTheShortDate() {
        startPage();
        calendar->setDate(CalDate{8, 3, 2001});
        // The spies are made after the date is set, and both buttons are pressed before the counts
        // are checked, so a button that emitted both signals would show up as a count of 2.
        QSignalSpy date1(page.get(), &HolidaysPage::transferToDate1);
        QSignalSpy date2(page.get(), &HolidaysPage::transferToDate2);
        page->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        page->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
        QCOMPARE(date1.size(), 1);
        QCOMPARE(date1[0][0].toString(), QStringLiteral("08.03.2001"));
        QCOMPARE(date2.size(), 1);
        QCOMPARE(date2[0][0].toString(), QStringLiteral("08.03.2001"));
    }

    void birthdayGreetsWhenItsDayIsShown() {
        const auto birthday = trimelan::AuthorBirthday;
        // Must come before startPage(), which takes the date over. The birthday has to be a date
        // that exists in 2001.
        fx->today = QDate(2001, birthday.month, birthday.day);
        startPage();  // start-up shows today
        auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(boxes[0].kind, Box::Beep);
        QCOMPARE(boxes[1].kind, Box::Information);
        QCOMPARE(boxes[1].text, QStringLiteral("В этот день у Автора - День Рождения"));

        // Picks a day that is not the birthday, the 2nd if the birthday falls on the 1st, so no
        // greeting may follow.
        clickDay(std::uint16_t(birthday.day == 1 ? 2 : 1));
        QVERIFY(fx->prompter.boxes.empty());

        // In any year.
        calendar->setDate(
            CalDate{std::uint16_t(birthday.day), std::uint16_t(birthday.month), 2017});
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(boxes[0].kind, Box::Beep);
    }

    void defaultHolidaysFillTheShownYearAfterAQuestion() {
        fx->today = QDate(2024, 5, 15);
        shipCalendars({{QStringLiteral("YE2024.cnv"), "01:> 1 2\r\n05:> 1 9\r\n05:S> 8\r\n"}});
        // The clerk's own file has a remark and a mark in March that the shipped calendar lacks,
        // so filling the year would lose a mark and the page has to ask.
        fx->writeDataFile(QStringLiteral("YE2024.cnv"), "; office\r\n03:> 7\r\n");
        startPage();
        QAction* n8 = menuAction("N8");
        QVERIFY(n8->isVisible());
        QCOMPARE(n8->text(), QStringLiteral("\"Создать\" Праздники по умолчанию за текущий Год"));

        fx->prompter.confirmAnswers = {false};
        n8->trigger();
        std::vector<Box> boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].kind, Box::Confirm);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Заменить отметки 2024 года производственным календарем?"));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2024.cnv")),
                 QByteArray("; office\r\n03:> 7\r\n"));

        fx->prompter.confirmAnswers = {true};
        n8->trigger();
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t{1});
        // The remark stays first and the March line keeps its place but loses its mark, as the
        // shipped year has none there. The other months follow in order, empty ones included.
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2024.cnv")),
                 QByteArray("; office\r\n03:>\r\n01:> 1 2\r\n02:>\r\n04:>\r\n05:> 1 9\r\n"
                            "05:S> 8\r\n06:>\r\n07:>\r\n08:>\r\n09:>\r\n10:>\r\n11:>\r\n"
                            "12:>\r\n"));
        // The shortened 8th is no holiday, so May's set holds just the 1st and the 9th.
        QCOMPARE(calendar->HolidaySet(), (1u << 1) | (1u << 9));

        // A year that has the shipped marks already, or none at all, is filled without asking.
        n8->trigger();
        QVERIFY(fx->prompter.takeBoxes().empty());
        // No calendar is shipped for 2031: the page says so with an information box and creates no
        // file.
        calendar->setYear(2031);
        n8->trigger();
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].kind, Box::Information);
        QVERIFY(!QFile::exists(fx->dataPath(QStringLiteral("YE2031.cnv"))));
    }

    // Ctrl+Z gives a day back the marks it had, Ctrl+Shift+Z the ones it was given, each saved
    // at once by the same read-modify-write as a mark, so another program's marks stay; an undo
    // from another month goes back to the day.
    void marksAreUndoneAndRedoneThroughTheSave() {
        startPage();  // 15.05.2001, a Tuesday
        grid()->setFocus();
        const auto key = [this](Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(grid(), code, modifiers);
        };
        const auto file = [this] { return fx->readDataFile(QStringLiteral("YE2001.cnv")); };
        key(Qt::Key_F7);  // the 15th a holiday
        key(Qt::Key_Right);
        key(Qt::Key_F6);  // the 16th shortened
        QCOMPARE(file(), QByteArray("05:> 15\r\n05:S> 16\r\n"));
        // Another program marks the 20th meanwhile.
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), "05:> 15 20\r\n05:S> 16\r\n");

        // The 16th's kind line stays, empty, as after any unmarking.
        const QByteArray emptyKind("05:S>\r\n");
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(file(), "05:> 15 20\r\n" + emptyKind);
        key(Qt::Key_PageDown);
        QCOMPARE(shown(), QDate(2001, 6, 16));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown(), QDate(2001, 5, 15));
        QCOMPARE(spin("SEMonth")->value(), 5);
        QCOMPARE(file(), "05:> 20\r\n" + emptyKind);
        QCOMPARE(text("DayInWords"), QStringLiteral("Вт 15.05.2001 — рабочий день"));
        key(Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
        QCOMPARE(file(), "05:> 20\r\n" + emptyKind);

        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(file(), "05:> 15 20\r\n" + emptyKind);
        QCOMPARE(text("DayInWords"), QStringLiteral("Вт 15.05.2001 — праздник"));
        // A new mark ends what could be done again.
        key(Qt::Key_F8);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(file(), "05:> 20\r\n" + emptyKind);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(file(), "05:> 15 20\r\n" + emptyKind);
    }

    // Under the grid the selected day in words, which its highlight would hide, and a legend of
    // the kinds.
    void selectedDayIsSaidInWordsBesideALegend() {
        startPage();
        QCOMPARE(text("DayInWords"), QStringLiteral("Вт 15.05.2001 — рабочий день"));
        clickDay(13);
        QCOMPARE(text("DayInWords"), QStringLiteral("Вс 13.05.2001 — выходной"));
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_F9);
        QCOMPARE(text("DayInWords"), QStringLiteral("Вс 13.05.2001 — рабочий день"));
        QStringList legend;
        for (const char* name :
             {"LegendHoliday", "LegendTransferred", "LegendWorked", "LegendShortened"}) {
            auto* caption = page->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(caption && caption->isVisible());
            legend << caption->text();
        }
        QCOMPARE(legend.join(QStringLiteral(", ")),
                 QStringLiteral("праздник, перенесенный выходной, рабочий день (сб, вс), "
                                "сокращенный день"));
    }

    void importReadsACalendarIntoItsYear() {
        fx->today = QDate(2024, 5, 15);
        startPage();
        const QString good = fx->dataPath(QStringLiteral("good.xml"));
        const QString bad = fx->dataPath(QStringLiteral("bad.xml"));
        fx->writeDataFile(QStringLiteral("good.xml"),
                          "<calendar year=\"2025\"><days><day d=\"05.02\" t=\"1\"/>"
                          "<day d=\"05.01\" t=\"1\" h=\"5\"/></days></calendar>");
        fx->writeDataFile(QStringLiteral("bad.xml"),
                          "<calendar year=\"2025\"><days><day d=\"02.29\" t=\"1\"/></days>");
        QAction* import = menuAction("ImportCalendar");
        QVERIFY(import->isVisible());

        fx->prompter.openAnswers = {bad};
        import->trigger();
        std::vector<Box> boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t{2});
        QCOMPARE(boxes[0].kind, Box::OpenFile);
        QVERIFY(boxes[0].filter.contains(QStringLiteral("*.xml")));
        QCOMPARE(boxes[1].kind, Box::Error);
        QVERIFY(boxes[1].text.contains(bad));
        QVERIFY(boxes[1].text.contains(QStringLiteral("Ничего не записано")));
        QVERIFY(!QFile::exists(fx->dataPath(QStringLiteral("YE2025.cnv"))));
        QCOMPARE(shown(), QDate(2024, 5, 15));

        fx->prompter.openAnswers = {good};
        import->trigger();
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t{1});
        QCOMPARE(shown(), QDate(2025, 5, 15));
        // The spin edits show the imported year, and step from it.
        QCOMPARE(spin("SEYear")->value(), 2025);
        focusSpin(spin("SEYear"));
        QTest::keyClick(spin("SEYear"), Qt::Key_Up);
        QCOMPARE(calendar->Year(), 2026);
        calendar->setYear(2025);
        QCOMPARE(calendar->HolidaySet(), (1u << 1) | (1u << 2));
        QCOMPARE(calendar->LoadedMonthDays().transferred, 1u << 2);

        fx->prompter.openAnswers = {QString()};  // cancelled: nothing happens
        import->trigger();
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t{1});
    }
};

// The class with Q_OBJECT is defined in this source file, not in a header, so its moc output has
// to be included after it.
TRIMELAN_UI_TEST_MAIN(HolidaysPageTest)
#include "holidays_page_test.moc"
