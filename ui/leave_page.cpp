/*
 * Turns the typed dates, counts and period lists into requests for the labour rules, then shows a
 * report or a refusal. The three calculations take the same path: read the fields, where the first
 * one that does not read ends the run; ask the rules; then send their error to refuse or their
 * result to showReport. Strings exchanged with the rules are in CP1251 and the widgets hold
 * QString, so text is converted on its way in and out. The report widget is also the store:
 * printing, PDF and copying take the text back from it, with the title and time that showReport
 * kept.
 */
#include "ui/leave_page.h"

#include "labour/average_pay_days.h"
#include "labour/labour_input.h"
#include "labour/leave.h"
#include "labour/leave_reports.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/page_form.h"
#include "ui/print_actions.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trimelan {

namespace {

// A sample for measuring, not a value: eleven characters, one more than ДД.ММ.ГГГГ, so a full date
// fits with a digit to spare.
const QString DateWidth = QStringLiteral("00.00.00000");

// The sample text sets only the minimum width, measured in the field's own font with 16 pixels
// added. It does not limit what can be typed; the length and form of the text are judged when a
// calculation reads it.
QLineEdit* newInput(const char* name, const QString& accessibleName, const QString& hint,
                    const QString& widest, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessibleName);
    field->setToolTip(hint);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest) + 16);
    return field;
}

// A list of periods, one a line; Tab leaves it, as it leaves every field of the page.
QPlainTextEdit* newPeriodList(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* list = new QPlainTextEdit(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setToolTip(QStringLiteral("По периоду в строке: ДД.ММ.ГГГГ-ДД.ММ.ГГГГ"));
    list->setTabChangesFocus(true);
    list->setFont(tableFont());
    // Measured in the same font the list has just been given; the widget's former font would give
    // a width and height that do not match the text.
    const QFontMetrics metrics(tableFont());
    list->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00.00.0000-00.00.0000")) + 32);
    // Room for about three periods; a longer list scrolls, as the height is fixed.
    list->setFixedHeight(metrics.lineSpacing() * 3 + 12);
    return list;
}

// The text goes over as typed, untrimmed. Where a blank field has a meaning of its own,
// readRequest tests for it before calling this.
std::string cp1251Of(const QLineEdit* field) {
    return toCp1251(field->text());
}

}  // namespace

// The groups come first because they fill the member pointers that layOut and connectControls use;
// either of those called earlier would work on null pointers. The widgets have the page or one of
// its groups as parent, so Qt deletes them with it. The environment is held by reference and must
// outlive the page.
LeavePage::LeavePage(Environment& env, QWidget* parent) : QWidget(parent), m_env(env) {
    QGroupBox* employee = createEmployeeGroup();
    QGroupBox* balance = createBalanceGroup();
    QGroupBox* compensation = createCompensationGroup();
    QGroupBox* average = createAverageGroup();
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("LeaveReport"));
    m_report->setAccessibleName(QStringLiteral("Результат расчета"));
    m_report->setReadOnly(true);
    m_report->setFont(tableFont());
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setTabChangesFocus(true);
    m_print = newButton("LeavePrint", QStringLiteral("П&ечать…"), this);
    m_print->setToolTip(QStringLiteral("Напечатать результат, с предварительным просмотром"));
    m_pdf = newButton("LeavePdf", QStringLiteral("Сохранить &в PDF…"), this);
    m_pdf->setToolTip(QStringLiteral("Записать результат в файл PDF"));
    m_copy = newButton("LeaveCopy", QStringLiteral("Копировать вс&ё"), this);
    m_copy->setToolTip(QStringLiteral("Скопировать результат в буфер обмена"));
    layOut(employee, balance, compensation, average);
    connectControls();
}

// Who the balance and the compensation are for: hiring, annual and used days, and the periods
// that move the working year.
QGroupBox* LeavePage::createEmployeeGroup() {
    auto* group = newGroup("LeaveEmployee", QStringLiteral("Работник (ст. 121 ТК РФ) : "), this);
    m_hired = newInput("LeaveHired", QStringLiteral("Дата приема"),
                       QStringLiteral("День приема на работу"), DateWidth, group);
    m_annual = newInput("LeaveAnnual", QStringLiteral("Дней отпуска в году"),
                        QStringLiteral("Дней отпуска за рабочий год: от 1 до 366"),
                        QStringLiteral("0000"), group);
    // Filled in beforehand because readRequest gives this field no meaning when blank, unlike the
    // used days: whatever stands here goes to ReadLabourCount with a lower bound of 1.
    m_annual->setText(QStringLiteral("28"));
    m_used = newInput("LeaveUsed", QStringLiteral("Использовано дней"),
                      QStringLiteral("Использовано дней отпуска (пусто - 0)"),
                      QStringLiteral("000000"), group);
    m_unpaid =
        newPeriodList("LeaveUnpaid", QStringLiteral("Отпуска без сохранения зарплаты"), group);
    m_excluded = newPeriodList(
        "LeaveExcluded",
        QStringLiteral("Периоды, не входящие в стаж: отпуск по уходу за ребенком, прогул, "
                       "отстранение"),
        group);
    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("Дата &приема = "), m_hired, 0, 0);
    addCaptioned(grid, QStringLiteral("Дней в &году = "), m_annual, 0, 2);
    addCaptioned(grid, QStringLiteral("&Использовано = "), m_used, 0, 4);
    auto* unpaidLabel = new QLabel(QStringLiteral("Без сохранения &зарплаты:"), group);
    // The letter after & in a label works as a shortcut only through a buddy: Alt with that letter
    // puts the focus into the list.
    unpaidLabel->setBuddy(m_unpaid);
    auto* excludedLabel = new QLabel(QStringLiteral("Не входит в с&таж:"), group);
    excludedLabel->setBuddy(m_excluded);
    grid->addWidget(unpaidLabel, 1, 0, 1, 3);
    grid->addWidget(excludedLabel, 1, 3, 1, 3);
    grid->addWidget(m_unpaid, 2, 0, 1, 3);
    grid->addWidget(m_excluded, 2, 3, 1, 3);
    // The captions, fields and lists take columns 0 to 5; the empty column 6 gets the spare width,
    // so the fields stay together at the left.
    grid->setColumnStretch(6, 1);
    return group;
}

QGroupBox* LeavePage::createBalanceGroup() {
    auto* group = newGroup("LeaveBalanceGroup", QStringLiteral("Остаток отпуска : "), this);
    m_until =
        newInput("LeaveUntil", QStringLiteral("Остаток на дату"),
                 QStringLiteral("Последний учитываемый день (пусто - сегодня)"), DateWidth, group);
    m_balance = newButton("LeaveBalance", QStringLiteral("&Остаток"), group);
    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("&На дату = "), m_until, 0, 0);
    grid->addWidget(m_balance, 0, 2);
    grid->setColumnStretch(3, 1);
    return group;
}

QGroupBox* LeavePage::createCompensationGroup() {
    auto* group = newGroup("LeaveCompensationGroup",
                           QStringLiteral("Компенсация при увольнении (ст. 127 ТК РФ) : "), this);
    m_dismissed =
        newInput("LeaveDismissed", QStringLiteral("Дата увольнения"),
                 QStringLiteral("День увольнения (последний рабочий день)"), DateWidth, group);
    // Read only when the compensation is calculated. Ticking it later leaves the shown report as
    // it was until the next calculation.
    m_reduction = new QCheckBox(QStringLiteral("По п. 2&8: ликвидация, сокращение…"), group);
    m_reduction->setObjectName(QStringLiteral("LeaveReduction"));
    m_reduction->setToolTip(QStringLiteral(
        "Ликвидация, сокращение штатов, призыв и другие причины п. 28 Правил: полный отпуск "
        "уже за 5,5 месяцев первого рабочего года"));
    m_compensation = newButton("LeaveCompensation", QStringLiteral("&Компенсация"), group);
    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("Дата &увольнения = "), m_dismissed, 0, 0);
    grid->addWidget(m_compensation, 0, 2);
    grid->addWidget(m_reduction, 1, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    return group;
}

// This group stands apart from the employee's: its calculation reads only the event date and its
// own list of excluded days.
QGroupBox* LeavePage::createAverageGroup() {
    auto* group = newGroup("AverageGroup",
                           QStringLiteral("Дни для среднего заработка (Положение № 922) : "), this);
    m_event = newInput("AverageEvent", QStringLiteral("Дата события"),
                       QStringLiteral("Начало отпуска, командировки и т.п.: расчетный период - 12 "
                                      "месяцев до месяца события"),
                       DateWidth, group);
    m_eventExcluded =
        newPeriodList("AverageExcluded",
                      QStringLiteral("Исключаемые дни: больничный, отпуск, командировка"), group);
    m_averageDays = newButton("AverageDays", QStringLiteral("Дни для с&реднего"), group);
    QGridLayout* grid = newGrid(group);
    addCaptioned(grid, QStringLiteral("&Событие = "), m_event, 0, 0);
    grid->addWidget(m_averageDays, 0, 2);
    auto* label = new QLabel(QStringLiteral("Исключаемые &дни:"), group);
    label->setBuddy(m_eventExcluded);
    grid->addWidget(label, 1, 0, 1, 3);
    grid->addWidget(m_eventExcluded, 2, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    return group;
}

// The inputs at the top: the employee across, then the balance and the compensation beside the
// days for average pay; the report fills the rest, with its buttons under it.
void LeavePage::layOut(QGroupBox* employee, QGroupBox* balance, QGroupBox* compensation,
                       QGroupBox* average) {
    // The inner layouts are made without a parent and get one when addLayout puts them into the
    // outer layout, which then owns them.
    auto* accounts = new QVBoxLayout;
    accounts->addWidget(balance);
    accounts->addWidget(compensation);
    accounts->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(accounts);
    middle->addWidget(average);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(employee);
    page->addLayout(middle);
    page->addWidget(m_report, 1);
    page->addLayout(buttons);

    // As on the screen: a button beside its field comes right after it.
    QWidget* order[] = {m_hired, m_annual,      m_used,          m_unpaid,       m_excluded,
                        m_until, m_balance,     m_dismissed,     m_compensation, m_reduction,
                        m_event, m_averageDays, m_eventExcluded, m_report,       m_print,
                        m_pdf,   m_copy};
    // Each call places the second widget right after the first in the focus chain, so the pairs
    // must run from front to back: 17 widgets, 16 calls. Without this the chain would follow the
    // order of creation, where, for example, m_eventExcluded comes before m_averageDays.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void LeavePage::connectControls() {
    connect(m_balance, &QPushButton::clicked, this, &LeavePage::calculateBalance);
    connect(m_compensation, &QPushButton::clicked, this, &LeavePage::calculateCompensation);
    connect(m_averageDays, &QPushButton::clicked, this, &LeavePage::calculateAverageDays);
    // Enter in a field of the employee or of a calculation runs that calculation; the employee's
    // fields serve the balance, the one asked for most.
    for (QLineEdit* field : {m_hired, m_annual, m_used, m_until})
        connect(field, &QLineEdit::returnPressed, this, &LeavePage::calculateBalance);
    connect(m_dismissed, &QLineEdit::returnPressed, this, &LeavePage::calculateCompensation);
    connect(m_event, &QLineEdit::returnPressed, this, &LeavePage::calculateAverageDays);
    // The job is built at the click from the report last shown, so fields edited since that
    // calculation do not affect what is printed or saved.
    connect(m_print, &QPushButton::clicked, this,
            [this] { printWithPreview(m_env, this, reportPrintJob()); });
    connect(m_pdf, &QPushButton::clicked, this,
            [this] { saveAsPdf(m_env, this, reportPrintJob(), QStringLiteral("отпуск.pdf")); });
    // Copies the report's text alone; the title and the time of calculation go only into the print
    // job.
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_report->toPlainText()); });
}

// Focus is set after the box call returns, so that the field ends up with it. A line edit also
// gets its text selected, so typing replaces it; a period list keeps its text unselected, since
// usually only one line of it needs correcting.
void LeavePage::refuse(QWidget* field, const std::string& cp1251Message) {
    m_env.prompter.showError(this, fromCp1251(cp1251Message));
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

// Reads the fields in a fixed order and stops at the first failure, so one click brings at most
// one box. The field passed in tells the calculations apart: m_until for the balance, m_dismissed
// for the compensation.
std::optional<WorkingYearsRequest> LeavePage::readRequest(QLineEdit* lastField) {
    WorkingYearsRequest request;
    const DateReading hired = ReadLabourDate(cp1251Of(m_hired));
    if (!hired.date) {
        refuse(m_hired, hired.message);
        return std::nullopt;
    }
    request.hired = *hired.date;
    // Blank means today for the balance only; a blank dismissal date goes on to ReadLabourDate
    // like any other text. Today comes from the environment, not from the system clock directly.
    if (lastField == m_until && m_until->text().trimmed().isEmpty()) {
        request.until = calDateOf(m_env.today());
    } else {
        const DateReading last = ReadLabourDate(cp1251Of(lastField));
        if (!last.date) {
            refuse(lastField, last.message);
            return std::nullopt;
        }
        request.until = *last.date;
    }
    const CountReading annual = ReadLabourCount(cp1251Of(m_annual), 1, MaxAnnualLeaveDays);
    if (!annual.count) {
        refuse(m_annual, annual.message);
        return std::nullopt;
    }
    request.annualDays = *annual.count;
    // A blank field skips the reading, so usedDays keeps the value a new request has.
    if (!m_used->text().trimmed().isEmpty()) {
        const CountReading used = ReadLabourCount(cp1251Of(m_used), 0, MaxLabourCount);
        if (!used.count) {
            refuse(m_used, used.message);
            return std::nullopt;
        }
        request.usedDays = *used.count;
    }
    // Failure is told by a non-empty message here, not by a missing value as with dates and
    // counts, because a list without periods is a valid answer. The periods variable is not const
    // so that its contents can be moved into the request.
    for (QPlainTextEdit* list : {m_unpaid, m_excluded}) {
        DatePeriodList periods = ReadDatePeriodList(toCp1251(list->toPlainText()));
        if (!periods.message.empty()) {
            refuse(list, periods.message);
            return std::nullopt;
        }
        (list == m_unpaid ? request.breaks.unpaid : request.breaks.excluded) =
            std::move(periods.periods);
    }
    return request;
}

// The field to correct after the rules refused a request that read: the last day when it is
// before the hiring, else the list of periods that holds one.
QWidget* LeavePage::failedField(const WorkingYearsRequest& request, QLineEdit* lastField) const {
    // The rules return only a message, so the field is worked out from the request. Hired
    // 10.03.2024 with a last day of 09.03.2024 points to the last day; equal dates do not.
    if (DateKey(request.until) < DateKey(request.hired))
        return lastField;
    return request.breaks.unpaid.empty() ? m_excluded : m_unpaid;
}

// Title, time and text are replaced together, so a printed page always matches its report. A
// refused calculation does not get here, and the previous report stays in view.
void LeavePage::showReport(const QString& title, const std::string& cp1251Report) {
    m_reportTitle = title;
    m_calculatedAt = calculationStamp();
    QString text = fromCp1251(cp1251Report);
    // One closing newline is dropped because reportPrintJob splits at newlines: "a\nb\n" would
    // give three lines, the last one empty, while "a\nb" gives two.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_report->setPlainText(text);
}

void LeavePage::calculateBalance() {
    const std::optional<WorkingYearsRequest> request = readRequest(m_until);
    if (!request)
        return;
    // Readable fields can still contradict each other, so the rules may refuse as well, and
    // failedField then picks where the focus goes.
    const LeaveBalanceOutcome outcome = FindLeaveBalance(*request);
    if (!outcome.balance) {
        refuse(failedField(*request, m_until), outcome.error);
        return;
    }
    showReport(QStringLiteral("Остаток отпуска"), LeaveBalanceReport(*request, *outcome.balance));
}

// Runs as calculateBalance does, but with the dismissal day as the last day and the check box
// choosing the reason that FindCompensation applies.
void LeavePage::calculateCompensation() {
    const std::optional<WorkingYearsRequest> request = readRequest(m_dismissed);
    if (!request)
        return;
    const CompensationOutcome outcome = FindCompensation(
        *request, m_reduction->isChecked() ? DismissalReason::Reduction : DismissalReason::General);
    if (!outcome.compensation) {
        refuse(failedField(*request, m_dismissed), outcome.error);
        return;
    }
    showReport(QStringLiteral("Компенсация отпуска при увольнении"),
               CompensationReport(*request, *outcome.compensation));
}

void LeavePage::calculateAverageDays() {
    const DateReading event = ReadLabourDate(cp1251Of(m_event));
    if (!event.date) {
        refuse(m_event, event.message);
        return;
    }
    const DatePeriodList excluded = ReadDatePeriodList(toCp1251(m_eventExcluded->toPlainText()));
    if (!excluded.message.empty()) {
        refuse(m_eventExcluded, excluded.message);
        return;
    }
    const AveragePayDaysOutcome outcome = FindAveragePayDays(*event.date, excluded.periods);
    if (!outcome.days) {
        // The period is the 12 months before the event's month, so an event in MinYear reaches
        // back into the year before it; the date is then the field to correct, otherwise the list.
        // The cast gives both branches one type, as the two widget classes do not convert to each
        // other.
        refuse(event.date->Year <= MinYear ? static_cast<QWidget*>(m_event) : m_eventExcluded,
               outcome.error);
        return;
    }
    showReport(QStringLiteral("Дни для среднего заработка"), AveragePayDaysReport(*outcome.days));
}

// Before the first calculation the title and time are empty, so the page's general title and the
// current time stand in, and the empty text splits into a single empty line. After a calculation
// the time is that of the calculation, not of the printing.
documents::PrintJob LeavePage::reportPrintJob() const {
    return printJob(m_reportTitle.isEmpty() ? QStringLiteral("Отпуска") : m_reportTitle,
                    m_calculatedAt.isEmpty() ? calculationStamp() : m_calculatedAt,
                    m_report->toPlainText().split(QLatin1Char('\n')), 0);
}

}  // namespace trimelan
