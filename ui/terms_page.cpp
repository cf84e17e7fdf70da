/*
 * Builds and runs a page of four labour-law calculators: the end of a term or probation, a leave,
 * the leave earned, and the norm of working hours. A button or Enter in an input field starts a
 * calculation, which clears its old results, reads the fields in turn and stops at the first one
 * it cannot accept, with a message and the focus on that field. The date and hours arithmetic is
 * done by the labour functions; this code turns the choices into their requests and their errors
 * back into fields. Positions in the lists double as indexes into tables and enums, so both sides
 * must keep the same order. The calculations that need working days or holidays make a new
 * HolidayWorkCalendar per run and afterwards report the years it had no holidays for.
 */
#include "ui/terms_page.h"

#include "calculator/calculator.h"
#include "holidays/month_statistics.h"
#include "holidays/nv_calendar.h"
#include "labour/hours_norm.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/probation.h"
#include "labour/work_calendar.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/page_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace trimelan {

namespace {

// The widget belongs to its parent. The widest sample text is measured in the field's own font, so
// the minimum width follows the font in use instead of being a fixed number of pixels.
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
    // newInput has measured the sample in the default font; the width is set again below because
    // the table font gives the same text another width.
    auto* field = newInput(name, hint, widest, parent);
    field->setReadOnly(true);
    field->setFont(tableFont());
    field->setMinimumWidth(QFontMetrics(tableFont()).horizontalAdvance(widest) + 16);
    QPalette colors = field->palette();
    // Background and text colour are set together: yellow alone could become unreadable under a
    // style whose normal text is light.
    colors.setColor(QPalette::Base, Qt::yellow);
    colors.setColor(QPalette::Text, Qt::black);
    field->setPalette(colors);
    return field;
}

// The buddy is what makes the & letter of the caption work: Alt with that letter moves the focus
// to the field, since a label takes no focus itself.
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

// A sample for measuring, not a format: it has one digit more than a dd.mm.yyyy date, so a full
// date fits with a little room.
const QString DateWidth = QStringLiteral("00.00.00000");

// The labour and date code speaks code page 1251 and the widgets Unicode, so text is converted
// here on the way out and by toCp1251 on the way in.
QString calDateText(CalDate date) {
    return fromCp1251(FormatDate(date).text);
}

// The units of the term in the order of the list.
constexpr TermUnit Units[] = {TermUnit::Days, TermUnit::Weeks, TermUnit::Months, TermUnit::Years};

// The forms of a term in the order of their list; a probation is a term from its first day
// with absences.
enum TermFormIndex { FromEventForm, FromStartForm, BeforeForm, ProbationForm };
// There is no entry for ProbationForm, which is index 3 while this table ends at 2; calculateTerm
// must branch off to the probation before it uses the table.
constexpr TermCounting Countings[] = {TermCounting::FromEvent, TermCounting::FromStart,
                                      TermCounting::Before};

// The kinds of leave in the order of their list.
enum LeaveKindIndex { AnnualLeave, CalendarDayLeave, ChildCareToOneAndHalf, ChildCareToThree };

// The rules' messages about an absence begin so; the focus then goes to the absences' field.
bool aboutAbsence(const LabourError& error) {
    // The comparison is made on code page 1251 bytes, hence the converted literal. It depends on
    // the wording of the messages: if their beginning changes, the focus goes to another field,
    // though the message itself is still shown.
    return std::string_view(error.message).starts_with("Отсутстви"_cp);
}

// The captions of the event's date by the term's form, and of the leave's first day.
const QString DateCaptions[] = {QStringLiteral("&Дата события = "),
                                QStringLiteral("&Дата начала = "), QStringLiteral("&До даты = "),
                                QStringLiteral("&Дата начала = ")};
// Two captions serve four kinds of leave: leaveKindChanged takes the second for both child care
// leaves, which are counted from the birth date, and the first for the others.
const QString LeaveStartCaptions[] = {QStringLiteral("Пе&рвый день = "),
                                      QStringLiteral("Дата &рождения = ")};

// A caption that changes with a choice keeps the width of its widest text, so the fields beside
// it stay where they are.
void keepWidestWidth(QLabel* caption, std::span<const QString> texts) {
    // The label itself does the measuring: each text is put into it in turn and its size hint
    // read, so margins and the & marks are accounted for as they will be on screen. The text it
    // had is put back afterwards.
    const QString shown = caption->text();
    int widest = 0;
    for (const QString& text : texts) {
        caption->setText(text);
        widest = std::max(widest, caption->sizeHint().width());
    }
    caption->setText(shown);
    caption->setMinimumWidth(widest);
}

// Gives the old date, the new date and the reason. A term ending on Saturday 01.03.2025 and moved
// to Monday reads "01.03.2025 → 03.03.2025: " followed by the reason, which is expected in code
// page 1251.
QString movedText(CalDate from, CalDate to, std::string_view reason) {
    return calDateText(from) + QStringLiteral(" → ") + calDateText(to) + QStringLiteral(": ") +
           fromCp1251(reason);
}

}  // namespace

// The order matters. The groups create the widgets that layOut puts into the Tab order and
// connectControls connects. Connecting comes last, so filling the lists and setting the first
// choices does not run the change handlers; the creating functions therefore set up a state that
// already agrees with the first item of each list.
TermsPage::TermsPage(Environment& env, nvCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_env(env), m_calendar(calendar) {
    QGroupBox* term = createTermGroup();
    QGroupBox* leave = createLeaveGroup();
    QGroupBox* earned = createEarnedGroup();
    QGroupBox* norm = createNormGroup();
    layOut(term, leave, earned, norm);
    connectControls();
}

// The form, the date, the count and its unit, how working days are told, and the last day.
QGroupBox* TermsPage::createTermGroup() {
    auto* group =
        newGroup("TermGroup", QStringLiteral("Окончание срока (ст. 14, 70 ТК РФ) : "), this);
    m_termForm = new QComboBox(group);
    m_termForm->setObjectName(QStringLiteral("TermForm"));
    m_termForm->setToolTip(QStringLiteral("Как считается срок"));
    // The items follow TermFormIndex. Their position chooses the date's caption and, except for
    // the probation, the entry of Countings, so a new form has to be added in all of these places.
    m_termForm->addItems(
        {QStringLiteral("со дня после события (ч. 2)"), QStringLiteral("с первого дня (ч. 1)"),
         QStringLiteral("крайний срок до даты"), QStringLiteral("испытание (ст. 70)")});
    m_termAbsences = newInput("TermAbsences",
                              QStringLiteral("Дни отсутствия в срок испытания, продлевающие его: "
                                             "ДАТА-ДАТА; ДАТА-ДАТА"),
                              QStringLiteral("00.00.0000-00.00.0000"), group);
    // The list starts at its first form, which has no absences; termFormChanged shows the field
    // and its caption when the probation is chosen.
    m_termAbsences->hide();
    m_termEvent = newInput("TermEvent", QStringLiteral("Дата события, от которой идет срок"),
                           DateWidth, group);
    m_termCount = newInput("TermCount", QStringLiteral("Длина срока: целое число от 0"),
                           QStringLiteral("0000000000"), group);
    m_termUnit = new QComboBox(group);
    m_termUnit->setObjectName(QStringLiteral("TermUnit"));
    m_termUnit->setAccessibleName(QStringLiteral("Единица срока"));
    // The same order as Units, which is indexed by the position chosen here. Position 0, days, is
    // also what termFormChanged tests before it allows working days.
    m_termUnit->addItems({QStringLiteral("дней"), QStringLiteral("недель"),
                          QStringLiteral("месяцев"), QStringLiteral("лет")});
    m_termWorking = newCheckBox("TermWorkingDays", QStringLiteral("Рабо&чих дней"), false, group);
    m_termWorking->setToolTip(QStringLiteral("Считать рабочие дни, а не календарные"));
    // Ticked to suit the first form. termFormChanged changes the tick when the choice passes into
    // or out of the probation.
    m_termMove = newCheckBox("TermMove", QStringLiteral("Пер&енос на рабочий день"), true, group);
    m_termMove->setToolTip(QStringLiteral(
        "Срок, последний день которого нерабочий, оканчивается в следующий рабочий день"));
    m_termRule = new QComboBox(group);
    m_termRule->setObjectName(QStringLiteral("TermRule"));
    m_termRule->setToolTip(QStringLiteral("Какие дни рабочие"));
    // The rules are added in the order of CountRules, without data of their own, so the position
    // in the list is what CountRuleAt later turns back into a rule.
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
    // The sample is a whole line with two dates and a reason, as movedText composes it, so the
    // usual text is visible without scrolling.
    m_termMoved = newResult("TermMoved", QStringLiteral("Откуда и почему перенесено окончание"),
                            QStringLiteral("00.00.0000 → 00.00.0000: нерабочий день"), group);
    m_termMoved->setAccessibleName(QStringLiteral("Перенос окончания"));

    QGridLayout* grid = newGrid(group);
    grid->addWidget(newLabel(QStringLiteral("Сч&итать : "), m_termForm, group), 0, 0);
    grid->addWidget(m_termForm, 0, 1, 1, 3);
    // Kept in a member, unlike the fixed captions beside it, because termFormChanged replaces its
    // text. The & letter differs between some of the texts, but the buddy stays the same field.
    m_termDateCaption = newLabel(DateCaptions[FromEventForm], m_termEvent, group);
    m_termDateCaption->setObjectName(QStringLiteral("TermDateCaption"));
    keepWidestWidth(m_termDateCaption, DateCaptions);
    grid->addWidget(m_termDateCaption, 1, 0);
    grid->addWidget(m_termEvent, 1, 1);
    addCaptioned(grid, QStringLiteral("Сро&к = "), m_termCount, 1, 2);
    grid->addWidget(m_termUnit, 1, 4);
    grid->addWidget(m_termWorking, 1, 5);
    m_termAbsencesCaption = newLabel(QStringLiteral("О&тсутствия = "), m_termAbsences, group);
    // Hidden along with its field; otherwise the caption would stand alone beside the list of
    // forms.
    m_termAbsencesCaption->hide();
    grid->addWidget(m_termAbsencesCaption, 0, 4);
    grid->addWidget(m_termAbsences, 0, 5);
    grid->addWidget(newLabel(QStringLiteral("Рабочие д&ни : "), m_termRule, group), 2, 0);
    grid->addWidget(m_termRule, 2, 1, 1, 3);
    grid->addWidget(m_termSkipHolidays, 2, 4);
    grid->addWidget(m_termMove, 2, 5);
    grid->addWidget(m_termCalculate, 3, 0);
    grid->addWidget(m_termEnd, 3, 1);
    grid->addWidget(m_termMoved, 3, 2, 1, 4);
    // Column 6 holds no widget and takes the spare width, so the fields stay together on the left
    // when the window is widened.
    grid->setColumnStretch(6, 1);
    return group;
}

// The first day and the days of a leave, its last day and the day back at work.
QGroupBox* TermsPage::createLeaveGroup() {
    auto* group =
        newGroup("LeaveGroup", QStringLiteral("Отпуск (ст. 120, 255, 256 ТК РФ) : "), this);
    m_leaveKind = new QComboBox(group);
    m_leaveKind->setObjectName(QStringLiteral("LeaveKind"));
    m_leaveKind->setToolTip(QStringLiteral("Какой отпуск"));
    // The items follow LeaveKindIndex; leaveKindChanged and calculateLeave compare the position
    // with its values.
    m_leaveKind->addItems({QStringLiteral("ежегодный, без праздников"),
                           QStringLiteral("календарные дни (ст. 255)"),
                           QStringLiteral("уход за ребёнком до 1,5 лет"),
                           QStringLiteral("уход за ребёнком до 3 лет")});
    m_leaveKind->setToolTip(QStringLiteral(
        "Ежегодный: праздники внутри не считаются (ст. 120); по беременности и родам, учебный: "
        "календарные дни вместе с праздниками; по уходу за ребёнком: до дня накануне 1,5 или 3 "
        "лет (ст. 256)"));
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
    m_leaveStartCaption = newLabel(LeaveStartCaptions[0], m_leaveStart, group);
    m_leaveStartCaption->setObjectName(QStringLiteral("LeaveStartCaption"));
    // Measured over both captions, so switching to the birth date does not push the fields of this
    // row and the one below aside.
    keepWidestWidth(m_leaveStartCaption, LeaveStartCaptions);
    grid->addWidget(m_leaveStartCaption, 0, 0);
    grid->addWidget(m_leaveStart, 0, 1);
    addCaptioned(grid, QStringLiteral("Дне&й = "), m_leaveDays, 0, 2);
    grid->addWidget(m_leaveKind, 0, 4, 1, 2);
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
    // An initial value that the clerk may replace. It goes through the same range check as typed
    // text when the calculation runs.
    m_earnedAnnual->setText(QStringLiteral("28"));
    m_earnedCalculate = newButton("EarnedCalculate", QStringLiteral("Зара&ботано"), group);
    m_earnedMonths =
        newResult("EarnedMonths",
                  QStringLiteral("Месяцев: полные отработанные и остаток от 15 дней как месяц"),
                  QStringLiteral("000000"), group);
    // The result is kept in hundredths of a day: 6 months at 28 days a year give 6 × 28 / 12 = 14
    // days, that is 1400 hundredths, hence the decimals in the sample.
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

// The period, the week's hours and the absences; the working and shortened days, the norm and
// what is left of it after the absences.
QGroupBox* TermsPage::createNormGroup() {
    auto* group =
        newGroup("NormGroup", QStringLiteral("Нор&ма часов (ст. 91, 95, 104 ТК РФ) : "), this);
    m_normFrom = newInput("NormFrom", QStringLiteral("Первый день периода"), DateWidth, group);
    m_normTo = newInput("NormTo", QStringLiteral("Последний день периода"), DateWidth, group);
    m_normHours =
        newInput("NormHours", QStringLiteral("Часов в неделю: от 1 до 40, можно с десятыми (38,5)"),
                 QStringLiteral("00,0"), group);
    // Like the 28 days of the earned leave, a starting value that is read and checked on every
    // calculation as if it had been typed.
    m_normHours->setText(QStringLiteral("40"));
    m_normAbsences = newInput(
        "NormAbsences", QStringLiteral("Отсутствия работника внутри периода: ДАТА-ДАТА; ДАТА-ДАТА"),
        QStringLiteral("00.00.0000-00.00.0000"), group);
    m_normCalculate = newButton("NormCalculate", QStringLiteral("Норм&а"), group);
    m_normDays = newResult("NormDays", QStringLiteral("Рабочих дней пятидневной недели"),
                           QStringLiteral("00000"), group);
    m_normShortened =
        newResult("NormShortened", QStringLiteral("Сокращенных предпраздничных дней (ст. 95)"),
                  QStringLiteral("000"), group);
    m_normHoursResult = newResult("NormHoursResult", QStringLiteral("Норма часов за период"),
                                  QStringLiteral("000000,00"), group);
    m_normLeft = newResult("NormLeft", QStringLiteral("Норма часов за вычетом отсутствий"),
                           QStringLiteral("000000,00"), group);

    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("С = "), m_normFrom, 0, 0);
    addCaptioned(grid, QStringLiteral("Коне&ц = "), m_normTo, 0, 2);
    addCaptioned(grid, QStringLiteral("Неде&ля, ч = "), m_normHours, 0, 4);
    addCaptioned(grid, QStringLiteral("Отсутст&вия = "), m_normAbsences, 0, 6);
    // The results stand in a row of their own instead of the grid's columns, so their widths do
    // not have to line up with the wider input fields above.
    auto* results = new QHBoxLayout;
    // A grid with its own vertical spacing gives a nested row none: the style's, as in the rows
    // above.
    results->setSpacing(grid->horizontalSpacing());
    results->addWidget(m_normCalculate);
    for (const auto& [caption, field] :
         {std::pair{QStringLiteral("Дней = "), m_normDays},
          std::pair{QStringLiteral("Сокр. = "), m_normShortened},
          std::pair{QStringLiteral("Часов = "), m_normHoursResult},
          std::pair{QStringLiteral("Без отсутствий = "), m_normLeft}}) {
        results->addWidget(newLabel(caption, field, group));
        results->addWidget(field);
    }
    results->addStretch(1);
    // Spans columns 0 to 8, including the stretching one, so the row can use the full width
    // without widening the input columns.
    grid->addLayout(results, 1, 0, 1, 9);
    grid->setColumnStretch(8, 1);
    return group;
}

void TermsPage::layOut(QGroupBox* term, QGroupBox* leave, QGroupBox* earned, QGroupBox* norm) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(term);
    page->addWidget(leave);
    page->addWidget(earned);
    page->addWidget(norm);
    // The spare height goes below the last group, so the groups keep their natural height in a
    // tall window.
    page->addStretch(1);
    page->setSpacing(2);

    // Tab goes through each group's inputs, its button and its results, group after group.
    QWidget* const order[] = {
        m_termForm,       m_termAbsences,    m_termEvent,        m_termCount,     m_termUnit,
        m_termWorking,    m_termRule,        m_termSkipHolidays, m_termMove,      m_termCalculate,
        m_termEnd,        m_termMoved,       m_leaveStart,       m_leaveDays,     m_leaveKind,
        m_leaveCalculate, m_leaveLast,       m_leaveBack,        m_earnedFrom,    m_earnedTo,
        m_earnedAnnual,   m_earnedCalculate, m_earnedMonths,     m_earned,        m_normFrom,
        m_normTo,         m_normHours,       m_normAbsences,     m_normCalculate, m_normDays,
        m_normShortened,  m_normHoursResult, m_normLeft};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // starting at the second entry. A widget added to the page needs its place in the list above,
    // or Tab will reach it out of turn. Hidden and disabled fields may stay in the list, as Tab
    // passes over them.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TermsPage::connectControls() {
    // The buttons and the Enter key lead to the same functions, so a calculation does not need to
    // know how it was started. The absences of a probation also lead to calculateTerm, which hands
    // over to calculateProbation itself.
    connect(m_termCalculate, &QPushButton::clicked, this, &TermsPage::calculateTerm);
    connect(m_leaveCalculate, &QPushButton::clicked, this, &TermsPage::calculateLeave);
    connect(m_earnedCalculate, &QPushButton::clicked, this, &TermsPage::calculateEarnedLeave);
    connect(m_normCalculate, &QPushButton::clicked, this, &TermsPage::calculateNorm);
    for (QLineEdit* field : {m_termEvent, m_termCount, m_termAbsences})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateTerm);
    for (QLineEdit* field : {m_normFrom, m_normTo, m_normHours, m_normAbsences})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateNorm);
    // A changed list does not recalculate; the handlers adapt the fields and clear the results
    // that belonged to the former choice.
    connect(m_termForm, &QComboBox::currentIndexChanged, this, &TermsPage::termFormChanged);
    connect(m_leaveKind, &QComboBox::currentIndexChanged, this, &TermsPage::leaveKindChanged);
    for (QLineEdit* field : {m_leaveStart, m_leaveDays})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateLeave);
    for (QLineEdit* field : {m_earnedFrom, m_earnedTo, m_earnedAnnual})
        connect(field, &QLineEdit::returnPressed, this, &TermsPage::calculateEarnedLeave);
    // Working days exist only as a count of days, and not before a date nor in a probation.
    connect(m_termUnit, &QComboBox::currentIndexChanged, this,
            [this] { termFormChanged(m_termForm->currentIndex()); });
}

// Runs both when the form changes and, with the same index, when the unit changes. It must
// therefore give the right state when repeated, without undoing what the clerk has chosen.
void TermsPage::termFormChanged(int index) {
    m_termDateCaption->setText(DateCaptions[index]);
    const bool probation = index == ProbationForm;
    m_termAbsences->setVisible(probation);
    m_termAbsencesCaption->setVisible(probation);
    // A probation's end is not moved unless asked; a term's is (art. 14 part 4).
    if (probation != (m_termFormShown == ProbationForm))
        m_termMove->setChecked(!probation);
    // Remembered so that the tick for moving the end is reset just when the choice enters or
    // leaves the probation. Going from "after the event" to the probation clears it and going back
    // sets it; going between two ordinary forms, or changing the unit, leaves the clerk's own
    // choice alone.
    m_termFormShown = index;
    const bool working = m_termUnit->currentIndex() == 0 && index != BeforeForm && !probation;
    m_termWorking->setEnabled(working);
    // Disabling the box is not enough: a disabled box keeps its tick, and calculateTerm reads the
    // tick without asking whether the box is enabled.
    if (!working)
        m_termWorking->setChecked(false);
    // The dates shown were found for the former form or unit and would be misleading beside the
    // new one.
    m_termEnd->clear();
    m_termMoved->clear();
}

// A child care leave ends at an age, so its length is not asked for: the field is disabled but
// keeps its text for a return to another kind. calculateLeave later uses that enabled state to
// choose the field for an error.
void TermsPage::leaveKindChanged(int index) {
    const bool childCare = index == ChildCareToOneAndHalf || index == ChildCareToThree;
    m_leaveStartCaption->setText(LeaveStartCaptions[childCare ? 1 : 0]);
    m_leaveDays->setEnabled(!childCare);
    m_leaveLast->clear();
    m_leaveBack->clear();
}

// The message comes first and the focus after it, so the clerk returns to the field with its text
// selected and can type over it. It returns nothing, which lets the calculations leave with
// "return refuse(...)".
void TermsPage::refuse(QLineEdit* field, const std::string& cp1251Message) {
    m_env.prompter.showError(this, fromCp1251(cp1251Message));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TermsPage::showLabourError(QLineEdit* field, const LabourError& error) {
    // A file that could not be read is not the fault of any field, so the focus stays where it is
    // and the given field is not used.
    if (error.file) {
        m_env.prompter.showError(this, fileErrorText(*error.file, FileAction::Read));
        return;
    }
    refuse(field, error.message);
}

// Must be called after the calculation and with the calendar that it used, since the years
// reported are those of that calendar. The result is still shown; the notice tells the clerk that
// it was reached without the holidays of those years.
void TermsPage::showYearsWithoutHolidays(const HolidayWorkCalendar& calendar) {
    if (!calendar.YearsWithoutHolidays().empty())
        emit noticeShown(fromCp1251(NoHolidaysNotice(calendar.YearsWithoutHolidays())));
}

// The results and the notice are cleared before anything is read, so a refused input cannot leave
// the answer to an earlier question on the page.
void TermsPage::calculateTerm() {
    m_termEnd->clear();
    m_termMoved->clear();
    emit noticeShown({});
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const DateReading event = ReadLabourDate(toCp1251(m_termEvent->text()), year);
    if (!event.date)
        return refuse(m_termEvent, event.message);
    // Zero is accepted as the length of a term, while a leave must have at least one day.
    const CountReading count = ReadLabourCount(toCp1251(m_termCount->text()), 0, MaxLabourCount);
    if (!count.count)
        return refuse(m_termCount, count.message);
    const int form = m_termForm->currentIndex();
    // The branch has to stand before Countings[form], which has no entry for the probation. The
    // date and the count are already checked, so they are passed on as values.
    if (form == ProbationForm)
        return calculateProbation(*event.date, *count.count);

    TermRequest request;
    request.event = *event.date;
    request.count = *count.count;
    request.unit = Units[m_termUnit->currentIndex()];
    request.counting = Countings[form];
    request.workingDays = m_termWorking->isChecked();
    request.moveToWorkingDay = m_termMove->isChecked();
    // The week is made of two choices, the rule from the list and the tick for holidays. If the
    // position matches no rule, AllDays is used. calculateProbation builds its week in the same
    // way, so a change here is needed there too.
    request.workingWeek =
        CountRuleSkips(CountRuleAt(m_termRule->currentIndex()).value_or(CountRule::AllDays),
                       m_termSkipHolidays->isChecked());
    HolidayWorkCalendar calendar(m_calendar.Engine());
    const TermOutcome outcome = FindTermEnd(request, calendar);
    if (!outcome.end)
        return showLabourError(m_termCount, outcome.error);
    showYearsWithoutHolidays(calendar);
    m_termEnd->setText(calDateText(outcome.end->last));
    // movedFrom is filled when the last day was shifted, and otherwise the field stays empty as
    // cleared above. A deadline before a date gets the reason for moving back, the other forms the
    // ordinary one.
    if (outcome.end->movedFrom) {
        m_termMoved->setText(movedText(*outcome.end->movedFrom, outcome.end->last,
                                       form == BeforeForm ? MovedBackReason : MovedReason));
    }
}

// Continues calculateTerm, which has cleared the results and read the date and the count, so
// neither is repeated here. The absences are read here because the other forms do not use them.
void TermsPage::calculateProbation(CalDate start, std::int32_t count) {
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const PeriodsReading absences = ReadLabourPeriods(toCp1251(m_termAbsences->text()), year);
    if (!absences.periods)
        return refuse(m_termAbsences, absences.message);
    ProbationRequest request;
    request.start = start;
    request.count = count;
    request.unit = Units[m_termUnit->currentIndex()];
    request.absences = *absences.periods;
    request.moveToWorkingDay = m_termMove->isChecked();
    request.workingWeek =
        CountRuleSkips(CountRuleAt(m_termRule->currentIndex()).value_or(CountRule::AllDays),
                       m_termSkipHolidays->isChecked());
    HolidayWorkCalendar calendar(m_calendar.Engine());
    const ProbationOutcome outcome = FindProbationEnd(request, calendar);
    if (!outcome.end) {
        // The request mixes the absences with the length of the probation, so the beginning of the
        // message decides which of the two fields gets the focus.
        return showLabourError(aboutAbsence(outcome.error) ? m_termAbsences : m_termCount,
                               outcome.error);
    }
    showYearsWithoutHolidays(calendar);
    m_termEnd->setText(calDateText(outcome.end->last));
    // Three outcomes: the end was moved, and both dates are shown; it falls on a non-working day
    // but was left there, and a note says so; or it is an ordinary working day, and the field
    // stays empty.
    if (outcome.end->movedFrom) {
        m_termMoved->setText(movedText(*outcome.end->movedFrom, outcome.end->last, MovedReason));
    } else if (outcome.end->nonWorking) {
        m_termMoved->setText(calDateText(outcome.end->last) + QStringLiteral(": ") +
                             fromCp1251(NotMovedNote));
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
    const int kind = m_leaveKind->currentIndex();
    HolidayWorkCalendar calendar(m_calendar.Engine());
    LeaveOutcome outcome;
    // For child care the number of days is not read at all, so an empty or wrong text left in the
    // disabled field cannot stop the calculation.
    if (kind == ChildCareToOneAndHalf || kind == ChildCareToThree) {
        outcome = FindChildCareLeave(
            *start.date, kind == ChildCareToThree ? ChildCareAge::Three : ChildCareAge::OneAndHalf,
            calendar);
    } else {
        const CountReading days = ReadLabourCount(toCp1251(m_leaveDays->text()), 1, MaxLabourCount);
        if (!days.count)
            return refuse(m_leaveDays, days.message);
        // The two kinds left differ in how holidays inside the leave are treated: calendar days
        // include them, and the annual leave does not count them.
        outcome = FindLeaveDays(*start.date, *days.count, calendar,
                                kind == CalendarDayLeave ? LeaveCounting::CalendarDays
                                                         : LeaveCounting::WithoutHolidays);
    }
    // A disabled field cannot take the focus, so for a child care leave the error leads to the
    // birth date instead of the days.
    if (!outcome.days)
        return showLabourError(m_leaveDays->isEnabled() ? m_leaveDays : m_leaveStart,
                               outcome.error);
    showYearsWithoutHolidays(calendar);
    m_leaveLast->setText(calDateText(outcome.days->lastDay));
    m_leaveBack->setText(calDateText(outcome.days->backToWork));
}

// Uses the two dates and the yearly days alone. No calendar is made, so there is no notice about
// years without holidays.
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
    // Compared by DateKey, with equal dates allowed: a period of one day has the same first and
    // last day.
    if (DateKey(*to.date) < DateKey(*from.date))
        return refuse(m_earnedFrom, std::string(SwappedDatesMessage));
    // The optional is used below without a test, so it relies on the date, range and order checks
    // above; they have to stay ahead of this call.
    const std::optional<EarnedLeave> earned = FindEarnedLeave(*from.date, *to.date, *annual.count);
    m_earnedMonths->setText(QString::number(earned->months));
    m_earned->setText(fromCp1251(HundredthsText(earned->hundredths)));
}

// Works like the other calculations, but leaves the order of the two dates to FindHoursNorm and
// looks at it afterwards only to place the focus.
void TermsPage::calculateNorm() {
    for (QLineEdit* result : {m_normDays, m_normShortened, m_normHoursResult, m_normLeft})
        result->clear();
    emit noticeShown({});
    const auto year = static_cast<std::uint16_t>(m_env.today().year());
    const DateReading from = ReadLabourDate(toCp1251(m_normFrom->text()), year);
    if (!from.date)
        return refuse(m_normFrom, from.message);
    const DateReading to = ReadLabourDate(toCp1251(m_normTo->text()), year);
    if (!to.date)
        return refuse(m_normTo, to.message);
    const CountReading hours = ReadWeeklyHours(toCp1251(m_normHours->text()));
    if (!hours.count)
        return refuse(m_normHours, hours.message);
    const PeriodsReading absences = ReadLabourPeriods(toCp1251(m_normAbsences->text()), year);
    if (!absences.periods)
        return refuse(m_normAbsences, absences.message);
    // A new calendar for this run, shared by the calculation and the notice after it.
    HolidayWorkCalendar calendar(m_calendar.Engine());
    const NormOutcome outcome =
        FindHoursNorm({{*from.date, *to.date}, *hours.count, *absences.periods}, calendar);
    if (!outcome.norm) {
        // The field is chosen in steps: a message about an absence leads to the absences;
        // otherwise dates in the wrong order, such as 10.03 to 01.03, lead to the first date; what
        // remains is shown at the weekly hours. A file error moves no focus whichever field is
        // chosen.
        return showLabourError(aboutAbsence(outcome.error)               ? m_normAbsences
                               : DateKey(*to.date) < DateKey(*from.date) ? m_normFrom
                                                                         : m_normHours,
                               outcome.error);
    }
    showYearsWithoutHolidays(calendar);
    m_normDays->setText(QString::number(outcome.norm->period.workingDays));
    m_normShortened->setText(QString::number(outcome.norm->period.shortenedDays));
    // Both amounts are in hundredths of an hour, so 159 hours arrive as 15900. The first is the
    // norm of the whole period, the second what is left after the absences; without absences to
    // subtract the two agree.
    m_normHoursResult->setText(fromCp1251(HundredthsHoursText(outcome.norm->period.hundredths)));
    m_normLeft->setText(fromCp1251(HundredthsHoursText(outcome.norm->hundredthsLeft)));
}

}  // namespace trimelan
