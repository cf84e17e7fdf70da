// The window's module, libtrimelan-window.so, which the program trimelan starts: the command
// line, the display check, the Russian translations of
// Qt's own dialogs, the directory of the program's files, and the main window.
#include "calculator/program_dir.h"
#include "ui/edge.h"
#include "ui/environment.h"
#include "ui/first_frame_probe.h"
#include "ui/screenshots.h"
#include "ui/tform1.h"
#include "ui/window_command_line.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QLocale>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <clocale>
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

// The help or the version on stdout; exit code 1 when it could not be written.
int printAnswer(const QString& text) {
    print(stdout, text);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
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

CommandLine commandLineError(const QString& message) {
    print(stderr, QStringLiteral("trimelan: ") + message +
                      QStringLiteral("\nПодробнее: trimelan --help\n"));
    return exitWith(2);
}

// Why the parser refused the arguments, in Russian: an unknown option, or else an option whose
// value is missing (the last argument).
CommandLine refusal(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.front();
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return commandLineError(QStringLiteral("неизвестный параметр «%1%2»").arg(dashes, name));
    }
    return commandLineError(
        QStringLiteral("параметру «%1» нужно значение").arg(arguments.back().section('=', 0, 0)));
}

CommandLine readCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), QString(),
                                           QStringLiteral("DIR"));
    // Pictures of every page and dialog for the README, then quit; not for the clerk.
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot-dir"), QString(),
                                              QStringLiteral("DIR"));
    parser.addOptions({helpOption, versionOption, dataDirOption, screenshotOption});
    if (!parser.parse(arguments))
        return refusal(parser, arguments);
    if (parser.isSet(helpOption))
        return exitWith(printAnswer(QString::fromUtf8(trimelan::WindowHelp)));
    if (parser.isSet(versionOption))
        return exitWith(printAnswer(QString::fromUtf8(trimelan::WindowVersion)));
    if (!parser.positionalArguments().isEmpty())
        return commandLineError(
            QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().front()));
    CommandLine line;
    if (parser.isSet(dataDirOption))
        line.dataDir = trimelan::pathFromQString(parser.value(dataDirOption));
    if (parser.isSet(screenshotOption))
        line.screenshotDir = parser.value(screenshotOption);
    return line;
}

// Qt's file dialog writes sizes, dates and units in the system locale, which Qt reads from the
// environment when the application starts: under an English or C locale it said «bytes» and
// «Dec». The program speaks Russian whatever the session's language.
void russianSystemLocale() {
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty() && !all.startsWith("ru"))
        qunsetenv("LC_ALL");
    for (const char* category : {"LC_TIME", "LC_NUMERIC", "LC_MESSAGES"})
        qputenv(category, "ru_RU.UTF-8");
}

// The program's name and Russian dates and numbers; Qt's own texts come with loadQtTranslations.
void speakRussian() {
    QApplication::setApplicationName(QStringLiteral("trimelan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trimelan"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// What the first frame does not need, held back until the window is past it:
// - Qt's image reader loads every image-format plugin (and with them Qt SVG and libjpeg) before
//   it falls back to its own PNG decoder, and the first frame's group boxes are drawn from such a
//   PNG of the style; no plugin is needed, so the plugin folders are out of sight. The style is
//   made first: it may come from a plugin.
// - Qt's raster engine splits long fills over its global thread pool, which started a thread
//   per core for the first frame's tab frame: 0.27 MB of stacks and no faster frame. The pool
//   keeps to one thread, and that thread is started at once, while the window is built: started
//   by the first fill, it held the frame up until it was running.
class HeldBackUntilFirstFrame {
public:
    HeldBackUntilFirstFrame()
        : m_pluginFolders(QCoreApplication::libraryPaths()),
          m_poolThreads(QThreadPool::globalInstance()->maxThreadCount()) {
        QApplication::style();
        QCoreApplication::setLibraryPaths({});
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([] {});
    }
    void release() {
        if (m_released)
            return;
        m_released = true;
        QCoreApplication::setLibraryPaths(m_pluginFolders);
        QThreadPool::globalInstance()->setMaxThreadCount(m_poolThreads);
    }

private:
    QStringList m_pluginFolders;
    int m_poolThreads;
    bool m_released = false;
};

// The real boxes and dialogs, each of which first ends the hold-back: a box that comes before the
// first frame (a holiday file that cannot be read, say) finds every plugin for its icon.
class PrompterPastHoldBack final : public trimelan::Prompter {
public:
    PrompterPastHoldBack(trimelan::Prompter& boxes, HeldBackUntilFirstFrame& heldBack)
        : m_boxes(boxes), m_heldBack(heldBack) {}
    void showError(QWidget* parent, const QString& text) override {
        m_heldBack.release();
        m_boxes.showError(parent, text);
    }
    void showInformation(QWidget* parent, const QString& text) override {
        m_heldBack.release();
        m_boxes.showInformation(parent, text);
    }
    bool confirm(QWidget* parent, const QString& text) override {
        m_heldBack.release();
        return m_boxes.confirm(parent, text);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override {
        m_heldBack.release();
        return m_boxes.openFileName(parent, caption, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override {
        m_heldBack.release();
        return m_boxes.saveFileName(parent, caption, proposed, filter);
    }
    trimelan::SaveChoice askToSave(QWidget* parent, const QString& text) override {
        m_heldBack.release();
        return m_boxes.askToSave(parent, text);
    }
    void beep() override { m_boxes.beep(); }
    QString lastFolder() const override { return m_boxes.lastFolder(); }
    void setLastFolder(const QString& folder) override { m_boxes.setLastFolder(folder); }

private:
    trimelan::Prompter& m_boxes;
    HeldBackUntilFirstFrame& m_heldBack;
};

// The directories of the settings and holiday files. The program runs on without usable ones;
// the clerk learns why nothing is kept.
trimelan::ProgramDirResult programDirectories(trimelan::Prompter& prompter,
                                              const std::optional<std::string>& dataDir) {
    const trimelan::ProgramDirResult programDir =
        trimelan::ResolveProgramDir(trimelan::pathFromQString(QApplication::applicationDirPath()),
                                    dataDir, trimelan::EnvironmentProbe(environ), true);
    if (programDir.error)
        prompter.showError(nullptr,
                           trimelan::fileErrorText(*programDir.error, trimelan::FileAction::Write));
    return programDir;
}

// Saves the pictures once the window has started up, then quits.
int saveScreenshotsAndQuit(QApplication& app, trimelan::Environment& env, trimelan::TForm1& form,
                           const QString& dir) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form.startedUp())
            return;
        poll.stop();
        const bool saved = trimelan::saveScreenshots(env, form, dir);
        QCoreApplication::exit(saved ? 0 : 1);
    });
    poll.start(50);
    return app.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int trimelan_window_main(int argc, char* argv[]) {
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    if (!displayAvailable()) {
        print(stderr,
              QStringLiteral(
                  "trimelan: нет графического дисплея (переменные DISPLAY и WAYLAND_DISPLAY не "
                  "заданы).\ntrimelan: запустите программу в графическом сеансе.\n"));
        return 1;
    }

    russianSystemLocale();
    // Qt's own warnings on stderr carry the program's name, as its other messages do.
    qSetMessagePattern(QStringLiteral("trimelan: %{message}"));
    QApplication app(argc, argv);
    // The C library formats numbers as the core expects them, whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    QTranslator qtTranslator;
    speakRussian();
    trimelan::QtPrompter boxes;
    HeldBackUntilFirstFrame heldBack;
    PrompterPastHoldBack prompter(boxes, heldBack);
    const trimelan::ProgramDirResult dirs = programDirectories(prompter, line.dataDir);
    const std::string executableDir = trimelan::pathFromQString(QApplication::applicationDirPath());
    trimelan::Environment env{
        prompter,
        [] { return QDate::currentDate(); },
        dirs.dir,
        dirs.settingsDir,
        trimelan::ShippedCalendarDirs(executableDir, trimelan::EnvironmentProbe(environ)),
        executableDir};
    trimelan::TForm1 form(env);
    QObject::connect(&form, &trimelan::TForm1::pastFirstFrame, [&] {
        heldBack.release();
        // Qt's own texts: the first frame shows none of them and the program's message boxes
        // name their own buttons, so they are loaded once the first frame is out.
        trimelan::loadQtTranslations(qtTranslator);
    });
    if (line.screenshotDir) {
        form.show();
        return saveScreenshotsAndQuit(app, env, form, *line.screenshotDir);
    }
    trimelan::watchFirstFrame(form);
    form.show();
    return app.exec();
}
