#include "ui/service_page.h"

#include "edge/edge.h"
#include "service/protocol.h"
#include "service/totals.h"
#include "ui/dlg_list_calc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trimelan {

namespace {

QLineEdit* newDateField(const char* name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    return field;
}

QLineEdit* newResultField(const char* name, const QString& hint, const QFont& font,
                          QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    field->setFont(font);
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::yellow);
    colors.setColor(QPalette::Text, Qt::black);
    field->setPalette(colors);
    return field;
}

QPushButton* newButton(const char* name, const QString& caption, const QString& hint,
                       QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

QLabel* newLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QGroupBox* newGroup(const char* name, const QString& caption, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

bool isEnterKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

ServicePage::ServicePage(Environment& env, QWidget* parent) : QWidget(parent), m_env(env) {
    const QFont fixedFont = tableFont();

    auto* input = newGroup("GroupBox5", QStringLiteral("Ввод данных : "), this);
    m_editDate1 = newDateField("EditDate1",
                               QStringLiteral("Начальная Дата одного непрерывного периода"), input);
    m_editDate2 = newDateField("EditDate2",
                               QStringLiteral("Конечная Дата одного непрерывного периода"), input);
    const int dateWidth =
        m_editDate1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    m_editDate1->setMinimumWidth(dateWidth);
    m_editDate2->setMinimumWidth(dateWidth);

    m_radioGroup3 = newGroup("RadioGroup3", QStringLiteral("Период : "), input);
    m_radioGroup3->setToolTip(
        QStringLiteral("Тип операции (прибавить или вычесть заданный период)"));
    m_radioGroup3Items = new QButtonGroup(m_radioGroup3);
    auto* periodItems = new QHBoxLayout(m_radioGroup3);
    periodItems->setContentsMargins(6, 2, 6, 4);
    const QString periodCaptions[] = {QStringLiteral("Прибавить"), QStringLiteral("Вычесть")};
    for (int item = 0; item < 2; ++item) {
        auto* radio = new QRadioButton(periodCaptions[item], m_radioGroup3);
        m_radioGroup3Items->addButton(radio, item);
        periodItems->addWidget(radio);
    }
    m_radioGroup3Items->button(0)->setChecked(true);

    m_checkBox2 = new QCheckBox(QStringLiteral("Год за полтора"), input);
    m_checkBox2->setObjectName(QStringLiteral("CheckBox2"));
    m_checkBox2->setToolTip(QStringLiteral("Для районов крайнего севера"));
    m_checkBox2->setFocusPolicy(Qt::ClickFocus);
    m_bitBtn8 = newButton("BitBtn8", QStringLiteral("Ввод (Enter)"),
                          QStringLiteral("Внести период в протокол для расчета"), input);

    auto* inputGrid = new QGridLayout(input);
    inputGrid->setContentsMargins(6, 2, 6, 6);
    inputGrid->setVerticalSpacing(4);
    inputGrid->addWidget(newLabel("Label21", QStringLiteral("Нач.Дата = "), m_editDate1, input), 0,
                         0);
    inputGrid->addWidget(m_editDate1, 0, 1);
    inputGrid->addWidget(newLabel("Label22", QStringLiteral("Кон.Дата = "), m_editDate2, input), 1,
                         0);
    inputGrid->addWidget(m_editDate2, 1, 1);
    inputGrid->addWidget(m_radioGroup3, 0, 2, 2, 1, Qt::AlignVCenter);
    inputGrid->addWidget(m_checkBox2, 0, 3);
    inputGrid->addWidget(m_bitBtn8, 1, 3);
    inputGrid->setColumnStretch(4, 1);

    auto* protocol = newGroup("GroupBox6", QStringLiteral("Протокол расчета : "), this);
    m_memo1 = new QPlainTextEdit(protocol);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setFont(fixedFont);
    m_memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setFocusPolicy(Qt::ClickFocus);
    m_memo1->installEventFilter(this);
    auto* protocolBox = new QVBoxLayout(protocol);
    protocolBox->setContentsMargins(6, 2, 6, 6);
    protocolBox->addWidget(m_memo1);

    auto* result = newGroup("GroupBox7", QStringLiteral("Результат :  "), this);
    m_editCDays = newResultField("EditCDays", QStringLiteral("Результат :  Общее количество дней"),
                                 fixedFont, result);
    m_editYMD =
        newResultField("EditYMD", QStringLiteral("Результат :  Общее количество лет/меясцев/дней"),
                       fixedFont, result);
    const QFontMetrics fixedMetrics(fixedFont);
    m_editCDays->setMinimumWidth(fixedMetrics.horizontalAdvance(QStringLiteral("-0000000")) + 12);
    m_editYMD->setMinimumWidth(fixedMetrics.horizontalAdvance(QStringLiteral("-0000/00/00")) + 12);
    m_bitBtn9 =
        newButton("BitBtn9", QStringLiteral("Расчет"), QStringLiteral("Сделать Расчет."), result);
    m_bitBtn9->setFocusPolicy(Qt::ClickFocus);
    auto* resultGrid = new QGridLayout(result);
    resultGrid->setContentsMargins(6, 2, 6, 6);
    resultGrid->setVerticalSpacing(2);
    resultGrid->addWidget(newLabel("Label23", QStringLiteral("Дней = "), m_editCDays, result), 0,
                          0);
    resultGrid->addWidget(m_editCDays, 0, 1);
    resultGrid->addWidget(
        newLabel("Label24", QStringLiteral("Годы/Месяцы/Дни = "), m_editYMD, result), 1, 0, 1, 2);
    resultGrid->addWidget(m_editYMD, 2, 0, 1, 2);
    resultGrid->addWidget(m_bitBtn9, 3, 0, 1, 2);

    m_bitBtn10 = newButton("BitBtn10", QStringLiteral("Очистить протокол"), QString(), this);
    m_bitBtn10->setFocusPolicy(Qt::ClickFocus);

    auto* side = new QVBoxLayout;
    side->addWidget(result);
    side->addStretch(1);
    side->addWidget(m_bitBtn10);

    auto* lower = new QHBoxLayout;
    lower->addWidget(protocol, 1);
    lower->addLayout(side);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(input);
    page->addLayout(lower, 1);

    setTabOrder(m_editDate1, m_editDate2);
    setTabOrder(m_editDate2, m_radioGroup3Items->button(0));
    setTabOrder(m_radioGroup3Items->button(0), m_radioGroup3Items->button(1));
    setTabOrder(m_radioGroup3Items->button(1), m_bitBtn8);

    connect(m_bitBtn8, &QPushButton::clicked, this, &ServicePage::enterPeriod);
    connect(m_bitBtn10, &QPushButton::clicked, this, &ServicePage::BitBtn10Click);
    connect(m_bitBtn9, &QPushButton::clicked, this, &ServicePage::BitBtn9Click);

    setProtocolLines(ProtocolHeader());
}

bool ServicePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_memo1) {
        // Enter belongs to the period entry here: claim it before any short cut sees it, and
        // never let the memo turn it into a new line.
        if (event->type() == QEvent::ShortcutOverride && isEnterKey(event)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && isEnterKey(event)) {
            enterPeriod();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Lines ServicePage::protocolLines() const {
    Lines lines;
    const QString text = m_memo1->toPlainText();
    if (text.isEmpty())
        return lines;
    const QStringList texts = text.split(QLatin1Char('\n'));
    lines.reserve(std::size_t(texts.size()));
    for (const QString& line : texts)
        lines.push_back(toCp1251(line));
    return lines;
}

void ServicePage::setProtocolLines(const Lines& lines) {
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines)
        texts << fromCp1251(line);
    m_memo1->setPlainText(texts.join(QLatin1Char('\n')));
    showProtocolEnd();
}

void ServicePage::showProtocolEnd() {
    // A hidden memo has no height yet; scrolling it now would leave its top lines out of view.
    if (!m_memo1->isVisible())
        return;
    m_memo1->moveCursor(QTextCursor::End);
    m_memo1->ensureCursorVisible();
}

void ServicePage::focusField(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void ServicePage::enterPeriod() {
    Lines lines = protocolLines();
    const EnterPeriodResult result = EnterPeriod(
        toCp1251(m_editDate1->text()), toCp1251(m_editDate2->text()),
        m_radioGroup3Items->checkedId() == 1, m_checkBox2->isChecked(), lines, m_periodCounter);
    if (!result.ok) {
        m_env.prompter.showError(this, fromCp1251(result.message));
        focusField(result.focus == PeriodFocus::EditDate2 ? m_editDate2 : m_editDate1);
        return;
    }
    // The entry only appends its line; the rest of the memo, hand edits included, stays as typed.
    m_memo1->appendPlainText(fromCp1251(lines.back()));
    showProtocolEnd();
    m_editDate1->setText(fromCp1251(result.nextStartText));
    m_editDate2->clear();
    focusField(m_editDate1);
}

void ServicePage::BitBtn10Click() {
    Lines lines = protocolLines();
    const bool cleared = ClearProtocol(lines, m_periodCounter, [this](std::string_view question) {
        return m_env.prompter.confirm(this, fromCp1251(question));
    });
    if (cleared)
        setProtocolLines(lines);
}

void ServicePage::BitBtn9Click() {
    Lines lines = protocolLines();
    const ServiceTotals totals = CalculateServiceTotals(lines);
    setProtocolLines(lines);
    m_editCDays->setText(fromCp1251(totals.daysText));
    m_editYMD->setText(fromCp1251(totals.ymdText));
}

}  // namespace trimelan
