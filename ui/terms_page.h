// TermsPage: the page «Сроки» — the end of a term by article 14 of the Labour Code (from an
// event, from its first day, a deadline before a date, or a probation by article 70 with its
// absences), a leave (by article 120, in calendar days, or child care to 1,5 or 3 years), the
// days of leave earned by months worked, and the hours norm of a period. Each has its inputs, a
// button and read-only result fields; Enter in an input runs its calculation, and a text that
// does not read gives a box and puts the focus back into that input.
//
// Terms and leaves count over the window's holiday calendar (the production calendar of the data
// folder); the page only asks it for counted days and writes nothing.
//
// Members and their objectName (the page is this program's own, so the names say the role):
//   m_termForm, m_termDateCaption               TermForm, TermDateCaption
//   m_termAbsences (shown for a probation)      TermAbsences
//   m_termEvent, m_termCount, m_termUnit        TermEvent, TermCount, TermUnit
//   m_termWorking, m_termMove                   TermWorkingDays, TermMove
//   m_termRule, m_termSkipHolidays              TermRule, TermSkipHolidays
//   m_termCalculate, m_termEnd, m_termMoved     TermCalculate, TermEnd, TermMoved
//   m_leaveStart, m_leaveDays, m_leaveCalculate LeaveStart, LeaveDays, LeaveCalculate
//   m_leaveLast, m_leaveBack                    LeaveLast, LeaveBack
//   m_leaveKind, m_leaveStartCaption            LeaveKind, LeaveStartCaption
//   m_earnedFrom, m_earnedTo, m_earnedAnnual    EarnedFrom, EarnedTo, EarnedAnnual
//   m_earnedCalculate, m_earnedMonths, m_earned EarnedCalculate, EarnedMonths, EarnedDays
//   m_normFrom, m_normTo, m_normHours           NormFrom, NormTo, NormHours
//   m_normAbsences, m_normCalculate             NormAbsences, NormCalculate
//   m_normDays, m_normShortened                 NormDays, NormShortened
//   m_normHoursResult, m_normLeft               NormHoursResult, NormLeft
#pragma once

#include "labour/term.h"
#include "ui/environment.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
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
    void calculateNorm();

signals:
    // A remark on the answer for the window's status line, such as «Для 2031 года праздники не
    // заданы»; empty when the answer has none, so that an earlier remark goes.
    void noticeShown(const QString& text);

private:
    QGroupBox* createTermGroup();
    QGroupBox* createLeaveGroup();
    QGroupBox* createEarnedGroup();
    QGroupBox* createNormGroup();
    void layOut(QGroupBox* term, QGroupBox* leave, QGroupBox* earned, QGroupBox* norm);
    // The term's form chosen: the date's caption, the absences, the move's default.
    void termFormChanged(int index);
    // The leave's kind chosen: the first field's caption, the days.
    void leaveKindChanged(int index);
    void calculateProbation(CalDate start, std::int32_t count);
    void connectControls();

    // Shows the message in a box and gives the field the focus; the results stay cleared.
    void refuse(QLineEdit* field, const std::string& cp1251Message);
    void showLabourError(QLineEdit* field, const LabourError& error);
    // Names the years that the calculation's walks found without holidays, if any.
    void showYearsWithoutHolidays(const HolidayWorkCalendar& calendar);

    Environment& m_env;
    nvCalendar& m_calendar;

    QComboBox* m_termForm = nullptr;
    int m_termFormShown = 0;  // the form the page was last set up for
    QLabel* m_termDateCaption = nullptr;
    QLabel* m_termAbsencesCaption = nullptr;
    QLineEdit* m_termAbsences = nullptr;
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

    QComboBox* m_leaveKind = nullptr;
    QLabel* m_leaveStartCaption = nullptr;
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

    QLineEdit* m_normFrom = nullptr;
    QLineEdit* m_normTo = nullptr;
    QLineEdit* m_normHours = nullptr;
    QLineEdit* m_normAbsences = nullptr;
    QPushButton* m_normCalculate = nullptr;
    QLineEdit* m_normDays = nullptr;
    QLineEdit* m_normShortened = nullptr;
    QLineEdit* m_normHoursResult = nullptr;
    QLineEdit* m_normLeft = nullptr;
};

}  // namespace trimelan
