// The results dialog's save under every injected file fault: the chosen file stays byte for
// byte or holds the whole table, a failure shows an error box naming the file, the dialog keeps
// its lines, and no temporary file is left.
#include "tests/support/fault_plans.h"
#include "tests/ui/ui_fixture.h"
#include "toolkit/file_io.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"

#include <QDir>

#include <cerrno>
#include <memory>

using namespace trimelan;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

// Measures how many file operations one undisturbed save takes, then repeats the save under each
// fault plan built from that count and compares the folder, the dialog and the message boxes with
// what the save reported. init and cleanup give each data row its own fixture. A round has to keep
// its order: prepare, arm the plan, save, disarm, check. Otherwise a fault meant for the save
// could hit the setting up or the checks.
class DlgListCalcFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        // The plan is set through a free function and not held by the fixture, so dropping fx
        // would not clear it. It goes first so that finish runs without faults.
        SetIoFaultPlan({});
        fx->finish();
        fx.reset();
    }

    void saveKeepsOldOrNewFileAtEveryFault_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("replacing the input file") << true;
        QTest::newRow("a new file") << false;
    }
    void saveKeepsOldOrNewFileAtEveryFault() {
        QFETCH(bool, fileExists);
        const QString name = QStringLiteral("Отпуска.txt");
        const QString path = fx->dataPath(name);
        const QByteArray oldBytes = "1 01.01.2000 10 ?\r\n";
        const Lines table = {"================================", "   1 01.01.2000   10 10.01.2000",
                             "================================"};
        const QByteArray newBytes = QByteArray::fromStdString(JoinLines(table));
        TDlgListCalc dialog(fx->env);
        dialog.setLines(table);

        const auto prepare = [&] {
            // Without this, a file saved in the round before would remain in the new-file row, and
            // a failed save would seem to have created it.
            QFile::remove(path);
            if (fileExists)
                fx->writeDataFile(name, oldBytes);
            fx->prompter.saveAnswers = {path};
        };
        // True when the save reported a failure (in an error box naming the file).
        const auto save = [&] {
            dialog.SpeedButton1Click();
            const std::vector<Box> boxes = fx->prompter.takeBoxes();
            if (boxes.size() == 2 && boxes[1].kind == Box::Error && boxes[1].text.contains(path))
                return true;
            // QVERIFY does not fit here, since its bare return cannot leave a lambda that returns
            // bool. qFail records the failure and the lambda still returns false.
            if (boxes.size() != 1)
                QTest::qFail("one save dialog and at most one error box", __FILE__, __LINE__);
            return false;
        };

        prepare();
        SetIoFaultPlan({});
        QVERIFY(!save());
        const std::int64_t operations = IoOperationCount();
        QVERIFY(operations > 3);
        QCOMPARE(fx->readDataFile(name), newBytes);
        for (const IoFaultPlan& plan : test_support::FaultPlans(operations, EIO)) {
            const QByteArray where =
                "operation " + QByteArray::number(plan.failAt) + (plan.failOnward ? " onward" : "");
            prepare();
            SetIoFaultPlan(plan);
            const bool failed = save();
            SetIoFaultPlan({});
            const bool exists = QFile::exists(path);
            if (failed) {
                QVERIFY2(exists == fileExists, where);
                if (exists)
                    QVERIFY2(fx->readDataFile(name) == oldBytes, where);
            } else {
                QVERIFY2(fx->readDataFile(name) == newBytes, where);
            }
            // A plan may name an operation the save never reaches, and then the save must succeed.
            // The reverse is not demanded: a fault within the count may still end in success, if
            // the new table is whole.
            QVERIFY2(plan.failAt <= operations || !failed, where);
            QVERIFY2(dialog.lines() == table, where);
            const QStringList entries = QDir(fx->dataPath(QString())).entryList(QDir::Files);
            QVERIFY2(entries == (exists ? QStringList{name} : QStringList{}), where);
        }
    }
};

TRIMELAN_UI_TEST_MAIN(DlgListCalcFaultsTest)
#include "dlg_list_calc_faults_test.moc"
