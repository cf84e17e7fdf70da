#include "ui/dlg_list_calc.h"

#include "edge/edge.h"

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

    GroupBox1 = new QGroupBox(QStringLiteral("Расчеты : "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    List1 = new QPlainTextEdit(GroupBox1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(tableFont());
    List1->setLineWrapMode(QPlainTextEdit::NoWrap);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = List1->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    List1->setPalette(palette);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(List1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Сохранить"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setAutoRaise(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setVisible(false);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(SpeedButton1);
    panelLayout->addStretch();
    panelLayout->addWidget(OKBtn);
    panelLayout->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(Panel1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TDlgListCalc::SpeedButton1Click);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Wide enough for a full table line of the batch with its error mark.
    const int lineWidth =
        QFontMetrics(List1->font()).horizontalAdvance(QString(46, QLatin1Char('0')));
    resize(std::max(442, lineWidth + 80), 357);
}

void TDlgListCalc::setLines(const Lines& lines) {
    // Every line ends with a line end, as in the file, so a last empty line is kept too.
    QString text;
    for (const std::string& line : lines) {
        text += fromCp1251(line);
        text += QLatin1Char('\n');
    }
    List1->setPlainText(text);
}

Lines TDlgListCalc::lines() const {
    // The raw text keeps what the clerk typed (toPlainText() would turn no-break spaces into
    // blanks); a paragraph end or a soft line break (Shift+Enter) ends a line. As in a file, a
    // line end at the very end adds no line, and an empty text has none.
    QString text = List1->document()->toRawText();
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
