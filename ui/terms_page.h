// TermsPage: the page «Сроки» — the end of a term by article 14 of the Labour Code, the days of
// a leave by article 120, and the days of leave earned by months worked. Each of the three has
// its inputs, a button and read-only result fields; Enter in an input runs its calculation, and
// a text that does not read gives a box and puts the focus back into that input.
//
// Terms and leaves count over the window's holiday calendar (the production calendar of the data
// folder); the page only asks it for counted days and writes nothing.
//
// Members and their objectName (the page is this program's own, so the names say the role):
//   m_termEvent, m_termCount, m_termUnit        TermEvent, TermCount, TermUnit
//   m_termWorking, m_termMove                   TermWorkingDays, TermMove
//   m_termRule, m_termSkipHolidays              TermRule, TermSkipHolidays
//   m_termCalculate, m_termEnd, m_termMoved     TermCalculate, TermEnd, TermMoved
//   m_leaveStart, m_leaveDays, m_leaveCalculate LeaveStart, LeaveDays, LeaveCalculate
//   m_leaveLast, m_leaveBack                    LeaveLast, LeaveBack
//   m_earnedFrom, m_earnedTo, m_earnedAnnual    EarnedFrom, EarnedTo, EarnedAnnual
//   m_earnedCalculate, m_earnedMonths, m_earned EarnedCalculate, EarnedMonths, EarnedDays
#pragma once

#include "labour/term.h"
#include "ui/environment.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace trimelan {

class HolidayWorkCalendar;
class nvCalendar;

class TermsPage : public QWidget {
    Q_OBJECT

public:
    TermsPage(Environment& env, nvCalendar& calendar, QWidget* parent = nullptr);

    void calculateTerm();
    void calculateLeave();
    void calculateEarnedLeave();

signals:
    // A remark on the answer for the window's status line, such as «Для 2031 года праздники не
    // заданы»; empty when the answer has none, so that an earlier remark goes.
    void noticeShown(const QString& text);

private:
    QGroupBox* createTermGroup();
    QGroupBox* createLeaveGroup();
    QGroupBox* createEarnedGroup();
    void layOut(QGroupBox* term, QGroupBox* leave, QGroupBox* earned);
    void connectControls();

    // Shows the message in a box and gives the field the focus; the results stay cleared.
    void refuse(QLineEdit* field, const std::string& cp1251Message);
    void showLabourError(QLineEdit* field, const LabourError& error);
    // Names the years that the calculation's walks found without holidays, if any.
    void showYearsWithoutHolidays(const HolidayWorkCalendar& calendar);

    Environment& m_env;
    nvCalendar& m_calendar;

    QLineEdit* m_termEvent = nullptr;
    QLineEdit* m_termCount = nullptr;
    QComboBox* m_termUnit = nullptr;
    QCheckBox* m_termWorking = nullptr;
    QCheckBox* m_termMove = nullptr;
    QComboBox* m_termRule = nullptr;
    QCheckBox* m_termSkipHolidays = nullptr;
    QPushButton* m_termCalculate = nullptr;
    QLineEdit* m_termEnd = nullptr;
    QLineEdit* m_termMoved = nullptr;

    QLineEdit* m_leaveStart = nullptr;
    QLineEdit* m_leaveDays = nullptr;
    QPushButton* m_leaveCalculate = nullptr;
    QLineEdit* m_leaveLast = nullptr;
    QLineEdit* m_leaveBack = nullptr;

    QLineEdit* m_earnedFrom = nullptr;
    QLineEdit* m_earnedTo = nullptr;
    QLineEdit* m_earnedAnnual = nullptr;
    QPushButton* m_earnedCalculate = nullptr;
    QLineEdit* m_earnedMonths = nullptr;
    QLineEdit* m_earned = nullptr;
};

}  // namespace trimelan
