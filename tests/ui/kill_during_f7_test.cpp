// The window killed while F7 saves: the real main window in a child process marks and unmarks
// today on the Holidays page (F7, F8, …), each press saving the year file at once, and is killed
// (SIGKILL, no clean-up of its own) at a random file operation of those saves, 50 times. The year
// file is then, byte for byte, one of the files the saves write one after another, never a part
// of one; nothing but a killed save's temporary file is left beside it.
#include "tests/ui/ui_fixture.h"
#include "toolkit/file_io.h"
#include "ui/nvcalendar_widget.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdlib>
#include <random>
#include <set>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

constexpr int kPresses = 6;  // F7, F8, F7, …: today marked and unmarked by turns
constexpr int kRuns = 50;
const QByteArray kOldYear = "; the office\r\n05:> 9\r\n";

std::int64_t g_killAt = 0;

void killAtOperation(IoOperation, std::int64_t number) {
    if (number == g_killAt)
        ::raise(SIGKILL);
}

// The child: the window on DATA-FOLDER, its presses killed at file operation KILL-AT counted from
// the first press (0: never). Unkilled, it leaves the year file after each press as state-N
// beside it and prints the number of file operations the presses took.
int childMain(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string dir = qEnvironmentVariable("TRIMELAN_F7_DATA").toStdString();
    g_killAt = qEnvironmentVariable("TRIMELAN_F7_KILL_AT").toLongLong();
    FakePrompter prompter;
    Environment env{prompter, [] { return QDate(2001, 5, 15); }, dir, dir};
    TForm1 form(env);
    form.show();
    while (!form.startedUp())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* grid = form.findChild<nvCalendarWidget*>();
    auto* tabs = form.findChild<QTabWidget*>();
    if (!grid || !tabs)
        return 2;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(grid))
            tabs->setCurrentIndex(i);
    }
    grid->setFocus();
    SetIoFaultPlan({});
    SetIoOperationHook(killAtOperation);
    for (int press = 0; press < kPresses; ++press) {
        QTest::keyClick(grid, press % 2 == 0 ? Qt::Key_F7 : Qt::Key_F8);
        // Qt's copy passes no file operation of the program's.
        if (g_killAt == 0)
            QFile::copy(QString::fromStdString(dir + "YE2001.cnv"),
                        QString::fromStdString(dir + "state-" + std::to_string(press)));
    }
    SetIoOperationHook(nullptr);
    std::printf("%lld\n", static_cast<long long>(IoOperationCount()));
    return prompter.boxes.empty() ? 0 : 3;
}

}  // namespace

class KillDuringF7Test : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;

    // Runs the child on the fixture's folder, killed at `killAt`; its exit code, or -SIGNAL.
    int runChild(std::int64_t killAt, QByteArray* output = nullptr) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRIMELAN_F7_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TRIMELAN_F7_DATA"),
                           QString::fromStdString(fx->dataDir()));
        environment.insert(QStringLiteral("TRIMELAN_F7_KILL_AT"), QString::number(killAt));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60000))
            return -1000;
        if (output)
            *output = child.readAllStandardOutput();
        if (child.exitStatus() == QProcess::CrashExit)
            return -SIGKILL;
        return child.exitCode();
    }

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        fx->finish();
        fx.reset();
    }

    void everyKillLeavesTheOldOrTheNewYearFile() {
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), kOldYear);
        QByteArray output;
        QCOMPARE(runChild(0, &output), 0);
        const std::int64_t operations = output.trimmed().toLongLong();
        QVERIFY(operations >= kPresses * 4);  // at least the open, write, flush and rename
        std::set<QByteArray> states{kOldYear};
        for (int press = 0; press < kPresses; ++press)
            states.insert(fx->readDataFile(QStringLiteral("state-%1").arg(press)));
        QCOMPARE(states.size(), size_t(2));  // unmarked and marked

        std::random_device seed;
        const unsigned seedValue = seed();
        std::mt19937 random(seedValue);
        std::uniform_int_distribution<std::int64_t> point(1, operations);
        int killed = 0;
        for (int run = 0; run < kRuns; ++run) {
            const std::int64_t at = point(random);
            QDir dir(QString::fromStdString(fx->dataDir()));
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
                dir.remove(name);
            fx->writeDataFile(QStringLiteral("YE2001.cnv"), kOldYear);
            const int status = runChild(at);
            const QString where = QStringLiteral("seed %1, run %2, killed at operation %3 of %4")
                                      .arg(seedValue)
                                      .arg(run)
                                      .arg(at)
                                      .arg(operations);
            QVERIFY2(status == -SIGKILL, qPrintable(where));
            ++killed;
            QVERIFY2(states.count(fx->readDataFile(QStringLiteral("YE2001.cnv"))) == 1,
                     qPrintable(where + ": " + fx->readDataFile(QStringLiteral("YE2001.cnv"))));
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
                QVERIFY2(name == QStringLiteral("YE2001.cnv") ||
                             name == QStringLiteral(".trimelan.lock") ||
                             name.startsWith(QStringLiteral("YE2001.cnv.tmp-")),
                         qPrintable(where + ": " + name));
            }
        }
        QCOMPARE(killed, kRuns);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("TRIMELAN_F7_CHILD"))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    KillDuringF7Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "kill_during_f7_test.moc"
