// The length-of-service page: entering periods with the focus moves and messages, the clear with
// its confirmation, the totals, and Enter in the protocol memo entering a period.
#include "ui/service_page.h"

#include "tests/ui/ui_fixture.h"
#include "ui/edge.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using trimelan::ServicePage;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

namespace {

// What the memo holds before the first period: a caption line and a rule, joined by one line feed
// and with none at the end. The tests append "\n" and the expected rows to it, so the comparisons
// hold the columns to the character.
const QString Header = QStringLiteral(
    "|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней\n"
    "|----+-----------+-----------+------+--------+-------------");

}  // namespace

// Drives a live ServicePage through its widgets, found by object name, so a renamed widget shows
// up at run time and not at compile time. Answers are queued in fx->prompter before the click that
// asks for them, and takeBoxes() then hands over the boxes shown. Every test calls makePage()
// itself, which lets some of them drop the page and build a second one over the same fixture.
class ServicePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // Declared after fx, so it is destroyed before it even without cleanup(): the page is built on
    // fx->env.
    std::unique_ptr<ServicePage> page;

    // The wait matters for the focus checks, as hasFocus() is true in Qt only within the active
    // window. A QVERIFY that fails here returns from this helper alone; the calling test is marked
    // as failed but runs on.
    void makePage() {
        page = std::make_unique<ServicePage>(fx->env);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    // Gives null when no QLineEdit has the name, and the callers use the result at once, so the
    // name must match the page's exactly.
    QLineEdit* edit(const char* name) const {
        return page->findChild<QLineEdit*>(QLatin1String(name));
    }
    QPlainTextEdit* memo() const { return page->findChild<QPlainTextEdit*>("Memo1"); }
    // click() runs the button's handler without moving the focus to the button, so a later focus
    // check sees where the page itself put it.
    void click(const char* name) { page->findChild<QPushButton*>(QLatin1String(name))->click(); }
    // Replaces what both fields hold, spaces included, so trimming and checking are left to the
    // page.
    void enter(const QString& start, const QString& end) {
        edit("EditDate1")->setText(start);
        edit("EditDate2")->setText(end);
        click("BitBtn8");
    }

private slots:
    // QtTest runs this before every test function and every data row, so no boxes or answers carry
    // over from one to the next.
    void init() { fx = std::make_unique<UiFixture>(); }
    // Also runs after a failed test. The page goes first, since it was built on the fixture's
    // environment, and finish() needs the fixture still alive.
    void cleanup() {
        page.reset();
        fx->finish();
        fx.reset();
    }

    void periodsAreEnteredAndTotalled() {
        makePage();
        QCOMPARE(memo()->toPlainText(), Header);

        // The spaces round the end date must not reach the protocol. After a good entry the page
        // prepares the next one: the start becomes the day after the end, 31.12.2000 giving
        // 01.01.01, the end is emptied and the focus goes back to the start.
        enter(QStringLiteral("01.01.2000"), QStringLiteral(" 31.12.2000 "));
        QCOMPARE(edit("EditDate1")->text(), QStringLiteral("01.01.01"));
        QCOMPARE(edit("EditDate2")->text(), QString());
        QVERIFY(edit("EditDate1")->hasFocus());

        // The next one taken off, one and a half times.
        page->findChildren<QRadioButton*>().at(1)->setChecked(true);
        // The radio button sets the sign and this box the factor, so the second row ends in -1.5
        // where the first, entered with the defaults, has +1.0.
        page->findChild<QCheckBox*>("CheckBox2")->setChecked(true);
        // The start is the page's own suggestion passed back as it stands, which shows that a
        // two-digit year reads: 01.01.01 comes out as 01.01.2001 in the memo.
        enter(edit("EditDate1")->text(), QStringLiteral("31.01.01"));
        QCOMPARE(page->periodCounter(), 2);
        QCOMPARE(memo()->toPlainText(),
                 Header + QStringLiteral("\n"
                                         "    1  01.01.2000  31.12.2000   +1.0:>\n"
                                         "    2  01.01.2001  31.01.2001   -1.5:>"));

        click("BitBtn9");
        // 2000 is a leap year: 366 days less 31 x 1.5 = 46.5 gives 319.5, shown as 320.
        QCOMPARE(edit("EditCDays")->text(), QStringLiteral("320"));
        QCOMPARE(edit("EditYMD")->text(), QStringLiteral("   0/10/14"));
        const QStringList lines = memo()->toPlainText().split(QLatin1Char('\n'));
        // Two header lines, two periods and two lines added by the totals, the result being the
        // last. An overlap note would make it seven.
        QCOMPARE(lines.size(), 6);
        QVERIFY2(
            lines[5].startsWith(QStringLiteral("                          РЕЗУЛЬТАТ :>    320")),
            qPrintable(lines[5]));
        QVERIFY(fx->prompter.boxes.empty());
    }

    // One bad entry a row: the two texts typed, the exact message, and the field that must get the
    // focus.
    void badEntryShowsWhyAndFocusesTheField_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("start not a date, quoted trimmed")
            << " abc "
            << "31.12.2000"
            << "Бестолочь! Это=\"abc\" НЕ корректная Дата !"
            << "EditDate1";
        // A day and a month of one digit do not read as a date, though a year of two digits does.
        // With both fields wrong there is one box, for the start.
        QTest::newRow("both wrong: the start is reported")
            << "1.1.2000"
            << "x"
            << "Бестолочь! Это=\"1.1.2000\" НЕ корректная Дата !"
            << "EditDate1";
        // An empty end is refused like any other text that is no date; it does not stand for an
        // open period.
        QTest::newRow("end not a date") << "01.01.2000"
                                        << ""
                                        << "Бестолочь! Это=\"\" НЕ корректная Дата !"
                                        << "EditDate2";
        // Both dates read here and only their order is wrong, so the message quotes neither and
        // the focus goes to the start.
        QTest::newRow("end before start")
            << "31.12.2000"
            << "01.01.2000"
            << "Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!"
            << "EditDate1";
    }

    void badEntryShowsWhyAndFocusesTheField() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        makePage();
        // Moves the focus away from the date fields first, so that the check at the end proves a
        // move by the page and cannot pass on a focus that was there already.
        page->findChild<QPushButton*>("BitBtn8")->setFocus();
        enter(start, end);
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QCOMPARE(boxes[0].text, message);
        QVERIFY(edit(qPrintable(focus))->hasFocus());
        // Nothing changes: the protocol, the counter and what the clerk typed.
        QCOMPARE(memo()->toPlainText(), Header);
        QCOMPARE(page->periodCounter(), 0);
        // The field keeps its spaces although the message quotes the text trimmed.
        QCOMPARE(edit("EditDate1")->text(), start);
        QCOMPARE(edit("EditDate2")->text(), end);
    }

    // A saved protocol (unsaved periods have a question of their own).
    void clearAsksFirst() {
        makePage();
        enter(QStringLiteral("01.01.2000"), QStringLiteral("31.12.2000"));
        const QString entered = memo()->toPlainText();
        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("стаж.txt"))};
        click("SaveProtocol");
        // Takes the save dialog's box away, so that the loop further down sees just the boxes of
        // the two clears.
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(1));

        // One answer for each click, in order: the first refuses and must leave the text and the
        // counter alone, the second agrees and brings back the bare header and a counter of 0.
        fx->prompter.confirmAnswers = {false, true};
        click("BitBtn10");
        QCOMPARE(memo()->toPlainText(), entered);
        QCOMPARE(page->periodCounter(), 1);
        click("BitBtn10");
        QCOMPARE(memo()->toPlainText(), Header);
        QCOMPARE(page->periodCounter(), 0);
        for (const Box& box : fx->prompter.takeBoxes()) {
            QCOMPARE(box.kind, Box::Confirm);
            QCOMPARE(box.text, QStringLiteral("Вы действительно желаете очистить протокол ?"));
        }

        // An empty protocol is left empty, without asking.
        memo()->clear();
        // The memo has lost even its header here, and the button does not put it back.
        click("BitBtn10");
        QCOMPARE(memo()->toPlainText(), QString());
        QVERIFY(fx->prompter.boxes.empty());
    }

    void enterInTheMemoEntersAPeriod() {
        makePage();
        // The main window's Enter short cut; the memo must take the key itself, once.
        int shortcutRuns = 0;
        // Lives on the stack with the page as parent: it is destroyed at the end of the test,
        // before cleanup() deletes the page, and so is not deleted twice. The counter is declared
        // before it because the lambda holds a reference to it.
        QAction windowEnter(page.get());
        // Qt has two key codes, Return on the main block and Enter on the keypad; both are bound
        // here and both are pressed below.
        windowEnter.setShortcuts({Qt::Key_Return, Qt::Key_Enter});
        page->addAction(&windowEnter);
        connect(&windowEnter, &QAction::triggered, [&shortcutRuns] { ++shortcutRuns; });

        memo()->setFocus();
        QVERIFY(memo()->hasFocus());
        memo()->moveCursor(QTextCursor::End);
        edit("EditDate1")->setText(QStringLiteral("01.01.2000"));
        edit("EditDate2")->setText(QStringLiteral("31.12.2000"));
        QTest::keyClick(memo(), Qt::Key_Return);
        QCOMPARE(page->periodCounter(), 1);
        // Only the end is set: the first entry has already moved the start on to 01.01.01.
        edit("EditDate2")->setText(QStringLiteral("31.12.2001"));
        // Entering a period sends the focus to EditDate1, so it has to be brought back before the
        // next key.
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(page->periodCounter(), 2);
        QCOMPARE(shortcutRuns, 0);
        // The full text is compared, so a line break written by the key on top of the new row
        // would show up too.
        QCOMPARE(memo()->toPlainText(),
                 Header + QStringLiteral("\n"
                                         "    1  01.01.2000  31.12.2000   +1.0:>\n"
                                         "    2  01.01.2001  31.12.2001   +1.0:>"));

        // Other keys still edit the memo.
        memo()->setFocus();
        QTest::keyClicks(memo(), QStringLiteral("x"));
        QVERIFY(memo()->toPlainText().endsWith(QStringLiteral("+1.0:>x")));
    }

    // Tab leaves the memo and writes nothing: a tab character would split the columns that
    // «Расчет» reads.
    void tabLeavesTheMemo() {
        makePage();
        memo()->setFocus();
        // With the cursor at the end, a tab that did get written would follow the header.
        // QPlainTextEdit inserts one by default, so the page has to change that.
        memo()->moveCursor(QTextCursor::End);
        const QString before = memo()->toPlainText();
        QTest::keyClick(memo(), Qt::Key_Tab);
        QCOMPARE(memo()->toPlainText(), before);
        QVERIFY(!memo()->hasFocus());
    }

    // The two check boxes change what «Расчет» counts: June 2000 is in both periods.
    void optionsChangeTheTotals() {
        makePage();
        // 182 days, and the next period has 214: together 396, with the 30 days of June counted
        // twice. Merging the overlap takes them off once and leaves 366.
        enter(QStringLiteral("01.01.2000"), QStringLiteral("30.06.2000"));
        enter(QStringLiteral("01.06.2000"), QStringLiteral("31.12.2000"));
        const QString note =
            QStringLiteral("<---- Пересечение периодов 1 и 2: 01.06.2000–30.06.2000, 30 дн.");

        click("BitBtn9");
        QCOMPARE(edit("EditCDays")->text(), QStringLiteral("396"));
        // The overlap note stands below the result, as the last line of the memo.
        QCOMPARE(memo()->toPlainText().split(QLatin1Char('\n')).last(), note);

        auto* merge = page->findChild<QCheckBox*>("CheckBoxMergeOverlaps");
        auto* calendar = page->findChild<QCheckBox*>("CheckBoxCalendarMethod");
        merge->setChecked(true);
        click("BitBtn9");
        QCOMPARE(edit("EditCDays")->text(), QStringLiteral("366"));
        // Without the calendar method, 366 days come out as 12 months and a day, not as a full
        // year.
        QCOMPARE(edit("EditYMD")->text(), QStringLiteral("   0/12/ 1"));

        // Switched off again so that the calendar method is tried alone; the overlap then counts
        // twice as before and its note is back.
        merge->setChecked(false);
        calendar->setChecked(true);
        click("BitBtn9");
        // Six and seven whole calendar months.
        QCOMPARE(edit("EditCDays")->text(), QStringLiteral("396"));
        QCOMPARE(edit("EditYMD")->text(), QStringLiteral("   1/ 1/ 0"));
        QCOMPARE(memo()->toPlainText().split(QLatin1Char('\n')).last(), note);
    }

    // The insurance record of sick pay: a third method, never together with the calendar one;
    // its rate stands under the result and the printed page names it. 15.03.2017-14.03.2025 is
    // 17 days, 7 years 11 months and 14 days: 8 years and a day, 100 % (255-FZ art. 7).
    void insuranceMethodGivesTheRate() {
        makePage();
        enter(QStringLiteral("15.03.2017"), QStringLiteral("14.03.2025"));
        auto* calendar = page->findChild<QCheckBox*>("CheckBoxCalendarMethod");
        auto* insurance = page->findChild<QCheckBox*>("CheckBoxInsuranceMethod");
        QVERIFY(insurance);
        // Checked first, so that choosing the insurance method has something to switch off. The
        // same is tried the other way round below.
        calendar->setChecked(true);
        insurance->setChecked(true);
        QVERIFY(!calendar->isChecked());
        click("BitBtn9");
        // The odd days, 17 at the start and 14 at the end, make 31: one month of 30 days and a day
        // over. The month fills 7 years 11 months up to 8 years.
        QCOMPARE(edit("EditYMD")->text(), QStringLiteral("   8/ 0/ 1"));
        QCOMPARE(memo()->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("<---- Страховой стаж 8 лет 0 мес. 1 дн.: пособие 100 % среднего "
                                "заработка"));
        QCOMPARE(QString::fromStdString(page->protocolPrintJob().title),
                 QStringLiteral("Расчёт стажа, страховой стаж для пособия"));
        calendar->setChecked(true);
        QVERIFY(!insurance->isChecked());
        click("BitBtn9");
        QCOMPARE(QString::fromStdString(page->protocolPrintJob().title),
                 QStringLiteral("Расчёт стажа, календарный метод"));
    }

    // Saved as code page 1251 lines ending in CR LF, the protocol opens again as it was and the
    // numbers go on after the highest one.
    void protocolIsSavedAndOpened() {
        makePage();
        enter(QStringLiteral("01.01.2000"), QStringLiteral("31.12.2000"));
        // The totals are written before saving, so the file also carries lines that are not
        // periods, and opening must not number them.
        click("BitBtn9");
        const QString saved = memo()->toPlainText();
        const QString path = fx->dataPath(QStringLiteral("стаж.txt"));
        fx->prompter.saveAnswers = {path};
        click("SaveProtocol");
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(1));  // the save dialog
        // Built from the memo's text: each line, the last one too, is encoded and closed with CR
        // LF, while the memo itself separates lines with a bare line feed.
        QByteArray expected;
        for (const QString& line : saved.split(QLatin1Char('\n')))
            expected += trimelan::toCp1251(line) + "\r\n";
        QCOMPARE(fx->readDataFile(QStringLiteral("стаж.txt")), expected);

        // The old page is gone before the new one is made, so the text and the counter below can
        // come only from the file.
        page.reset();
        makePage();
        fx->prompter.openAnswers = {path};
        click("OpenProtocol");
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(1));  // the open dialog
        QCOMPARE(memo()->toPlainText(), saved);
        QCOMPARE(page->periodCounter(), 1);
        enter(QStringLiteral("01.01.2001"), QStringLiteral("31.01.2001"));
        QVERIFY(memo()->toPlainText().endsWith(
            QStringLiteral("    2  01.01.2001  31.01.2001   +1.0:>")));
    }

    // A protocol saved as UTF-8 by another editor, byte order mark first, reads as UTF-8; the
    // mark is no part of its first line.
    void protocolInUtf8WithAByteOrderMarkIsOpened() {
        makePage();
        enter(QStringLiteral("01.01.2000"), QStringLiteral("31.12.2000"));
        enter(QStringLiteral("01.02.2001"), QStringLiteral("28.02.2001"));
        click("BitBtn9");
        const QString saved = memo()->toPlainText();
        // The three bytes of the UTF-8 byte order mark. If they stayed in the text, the comparison
        // with the saved protocol would fail at its first character.
        QByteArray utf8 = "\xEF\xBB\xBF";
        for (const QString& line : saved.split(QLatin1Char('\n')))
            utf8 += line.toUtf8() + "\r\n";
        fx->writeDataFile(QStringLiteral("стаж-utf8.txt"), utf8);

        page.reset();
        makePage();
        fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("стаж-utf8.txt"))};
        click("OpenProtocol");
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(1));  // the open dialog
        QCOMPARE(memo()->toPlainText(), saved);
        // The counter is taken from the text, as this page has entered no period itself.
        QCOMPARE(page->periodCounter(), 2);
    }

    void failedSaveOrOpenSaysWhyAndKeepsTheProtocol() {
        makePage();
        enter(QStringLiteral("01.01.2000"), QStringLiteral("31.12.2000"));
        const QString before = memo()->toPlainText();
        // A path in a subfolder that the test does not create, so neither writing nor reading can
        // succeed.
        const QString missing = fx->dataPath(QStringLiteral("нет/стаж.txt"));
        fx->prompter.saveAnswers = {missing};
        click("SaveProtocol");
        // The period is still unsaved: opening asks first.
        fx->prompter.saveChoiceAnswers = {trimelan::SaveChoice::Discard,
                                          trimelan::SaveChoice::Discard};
        fx->prompter.openAnswers = {missing};
        click("OpenProtocol");
        const auto boxes = fx->prompter.takeBoxes();
        // In order: save dialog, its error, the question about unsaved periods, open dialog, its
        // error. The second Discard is kept for the other click on open, below.
        QCOMPARE(boxes.size(), std::size_t(5));
        QCOMPARE(boxes[1].kind, Box::Error);
        QVERIFY2(boxes[1].text.contains(missing), qPrintable(boxes[1].text));
        QCOMPARE(boxes[2].kind, Box::SaveQuestion);
        QCOMPARE(boxes[4].kind, Box::Error);
        QVERIFY2(boxes[4].text.contains(missing), qPrintable(boxes[4].text));
        QCOMPARE(memo()->toPlainText(), before);
        QCOMPARE(page->periodCounter(), 1);

        // A cancelled dialog does nothing at all.
        click("SaveProtocol");
        click("OpenProtocol");
        // One box for the save dialog, then two for opening: the question and the dialog.
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(3));
        // The last two dialogs were left without a queued path on purpose, to count as cancelled,
        // so the tally is put back to zero.
        fx->prompter.unanswered = 0;
        QCOMPARE(memo()->toPlainText(), before);
    }
    // The memo's menu keeps its own items and adds «Копировать всё»; «Сохранить в PDF…» writes
    // the protocol's pages.
    void protocolIsCopiedWholeAndSavedAsPdf() {
        makePage();
        // Sends the signal itself instead of a right click; the menu may take a moment to open, so
        // the next check polls for it.
        emit memo()->customContextMenuRequested(QPoint(4, 4));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("ProtocolMenu"));
        // More than two items means that the edit control's own ones are there beside the added
        // one.
        QVERIFY(menu->actions().size() > 2);
        menu->findChild<QAction*>(QStringLiteral("ProtocolCopyAll"))->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), memo()->toPlainText());

        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("стаж.pdf"))};
        page->findChild<QPushButton*>(QStringLiteral("SavePdfProtocol"))->click();
        // One box, the save dialog: an error would have added a second. The file is checked by its
        // signature alone, not by its pages.
        QCOMPARE(fx->prompter.takeBoxes().size(), size_t(1));
        QVERIFY(fx->readDataFile(QStringLiteral("стаж.pdf")).startsWith("%PDF"));
    }
};

// Q_OBJECT stands in a .cpp file here, so moc's output has to be included below, after the
// complete class; without it the program does not link.
TRIMELAN_UI_TEST_MAIN(ServicePageTest)
#include "service_page_test.moc"
