// What the windows need from the world outside them: message boxes and file dialogs, the beep,
// today's date, and the directory of the program's files. The program passes the real ones; the
// tests pass their own, so no test ever blocks on a modal box or depends on the day it runs.
#pragma once

#include "holidays/shipped_calendars.h"
#include "toolkit/file_lines.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

class QFileDialog;
class QTranslator;

namespace trimelan {

namespace documents {
class DocumentsModule;
}

// The answers to «Сохранить изменения протокола?» and questions like it.
enum class SaveChoice { Save, Discard, Cancel };

// Modal questions and notices. Captions and buttons are the program's own, but for the question
// before discarding work, whose «Сохранить» and «Отмена» are Qt's (in Russian once its
// translations are loaded).
class Prompter {
public:
    virtual ~Prompter() = default;
    // Error icon, caption "Error", one OK button.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // Information icon, caption "Information", one OK button.
    virtual void showInformation(QWidget* parent, const QString& text) = 0;
    // OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // An existing file to open, or an empty text when the clerk cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption,
                                 const QString& filter) = 0;
    // A file to save to (the overwrite question already answered), or empty on cancel.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
    // Сохранить / Не сохранять / Отмена; a closed box is Отмена.
    virtual SaveChoice askToSave(QWidget* parent, const QString& text) = 0;
    virtual void beep() = 0;

    // The folder the next file dialog opens in (empty: the working folder); a dialog that ends
    // with a file leaves that file's folder here.
    virtual QString lastFolder() const { return m_lastFolder; }
    virtual void setLastFolder(const QString& folder) { m_lastFolder = folder; }

protected:
    void rememberFolderOf(const QString& file);

private:
    QString m_lastFolder;
};

// Gives the keyboard focus back after a modal window: the window it was in becomes the active
// one again and the widget that had it gets it back. A window manager does this on its own;
// without one (a bare X server, a kiosk session) the focus would stay nowhere until the clerk
// clicks. Create it before the modal window is shown.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// Makes a file dialog Qt's own (in Russian, with the program's names for folders and drives),
// in the detail view with columns fitted to their contents.
void prepareFileDialog(QFileDialog& dialog);

// The real boxes and dialogs of Qt. The file dialogs are Qt's own, in Russian throughout.
class QtPrompter final : public Prompter {
public:
    void showError(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override;
    SaveChoice askToSave(QWidget* parent, const QString& text) override;
    void beep() override;
};

// Qt's own texts in Russian (the buttons of the questions, the file, print and preview dialogs,
// the fields' context menus); false when Qt's translations are not installed.
bool loadQtTranslations(QTranslator& translator);

struct Environment {
    Prompter& prompter;
    std::function<QDate()> today;
    // The directory of the yearly holiday files, with its trailing separator, as the file system
    // spells it.
    std::string programDir;
    // The directory of the settings file, spelled alike; often the same one.
    std::string settingsDir;
    // The folders of the shipped production calendars, first to last.
    ShippedDirs shippedDirs = {};
    // The running program's folder, from which the spreadsheet module is found.
    std::string executableDir = {};
};

// The spreadsheet module (libzip, libxlsxwriter), loaded by the first sheet read or written, so
// that the window starts without mapping those libraries; nullptr after an error box.
const documents::DocumentsModule* sheetsModule(Environment& env, QWidget* parent);

// A text file the clerk chose in an open dialog: its name and its lines as code page 1251 (a
// file that starts with the UTF-8 byte order mark is read as UTF-8).
struct OpenedTextFile {
    QString fileName;
    Lines lines;
};
// nullopt when the dialog was cancelled or the file could not be read, which has had its box.
std::optional<OpenedTextFile> openTextFile(Environment& env, QWidget* parent, const QString& title,
                                           const QString& filter);
// The same without the dialog, for a file already chosen.
std::optional<OpenedTextFile> readTextFile(Environment& env, QWidget* parent,
                                           const QString& fileName);

// Every field under root that has a caption (a label whose buddy it is) and no name of its own
// takes the caption as its accessible name, without the Alt key's mark and the " = " or " : "
// after it: a screen reader says «Нач.Дата», not «Нач.Дата равно». A caption that two fields share
// is followed by the field's group: «С (Заработанный отпуск)».
void nameFieldsByTheirCaptions(QWidget* root);

// dd.mm.yyyy, the form the calculator reads.
QString dateText(const QDate& date);

}  // namespace trimelan
