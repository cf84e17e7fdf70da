// The terms page: a term, a leave and the leave earned from the keyboard over the production
// calendars of 2024 and 2025 (year files written into the test's data folder), and the boxes
// for what does not read.
#include "ui/terms_page.h"

#include "holidays/nv_calendar.h"
#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using trimelan::CalDate;
using trimelan::nvCalendar;
using trimelan::TermsPage;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

// Tests three groups of fields on one page, terms, leaves and the hours norm, against year files
// with known contents. Unlike the results, the inputs stay in their fields after a calculation, so
// a test can change one value, press Enter and compare again. As init() builds the page anew,
// every test and data row starts from the default choices.
class TermsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    // Stands between the other two because the page is given a reference to it: members are
    // destroyed in reverse order, so the page goes first.
    std::unique_ptr<nvCalendar> calendar;
    std::unique_ptr<TermsPage> page;

    QLineEdit* edit(const char* name) const {
        return page->findChild<QLineEdit*>(QLatin1String(name));
    }
    // Types into the field as the clerk does and presses Enter there.
    void typeAndEnter(const char* name, const QString& text) {
        // selectAll() lets the typed text replace the old one. The keys pass through the field's
        // own key handling, and Return starts the calculation of the group that the field belongs
        // to.
        QLineEdit* field = edit(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Fills a field without pressing Enter, so nothing is calculated yet. Use it for the values
    // that must be in place before the last one is entered with typeAndEnter().
    void type(const char* name, const QString& text) { edit(name)->setText(text); }

private slots:
    void init() {
        // The files come before the calendar and the page that work from them. In a file a line
        // gives a month and its days: the plain list holds the days off, T repeats the transferred
        // ones among them, and W names Saturdays that are worked.
        fx = std::make_unique<UiFixture>();
        // Days off, the transferred ones among them, and the worked Saturdays.
        fx->writeDataFile(QStringLiteral("YE2024.cnv"),
                          "01:> 1 2 3 4 5 6 7 8\r\n02:> 23\r\n03:> 8\r\n04:> 29 30\r\n"
                          "04:T> 29 30\r\n04:W> 27\r\n05:> 1 9 10\r\n05:T> 10\r\n06:> 12\r\n"
                          "11:> 4\r\n11:W> 2\r\n12:> 30 31\r\n12:T> 30 31\r\n12:W> 28\r\n");
        // This year also has an S line: 7 March is a shortened day, which the hours norm counts
        // one hour less.
        fx->writeDataFile(QStringLiteral("YE2025.cnv"),
                          "01:> 1 2 3 4 5 6 7 8\r\n02:> 23\r\n03:> 8\r\n03:S> 7\r\n05:> 1 2 8 9\r\n"
                          "05:T> 2 8\r\n06:> 12 13\r\n06:T> 13\r\n11:> 3 4\r\n11:T> 3\r\n"
                          "11:W> 1\r\n12:> 31\r\n12:T> 31\r\n");
        calendar = std::make_unique<nvCalendar>(CalDate{15, 5, 2001}, false, fx->env.programDir);
        page = std::make_unique<TermsPage>(fx->env, *calendar);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    // The reverse of the order in init(): the page refers to the calendar, and both depend on the
    // fixture's folder.
    void cleanup() {
        page.reset();
        calendar.reset();
        fx->finish();
        fx.reset();
    }

    void termFromTheKeyboard() {
        // 08.02.2025 + 1 month is Saturday 08.03, a holiday, then Sunday: Monday 10.03.
        typeAndEnter("TermEvent", QStringLiteral("08.02.2025"));
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(1));  // the count is empty
        // The box for the missing count leaves the focus in that field, so the next keys are sent
        // there without setting it first.
        QVERIFY(edit("TermCount")->hasFocus());
        QTest::keyClicks(edit("TermCount"), QStringLiteral("1"));
        QTest::keyClick(edit("TermCount"), Qt::Key_Tab);
        auto* unit = page->findChild<QComboBox*>("TermUnit");
        QVERIFY(unit->hasFocus());
        // Two steps down the list lead to months, the index 2 that other tests set directly.
        QTest::keyClick(unit, Qt::Key_Down);
        QTest::keyClick(unit, Qt::Key_Down);
        QCOMPARE(unit->currentText(), QStringLiteral("месяцев"));
        // Working days make sense for a term in days alone, so the box is disabled once the unit
        // is months.
        QVERIFY(!page->findChild<QCheckBox*>("TermWorkingDays")->isEnabled());
        typeAndEnter("TermCount", QStringLiteral("1"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("10.03.2025"));
        QCOMPARE(edit("TermMoved")->text(),
                 QStringLiteral("08.03.2025 → 10.03.2025: нерабочий день"));

        // With moving switched off the same term ends on the holiday itself, and the note about
        // the move must be emptied, not left from the calculation before.
        page->findChild<QCheckBox*>("TermMove")->setChecked(false);
        typeAndEnter("TermCount", QStringLiteral("1"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("08.03.2025"));
        QCOMPARE(edit("TermMoved")->text(), QString());
    }

    void workingDaysOverAWorkedSaturday() {
        // From Friday 26.04.2024: the worked Saturday 27.04 counts, 29-30.04 and 01.05 do not.
        type("TermEvent", QStringLiteral("25.04.2024"));
        page->findChild<QCheckBox*>("TermWorkingDays")->setChecked(true);
        // The three days are 26.04, 27.04 and 02.05; the day of the event is not counted.
        typeAndEnter("TermCount", QStringLiteral("3"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("02.05.2024"));
        QCOMPARE(edit("TermMoved")->text(), QString());
        // Without the holiday calendar only the weekends are days off: 26.04, 29.04, 30.04.
        page->findChild<QCheckBox*>("TermSkipHolidays")->setChecked(false);
        typeAndEnter("TermCount", QStringLiteral("3"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("30.04.2024"));
    }

    void leaveAndLeaveEarned() {
        // 01.05 and 09.05 extend the leave, the transferred 29-30.04 and 10.05 do not.
        type("LeaveStart", QStringLiteral("22.04.2024"));
        typeAndEnter("LeaveDays", QStringLiteral("28"));
        // 28 days from 22.04 would end on 19.05; the two holidays push that to 21.05.
        QCOMPARE(edit("LeaveLast")->text(), QStringLiteral("21.05.2024"));
        QCOMPARE(edit("LeaveBack")->text(), QStringLiteral("22.05.2024"));

        // 5 months and 14 days: the rest is dropped; with 15 days it is a month.
        QCOMPARE(edit("EarnedAnnual")->text(), QStringLiteral("28"));
        type("EarnedFrom", QStringLiteral("01.01.2025"));
        typeAndEnter("EarnedTo", QStringLiteral("14.06.2025"));
        QCOMPARE(edit("EarnedMonths")->text(), QStringLiteral("5"));
        // 28 / 12 x 5 = 11.666..., rounded to two places and written with a decimal comma. Six
        // months give exactly 14, still shown with both places.
        QCOMPARE(edit("EarnedDays")->text(), QStringLiteral("11,67"));
        typeAndEnter("EarnedTo", QStringLiteral("15.06.2025"));
        QCOMPARE(edit("EarnedMonths")->text(), QStringLiteral("6"));
        QCOMPARE(edit("EarnedDays")->text(), QStringLiteral("14,00"));
    }

    QComboBox* list(const char* name) const {
        return page->findChild<QComboBox*>(QLatin1String(name));
    }
    // Chooses an item of a list from the keyboard: focus, then Down or Up as often as needed.
    void choose(const char* name, int index) {
        // The index must be one that the list has, as the loops press keys until it is reached. If
        // it is already chosen, no key is sent and the box just gets the focus.
        QComboBox* box = list(name);
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentIndex(), index);
    }

    // Art. 14 part 1 and a deadline before a date (art. 136), then a probation (art. 70) with two
    // absences and one that ends on a holiday, chosen and typed from the keyboard.
    void termFormsAndProbation() {
        // Form 2 counts back from a date. The caption changes with it, and working days cannot be
        // chosen although the unit is still days.
        choose("TermForm", 2);
        QCOMPARE(page->findChild<QLabel*>("TermDateCaption")->text(),
                 QStringLiteral("&До даты = "));
        QVERIFY(!page->findChild<QCheckBox*>("TermWorkingDays")->isEnabled());
        type("TermEvent", QStringLiteral("12.05.2025"));
        typeAndEnter("TermCount", QStringLiteral("3"));
        // The three days before 12.05 are 11, 10 and 09.05, so the last day is 08.05. That is a
        // day off, and for this form the deadline moves back to 07.05, not forward.
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("07.05.2025"));
        QCOMPARE(edit("TermMoved")->text(),
                 QStringLiteral("08.05.2025 → 07.05.2025: нерабочий день, крайний срок - "
                                "предыдущий рабочий день"));

        choose("TermForm", 1);  // from its first day: 15.01.2025 + 3 months
        type("TermEvent", QStringLiteral("15.01.2025"));
        // Index 2 is months. The unit stays so for the rest of the test, the probation included.
        page->findChild<QComboBox*>("TermUnit")->setCurrentIndex(2);
        typeAndEnter("TermCount", QStringLiteral("3"));
        // The first day counts, so three months from 15.01 end on 14.04 and not on 15.04.
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("14.04.2025"));

        QVERIFY(!edit("TermAbsences")->isVisible());
        // Form 3 is the probation: it shows the absences field and takes the tick off moving the
        // end. Form 0, chosen at the end of the test, puts the tick back.
        choose("TermForm", 3);
        QVERIFY(edit("TermAbsences")->isVisible());
        QVERIFY(!page->findChild<QCheckBox*>("TermMove")->isChecked());
        // Given out of date order on purpose. 2 and 5 days of absence lengthen the probation by 7,
        // from 14.04 to 21.04.
        typeAndEnter("TermAbsences",
                     QStringLiteral("10.03.2025-11.03.2025; 03.02.2025-07.02.2025"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("21.04.2025"));
        QCOMPARE(edit("TermMoved")->text(), QString());
        // Without absences, three months from 10.02 end on 09.05, a holiday. The date stays, and
        // the note says why instead of showing a move.
        edit("TermAbsences")->clear();
        type("TermEvent", QStringLiteral("10.02.2025"));
        typeAndEnter("TermCount", QStringLiteral("3"));
        QCOMPARE(edit("TermEnd")->text(), QStringLiteral("09.05.2025"));
        QCOMPARE(edit("TermMoved")->text(),
                 QStringLiteral("09.05.2025: нерабочий день, окончание испытания не переносится"));
        choose("TermForm", 0);
        QVERIFY(page->findChild<QCheckBox*>("TermMove")->isChecked());
    }

    // Maternity leave in calendar days over the May holidays (art. 255); child care to 3 years
    // from 29.02.2024 (art. 256, art. 14 part 3: 3 years old on 28.02.2027).
    void calendarDayAndChildCareLeaves() {
        choose("LeaveKind", 1);
        type("LeaveStart", QStringLiteral("15.04.2025"));
        // 16 days in April, 31 in May, 30 in June, 31 in July and 31 in August make 139, so day
        // 140 is 01.09. The holidays on the way add nothing, unlike in the annual leave above.
        typeAndEnter("LeaveDays", QStringLiteral("140"));
        QCOMPARE(edit("LeaveLast")->text(), QStringLiteral("01.09.2025"));
        QCOMPARE(edit("LeaveBack")->text(), QStringLiteral("02.09.2025"));
        choose("LeaveKind", 3);
        // The length follows from the date of birth for this kind, so there is nothing to type.
        QVERIFY(!edit("LeaveDays")->isEnabled());
        QCOMPARE(page->findChild<QLabel*>("LeaveStartCaption")->text(),
                 QStringLiteral("Дата &рождения = "));
        typeAndEnter("LeaveStart", QStringLiteral("29.02.2024"));
        // The leave ends the day before the third birthday. That birthday, 28.02.2027, is a
        // Sunday, so the return is on Monday 01.03.
        QCOMPARE(edit("LeaveLast")->text(), QStringLiteral("27.02.2027"));
        QCOMPARE(edit("LeaveBack")->text(), QStringLiteral("01.03.2027"));
    }

    // The fields beside a caption that changes with the choice stay where they are.
    void fieldsStayPutWhenTheCaptionChanges_data() {
        // The columns name the list to step through, the field whose place is watched, and the
        // highest index to try.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("last");
        QTest::newRow("term's form") << "TermForm"
                                     << "TermEvent" << 3;
        QTest::newRow("kind of leave") << "LeaveKind"
                                       << "LeaveStart" << 3;
    }
    void fieldsStayPutWhenTheCaptionChanges() {
        QFETCH(QString, choice);
        QFETCH(QString, field);
        QFETCH(int, last);
        // Qt lays widgets out in posted events, so they are worked off before a position is read,
        // here and after each choice. Otherwise x() could be the place before the caption changed.
        QApplication::processEvents();
        const int left = edit(qPrintable(field))->x();
        // Starts at 1, as the reference position was taken with item 0 chosen. Each later choice
        // is compared with that one, so a slow drift would show too.
        for (int index = 1; index <= last; ++index) {
            choose(qPrintable(choice), index);
            QApplication::processEvents();
            QCOMPARE(edit(qPrintable(field))->x(), left);
        }
    }

    // Q1 2025: 17 + 20 + 21 days, the shortened 07.03 (art. 95): 463 hours at 40; less sick
    // leave 03-09.02 (5 days, 40 h) and 06-10.03 (3 days, one shortened, 23 h): 400.
    void hoursNorm() {
        QCOMPARE(edit("NormHours")->text(), QStringLiteral("40"));
        type("NormFrom", QStringLiteral("01.01.2025"));
        type("NormTo", QStringLiteral("31.03.2025"));
        typeAndEnter("NormAbsences",
                     QStringLiteral("03.02.2025-09.02.2025; 06.03.2025-10.03.2025"));
        // The days and hours of the norm cover the whole period; the absences lower only the last
        // field, what is left: 463 - 40 - 23 = 400.
        QCOMPARE(edit("NormDays")->text(), QStringLiteral("58"));
        QCOMPARE(edit("NormShortened")->text(), QStringLiteral("1"));
        QCOMPARE(edit("NormHoursResult")->text(), QStringLiteral("463"));
        QCOMPARE(edit("NormLeft")->text(), QStringLiteral("400"));
        typeAndEnter("NormHours", QStringLiteral("38,5"));  // 58 x 7,7 - 1; less 38,5 and 22,1
        // A decimal is shown only when there is one: 446.6 - 1 = 445,6, while 445.6 - 38.5 - 22.1
        // is a plain 385.
        QCOMPARE(edit("NormHoursResult")->text(), QStringLiteral("445,6"));
        QCOMPARE(edit("NormLeft")->text(), QStringLiteral("385"));
    }

    // What the rules refuse goes into a box, the focus to the field that has to change.
    void refusalsOfTheNewCalculations() {
        choose("TermForm", 3);
        type("TermEvent", QStringLiteral("15.01.2025"));
        page->findChild<QComboBox*>("TermUnit")->setCurrentIndex(2);
        // Six months counted from the first day, 15.01, end on 14.07, the latest date that the
        // message names.
        typeAndEnter("TermCount", QStringLiteral("7"));
        auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Срок испытания 7 мес. больше шести месяцев (ст. 70 "
                                               "ТК РФ): с 15.01.2025 не позже 14.07.2025 !"));
        QVERIFY(edit("TermCount")->hasFocus());
        // Put right without Enter, so that the next calculation runs once and the single box is
        // about the absences.
        type("TermCount", QStringLiteral("3"));
        typeAndEnter("TermAbsences", QStringLiteral("10.01.2025-16.01.2025"));
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Отсутствие 10.01.2025-16.01.2025 начинается раньше "
                                               "испытания (15.01.2025) !"));
        QVERIFY(edit("TermAbsences")->hasFocus());
        // A refused calculation shows no end date, not one worked out without the absences.
        QCOMPARE(edit("TermEnd")->text(), QString());

        type("NormFrom", QStringLiteral("01.01.2025"));
        type("NormTo", QStringLiteral("31.03.2025"));
        // One above the upper limit of 40, which itself is accepted.
        typeAndEnter("NormHours", QStringLiteral("41"));
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Бестолочь! Это=\"41\" НЕ корректное количество "
                                "часов в неделю (от 1 до 40, можно с десятыми: 38,5) !"));
        QVERIFY(edit("NormHours")->hasFocus());
        type("NormHours", QStringLiteral("40"));
        // The absence runs to 02.04, past the end of the period on 31.03. The norm is withheld as
        // well, although the absences do not enter into it.
        typeAndEnter("NormAbsences", QStringLiteral("25.03.2025-02.04.2025"));
        boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY(edit("NormAbsences")->hasFocus());
        QCOMPARE(edit("NormHoursResult")->text(), QString());
    }

    void badInputSaysWhyInABox_data() {
        // Each row puts one bad text into a field and names the message, the field to be focused
        // and the result field that must end up empty. The field focused need not be the one typed
        // into.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("result");
        // Has the shape of a date, but February has no 31st.
        QTest::newRow("event not a date") << "TermEvent"
                                          << "31.02.2025"
                                          << "Бестолочь! Это=\"31.02.2025\" НЕ корректная Дата !"
                                          << "TermEvent"
                                          << "TermEnd";
        QTest::newRow("negative count")
            << "TermCount"
            << "-1"
            << "Бестолочь! Это=\"-1\" НЕ корректное количество (целое число от 0 до 2147483647) !"
            << "TermCount"
            << "TermEnd";
        // The largest count that is accepted as a number, so the refusal comes from the date it
        // would lead to.
        QTest::newRow("term past the last day") << "TermCount"
                                                << "2147483647"
                                                << "Срок оканчивается после 31.12.65535 !"
                                                << "TermCount"
                                                << "TermEnd";
        // A leave needs at least one day, while the count of a term may be 0; the ranges in the
        // two messages differ accordingly.
        QTest::newRow("leave of no days")
            << "LeaveDays"
            << "0"
            << "Бестолочь! Это=\"0\" НЕ корректное количество (целое число от 1 до 2147483647) !"
            << "LeaveDays"
            << "LeaveLast";
        QTest::newRow("annual leave too long")
            << "EarnedAnnual"
            << "367"
            << "Бестолочь! Это=\"367\" НЕ корректное количество (целое число от 1 до 366) !"
            << "EarnedAnnual"
            << "EarnedDays";
        // Enter is pressed in the end field, but the focus has to go to the start, as on the
        // length-of-service page.
        QTest::newRow("worked to before from")
            << "EarnedTo"
            << "31.12.2024"
            << "Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!"
            << "EarnedFrom"
            << "EarnedDays";
    }

    void badInputSaysWhyInABox() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, result);
        // Good values everywhere, then the one bad text; a result shown before is cleared.
        type("TermEvent", QStringLiteral("01.01.2025"));
        type("TermCount", QStringLiteral("10"));
        page->findChild<QComboBox*>("TermUnit")->setCurrentIndex(3);
        type("LeaveStart", QStringLiteral("01.03.2025"));
        type("LeaveDays", QStringLiteral("14"));
        type("EarnedFrom", QStringLiteral("01.01.2025"));
        type("EarnedTo", QStringLiteral("30.06.2025"));
        // Fills the results of all three groups, so that an empty field later can only mean it was
        // cleared. The one box expected below also proves that these good values raised none.
        for (const char* button : {"TermCalculate", "LeaveCalculate", "EarnedCalculate"})
            page->findChild<QPushButton*>(QLatin1String(button))->click();
        QVERIFY(!edit(qPrintable(result))->text().isEmpty());

        typeAndEnter(qPrintable(field), text);
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QCOMPARE(boxes[0].text, message);
        QVERIFY(edit(qPrintable(focus))->hasFocus());
        QCOMPARE(edit(qPrintable(result))->text(), QString());
        // The bad text stays in its field to be corrected; only the result is emptied.
        QCOMPARE(edit(qPrintable(field))->text(), text);
    }
};

TRIMELAN_UI_TEST_MAIN(TermsPageTest)
#include "terms_page_test.moc"
