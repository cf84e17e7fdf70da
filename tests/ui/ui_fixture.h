// The fixture every desktop-program test shares: a prompter that records each box and answers
// questions and file dialogs from queues the test fills, a watchdog that closes any other modal
// window and fails the test instead of letting it hang, a temporary data directory per test
// (every holiday calendar is given it), and a fixed "today".
//
// Use: create a UiFixture in init(), call finish() and destroy it in cleanup(). finish() fails
// the test when a recorded box was not taken by the test or a queued answer was never asked for,
// so every box a test does not expect shows up as a failure.
#pragma once

#include "ui/environment.h"

#include <QDate>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trimelan::testing {

struct Box {
    enum Kind { Error, Information, Confirm, OpenFile, SaveFile, SaveQuestion, Beep };
    Kind kind;
    QString text;      // message, or the file dialog's caption
    QString proposed;  // save dialog: the proposed file
    QString filter;    // file dialogs: the filter
};

const char* kindName(Box::Kind kind);

class FakePrompter final : public Prompter {
public:
    void showError(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override;
    SaveChoice askToSave(QWidget* parent, const QString& text) override;
    void beep() override;

    // Answers for the next questions and dialogs, in order. An empty file name is a cancel, and
    // a file chosen leaves its folder as lastFolder(), as the real dialogs do.
    std::deque<bool> confirmAnswers;
    std::deque<SaveChoice> saveChoiceAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;

    // Called with every box as it appears, while it is "open" (to look at the windows then).
    std::function<void(const Box&)> onBox;

    // Every box so far, oldest first; take them to say they were expected.
    std::vector<Box> boxes;
    std::vector<Box> takeBoxes();
    // Questions and dialogs that came with no answer queued (they were answered "Cancel").
    int unanswered = 0;

private:
    void record(Box box);
};

class UiFixture {
public:
    UiFixture();
    ~UiFixture();
    UiFixture(const UiFixture&) = delete;
    UiFixture& operator=(const UiFixture&) = delete;

    FakePrompter prompter;
    QDate today{2001, 5, 15};
    Environment env;

    // The data directory with its trailing '/', and a file in it.
    const std::string& dataDir() const { return env.programDir; }
    QString dataPath(const QString& name) const;
    void writeDataFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readDataFile(const QString& name) const;

    // A handler for the next modal window that is not one of the prompter's boxes (a dialog the
    // program opens with exec()). It gets the window and must close it. Without a handler the
    // watchdog rejects the window and fails the test.
    void onNextModal(std::function<void(QWidget*)> handler);

    // What went unexpectedly so far (boxes not taken, answers not asked for, modal windows nobody
    // handled); the list starts afresh.
    QStringList takeProblems();
    // Fails the current test when takeProblems() is not empty.
    void finish();

private:
    void checkModal();

    QTemporaryDir m_dir;
    QTimer m_watchdog;
    std::deque<std::function<void(QWidget*)>> m_modalHandlers;
    QStringList m_unexpectedModals;
};

}  // namespace trimelan::testing

// QTEST_MAIN on the offscreen platform (unless the caller chose another one) with the widgets
// application the pages need.
#define TRIMELAN_UI_TEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        QApplication app(argc, argv);                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);            \
        TestClass test;                                     \
        QTEST_SET_MAIN_SOURCE_PATH                          \
        return QTest::qExec(&test, argc, argv);             \
    }
