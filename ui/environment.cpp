#include "ui/environment.h"

#include "documents/documents_module.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_error_text.h"
#include "toolkit/file_io.h"
#include "ui/edge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <QTreeView>

namespace trimelan {

namespace {

// The boxes keep the program's own button captions even where Qt's Russian translation is loaded.
void nameButtons(QMessageBox& box) {
    // button() gives null for a button the box was made without: an error box has no Cancel, a
    // confirm box has both.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) {
        cancel->setText(QStringLiteral("Cancel"));
    }
}

// Qt's own names the file dialog shows: folders and drives have no name from the file type data.
class RussianIconProvider final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        // A root is a directory as well, so it has to be tested first or drives would be called
        // folders.
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isDir())
            return QStringLiteral("Папка");
        return QFileIconProvider::type(info);
    }
};

}  // namespace

// Qt's own file dialog rather than the desktop's, which may speak another language; wide enough
// for its columns, which are sized to their contents, as the screen allows: on an 800×600 one
// its «Открыть» and «Отмена» would be off the edge.
void prepareFileDialog(QFileDialog& dialog) {
    static RussianIconProvider icons;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setViewMode(QFileDialog::Detail);
    QSize size = dialog.sizeHint().expandedTo(QSize(860, 480));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

namespace {

// A box's text as it is written: a file name in it may look like markup, and its control
// characters are escaped as the tool's messages escape them.
QString boxText(const QString& text) {
    return QString::fromStdString(EscapedControls(text.toStdString(), true));
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    const FocusReturn focus;
    QMessageBox box(icon, caption, boxText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    nameButtons(box);
    box.exec();
}

}  // namespace

void QtPrompter::showError(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Critical, QStringLiteral("Error"), text);
}

void QtPrompter::showInformation(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Information, QStringLiteral("Information"), text);
}

FocusReturn::FocusReturn()
    : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    // The QPointer turns null if the window was deleted meanwhile. It is also null when no window
    // of the program was active at the start; then nothing is restored.
    if (!m_window || !m_window->isVisible())
        return;
    // The window comes first, since a widget receives keys only in the active window.
    m_window->activateWindow();
    if (m_focus && m_focus->isEnabled() && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

void Prompter::rememberFolderOf(const QString& file) {
    if (!file.isEmpty())
        setLastFolder(QFileInfo(file).absolutePath());
}

SaveChoice QtPrompter::askToSave(QWidget* parent, const QString& text) {
    const FocusReturn focus;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Тримелан"), boxText(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Qt's Russian names this button «Отклонить», which reads as turning the question down.
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

bool loadQtTranslations(QTranslator& translator) {
    if (!translator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}

bool QtPrompter::confirm(QWidget* parent, const QString& text) {
    const FocusReturn focus;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), boxText(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    nameButtons(box);
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompter::openFileName(QWidget* parent, const QString& caption, const QString& filter) {
    const FocusReturn focus;
    QFileDialog dialog(parent, caption, lastFolder(), filter);
    prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberFolderOf(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString QtPrompter::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) {
    const FocusReturn focus;
    QFileDialog dialog(parent, caption, proposed, filter);
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberFolderOf(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

void QtPrompter::beep() {
    QApplication::beep();
}

QString dateText(const QDate& date) {
    // Day and month are padded to two digits: 5 March 2024 gives 05.03.2024. An invalid date gives
    // an empty text.
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

const documents::DocumentsModule* sheetsModule(Environment& env, QWidget* parent) {
    auto module = documents::LoadedModule(env.executableDir, documents::SheetsModuleName);
    // The result holds either the reason for the failure, shown as it stands, or the module.
    if (const std::string* reason = std::get_if<std::string>(&module)) {
        env.prompter.showError(parent, QString::fromStdString(*reason));
        return nullptr;
    }
    return std::get<const documents::DocumentsModule*>(module);
}

std::optional<OpenedTextFile> openTextFile(Environment& env, QWidget* parent, const QString& title,
                                           const QString& filter) {
    const QString fileName = env.prompter.openFileName(parent, title, filter);
    if (fileName.isEmpty())
        return std::nullopt;
    return readTextFile(env, parent, fileName);
}

std::optional<OpenedTextFile> readTextFile(Environment& env, QWidget* parent,
                                           const QString& fileName) {
    const std::string path = pathFromQString(fileName);
    ReadResult read = ReadTextLines(path);
    if (const std::optional<FileError> error = RequiredFileError(path, read.status, read.error)) {
        env.prompter.showError(parent, fileErrorText(*error, FileAction::Read));
        return std::nullopt;
    }
    DecodeTextLines(read.lines);
    return OpenedTextFile{fileName, std::move(read.lines)};
}

namespace {

// The caption without its mnemonic marks (an "&" not followed by another) and without the
// blanks, colons and equals signs after it. Plain character work: a regular expression compiled
// for each of the window's captions cost the first frame more than half a millisecond.
QString spokenCaption(const QString& caption) {
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] != QLatin1Char('&') ||
            (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')))
            spoken.append(caption[i]);
    const auto trailing = [](QChar c) {
        return c == QLatin1Char(':') || c == QLatin1Char('=') || c == QLatin1Char(' ') ||
               (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    };
    while (!spoken.isEmpty() && trailing(spoken.back()))
        spoken.chop(1);
    return spoken.trimmed();
}

}  // namespace

void nameFieldsByTheirCaptions(QWidget* root) {
    QList<std::pair<QWidget*, QString>> named;
    QStringList captions;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (!field || !field->accessibleName().isEmpty())
            continue;
        named.append({field, spokenCaption(label->text())});
        captions << named.constLast().second;
    }
    // A caption that two fields share («С», «По» of two periods) is told apart by its group.
    for (const auto& [field, caption] : named) {
        const auto* group = qobject_cast<const QGroupBox*>(field->parentWidget());
        if (captions.count(caption) > 1 && group)
            field->setAccessibleName(caption + QStringLiteral(" (") +
                                     spokenCaption(group->title()) + QLatin1Char(')'));
        else
            field->setAccessibleName(caption);
    }
}

}  // namespace trimelan
