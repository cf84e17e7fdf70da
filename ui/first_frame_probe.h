// A measuring aid for the start-up benchmark (bench/window_start.py): when the environment names
// a report file in TRIMELAN_FIRST_FRAME_REPORT, the first frame of the watched window (painted
// and flushed to the screen) appends one line to it — the CLOCK_MONOTONIC time of that frame, the
// resident memory then, the window's size and the processor time the window's thread had used
// by then (the work on the way to the frame, which a busy machine does not stretch as it does
// the time) — and the program quits a little later, after a second line with the memory once the
// start-up has settled:
//   frame <ns> <VmRSS kB> <VmHWM kB> <width>x<height> <thread CPU ns>
//   settled <VmRSS kB> <VmHWM kB>
// Without the variable nothing is watched; the only cost is reading the environment once.
#pragma once

#include <QString>

class QWidget;

namespace trimelan {

// Watches `window` when the environment asks for a report; returns whether it does.
bool watchFirstFrame(QWidget& window);

// Watches `window` and reports to `reportPath`, quitting `settleMs` after the first frame.
void watchFirstFrame(QWidget& window, const QString& reportPath, int settleMs);

}  // namespace trimelan
