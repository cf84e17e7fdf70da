// HolidaysPage: the page "Праздники", where the clerk keeps the public holidays. It shows the
// holiday calendar nvCalendar1 for one month, the spin edits SEDay, SEMonth and SEYear that move
// it, the date in words (Edit3) and its weekday (Label11), the statistics of the shown month
// (Edit4..Edit10, then the production calendar's rows and hours norms) and the two buttons that
// copy the date into the calculator's Date1 and Date2. F7 and F8 on the calendar mark and unmark
// the selected day, Shift+F7, F9 and F6 mark it a transferred day off, a worked Saturday or
// Sunday and a shortened day, each saving the year's file at once; F2 shows today. A day that
// cannot take a kind is refused with a box saying why. A holiday file that cannot be read or
// written is reported in an error box naming the file and the reason, and the page goes on working
// with what it has.
//
// The calendar belongs to the main window and must outlive the page.
//
// Members and the names their widgets carry as objectName:
//   m_dateInWords                          Edit3
//   m_daySpin, m_monthSpin, m_yearSpin     SEDay, SEMonth, SEYear
//   m_weekday                              Label11
//   m_calendarWidget                       nvCalendar1
//   m_statisticsGroup                      GroupBox3
//   m_statistics[row].caption              Label12..Label16, Label18, Label19
//   m_byKindHeading                        Label17 ("Из них :")
//   m_statistics[row].value                Edit4..Edit10
//   m_calendarRows[row].caption, .value    LabelWorkedWeekendDays, LabelTransferredDays,
//                                          LabelShortenedDays, LabelNorm40, LabelNorm36,
//                                          LabelNorm24; EditWorkedWeekendDays ... EditNorm24
//   m_transferGroup, m_toDate1, m_toDate2  GroupBox4, Button3, Button4
// and the page's own additions, named for their role:
//   m_dayCaption, m_monthCaption,          DayCaption, MonthCaption, YearCaption (Alt and their
//   m_yearCaption                          letter to the spin edits)
//   m_dayInWords                           DayInWords (the selected day and its kind in words)
//   m_legend                               CalendarLegend
#pragma once

#include "holidays/nv_calendar.h"
#include "ui/day_look.h"
#include "ui/environment.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace trimelan {

class CalendarLegend;
class nvCalendarWidget;

class HolidaysPage : public QWidget {
    Q_OBJECT

public:
    HolidaysPage(Environment& env, nvCalendar& calendar, QWidget* parent = nullptr);
    ~HolidaysPage() override;

    // The start-up step's part for this page: the heading «Из них :» turns bold, the calendar
    // gets the program's directory and today's date, an unreadable year is reported, then the
    // whole page is filled from the calendar.
    void startup();

    // While off, the spin edits do not move the calendar. Off until start-up has finished.
    void setSpinSyncOn(bool on) { m_spinSyncOn = on; }
    bool spinSyncOn() const { return m_spinSyncOn; }

    nvCalendarWidget* calendarWidget() const { return m_calendarWidget; }

signals:
    void transferToDate1(const QString& dateText);
    void transferToDate2(const QString& dateText);
    // For the window's status line: «Для 2028 года праздники не заданы» when the shown year
    // has neither a file nor a shipped calendar, and an empty text when a later year has one.
    void noticeShown(const QString& text);

private:
    // The statistics rows in the order of MonthStatistics.
    enum StatisticsRowIndex : std::size_t {
        WorkingDaysRow,
        SaturdaysRow,
        SundaysRow,
        HolidaysRow,
        HolidaysOnWeekdaysRow,  // the first under the heading "Из них :"
        HolidaysOnSaturdaysRow,
        HolidaysOnSundaysRow,
        StatisticsRowCount
    };
    struct StatisticsRowWidgets {
        QLabel* caption = nullptr;
        QLineEdit* value = nullptr;
    };

    void createDateControls();
    void createStatistics();
    void createTransfer();
    void layOut();
    void connectControls();
    void nvCalendar1Change();
    void SEDayChange(const QString& text);
    void SEMonthChange(const QString& text);
    void SEYearChange(const QString& text);
    void N2Click();
    void N3Click();
    void N5Click();
    // The production calendar's kinds on the selected day: refused with a box when the day
    // cannot take it, else marked and saved.
    void markKind(DayKind kind, bool (nvCalendar::*mark)(std::uint16_t));
    // N8: the shown year's marks from the shipped production calendar, after a question when
    // they would replace marks the year has.
    void N8Click();
    // A production calendar's XML file into its year; the page then shows that year.
    void importCalendarClick();
    // After the year's file was replaced behind the calendar's back: load and show it again.
    void reloadYear();
    void Button3Click();
    void Button4Click();

    // A mark of the selected day, kept for undo when it changed the day.
    void markSelectedDay(const std::function<void()>& mark);
    // Ctrl+Z and Ctrl+Shift+Z: the day's marks before or after the change, saved as every
    // mark is.
    void undoMark();
    void redoMark();
    void setDayMarks(CalDate date, const DayMarks& marks);
    void updateUndoActions();
    void showDayInWords();

    void showDateTexts();
    void setSpinEdits();
    void ShowMonthStatistics();
    // Says once whether the shown year is without holidays (noticeShown).
    void noticeYearWithoutHolidays();
    void saveAfterMarking();
    void changeMonthOrYear(QSpinBox* spinEdit, const QString& text, bool year);
    // Boxes about files the calendar read or wrote on its own wait until it has finished.
    void reportFileErrorLater(const QString& text);
    void showPendingFileErrors();
    QString shortDateText() const;

    Environment& m_env;
    nvCalendar& m_calendar;
    bool m_spinSyncOn = false;
    QStringList m_pendingFileErrors;
    struct MarkChange {
        CalDate date;
        DayMarks before;
        DayMarks after;
    };
    std::vector<MarkChange> m_undoMarks;
    std::vector<MarkChange> m_redoMarks;

    QLineEdit* m_dateInWords = nullptr;
    QSpinBox* m_daySpin = nullptr;
    QSpinBox* m_monthSpin = nullptr;
    QSpinBox* m_yearSpin = nullptr;
    QLabel* m_weekday = nullptr;
    QLabel* m_dayCaption = nullptr;
    QLabel* m_monthCaption = nullptr;
    QLabel* m_yearCaption = nullptr;
    nvCalendarWidget* m_calendarWidget = nullptr;
    QLabel* m_dayInWords = nullptr;
    CalendarLegend* m_legend = nullptr;
    QGroupBox* m_statisticsGroup = nullptr;
    QLabel* m_byKindHeading = nullptr;
    QGroupBox* m_transferGroup = nullptr;
    std::array<StatisticsRowWidgets, StatisticsRowCount> m_statistics{};
    // The rows of ProductionCalendarStatistics, in its order.
    std::array<StatisticsRowWidgets, 6> m_calendarRows{};
    QPushButton* m_toDate1 = nullptr;
    QPushButton* m_toDate2 = nullptr;
    // The year the status line was last told has no holidays; 0 for none.
    std::uint16_t m_noticedYear = 0;
};

}  // namespace trimelan
