// The fixture's promise: no test hangs on a modal window, and every box a test did not expect
// is reported.
#include "tests/ui/ui_fixture.h"

#include <QDialog>
#include <QFile>

using trimelan::testing::Box;
using trimelan::testing::UiFixture;

// Every slot builds its own UiFixture, so queued answers, recorded boxes and problems cannot leak
// from one test into another.
class UiFixtureTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing here closes the dialog, and exec() blocks until it is closed. That it returns at
    // all, with Rejected, shows that the fixture stepped in.
    void unexpectedModalIsClosedAndReported() {
        UiFixture fx;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("StrayDialog"));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        const QStringList problems = fx.takeProblems();
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.front().contains(QStringLiteral("StrayDialog")));
    }

    void handledModalIsNotAProblem() {
        UiFixture fx;
        // Registered before exec(), since control does not come back here until the dialog closes.
        // The cast holds because the one modal opened below is a QDialog.
        fx.onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        QDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(fx.takeProblems().isEmpty());
    }

    void boxesAndAnswersAreAccountedFor() {
        UiFixture fx;
        fx.prompter.confirmAnswers = {true};
        // Two answers for one question: the first is returned, and the second stays behind to be
        // counted as unused.
        fx.prompter.saveAnswers = {QStringLiteral("/x.txt"), QStringLiteral("/never.txt")};
        QVERIFY(fx.prompter.confirm(nullptr, QStringLiteral("q")));
        QCOMPARE(fx.prompter.saveFileName(nullptr, QStringLiteral("c"), QStringLiteral("p"),
                                          QStringLiteral("f")),
                 QStringLiteral("/x.txt"));
        // The single confirm answer is already spent, so this question gets false.
        QVERIFY(!fx.prompter.confirm(nullptr, QStringLiteral("no answer")));
        fx.prompter.showError(nullptr, QStringLiteral("oops"));
        // The four boxes are two confirms, one save and one error; with the unanswered question
        // and "/never.txt" that makes six. Taking the problems also clears them.
        const QStringList problems = fx.takeProblems();
        // Four boxes not taken, one question without an answer, one answer never used.
        QCOMPARE(problems.size(), 6);
        QVERIFY(fx.takeProblems().isEmpty());

        fx.prompter.showInformation(nullptr, QStringLiteral("fine"));
        // Taking a box accounts for it, which is why no problem is left afterwards.
        const auto boxes = fx.prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].kind, Box::Information);
        QVERIFY(fx.takeProblems().isEmpty());
    }

    void dataDirectoryIsPrivate() {
        UiFixture fx;
        QVERIFY(fx.dataDir().back() == '/');
        fx.writeDataFile(QStringLiteral("a.txt"), "x");
        QVERIFY(QFile::exists(fx.dataPath(QStringLiteral("a.txt"))));
        // The working directory stays where it was: nothing a test writes lands there.
        QVERIFY(!QFile::exists(QStringLiteral("a.txt")));
        QCOMPARE(fx.readDataFile(QStringLiteral("a.txt")), QByteArray("x"));
        QCOMPARE(fx.env.today(), QDate(2001, 5, 15));
        // The clock reads this field at each call, so a change after construction takes effect.
        fx.today = QDate(2024, 2, 29);
        QCOMPARE(fx.env.today(), QDate(2024, 2, 29));
    }
};

TRIMELAN_UI_TEST_MAIN(UiFixtureTest)
#include "ui_fixture_test.moc"
