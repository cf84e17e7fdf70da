// The window's save while another program holds the data folder's lock: F7 waits its bounded
// time, shows the box naming the lock and the process that holds it, and leaves the file as it
// was; once the lock is free the next save goes through, as after a full disk.
#include "tests/ui/ui_fixture.h"
#include "ui/nvcalendar_widget.h"
#include "ui/tform1.h"

#include <QProcess>
#include <QTabWidget>
#include <QtTest/QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace trimelan;
using namespace trimelan::testing;

class HeldLockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        fx->finish();
        fx.reset();
    }

    void aHeldLockGivesTheBoxAndTheMarkIsSavedLater() {
        fx->writeDataFile(QStringLiteral("YE2001.cnv"), "05:> 9\r\n");
        const QString lock = fx->dataPath(QStringLiteral(".trimelan.lock"));
        fx->writeDataFile(QStringLiteral(".trimelan.lock"), {});
        // Another program's lock: a classic record lock over the whole file.
        QProcess holder;
        holder.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import fcntl, sys, time\n"
                                     "f = open(sys.argv[1], 'r+')\n"
                                     "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                     "print('held', flush=True)\n"
                                     "time.sleep(60)\n"),
                      lock});
        QVERIFY(holder.waitForReadyRead(10000));

        TForm1 form(fx->env);
        form.show();
        QTRY_VERIFY(form.startedUp());
        auto* grid = form.findChild<nvCalendarWidget*>();
        auto* tabs = form.findChild<QTabWidget*>();
        QVERIFY(grid && tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(grid))
                tabs->setCurrentIndex(i);
        }
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F7);  // today, the 15th
        const std::vector<Box> boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].kind, Box::Error);
        const passwd* user = ::getpwuid(::geteuid());
        QVERIFY(user != nullptr);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Папка данных занята: блокировку «%1» держит процесс %2 "
                                "(пользователь %3) дольше 10 с.")
                     .arg(lock)
                     .arg(holder.processId())
                     .arg(QString::fromLocal8Bit(user->pw_name)));
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 9\r\n"));

        // Once the lock is free, the next save goes through.
        holder.kill();
        holder.waitForFinished();
        QTest::keyClick(grid, Qt::Key_F7);
        QCOMPARE(fx->readDataFile(QStringLiteral("YE2001.cnv")), QByteArray("05:> 9 15\r\n"));
    }
};

TRIMELAN_UI_TEST_MAIN(HeldLockTest)
#include "held_lock_test.moc"
