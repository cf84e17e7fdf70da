// Starts the desktop program.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

// Without a display Qt aborts with a message about platform plugins that tells a clerk nothing.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!displayAvailable()) {
        std::fputs(
            "Тримелан: нет графического дисплея (переменные DISPLAY и WAYLAND_DISPLAY не заданы).\n"
            "Запустите программу в графическом сеансе.\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Тримелан"));
    window.show();
    return app.exec();
}
