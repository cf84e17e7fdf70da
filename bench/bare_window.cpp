// The yardstick of the window's start-up: a bare Qt Widgets window of the main window's size with
// nothing in it, watched by the same first-frame probe as trimelan (see bench/window_start.py).
// With --text it shows one line of text, which is what starting the fonts costs.
#include "ui/first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(575, 337);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Сегодня"), &window));
    trimelan::watchFirstFrame(window);
    window.show();
    return app.exec();
}
