/*
 * Measures when a window's first frame appears and how much memory the process then holds, and
 * ends the program afterwards. An event filter on the widget waits for its Show event, moves on to
 * the native window and waits there for the first real expose. It then appends a "frame" line to
 * the report and, after the settling time, a "settled" line. The watch has to be set before the
 * window is shown, because the Show event starts the chain.
 */
#include "ui/first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <time.h>

namespace trimelan {

namespace {

constexpr int DefaultSettleMs = 500;

qint64 clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// "VmRSS VmHWM" in kB from /proc/self/status.
QByteArray residentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray rss = "0";
    QByteArray hwm = "0";
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // Takes the number between the colon and the unit: "VmRSS:   51234 kB" gives "51234".
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0);
            if (line.startsWith("VmRSS:"))
                rss = value;
            else if (line.startsWith("VmHWM:"))
                hwm = value;
        }
    }
    return rss + ' ' + hwm;
}

void append(const QString& path, const QByteArray& line) {
    QFile report(path);
    if (report.open(QIODevice::WriteOnly | QIODevice::Append))
        report.write(line + '\n');
}

// The first frame is painted and flushed to the screen while the window handles its first
// expose event, so the probe lets that event through itself and reports when it returns. The
// native window exists once the widget is shown.
class FirstFrameProbe final : public QObject {
public:
    FirstFrameProbe(QWidget& window, const QString& reportPath, int settleMs)
        : QObject(&window), m_window(window), m_reportPath(reportPath), m_settleMs(settleMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Show && !m_nativeWindow) {
            m_nativeWindow = m_window.windowHandle();
            if (m_nativeWindow)
                m_nativeWindow->installEventFilter(this);
        } else if (watched == m_nativeWindow && event->type() == QEvent::Expose && !m_frameShown &&
                   m_nativeWindow->isExposed()) {
            // Set before the event is handled, so an expose arriving during the painting is not
            // taken for another first frame.
            m_frameShown = true;
            // Called directly so that control comes back here once the painting is done; returning
            // true then keeps Qt from delivering the same event again.
            watched->event(event);
            frameShown();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void frameShown() {
        // Fields in order: monotonic time in ns, VmRSS and VmHWM in kB, width x height, and the
        // CPU time of this thread in ns.
        append(m_reportPath, "frame " + QByteArray::number(clockNs(CLOCK_MONOTONIC)) + ' ' +
                                 residentMemory() + ' ' + QByteArray::number(m_window.width()) +
                                 'x' + QByteArray::number(m_window.height()) + ' ' +
                                 QByteArray::number(clockNs(CLOCK_THREAD_CPUTIME_ID)));
        // With the probe as context, the timer is dropped if the window, its parent, is destroyed
        // first.
        QTimer::singleShot(m_settleMs, this, [this] {
            append(m_reportPath, "settled " + residentMemory());
            QCoreApplication::exit(0);
        });
    }

    QWidget& m_window;
    QWindow* m_nativeWindow = nullptr;
    QString m_reportPath;
    int m_settleMs;
    bool m_frameShown = false;
};

}  // namespace

bool watchFirstFrame(QWidget& window) {
    const QString reportPath = qEnvironmentVariable("TRIMELAN_FIRST_FRAME_REPORT");
    if (reportPath.isEmpty())
        return false;
    watchFirstFrame(window, reportPath, DefaultSettleMs);
    return true;
}

void watchFirstFrame(QWidget& window, const QString& reportPath, int settleMs) {
    // The window owns the probe as its QObject parent and deletes it.
    window.installEventFilter(new FirstFrameProbe(window, reportPath, settleMs));
}

}  // namespace trimelan
