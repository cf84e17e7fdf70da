// The start-up benchmark's probe: it reports the first frame of the watched window once, with
// the time, the memory, the window's size and the thread's processor time, then the settled
// memory, and ends the event loop.
#include "ui/first_frame_probe.h"
#include "tests/ui/ui_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <time.h>

namespace {

qint64 clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

class FirstFrameProbeTest : public QObject {
    Q_OBJECT

private slots:
    void reportsTheFirstFrameAndQuits() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report"));
        QWidget window;
        window.resize(321, 123);
        trimelan::watchFirstFrame(window, path, 0);
        const qint64 before = clockNs(CLOCK_MONOTONIC);
        const qint64 workedBefore = clockNs(CLOCK_THREAD_CPUTIME_ID);
        window.show();
        QCOMPARE(QApplication::exec(), 0);
        const qint64 after = clockNs(CLOCK_MONOTONIC);
        const qint64 workedAfter = clockNs(CLOCK_THREAD_CPUTIME_ID);
        // A repaint after the first frame adds nothing to the report.
        window.update();
        QApplication::processEvents();

        QFile report(path);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2], QByteArray());
        const QList<QByteArray> frame = lines[0].split(' ');
        QCOMPARE(frame.size(), 6);
        QCOMPARE(frame[0], QByteArray("frame"));
        QVERIFY(frame[1].toLongLong() >= before && frame[1].toLongLong() <= after);
        QVERIFY(frame[2].toLongLong() > 0);
        QVERIFY(frame[3].toLongLong() >= frame[2].toLongLong());
        QCOMPARE(frame[4], QByteArray("321x123"));
        // The processor time of the window's thread, which is this one's, at the frame.
        QVERIFY(frame[5].toLongLong() >= workedBefore && frame[5].toLongLong() <= workedAfter);
        const QList<QByteArray> settled = lines[1].split(' ');
        QCOMPARE(settled.size(), 3);
        QCOMPARE(settled[0], QByteArray("settled"));
        QVERIFY(settled[1].toLongLong() > 0);
    }

    void watchesNothingWithoutTheVariable() {
        qunsetenv("TRIMELAN_FIRST_FRAME_REPORT");
        QWidget window;
        QVERIFY(!trimelan::watchFirstFrame(window));
        QVERIFY(window.children().isEmpty());
    }
};

TRIMELAN_UI_TEST_MAIN(FirstFrameProbeTest)
#include "first_frame_probe_test.moc"
