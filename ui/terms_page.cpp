#include "ui/terms_page.h"

#include "calculator/calculator.h"
#include "holidays/nv_calendar.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/work_calendar.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trimelan {

namespace {

QLineEdit* newInput(const char* name, const QString& hint, const QString& widest, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest) + 16);
    return field;
}

// Read-only and yellow like the totals of the Стаж page; reachable with Tab, so that a result
// can be selected and copied from the keyboard.
QLineEdit* newResult(const char* name, const QString& hint, const QString& widest,
                     QWidget* parent) {
    auto* field = newInput(name, hint, widest, parent);
    field->setReadOnly(true);
    field->setFont(tableFont());
    field->setMinimumWidth(QFontMetrics(tableFont()).horizontalAdvance(widest) + 16);
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::yellow);
    colors.setColor(QPalette::Text, Qt::black);
    field->setPalette(colors);
    return field;
}

QLabel* newLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QCheckBox* newCheckBox(const char* name, const QString& caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QPushButton* newButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QGroupBox* newGroup(const char* name, const QString& caption, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QGridLayout* newGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 6);
    grid->setVerticalSpacing(4);
    return grid;
}

// The caption and, in the next column, its field (the caption's buddy, for the Alt key).
void addCaptioned(QGridLayout* grid, const QString& caption, QWidget* field, int row, int column) {
    grid->addWidget(newLabel(caption, field, field->parentWidget()), row, column);
    grid->addWidget(field, row, column + 1);
}

const QString DateWidth = QStringLiteral("00.00.00000");

QString calDateText(CalDate date) {
    return fromCp1251(FormatDate(date).text);
}

// The units of the term in the order of the list.
constexpr TermUnit Units[] = {TermUnit::Days, TermUnit::Weeks, TermUnit::Months, TermUnit::Years};

}  // namespace

TermsPage::TermsPage(Environment& env, nvCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_env(env), m_calendar(calendar) {
    QGroupBox* term = createTermGroup();
    QGroupBox* leave = createLeaveGroup();
    QGroupBox* earned = createEarnedGroup();
    layOut(term, leave, earned);
    connectControls();
}

// The event, the count and its unit, how working days are told, and the last day.
QGroupBox* TermsPage::createTermGroup() {
    auto* group = newGroup("TermGroup", QStringLiteral("Окончание срока (ст. 14 ТК РФ) : "), this);
    m_termEvent = newInput("TermEvent", QStringLiteral("Дата события, от которой идет срок"),
                           DateWidth, group);
    m_termCount = newInput("TermCount", QStringLiteral("Длина срока: целое число от 0"),
                           QStringLiteral("0000000000"), group);
    m_termUnit = new QComboBox(group);
    m_termUnit->setObjectName(QStringLiteral("TermUnit"));
    m_termUnit->setAccessibleName(QStringLiteral("Единица срока"));
    m_termUnit->addItems({QStringLiteral("дней"), QStringLiteral("недель"),
                          QStringLiteral("месяцев"), QStringLiteral("лет")});
    m_termWorking = newCheckBox("TermWorkingDays", QStringLiteral("Рабо&чих дней"), false, group);
    m_termWorking->setToolTip(QStringLiteral("Считать рабочие дни, а не календарные"));
    m_termMove = newCheckBox("TermMove", QStringLiteral("Пер&енос на рабочий день"), true, group);
    m_termMove->setToolTip(QStringLiteral(
        "Срок, последний день которого нерабочий, оканчивается в следующий рабочий день"));
    m_termRule = new QComboBox(group);
    m_termRule->setObjectName(QStringLiteral("TermRule"));
    m_termRule->setToolTip(QStringLiteral("Какие дни рабочие"));
    for (const CountRuleRow& row : CountRules)
        m_termRule->addItem(fromCp1251(row.caption));
    m_termRule->setCurrentIndex(IndexOf(CountRule::NoWeekends));
    m_termSkipHolidays =
        newCheckBox("TermSkipHolidays", QStringLiteral("Без &праздников"), true, group);
    m_termSkipHolidays->setToolTip(
        QStringLiteral("Праздники и перенесенные выходные производственного календаря нерабочие"));
    m_termCalculate = newButton("TermCalculate", QStringLiteral("&Срок"), group);
    m_termEnd = newResult("TermEnd", QStringLiteral("Последний день срока"), DateWidth, group);
    m_termEnd->setAccessibleName(QStringLiteral("Последний день срока"));
    m_termMoved = newResult("TermMoved", QStringLiteral("Откуда и почему перенесено окончание"),
                            QStringLiteral("00.00.0000 → 00.00.0000: нерабочий день"), group);
    m_termMoved->setAccessibleName(QStringLiteral("Перенос окончания"));

    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("&Дата события = "), m_termEvent, 0, 0);
    addCaptioned(grid, QStringLiteral("Сро&к = "), m_termCount, 0, 2);
    grid->addWidget(m_termUnit, 0, 4);
    grid->addWidget(m_termWorking, 0, 5);
    grid->addWidget(newLabel(QStringLiteral("Рабочие д&ни : "), m_termRule, group), 1, 0);
    grid->addWidget(m_termRule, 1, 1, 1, 3);
    grid->addWidget(m_termSkipHolidays, 1, 4);
    grid->addWidget(m_termMove, 1, 5);
    grid->addWidget(m_termCalculate, 2, 0);
    grid->addWidget(m_termEnd, 2, 1);
    grid->addWidget(m_termMoved, 2, 2, 1, 4);
    grid->setColumnStretch(6, 1);
    return group;
}

// The first day and the days of a leave, its last day and the day back at work.
QGroupBox* TermsPage::createLeaveGroup() {
    auto* group = newGroup("LeaveGroup", QStringLiteral("Отпуск (ст. 120 ТК РФ) : "), this);
    m_leaveStart = newInput("LeaveStart", QStringLiteral("Первый день отпуска"), DateWidth, group);
    m_leaveDays = newInput("LeaveDays", QStringLiteral("Календарных дней отпуска"),
                           QStringLiteral("0000000000"), group);
    m_leaveCalculate = newButton("LeaveCalculate", QStringLiteral("Отп&уск"), group);
    m_leaveLast = newResult("LeaveLast",
                            QStringLiteral("Последний день отпуска: праздники внутри не считаются"),
                            DateWidth, group);
    m_leaveBack = newResult("LeaveBack", QStringLiteral("Первый рабочий день после отпуска"),
                            DateWidth, group);

    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("Пе&рвый день = "), m_leaveStart, 0, 0);
    addCaptioned(grid, QStringLiteral("Дне&й = "), m_leaveDays, 0, 2);
    grid->addWidget(m_leaveCalculate, 1, 0);
    addCaptioned(grid, QStringLiteral("Последний день = "), m_leaveLast, 1, 1);
    addCaptioned(grid, QStringLiteral("На работу = "), m_leaveBack, 1, 3);
    grid->setColumnStretch(5, 1);
    return group;
}

// The days worked, the annual leave, and the days earned.
QGroupBox* TermsPage::createEarnedGroup() {
    auto* group = newGroup("EarnedGroup", QStringLiteral("&Заработанный отпуск : "), this);
    m_earnedFrom =
        newInput("EarnedFrom", QStringLiteral("Первый отработанный день"), DateWidth, group);
    m_earnedTo =
        newInput("EarnedTo", QStringLiteral("Последний отработанный день"), DateWidth, group);
    m_earnedAnnual = newInput("EarnedAnnual", QStringLiteral("Дней отпуска за год: от 1 до 366"),
                              QStringLiteral("0000"), group);
    m_earnedAnnual->setText(QStringLiteral("28"));
    m_earnedCalculate = newButton("EarnedCalculate", QStringLiteral("Зара&ботано"), group);
    m_earnedMonths =
        newResult("EarnedMonths",
                  QStringLiteral("Месяцев: полные отработанные и остаток от 15 дней как месяц"),
                  QStringLiteral("000000"), group);
    m_earned = newResult("EarnedDays", QStringLiteral("Дней отпуска: месяцы × дни за год / 12"),
                         QStringLiteral("0000000,00"), group);

    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("С = "), m_earnedFrom, 0, 0);
    addCaptioned(grid, QStringLiteral("П&о = "), m_earnedTo, 0, 2);
    addCaptioned(grid, QStringLiteral("Дней в &году = "), m_earnedAnnual, 0, 4);
    grid->addWidget(m_earnedCalculate, 1, 0);
    addCaptioned(grid, QStringLiteral("Месяцев = "), m_earnedMonths, 1, 1);
    addCaptioned(grid, QStringLiteral("Дней отпуска = "), m_earned, 1, 3);
    grid->setColumnStretch(6, 1);
    return group;
}

void TermsPage::layOut(QGroupBox* term, QGroupBox* leave, QGroupBox* earned) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(term);
    page->addWidget(leave);
    page->addWidget(earned);
    page->addStretch(1);

    // Tab goes through each group's inputs, its button and its results, group after group.
    QWidget* const order[] = {m_termEvent,       m_termCount,     m_termUnit,
                              m_termWorking,     m_termRule,      m_termSkipHolidays,
                              m_termMove,        m_termCalculate, m_termEnd,
                              m_termMoved,       m_leaveStart,    m_leaveDays,
                              m_leaveCalculate,  m_leaveLast,     m_leaveBack,
                              m_earnedFrom,      m_earnedTo,      m_earnedAnnual,
                              m_earnedCalculate, m_earnedMonths,  m_earned};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TermsPage::connectControls() {
    connect(m_termCalculate, &QPushButton::clicked, this, &TermsPage::calculateTerm);
    connect(m_leaveCalculate, &QPushButton::clicked, this, &TermsPage::calculateLeave);
    connect(m_earnedCalculate, &QPushButton::clicked, this, &TermsPage::calculateEarnedLeave);
    for (QLineEdit* field : {m_termEvent, m_termCount})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateTerm);
    for (QLineEdit* field : {m_leaveStart, m_leaveDays})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateLeave);
    for (QLineEdit* field : {m_earnedFrom, m_earnedTo, m_earnedAnnual})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateEarnedLeave);
    // Working days exist only as a count of days.
    connect(m_termUnit, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_termWorking->setEnabled(index == 0);
        if (index != 0)
            m_termWorking->setChecked(false);
    });
}

void TermsPage::refuse(QLineEdit* field, const std::string& cp1251Message) {
    m_env.prompter.showError(this, fromCp1251(cp1251Message));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TermsPage::showLabourError(QLineEdit* field, const LabourError& error) {
    if (error.file) {
        m_env.prompter.showError(this, fileErrorText(*error.file, FileAction::Read));
        return;
    }
    refuse(field, error.message);
}

void TermsPage::showYearsWithoutHolidays(const HolidayWorkCalendar& calendar) {
    if (!calendar.YearsWithoutHolidays().empty())
        emit noticeShown(fromCp1251(NoHolidaysNotice(calendar.YearsWithoutHolidays())));
}

void TermsPage::calculateTerm() {
    m_termEnd->clear();
    m_termMoved->clear();
    emit noticeShown({});
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const DateReading event = ReadLabourDate(toCp1251(m_termEvent->text()), year);
    if (!event.date)
        return refuse(m_termEvent, event.message);
    const CountReading count = ReadLabourCount(toCp1251(m_termCount->text()), 0, MaxLabourCount);
    if (!count.count)
        return refuse(m_termCount, count.message);

    TermRequest request;
    request.event = *event.date;
    request.count = *count.count;
    request.unit = Units[m_termUnit->currentIndex()];
    request.workingDays = m_termWorking->isChecked();
    request.moveToWorkingDay = m_termMove->isChecked();
    request.workingWeek =
        CountRuleSkips(CountRuleAt(m_termRule->currentIndex()).value_or(CountRule::AllDays),
                       m_termSkipHolidays->isChecked());
    HolidayWorkCalendar calendar(m_calendar.Engine());
    const TermOutcome outcome = FindTermEnd(request, calendar);
    if (!outcome.end)
        return showLabourError(m_termCount, outcome.error);
    showYearsWithoutHolidays(calendar);
    m_termEnd->setText(calDateText(outcome.end->last));
    if (outcome.end->movedFrom) {
        m_termMoved->setText(calDateText(*outcome.end->movedFrom) + QStringLiteral(" → ") +
                             calDateText(outcome.end->last) + QStringLiteral(": ") +
                             fromCp1251(MovedReason));
    }
}

void TermsPage::calculateLeave() {
    m_leaveLast->clear();
    m_leaveBack->clear();
    emit noticeShown({});
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const DateReading start = ReadLabourDate(toCp1251(m_leaveStart->text()), year);
    if (!start.date)
        return refuse(m_leaveStart, start.message);
    const CountReading days = ReadLabourCount(toCp1251(m_leaveDays->text()), 1, MaxLabourCount);
    if (!days.count)
        return refuse(m_leaveDays, days.message);
    HolidayWorkCalendar calendar(m_calendar.Engine());
    const LeaveOutcome outcome = FindLeaveDays(*start.date, *days.count, calendar);
    if (!outcome.days)
        return showLabourError(m_leaveDays, outcome.error);
    showYearsWithoutHolidays(calendar);
    m_leaveLast->setText(calDateText(outcome.days->lastDay));
    m_leaveBack->setText(calDateText(outcome.days->backToWork));
}

void TermsPage::calculateEarnedLeave() {
    m_earnedMonths->clear();
    m_earned->clear();
    emit noticeShown({});
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const DateReading from = ReadLabourDate(toCp1251(m_earnedFrom->text()), year);
    if (!from.date)
        return refuse(m_earnedFrom, from.message);
    const DateReading to = ReadLabourDate(toCp1251(m_earnedTo->text()), year);
    if (!to.date)
        return refuse(m_earnedTo, to.message);
    const CountReading annual =
        ReadLabourCount(toCp1251(m_earnedAnnual->text()), 1, MaxAnnualLeaveDays);
    if (!annual.count)
        return refuse(m_earnedAnnual, annual.message);
    if (DateKey(*to.date) < DateKey(*from.date))
        return refuse(m_earnedFrom, std::string(SwappedDatesMessage));
    const std::optional<EarnedLeave> earned = FindEarnedLeave(*from.date, *to.date, *annual.count);
    m_earnedMonths->setText(QString::number(earned->months));
    m_earned->setText(fromCp1251(HundredthsText(earned->hundredths)));
}

}  // namespace trimelan
