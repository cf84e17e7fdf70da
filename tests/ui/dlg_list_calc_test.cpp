// The results dialog: what it shows is what it saves, in code page 1251 with CR LF, to the file
// the clerk chooses (the batch's input file proposed); a failed save keeps the dialog and its
// lines.
#include "ui/dlg_list_calc.h"
#include "tests/ui/ui_fixture.h"
#include "toolkit/file_io.h"
#include "ui/edge.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace trimelan;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

namespace {

// The dialog holds its lines as code page 1251 bytes, so Russian text has to pass through here
// before setLines. An empty text still gives an entry, so blank table lines are kept.
Lines cp1251Lines(const QStringList& texts) {
    Lines lines;
    for (const QString& text : texts)
        lines.push_back(toCp1251(text));
    return lines;
}

}  // namespace

// Qt Test runs init and cleanup around each test function, and around each data row, so a test
// starts with its own fixture. The order inside a test matters: the prompter's answers and the
// onNextModal callback are set before ShowResults, which does not return until the dialog is
// closed.
class DlgListCalcTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        fx->finish();
        fx.reset();
    }

    void savesWhatItShowsUnderTheChosenName() {
        TDlgListCalc dialog(fx->env);
        const QString source = fx->dataPath(QStringLiteral("Отпуска.txt"));
        fx->writeDataFile(QStringLiteral("Отпуска.txt"), "old");
        dialog.setLines(
            cp1251Lines({QStringLiteral("Nп/п|  Дата1   |"), QString(), QStringLiteral("   1 x")}));
        // The clerk edits the table, saves under the proposed name (the input file), then OK.
        fx->prompter.saveAnswers = {source};
        fx->onNextModal([](QWidget* window) {
            auto* list = window->findChild<QPlainTextEdit*>(QStringLiteral("List1"));
            // The table's text ends with a line end, so the cursor lands on an empty last line and
            // the typed words become a fourth line instead of lengthening the third.
            list->moveCursor(QTextCursor::End);
            QTest::keyClicks(list, QStringLiteral("; typed"));
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            window->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QVERIFY(dialog.ShowResults(source));

        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].kind, Box::SaveFile);
        QCOMPARE(boxes[0].proposed, source);
        QVERIFY(boxes[0].filter.contains(QStringLiteral("*.TXT")));
        QVERIFY(boxes[0].filter.contains(QStringLiteral("*.txt")));
        QCOMPARE(
            fx->readDataFile(QStringLiteral("Отпуска.txt")),
            QByteArray(
                toCp1251(QStringLiteral("Nп/п|  Дата1   |\r\n\r\n   1 x\r\n; typed\r\n")).c_str()));
        // The dialog keeps its lines for the next look.
        QCOMPARE(dialog.lines().size(), size_t(4));
    }

    void linesSurviveTheRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty table, empty file") << QByteArray();
        // One line of 224 bytes, 0x20 to 0xFF; the control characters, line ends among them, are
        // left out. It holds 0xA0, the no-break space, which QPlainTextEdit::toPlainText turns
        // into a plain space, so a dialog that read its table that way would fail this row.
        QTest::newRow("every code page byte") << [] {
            QByteArray all;
            for (int c = 0x20; c < 0x100; ++c)
                all.append(char(c));
            return all;
        }();
        QTest::newRow("empty lines inside and at the end") << QByteArray("a\r\n\r\nb\r\n\r\n");
    }
    void linesSurviveTheRoundTrip() {
        QFETCH(QByteArray, bytes);
        TDlgListCalc dialog(fx->env);
        const Lines lines =
            SplitLines(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        dialog.setLines(lines);
        QCOMPARE(dialog.lines(), lines);
        const QString target = fx->dataPath(QStringLiteral("out.txt"));
        fx->prompter.saveAnswers = {target};
        // The handler is called on a dialog that was never shown, so saving must not depend on
        // ShowResults having run.
        dialog.SpeedButton1Click();
        QCOMPARE(fx->prompter.takeBoxes().size(), size_t(1));
        // The expected bytes come from the lines, not from the row: the save ends the last line
        // with CR LF too, which the code page row lacks.
        QCOMPARE(fx->readDataFile(QStringLiteral("out.txt")),
                 QByteArray::fromStdString(JoinLines(lines)));
    }

    void cancelledSaveWritesNothing() {
        TDlgListCalc dialog(fx->env);
        dialog.setLines({"x"});
        fx->prompter.saveAnswers = {QString()};
        dialog.SpeedButton1Click();
        QCOMPARE(fx->prompter.takeBoxes().size(), size_t(1));
        // QDir::Files without QDir::Hidden passes over names that begin with a dot, so the check
        // covers the visible files only.
        QVERIFY(QDir(fx->dataPath(QString())).entryList(QDir::Files).isEmpty());
    }

    void failedSaveShowsTheErrorAndKeepsTheDialog() {
        TDlgListCalc dialog(fx->env);
        dialog.setLines({"keep me"});
        // The missing parent folder makes the save fail for any user, where a read-only file would
        // not stop root.
        const QString target = fx->dataPath(QStringLiteral("no-such-dir/out.txt"));
        fx->prompter.saveAnswers = {target};
        fx->onNextModal([](QWidget* window) {
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            // Still open after the failure: OK closes it.
            QVERIFY(window->isVisible());
            window->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QVERIFY(dialog.ShowResults(fx->dataPath(QStringLiteral("in.txt"))));
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1].kind, Box::Error);
        QVERIFY(boxes[1].text.contains(target));
        QCOMPARE(dialog.lines(), Lines{"keep me"});
    }

    void closeBoxIsCancel() {
        TDlgListCalc dialog(fx->env);
        // Closing a QDialog ends in reject(), which ShowResults gives back as false.
        fx->onNextModal([](QWidget* window) { window->close(); });
        QVERIFY(!dialog.ShowResults(QStringLiteral("x.txt")));
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->isVisible());
    }
    // Tab and Shift+Tab leave the table, which takes no tab character to save or print.
    void tabLeavesTheTable() {
        TDlgListCalc dialog(fx->env);
        dialog.setLines({"1 01.01.2000 10 10.01.2000"});
        bool left = false;
        fx->onNextModal([&left](QWidget* window) {
            auto* table = window->findChild<QPlainTextEdit*>(QStringLiteral("List1"));
            const QString before = table->toPlainText();
            bool both = true;
            // The focus is set again on each pass because the key before has just moved it away;
            // the flag stays true only if the two passes succeed.
            for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                table->setFocus();
                QTest::keyClick(table, Qt::Key_Tab, modifiers);
                both = both && !table->hasFocus() && table->toPlainText() == before;
            }
            // The outcome goes out through left and is checked after the dialog has closed, so
            // reject() is reached whether or not the keys behaved.
            left = both;
            static_cast<QDialog*>(window)->reject();
        });
        dialog.ShowResults(QStringLiteral("x.txt"));
        QVERIFY(left);
    }
    // «Копировать всё», «Сохранить в PDF…» and «Печать…» take the table as it stands.
    void copiesPrintsAndSavesTheTableAsPdf() {
        TDlgListCalc dialog(fx->env);
        dialog.setLines(
            cp1251Lines({QStringLiteral("Nп/п|  Дата1   |"), QStringLiteral("   1 x")}));
        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("Отпуска.pdf"))};
        fx->onNextModal([](QWidget* window) {
            window->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        // ShowResults has to come first: the name proposed for the PDF is made from this path,
        // Отпуска.txt giving Отпуска.pdf. The buttons below are then clicked on the closed dialog,
        // which still holds its table.
        QVERIFY(dialog.ShowResults(fx->dataPath(QStringLiteral("Отпуска.txt"))));

        dialog.findChild<QToolButton*>(QStringLiteral("CopyAllButton"))->click();
        // The clipboard gets bare line feeds, unlike the CR LF of the saved file.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Nп/п|  Дата1   |\n   1 x\n"));
        dialog.findChild<QToolButton*>(QStringLiteral("SavePdfButton"))->click();
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].proposed, fx->dataPath(QStringLiteral("Отпуска.pdf")));
        QVERIFY(fx->readDataFile(QStringLiteral("Отпуска.pdf")).startsWith("%PDF"));
        QString previewClass;
        fx->onNextModal([&](QWidget* preview) {
            // The class is compared by name, so the test needs no header of Qt's print module;
            // with no preview the name stays empty and the comparison fails.
            previewClass = QString::fromLatin1(preview->metaObject()->className());
            preview->close();
        });
        dialog.findChild<QToolButton*>(QStringLiteral("PrintButton"))->click();
        QCOMPARE(previewClass, QStringLiteral("QPrintPreviewDialog"));
    }
    // The preview comes from a module; a program without it says so and goes on.
    void printWithoutThePreviewModuleSaysWhy() {
        QTemporaryDir emptyProgramDir;
        // Set before the dialog is made, this points the program folder at an empty one, where the
        // library cannot be found.
        fx->env.executableDir = emptyProgramDir.path().toStdString();
        TDlgListCalc dialog(fx->env);
        dialog.setLines(cp1251Lines({QStringLiteral("   1 x")}));
        fx->onNextModal([](QWidget* window) {
            // Print fails inside the open dialog, and OK must still close it with a true result.
            window->findChild<QToolButton*>(QStringLiteral("PrintButton"))->click();
            window->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QVERIFY(dialog.ShowResults(fx->dataPath(QStringLiteral("Отпуска.txt"))));
        const auto boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("libtrimelan-preview.so не загружен")),
                 qPrintable(boxes[0].text));
    }
};

TRIMELAN_UI_TEST_MAIN(DlgListCalcTest)
#include "dlg_list_calc_test.moc"
