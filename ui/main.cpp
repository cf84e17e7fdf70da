// Starts the desktop program: the command line, the display check, the Russian translations of
// Qt's own dialogs, the directory of the program's files, and the main window.
#include "calculator/program_dir.h"
#include "edge/edge.h"
#include "ui/environment.h"
#include "ui/screenshots.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// Without a display Qt aborts with a message about platform plugins that tells a clerk nothing.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// What the command line asks of the window, or the exit code when it is not to be opened.
struct CommandLine {
    std::optional<int> exitCode;
    std::optional<std::string> dataDir;
    std::optional<QString> screenshotDir;
};

CommandLine exitWith(int code) {
    CommandLine line;
    line.exitCode = code;
    return line;
}

CommandLine readCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Тримелан: календарные расчеты отдела кадров."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Показать эту справку."));
    parser.addOption(helpOption);
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral(
            "Каталог файла настроек и файлов праздников (по умолчанию каталог программы или, "
            "если в него нельзя писать, личный каталог данных)."),
        QStringLiteral("DIR"));
    parser.addOption(dataDirOption);
    QCommandLineOption screenshotOption(
        QStringLiteral("screenshot-dir"),
        QStringLiteral("Save pictures of every page and dialog, then quit."),
        QStringLiteral("DIR"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshotOption);
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText() + QLatin1Char('\n'));
        return exitWith(2);
    }
    if (parser.isSet(helpOption)) {
        // Before the application object exists the parser does not know the program's name.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QStringLiteral("trimelan"));
        print(stdout, help);
        return exitWith(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("Лишние аргументы: ") +
                          parser.positionalArguments().join(QLatin1Char(' ')) + QLatin1Char('\n'));
        return exitWith(2);
    }
    CommandLine line;
    if (parser.isSet(dataDirOption))
        line.dataDir = trimelan::pathFromQString(parser.value(dataDirOption));
    if (parser.isSet(screenshotOption))
        line.screenshotDir = parser.value(screenshotOption);
    return line;
}

// Russian everywhere, Qt's own dialogs included.
void speakRussian(QTranslator& qtTranslator) {
    QApplication::setApplicationName(QStringLiteral("Тримелан"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trimelan"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
}

// The directory of the settings and holiday files. The program runs on without a usable one;
// the clerk learns why nothing is kept.
std::string programDirectory(trimelan::Prompter& prompter,
                             const std::optional<std::string>& dataDir) {
    const trimelan::ProgramDirResult programDir =
        trimelan::ResolveProgramDir(trimelan::pathFromQString(QApplication::applicationDirPath()),
                                    dataDir, trimelan::EnvironmentProbe(environ), true);
    if (programDir.error)
        prompter.showError(nullptr,
                           trimelan::fileErrorText(*programDir.error, trimelan::FileAction::Write));
    return programDir.dir;
}

// Saves the pictures once the window has started up, then quits.
int saveScreenshotsAndQuit(QApplication& app, trimelan::TForm1& form, const QString& dir) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form.startedUp())
            return;
        poll.stop();
        const bool saved = trimelan::saveScreenshots(form, dir);
        QCoreApplication::exit(saved ? 0 : 1);
    });
    poll.start(50);
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    if (!displayAvailable()) {
        print(stderr,
              QStringLiteral(
                  "Тримелан: нет графического дисплея (переменные DISPLAY и WAYLAND_DISPLAY не "
                  "заданы).\nЗапустите программу в графическом сеансе.\n"));
        return 1;
    }

    QApplication app(argc, argv);
    QTranslator qtTranslator;
    speakRussian(qtTranslator);
    trimelan::QtPrompter prompter;
    trimelan::Environment env{prompter, [] { return QDate::currentDate(); },
                              programDirectory(prompter, line.dataDir)};
    trimelan::TForm1 form(env);
    form.show();
    if (line.screenshotDir)
        return saveScreenshotsAndQuit(app, form, *line.screenshotDir);
    return app.exec();
}
