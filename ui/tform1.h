// The main window `TForm1`: the status line, the tabbed notebook TN1 with its four pages, the
// bottom strip, the window's pop-up menu and short cuts, the start-up step, the Calculate command
// with its hand-over to the batch, and the close that saves the settings. It owns the one holiday
// calendar nvCalendar1 that the Holidays page shows and the calculator counts with, and the
// results dialog and the About box.
//
// Short cuts: F3 (N1, the Calculate command) works on every page; Enter (N6, the period entry)
// only while the length-of-service page is shown, wherever the focus is, the protocol memo
// included; F5 belongs to the two date fields, F7/F8/F2 to the holiday calendar.
#pragma once

#include "holidays/nv_calendar.h"
#include "toolkit/file_io.h"
#include "ui/environment.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTimer;

namespace trimelan {

class CalculationsPage;
class CalendarPage;
class HolidaysPage;
class ServicePage;
class TAboutBox;
class TDlgListCalc;

class TForm1 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(Environment& env, QWidget* parent = nullptr);
    ~TForm1() override;

    // The first activation's calculation and the start-up step have both run.
    bool startedUp() const { return m_startedUp; }

    nvCalendar& calendar() { return *nvCalendar1; }
    CalculationsPage* calculationsPage() const { return m_calculations; }
    TDlgListCalc* resultsDialog() const { return DlgListCalc; }
    TAboutBox* aboutBox() const { return AboutBox; }
    QTabWidget* notebook() const { return TN1; }

public slots:
    void BitBtn3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void TN1Change(int index);
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void StartupStep();
    void firstActivation();
    void writeStatusLine();
    void runBatch();
    void N6Click();

    Environment& m_env;
    std::unique_ptr<nvCalendar> nvCalendar1;
    // The lines of the batch file while the batch runs.
    Lines BufList;
    bool m_activated = false;
    bool m_startedUp = false;
    bool m_closing = false;

    QLabel* Label20;
    QTabWidget* TN1;
    CalculationsPage* m_calculations;
    CalendarPage* m_calendarPage;
    HolidaysPage* m_holidaysPage;
    ServicePage* m_servicePage;
    QPushButton* BitBtn2;
    QLabel* Label10;
    QPushButton* BitBtn1;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N6;
    QShortcut* m_f3;
    QShortcut* m_return;
    QShortcut* m_enter;
    QTimer* Timer1;
    TAboutBox* AboutBox;
    TDlgListCalc* DlgListCalc;
};

// The calendar date of a QDate (an invalid QDate gives an invalid CalDate).
CalDate calDate(const QDate& date);

}  // namespace trimelan
