// LeavePage: the page «Отпуска» — the working years and the balance of leave (art. 121), the
// compensation of unused leave on dismissal (art. 127, п. 28 and 35 of the leave rules), and the
// days for average pay (Regulation 922). The employee's hiring, annual days, used days and the
// periods that shift the working year are typed once and serve the balance and the compensation;
// the periods are lists of one period a line. Each calculation has its button, and Enter in one
// of its fields runs it; a text that does not read gives a box and puts the focus back into it.
// The report goes into one read-only protocol in the fixed-pitch font, which prints, goes into a
// PDF and copies like the protocol of the Стаж page. The texts are those of trimelan-cli.
//
// Members and their objectName (the page is this program's own, so the names say the role):
//   m_hired, m_annual, m_used          LeaveHired, LeaveAnnual, LeaveUsed
//   m_unpaid, m_excluded               LeaveUnpaid, LeaveExcluded
//   m_until, m_balance                 LeaveUntil, LeaveBalance
//   m_dismissed, m_reduction           LeaveDismissed, LeaveReduction
//   m_compensation                     LeaveCompensation
//   m_event, m_eventExcluded           AverageEvent, AverageExcluded
//   m_averageDays                      AverageDays
//   m_report                           LeaveReport
//   m_print, m_pdf, m_copy             LeavePrint, LeavePdf, LeaveCopy
#pragma once

#include "documents/print_layout.h"
#include "labour/working_years.h"
#include "ui/environment.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trimelan {

class LeavePage : public QWidget {
    Q_OBJECT

public:
    explicit LeavePage(Environment& env, QWidget* parent = nullptr);

    void calculateBalance();
    void calculateCompensation();
    void calculateAverageDays();

    // What «Печать…» and «Сохранить в PDF…» put on pages: the last report under its title.
    documents::PrintJob reportPrintJob() const;

private:
    QGroupBox* createEmployeeGroup();
    QGroupBox* createBalanceGroup();
    QGroupBox* createCompensationGroup();
    QGroupBox* createAverageGroup();
    void layOut(QGroupBox* employee, QGroupBox* balance, QGroupBox* compensation,
                QGroupBox* average);
    void connectControls();

    // The employee's part of a request, with `last` as its last day; nullopt after a box.
    std::optional<WorkingYearsRequest> readRequest(QLineEdit* lastField);
    QWidget* failedField(const WorkingYearsRequest& request, QLineEdit* lastField) const;
    void refuse(QWidget* field, const std::string& cp1251Message);
    void showReport(const QString& title, const std::string& cp1251Report);

    Environment& m_env;
    QString m_reportTitle;
    QString m_calculatedAt;

    QLineEdit* m_hired = nullptr;
    QLineEdit* m_annual = nullptr;
    QLineEdit* m_used = nullptr;
    QPlainTextEdit* m_unpaid = nullptr;
    QPlainTextEdit* m_excluded = nullptr;
    QLineEdit* m_until = nullptr;
    QPushButton* m_balance = nullptr;
    QLineEdit* m_dismissed = nullptr;
    QCheckBox* m_reduction = nullptr;
    QPushButton* m_compensation = nullptr;
    QLineEdit* m_event = nullptr;
    QPlainTextEdit* m_eventExcluded = nullptr;
    QPushButton* m_averageDays = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_copy = nullptr;
};

}  // namespace trimelan
