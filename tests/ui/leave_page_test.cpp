// The Отпуска page from the keyboard: the balance, the compensation and the days for average
// pay give the reports of trimelan-cli (the cases worked by hand in the labour tests), the
// report prints under its title and copies, and what does not read gives a box and the focus.
#include "ui/leave_page.h"

#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using trimelan::LeavePage;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

class LeavePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    std::unique_ptr<LeavePage> page;

    QLineEdit* edit(const char* name) const {
        return page->findChild<QLineEdit*>(QLatin1String(name));
    }
    QPlainTextEdit* list(const char* name) const {
        return page->findChild<QPlainTextEdit*>(QLatin1String(name));
    }
    QStringList report() const {
        return list("LeaveReport")->toPlainText().split(QLatin1Char('\n'));
    }
    void typeAndEnter(const char* name, const QString& text) {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void type(const char* name, const QString& text) { edit(name)->setText(text); }

private slots:
    void init() {
        fx = std::make_unique<UiFixture>();
        page = std::make_unique<LeavePage>(fx->env);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    void cleanup() {
        page.reset();
        fx->finish();
        fx.reset();
    }

    // 2020 whole; 2021 moved 6 days by 20 unpaid days (art. 121); 07.01-15.03.2022 is 2 months
    // 9 days: 2 x 28 / 12; 60,666... less 50 used.
    void balanceFromTheKeyboard() {
        type("LeaveHired", QStringLiteral("01.01.2020"));
        type("LeaveUsed", QStringLiteral("50"));
        list("LeaveUnpaid")->setPlainText(QStringLiteral("01.03.2021-20.03.2021"));
        typeAndEnter("LeaveUntil", QStringLiteral("15.03.2022"));
        QCOMPARE(fx->prompter.takeBoxes().size(), std::size_t(0));
        const QStringList lines = report();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[1], QStringLiteral("Рабочий год 2: 01.01.2021–06.01.2022, сдвиг 6 дн. (без "
                                          "сохранения зарплаты 20 дн., сверх 14: 6 дн.); полный "
                                          "год; 28,00 дн."));
        QCOMPARE(lines[5], QStringLiteral("Остаток: 10,67 дн."));
        QCOMPARE(QString::fromStdString(page->reportPrintJob().title),
                 QStringLiteral("Остаток отпуска"));

        page->findChild<QPushButton*>("LeaveCopy")->click();
        QCOMPARE(QApplication::clipboard()->text(), list("LeaveReport")->toPlainText());
    }

    // 5 months 15 days: half a month counts (п. 35); dismissed on staff reduction, 5,5 months
    // of a first year earn the full 28 days (п. 28).
    void compensationWithTheReason() {
        type("LeaveHired", QStringLiteral("01.01.2025"));
        typeAndEnter("LeaveDismissed", QStringLiteral("15.06.2025"));
        QCOMPARE(report().last(), QStringLiteral("Компенсация: 14,00 дн."));
        page->findChild<QCheckBox*>("LeaveReduction")->setChecked(true);
        page->findChild<QPushButton*>("LeaveCompensation")->click();
        QCOMPARE(report().last(), QStringLiteral("Компенсация: 28,00 дн."));
        QCOMPARE(QString::fromStdString(page->reportPrintJob().title),
                 QStringLiteral("Компенсация отпуска при увольнении"));
    }

    // A sick leave of 21 days in June 2024: 29,3 / 30 x 9 = 8,79; 11 x 29,3 + 8,79 (п. 10).
    void averageDays() {
        list("AverageExcluded")->setPlainText(QStringLiteral("10.06.2024 - 30.06.2024\n"));
        typeAndEnter("AverageEvent", QStringLiteral("15.03.2025"));
        QCOMPARE(report().first(), QStringLiteral("Расчётный период: 01.03.2024–28.02.2025"));
        QCOMPARE(report().last(), QStringLiteral("Итого                                331,09"));
    }

    void badInputSaysWhyInABox_data() {
        QTest::addColumn<QString>("hired");
        QTest::addColumn<QString>("unpaid");
        QTest::addColumn<QString>("dismissed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("hiring not a date") << "31.02.2025"
                                           << ""
                                           << "01.03.2025"
                                           << "Бестолочь! Это=\"31.02.2025\" НЕ корректная Дата !"
                                           << "LeaveHired";
        QTest::newRow("dismissed before hired") << "02.02.2021"
                                                << ""
                                                << "01.01.2020"
                                                << "Дата 01.01.2020 раньше дня приёма 02.02.2021 !"
                                                << "LeaveDismissed";
        QTest::newRow("a period that does not read")
            << "01.01.2020"
            << "01.03.2021"
            << "01.01.2022"
            << "Бестолочь! Это=\"01.03.2021\" НЕ период ДД.ММ.ГГГГ-ДД.ММ.ГГГГ !"
            << "LeaveUnpaid";
        QTest::newRow("a period outside the employment")
            << "01.02.2020"
            << "20.01.2020-05.02.2020"
            << "01.01.2021"
            << "Период 20.01.2020–05.02.2020 лежит вне работы с 01.02.2020 по 01.01.2021 !"
            << "LeaveUnpaid";
    }
    void badInputSaysWhyInABox() {
        QFETCH(QString, hired);
        QFETCH(QString, unpaid);
        QFETCH(QString, dismissed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        type("LeaveHired", hired);
        list("LeaveUnpaid")->setPlainText(unpaid);
        typeAndEnter("LeaveDismissed", dismissed);
        const std::vector<Box> boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QCOMPARE(boxes[0].text, message);
        QVERIFY(page->findChild<QWidget*>(focus)->hasFocus());
        QVERIFY(list("LeaveReport")->toPlainText().isEmpty());
    }

    // Every field is reached with Tab, in the order of the page, and has a name for a reader.
    void keyboardAndNames() {
        // A button beside its field comes right after it, before the row below.
        const char* order[] = {"LeaveHired",      "LeaveAnnual",    "LeaveUsed",
                               "LeaveUnpaid",     "LeaveExcluded",  "LeaveUntil",
                               "LeaveBalance",    "LeaveDismissed", "LeaveCompensation",
                               "LeaveReduction",  "AverageEvent",   "AverageDays",
                               "AverageExcluded", "LeaveReport"};
        edit("LeaveHired")->setFocus();
        for (const char* name : order) {
            QWidget* focused = QApplication::focusWidget();
            QCOMPARE(focused ? focused->objectName() : QString(), QString::fromLatin1(name));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (auto* field : page->findChildren<QLineEdit*>())
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        for (auto* field : page->findChildren<QPlainTextEdit*>())
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        // It fits an 800×600 screen with the window's frame and tabs around it.
        QVERIFY(page->minimumSizeHint().width() <= 780);
        QVERIFY(page->minimumSizeHint().height() <= 500);
    }
};

QTEST_MAIN(LeavePageTest)
#include "leave_page_test.moc"
