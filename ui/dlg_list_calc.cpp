#include "ui/dlg_list_calc.h"

#include "edge/edge.h"
#include "toolkit/file_io.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace trimelan {

QFont tableFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QString TDlgListCalc::textFileFilter() {
    return QStringLiteral("Текстовые файлы (*.TXT *.txt);;Все файлы (*)");
}

TDlgListCalc::TDlgListCalc(Environment& env, QWidget* parent) : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("DlgListCalc"));
    setWindowTitle(QStringLiteral("Результаты расчетов"));
    setSizeGripEnabled(true);

    createList();
    createButtons();
    layOut();
    connectControls();

    // Wide enough for a full table line of the batch with its error mark.
    const int lineWidth =
        QFontMetrics(m_list->font()).horizontalAdvance(QString(46, QLatin1Char('0')));
    resize(std::max(442, lineWidth + 80), 357);
}

// The batch's table: fixed-pitch, black on grey, never wrapped.
void TDlgListCalc::createList() {
    m_listGroup = new QGroupBox(QStringLiteral("Расчеты : "), this);
    m_listGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_list = new QPlainTextEdit(m_listGroup);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setFont(tableFont());
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    m_list->setPalette(palette);
}

// Save, OK, and the Cancel button the dialog keeps hidden.
void TDlgListCalc::createButtons() {
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Panel1"));
    m_save = new QToolButton(m_buttonPanel);
    m_save->setObjectName(QStringLiteral("SpeedButton1"));
    m_save->setText(QStringLiteral("Сохранить"));
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save->setAutoRaise(true);
    m_ok = new QPushButton(QStringLiteral("OK"), m_buttonPanel);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_buttonPanel);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setVisible(false);
}

void TDlgListCalc::layOut() {
    auto* groupLayout = new QVBoxLayout(m_listGroup);
    groupLayout->addWidget(m_list);

    auto* panelLayout = new QHBoxLayout(m_buttonPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_save);
    panelLayout->addStretch();
    panelLayout->addWidget(m_ok);
    panelLayout->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listGroup, 1);
    layout->addWidget(m_buttonPanel);
}

void TDlgListCalc::connectControls() {
    connect(m_save, &QToolButton::clicked, this, &TDlgListCalc::SpeedButton1Click);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgListCalc::setLines(const Lines& lines) {
    // Every line ends with a line end, as in the file, so a last empty line is kept too.
    QString text;
    for (const std::string& line : lines) {
        text += fromCp1251(line);
        text += QLatin1Char('\n');
    }
    m_list->setPlainText(text);
}

Lines TDlgListCalc::lines() const {
    // The raw text keeps what the clerk typed (toPlainText() would turn no-break spaces into
    // blanks); a paragraph end or a soft line break (Shift+Enter) ends a line. As in a file, a
    // line end at the very end adds no line, and an empty text has none.
    QString text = m_list->document()->toRawText();
    text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    QStringList texts = text.split(QChar::ParagraphSeparator);
    if (!texts.isEmpty() && texts.constLast().isEmpty())
        texts.removeLast();
    Lines result;
    result.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        result.push_back(toCp1251(text));
    return result;
}

bool TDlgListCalc::ShowResults(const QString& sourceFileName) {
    m_sourceFileName = sourceFileName;
    return exec() == QDialog::Accepted;
}

void TDlgListCalc::SpeedButton1Click() {
    const QString path = m_env.prompter.saveFileName(this, QStringLiteral("Сохранить как"),
                                                     m_sourceFileName, textFileFilter());
    if (path.isEmpty())
        return;
    if (const auto error = WriteBytesAtomic(pathFromQString(path), JoinLines(lines())))
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
}

}  // namespace trimelan
