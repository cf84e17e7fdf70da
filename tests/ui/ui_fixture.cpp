/*
 * Answers the program's message boxes and file dialogs from queues and polls for other modal
 * windows, so a UI test runs without a person. Prompter calls go through record() first; a
 * question then takes the front of its own queue, or gives a cancelling answer and counts it.
 * Meanwhile a timer calls checkModal(), which hands a modal window to the next waiting handler or
 * closes it and notes its name. takeProblems() turns the leftovers of both paths into messages,
 * and finish() reports them as one test failure.
 */
#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QWidget>

namespace trimelan::testing {

namespace {

// How often the watchdog looks for a modal window nobody answers.
constexpr int WatchdogIntervalMs = 50;

// Records a failure and returns, so the caller carries on after it. The reported position is this
// function's own, so the message has to say what went wrong.
void failHere(const QString& message) {
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

}  // namespace

const char* kindName(Box::Kind kind) {
    switch (kind) {
        case Box::Error:
            return "Error";
        case Box::Information:
            return "Information";
        case Box::Confirm:
            return "Confirm";
        case Box::OpenFile:
            return "OpenFile";
        case Box::SaveFile:
            return "SaveFile";
        case Box::SaveQuestion:
            return "SaveQuestion";
        case Box::Beep:
            return "Beep";
    }
    return "?";
}

void FakePrompter::showError(QWidget*, const QString& text) {
    record({Box::Error, text, {}, {}});
}

void FakePrompter::showInformation(QWidget*, const QString& text) {
    record({Box::Information, text, {}, {}});
}

bool FakePrompter::confirm(QWidget*, const QString& text) {
    // Recorded before the queue is looked at, so an onBox callback can still queue the answer to
    // this very question.
    record({Box::Confirm, text, {}, {}});
    if (confirmAnswers.empty()) {
        ++unanswered;
        return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

QString FakePrompter::openFileName(QWidget*, const QString& caption, const QString& filter) {
    record({Box::OpenFile, caption, {}, filter});
    // A queued empty name is a planned cancel and is not counted; an empty queue gives the same
    // result but raises unanswered.
    if (openAnswers.empty()) {
        ++unanswered;
        return {};
    }
    QString answer = openAnswers.front();
    openAnswers.pop_front();
    rememberFolderOf(answer);
    return answer;
}

QString FakePrompter::saveFileName(QWidget*, const QString& caption, const QString& proposed,
                                   const QString& filter) {
    record({Box::SaveFile, caption, proposed, filter});
    if (saveAnswers.empty()) {
        ++unanswered;
        return {};
    }
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    rememberFolderOf(answer);
    return answer;
}

SaveChoice FakePrompter::askToSave(QWidget*, const QString& text) {
    record({Box::SaveQuestion, text, {}, {}});
    if (saveChoiceAnswers.empty()) {
        ++unanswered;
        return SaveChoice::Cancel;
    }
    const SaveChoice answer = saveChoiceAnswers.front();
    saveChoiceAnswers.pop_front();
    return answer;
}

void FakePrompter::beep() {
    record({Box::Beep, {}, {}, {}});
}

void FakePrompter::record(Box box) {
    // Stored before the callback runs, so onBox already finds the box in the list. The callback
    // gets the separate copy, which stays valid even if it calls takeBoxes().
    boxes.push_back(box);
    if (onBox)
        onBox(box);
}

std::vector<Box> FakePrompter::takeBoxes() {
    std::vector<Box> taken;
    taken.swap(boxes);
    return taken;
}

// The lambda reads today on each call, so a test can change the date after construction. m_dir is
// declared after env and does not exist yet in this initializer, so the body fills in the
// directories.
UiFixture::UiFixture() : env{prompter, [this] { return today; }, {}, {}} {
    if (!m_dir.isValid())
        failHere(QStringLiteral("no temporary directory: ") + m_dir.errorString());
    env.programDir = QDir(m_dir.path()).absolutePath().toStdString() + '/';
    env.settingsDir = env.programDir;
    env.executableDir = TRIMELAN_WINDOW_DIR;
    m_watchdog.setInterval(WatchdogIntervalMs);
    // Timeouts arrive whenever events are processed, including inside the nested loop of a
    // dialog's exec(); that is how a blocked test gets released.
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { checkModal(); });
    m_watchdog.start();
}

UiFixture::~UiFixture() {
    m_watchdog.stop();
}

QString UiFixture::dataPath(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

void UiFixture::writeDataFile(const QString& name, const QByteArray& bytes) const {
    QFile file(dataPath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        failHere(QStringLiteral("cannot write ") + file.fileName());
}

QByteArray UiFixture::readDataFile(const QString& name) const {
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void UiFixture::onNextModal(std::function<void(QWidget*)> handler) {
    m_modalHandlers.push_back(std::move(handler));
}

void UiFixture::checkModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return;
    if (!m_modalHandlers.empty()) {
        // Taken off the queue before it runs, so a handler serves one window and may itself queue
        // another. If it leaves its window open, a later tick meets that window again and spends
        // the next handler on it or closes it.
        auto handler = std::move(m_modalHandlers.front());
        m_modalHandlers.pop_front();
        handler(modal);
        return;
    }
    m_unexpectedModals << (modal->objectName().isEmpty()
                               ? QString::fromLatin1(modal->metaObject()->className())
                               : modal->objectName());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

QStringList UiFixture::takeProblems() {
    QStringList problems;
    // One event can give two entries: a confirm() with nothing queued, whose box is not taken,
    // appears here and again in the unanswered count.
    for (const Box& box : prompter.boxes)
        problems << QStringLiteral("unexpected %1 box: %2")
                        .arg(QLatin1String(kindName(box.kind)), box.text);
    if (prompter.unanswered > 0)
        problems << QStringLiteral("%1 question(s) or file dialog(s) had no answer queued")
                        .arg(prompter.unanswered);
    if (!prompter.confirmAnswers.empty() || !prompter.openAnswers.empty() ||
        !prompter.saveAnswers.empty() || !prompter.saveChoiceAnswers.empty())
        problems << QStringLiteral("queued answers were never asked for");
    if (!m_modalHandlers.empty())
        problems << QStringLiteral("an expected modal window never appeared");
    for (const QString& name : m_unexpectedModals)
        problems << QStringLiteral("unexpected modal window: ") + name;
    prompter.boxes.clear();
    prompter.unanswered = 0;
    m_unexpectedModals.clear();
    m_modalHandlers.clear();
    prompter.confirmAnswers.clear();
    prompter.openAnswers.clear();
    prompter.saveAnswers.clear();
    return problems;
}

void UiFixture::finish() {
    const QStringList problems = takeProblems();
    if (!problems.isEmpty())
        failHere(problems.join(QStringLiteral("; ")));
}

}  // namespace trimelan::testing
