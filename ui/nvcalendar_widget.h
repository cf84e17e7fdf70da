// nvCalendarWidget: the widget that shows an nvCalendar on the Holidays page. The calendar holds
// the date, the grid and the holidays and decides every cell's colours; the widget paints the
// 7 x 7 grid from that rule and forwards the clerk's input: a click on a day selects it, the
// arrow keys move the day within the month, PageUp and PageDown step the month. It carries the
// pop-up menu PopupMenu3, whose short cuts (F7, F8, Shift+F7, F9, F6, F2) work only while the
// widget has the focus; the page connects the menu's actions to what they do. Each kind of day
// carries its mark beside its colour (day_look.h), the colours are made readable, and the tool
// tip of a day says what kind it is.
//
// The calendar must outlive the widget.
//
// Members and the names their widgets carry as objectName:
//   m_menu                          PopupMenu3
//   m_markHoliday, m_unmarkHoliday  N2, N3
//   m_markTransferred               MarkTransferredDay
//   m_markWorked, m_markShortened   MarkWorkedDay, MarkShortenedDay
//   m_goToToday, m_defaultHolidays  N5, N8
//   m_importCalendar                ImportCalendar
//   m_undoMark, m_redoMark          UndoMark, RedoMark
#pragma once

#include "holidays/nv_calendar.h"
#include "ui/day_look.h"

#include <QColor>
#include <QFrame>

class QAction;
class QMenu;

namespace trimelan {

class nvCalendarWidget : public QFrame {
    Q_OBJECT

public:
    explicit nvCalendarWidget(nvCalendar& calendar, QWidget* parent = nullptr);
    ~nvCalendarWidget() override;

    nvCalendar& calendar() const { return m_calendar; }

    QMenu* PopupMenu3() const { return m_menu; }
    QAction* N2() const { return m_markHoliday; }    // "Праздник", F7
    QAction* N3() const { return m_unmarkHoliday; }  // "Не праздник", F8
    QAction* markTransferredAction() const { return m_markTransferred; }  // Shift+F7
    QAction* markWorkedAction() const { return m_markWorked; }            // F9
    QAction* markShortenedAction() const { return m_markShortened; }      // F6
    QAction* N5() const { return m_goToToday; }  // "Перейти на \"Сегодня\"", F2
    // The shown year from the shipped production calendar.
    QAction* N8() const { return m_defaultHolidays; }
    // "Импорт производственного календаря…": a calendar's XML file into its year.
    QAction* importCalendarAction() const { return m_importCalendar; }
    // The last mark undone and done again: Ctrl+Z, Ctrl+Shift+Z.
    QAction* undoMarkAction() const { return m_undoMark; }
    QAction* redoMarkAction() const { return m_redoMark; }

    // The rectangle of a grid cell (column 0..6, row 0..6; row 0 holds the weekday names).
    QRect cellRect(int column, int row) const;

    // A colour number of the calendar's properties (blue, green, red bytes high to low).
    static QColor colorOf(ColorNumber color);

    // The colours and marks a cell is painted with, readable (day_look.h).
    DayLook cellLook(int column, int row) const;
    // The marks of a day of the shown month.
    DayMarks marksOf(std::uint16_t day) const;
    // A day of the shown month in words: «Пт 01.05.2026 — праздник».
    QString dayInWords(std::uint16_t day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize cellSize(int padding) const;
    void announceSelectedDay();
    void moveDay(int step);

    nvCalendar& m_calendar;
    QMenu* m_menu = nullptr;
    QAction* m_markHoliday = nullptr;
    QAction* m_unmarkHoliday = nullptr;
    QAction* m_markTransferred = nullptr;
    QAction* m_markWorked = nullptr;
    QAction* m_markShortened = nullptr;
    QAction* m_goToToday = nullptr;
    QAction* m_defaultHolidays = nullptr;
    QAction* m_importCalendar = nullptr;
    QAction* m_undoMark = nullptr;
    QAction* m_redoMark = nullptr;
};

}  // namespace trimelan
