// The yardstick of the window's start-up: a bare Qt Widgets window of the main window's size with
// nothing in it, watched by the same first-frame probe as trimelan (see bench/window_start.py).
#include "ui/first_frame_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(575, 337);
    trimelan::watchFirstFrame(window);
    window.show();
    return app.exec();
}
