// The yardstick of the window's start-up: a bare Qt Widgets window with nothing in it, watched by
// the same first-frame probe as trimelan (see bench/window_start.py).
//   bare_window [--text] [--size WIDTHxHEIGHT]
// --text shows one line of text, which is what starting the fonts costs. --size gives the window
// the main window's size, so that both paint and keep a back buffer of the same area; without it
// the window has the client size the main window was designed for.
#include "ui/first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bool text = false;
    QSize size(575, 337);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            text = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &size.rwidth(), &size.rheight()) == 2 &&
                   !size.isEmpty()) {
            ++i;
        } else {
            std::fprintf(stderr, "bare_window: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(size);
    if (text)
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Сегодня"), &window));
    trimelan::watchFirstFrame(window);
    window.show();
    return app.exec();
}
