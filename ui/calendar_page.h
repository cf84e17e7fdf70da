// CalendarPage: the page "Календарь", a plain month calendar (MonCal1) for looking dates up. Its
// buttons set the calendar to today or to the calculator's Date1 or Date2, and copy its date into
// Date1 or Date2. It knows nothing of holidays; a click on the author's birthday greets the clerk.
//
// Members and the names their widgets carry as objectName:
//   m_calendar                             MonCal1
//   m_setCaption                           Label8
//   m_showToday, m_showDate1, m_showDate2  BitBtn4, BitBtn5, BitBtn6
//   m_transferGroup, m_toDate1, m_toDate2  GroupBox2, Button1, Button2
#pragma once

#include "ui/environment.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QPushButton;

namespace trimelan {

class CalendarPage : public QWidget {
    Q_OBJECT

public:
    // date1Text and date2Text give the current texts of the calculator's Date1 and Date2 fields.
    CalendarPage(Environment& env, std::function<QString()> date1Text,
                 std::function<QString()> date2Text, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }

public slots:
    // The "Сегодня" button: the calendar shows today.
    void setToday();

signals:
    void transferToDate1(const QString& dateText);
    void transferToDate2(const QString& dateText);

private:
    void createCalendar();
    void createButtons();
    void layOut();
    void connectControls();
    void BitBtn5Click();
    void BitBtn6Click();
    void Button1Click();
    void Button2Click();
    void MonCal1Click(const QDate& date);
    // Moves the calendar to the date the text names, or shows the error box for that field.
    void showFieldDate(const QString& text, const QString& fieldName);

    Environment& m_env;
    std::function<QString()> m_date1Text;
    std::function<QString()> m_date2Text;

    QCalendarWidget* m_calendar = nullptr;
    QGroupBox* m_transferGroup = nullptr;
    QPushButton* m_toDate1 = nullptr;
    QPushButton* m_toDate2 = nullptr;
    QLabel* m_setCaption = nullptr;
    QPushButton* m_showToday = nullptr;
    QPushButton* m_showDate1 = nullptr;
    QPushButton* m_showDate2 = nullptr;
};

}  // namespace trimelan
