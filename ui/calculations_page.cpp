#include "ui/calculations_page.h"

#include "calculator/batch.h"
#include "edge/edge.h"
#include "ui/count_edit.h"
#include "ui/radio_group.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace trimelan {

namespace {

// The answer field of the mode is read-only and yellow, the others editable and white.
void setFieldLook(QWidget* field, bool answer) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, answer ? QColor(Qt::yellow) : QColor(Qt::white));
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

QLabel* newLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

CalculationsPage::CalculationsPage(Environment& env, nvCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_env(env), m_calendar(calendar) {
    setObjectName(QStringLiteral("TabPage0"));

    RadioGroup1 = new RadioGroup(QStringLiteral("Режим расчета : "),
                                 {QStringLiteral("\"Дата2\"  = \"Дата1\" + \"Кол-во Дней\""),
                                  QStringLiteral("\"Кол-во Дней\" = \"Дата2\" - \"Дата1\""),
                                  QStringLiteral("\"Дата1\" = \"Дата2\" - \"Кол-во Дней\"")},
                                 this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2 =
        new RadioGroup(QStringLiteral("Условия Расчета : "),
                       {QStringLiteral("Все дни"), QStringLiteral("Без воскресений"),
                        QStringLiteral("Без суббот"), QStringLiteral("Без суббот и воскресений")},
                       this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    CheckBox1 = new QCheckBox(QStringLiteral("Без праздников"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    GroupBox1 = new QGroupBox(QStringLiteral("Данные для расчета :  "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = newLabel(QStringLiteral("Дата1"), "Label1", GroupBox1);
    Label2 = newLabel(QStringLiteral("Кол-во Дней"), "Label2", GroupBox1);
    Label3 = newLabel(QStringLiteral("Дата2"), "Label3", GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Начальная Дата (\"Дата1\")"));
    SpinEdit1 = new CountEdit(GroupBox1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setToolTip(QStringLiteral("Количество дней"));
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(QStringLiteral("Конечная Дата (\"Дата2\")"));
    Label5 = newLabel(QString(), "Label5", GroupBox1);
    Label6 = newLabel(QString(), "Label6", GroupBox1);
    Label7 = newLabel(QString(), "Label7", GroupBox1);
    Label4 = newLabel(QStringLiteral("Результат = "), "Label4", GroupBox1);
    EditRes = new QLineEdit(GroupBox1);
    EditRes->setObjectName(QStringLiteral("EditRes"));
    EditRes->setReadOnly(true);
    setFieldLook(EditRes, true);

    // Every field as wide as a date with some room, the same height for all three.
    const int fieldWidth =
        Edit1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    for (QWidget* field : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(SpinEdit1),
                           static_cast<QWidget*>(Edit2), static_cast<QWidget*>(EditRes)})
        field->setMinimumWidth(fieldWidth);

    auto* data = new QGridLayout(GroupBox1);
    data->addWidget(Label1, 0, 0);
    data->addWidget(Label2, 0, 1);
    data->addWidget(Label3, 0, 2);
    data->addWidget(Edit1, 1, 0);
    data->addWidget(SpinEdit1, 1, 1);
    data->addWidget(Edit2, 1, 2);
    data->addWidget(Label5, 2, 0);
    data->addWidget(Label6, 2, 1);
    data->addWidget(Label7, 2, 2);
    auto* result = new QHBoxLayout;
    result->addWidget(Label4);
    result->addWidget(EditRes, 1);
    data->addLayout(result, 3, 0, 1, 3);
    data->setRowMinimumHeight(2, Label5->fontMetrics().height());

    BitBtn3 = new QPushButton(QStringLiteral("Расчет (F3)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Сделать Расчет."));
    CheckBox3 = new QCheckBox(QStringLiteral("Данные из тект.файла"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(QStringLiteral("Данные из Excel"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setEnabled(false);
    Label9 = newLabel(QStringLiteral("Установить : "), "Label9", this);
    BitBtn7 = new QPushButton(QStringLiteral("Сегодня"), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn7->setToolTip(
        QStringLiteral("Установить сегодняшнюю дату в поле \"Дата1\" или \"Дата2\""));

    auto* rules = new QVBoxLayout;
    rules->addWidget(RadioGroup2);
    rules->addWidget(CheckBox1);
    auto* actions = new QVBoxLayout;
    actions->addWidget(BitBtn3);
    actions->addWidget(CheckBox3);
    actions->addWidget(CheckBox4);
    actions->addStretch();
    auto* today = new QHBoxLayout;
    today->addWidget(Label9);
    today->addWidget(BitBtn7, 1);
    actions->addLayout(today);

    auto* layout = new QGridLayout(this);
    layout->addWidget(RadioGroup1, 0, 0);
    layout->addLayout(rules, 0, 1);
    layout->addWidget(GroupBox1, 1, 0);
    layout->addLayout(actions, 1, 1);
    layout->setColumnStretch(0, 1);

    // The pop-up menu of the two date fields; F5 works only while one of them has the focus.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N121 = new QAction(QStringLiteral("\"Дата1\" <=> \"Дата2\""), this);
    N121->setObjectName(QStringLiteral("N121"));
    N121->setShortcut(Qt::Key_F5);
    N121->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu2->addAction(N121);
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->addAction(N121);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit](const QPoint& at) { PopupMenu2->popup(edit->mapToGlobal(at)); });
    }

    connect(RadioGroup1, &RadioGroup::itemIndexChanged, this, &CalculationsPage::RadioGroup1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &CalculationsPage::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &CalculationsPage::Edit2Change);
    connect(N121, &QAction::triggered, this, &CalculationsPage::N121Click);
    connect(BitBtn7, &QPushButton::clicked, this, &CalculationsPage::BitBtn7Click);
    connect(BitBtn3, &QPushButton::clicked, this, &CalculationsPage::calculateRequested);

    // The design-time state: mode FindDate2, rule NoSundays, holidays skipped, count 0.
    showFields();
    applyFieldLooks();
}

void CalculationsPage::readFields() {
    m_fields.Date1 = toCp1251(Edit1->text());
    m_fields.Count = toCp1251(SpinEdit1->text());
    m_fields.Date2 = toCp1251(Edit2->text());
    m_fields.Result = toCp1251(EditRes->text());
    m_fields.CalcMode = RadioGroup1->itemIndex();
    m_fields.CountRule = RadioGroup2->itemIndex();
    m_fields.SkipHolidays = CheckBox1->isChecked();
}

void CalculationsPage::showFields() {
    Edit1->setText(fromCp1251(m_fields.Date1));
    SpinEdit1->setText(fromCp1251(m_fields.Count));
    Edit2->setText(fromCp1251(m_fields.Date2));
    EditRes->setText(fromCp1251(m_fields.Result));
    RadioGroup1->setItemIndex(m_fields.CalcMode);
    RadioGroup2->setItemIndex(m_fields.CountRule);
    CheckBox1->setChecked(m_fields.SkipHolidays);
}

void CalculationsPage::RunCalculation() {
    if (busy())
        return;
    m_calculating = true;
    readFields();
    trimelan::RunCalculation(m_fields, m_calendar, *this);
    showFields();
    m_calculating = false;
}

void CalculationsPage::runBatch(Lines& lines) {
    if (busy())
        return;
    setBatchRunning(true);
    readFields();
    ProcessBatchLines(lines, m_fields, m_calendar, *this);
    showFields();
    setBatchRunning(false);
}

void CalculationsPage::setBatchRunning(bool running) {
    m_batchRunning = running;
    for (QWidget* control : std::initializer_list<QWidget*>{RadioGroup1, RadioGroup2, CheckBox1,
                                                            BitBtn3, CheckBox3, BitBtn7})
        control->setEnabled(!running);
    N121->setEnabled(!running);
    applyFieldLooks();
}

bool CalculationsPage::batchSwitchOn() const {
    return CheckBox3->isChecked();
}

Settings CalculationsPage::settings() const {
    return Settings{RadioGroup1->itemIndex(), RadioGroup2->itemIndex(), CheckBox1->isChecked()};
}

void CalculationsPage::applySettings(const Settings& settings) {
    RadioGroup1->setItemIndex(settings.Mode);
    RadioGroup2->setItemIndex(settings.Condition);
    CheckBox1->setChecked(settings.WithoutHoliday);
}

void CalculationsPage::selectMode(int mode) {
    RadioGroup1->setItemIndex(mode);
}

QString CalculationsPage::date1Text() const {
    return Edit1->text();
}
QString CalculationsPage::date2Text() const {
    return Edit2->text();
}
void CalculationsPage::setDate1Text(const QString& text) {
    Edit1->setText(text);
}
void CalculationsPage::setDate2Text(const QString& text) {
    Edit2->setText(text);
}

void CalculationsPage::RadioGroup1Click() {
    applyFieldLooks();
}

void CalculationsPage::applyFieldLooks() {
    const AnswerField answer = ModeAnswerField(RadioGroup1->itemIndex());
    // During a batch the batch owns the fields.
    Edit1->setReadOnly(m_batchRunning || answer == AnswerField::Date1);
    SpinEdit1->setReadOnly(m_batchRunning || answer == AnswerField::Count);
    Edit2->setReadOnly(m_batchRunning || answer == AnswerField::Date2);
    setFieldLook(Edit1, answer == AnswerField::Date1);
    setFieldLook(SpinEdit1, answer == AnswerField::Count);
    setFieldLook(Edit2, answer == AnswerField::Date2);
}

void CalculationsPage::BitBtn7Click() {
    if (busy())
        return;
    readFields();
    ApplyToday(m_fields, toCp1251(dateText(m_env.today())));
    showFields();
}

void CalculationsPage::N121Click() {
    if (busy())
        return;
    readFields();
    SwapDates(m_fields);
    showFields();
}

void CalculationsPage::Edit1Change() {
    Label5->setText(fromCp1251(WeekdayLabel(toCp1251(Edit1->text()))));
}

void CalculationsPage::Edit2Change() {
    Label7->setText(fromCp1251(WeekdayLabel(toCp1251(Edit2->text()))));
}

void CalculationsPage::ShowError(std::string_view message) {
    showBox(fromCp1251(message));
}

void CalculationsPage::ShowFileError(const FileError& error) {
    showBox(fileErrorText(error, FileAction::Read));
}

void CalculationsPage::showBox(const QString& text) {
    if (m_abandoned)
        return;
    // The clerk sees the fields as the calculation left them, with the normal cursor over the box.
    showFields();
    for (int i = 0; i < m_busyDepth; ++i)
        QApplication::restoreOverrideCursor();
    m_env.prompter.showError(window(), text);
    for (int i = 0; i < m_busyDepth; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CalculationsPage::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void CalculationsPage::ProcessPendingEvents() {
    showFields();
    if (m_abandoned)
        return;
    QCoreApplication::processEvents();
}

}  // namespace trimelan
