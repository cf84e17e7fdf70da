/*
 * Draws a month as a 7 x 7 grid and turns mouse and keyboard input into calls on the calendar,
 * which owns the date. Input handlers change the calendar and paint nothing themselves; its
 * OnRepaint callback schedules the repaint and tells a screen reader about the selected day.
 * Painting, hit testing, tool tips and accessibility share cellRect for geometry and DayAtCell for
 * the day in a cell, so they agree on what lies where. The menu's actions are created here but not
 * connected to any work.
 */
#include "ui/nvcalendar_widget.h"

#include "ui/edge.h"
#include "ui/nvcalendar_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace trimelan {

namespace {

constexpr int GridSize = 7;  // columns and rows, the weekday names in row 0

// The action goes to both owner and menu: the menu shows it, and the owner makes its key work
// while the menu is closed. The owner is also its parent and deletes it.
QAction* addMenuAction(QWidget* owner, QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The keys mark days only while the calendar has the focus, not in the rest of the window.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    menu->addAction(action);
    return action;
}

}  // namespace

nvCalendarWidget::nvCalendarWidget(nvCalendar& calendar, QWidget* parent)
    : QFrame(parent), m_calendar(calendar) {
    setObjectName(QStringLiteral("nvCalendar1"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu3"));
    m_markHoliday = addMenuAction(this, m_menu, "N2", QStringLiteral("Праздник"), Qt::Key_F7);
    m_unmarkHoliday = addMenuAction(this, m_menu, "N3", QStringLiteral("Не праздник"), Qt::Key_F8);
    // The days of the production calendar beside the holidays; "Не праздник" clears them too.
    m_markTransferred =
        addMenuAction(this, m_menu, "MarkTransferredDay", QStringLiteral("Перенесенный выходной"),
                      QKeySequence(Qt::SHIFT | Qt::Key_F7));
    m_markWorked = addMenuAction(this, m_menu, "MarkWorkedDay",
                                 QStringLiteral("Рабочий день (суббота, воскресенье)"), Qt::Key_F9);
    m_markShortened = addMenuAction(this, m_menu, "MarkShortenedDay",
                                    QStringLiteral("Сокращенный день (на час короче)"), Qt::Key_F6);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    m_goToToday =
        addMenuAction(this, m_menu, "N5", QStringLiteral("Перейти на \"Сегодня\""), Qt::Key_F2);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N7"));
    m_defaultHolidays = addMenuAction(
        this, m_menu, "N8", QStringLiteral("\"Создать\" Праздники по умолчанию за текущий Год"),
        QKeySequence());
    m_importCalendar =
        addMenuAction(this, m_menu, "ImportCalendar",
                      QStringLiteral("Импорт производственного календаря…"), QKeySequence());
    m_menu->addSeparator();
    m_undoMark = addMenuAction(this, m_menu, "UndoMark", QStringLiteral("Отменить отметку"),
                               QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoMark = addMenuAction(this, m_menu, "RedoMark", QStringLiteral("Вернуть отметку"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Both start disabled, and nothing in this class enables them later; that is left to whoever
    // handles the actions.
    m_undoMark->setEnabled(false);
    m_redoMark->setEnabled(false);

    installCalendarAccessibility();
    // The callback captures this, so the destructor has to clear it: the calendar lives longer
    // than the widget and would otherwise call into a destroyed object.
    m_calendar.OnRepaint = [this] {
        update();
        announceSelectedDay();
    };
}

// A screen reader follows the selected day while the grid has the focus.
void nvCalendarWidget::announceSelectedDay() {
    // Without the isActive() test, each change of day would build accessibility objects even when
    // no assistive tool is listening.
    if (!hasFocus() || !QAccessible::isActive())
        return;
    // The static_cast relies on the factory that the constructor installed, which answers for this
    // class with an nvCalendarAccessible.
    auto* table = static_cast<nvCalendarAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (QAccessibleInterface* cell = table ? table->selectedCell() : nullptr) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

nvCalendarWidget::~nvCalendarWidget() {
    m_calendar.OnRepaint = nullptr;
}

QColor nvCalendarWidget::colorOf(ColorNumber color) {
    // Red is the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33, the reverse of
    // the usual web order.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QRect nvCalendarWidget::cellRect(int column, int row) const {
    // The cells share the whole area; the spare pixels go to the later columns and rows.
    const QRect area = contentsRect();
    // Multiplying before dividing spreads the remainder. In an area 100 wide starting at 0, column
    // 3 runs from 300 / 7 = 42 up to 400 / 7 = 57, so it is 15 wide, while column 0 is 14.
    // Dividing first would leave 2 pixels unused at the edge.
    const int left = area.left() + area.width() * column / GridSize;
    const int right = area.left() + area.width() * (column + 1) / GridSize;
    const int top = area.top() + area.height() * row / GridSize;
    const int bottom = area.top() + area.height() * (row + 1) / GridSize;
    // A QRect made from two points includes both, so 1 is taken off; each cell then ends just
    // before the next begins, and a point falls in one cell at most.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

namespace {

QFont badgeFont(const QFont& font) {
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.8);
    small.setBold(true);
    return small;
}

// Lets a kind of day follow the date in the middle of a phrase; the test is needed because an
// empty string has no text[0].
QString lowerFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

}  // namespace

// The width fits the widest of "88" and the weekday names. Padding counts sideways only where it
// exceeds the badge: with text 20, padding 8 and badge 14 the cell is 20 + 2 * 14 = 48 wide. The
// height takes the padding once.
QSize nvCalendarWidget::cellSize(int padding) const {
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(QStringLiteral("88"));
    for (int column = 0; column < GridSize; ++column)
        width =
            std::max(width, metrics.horizontalAdvance(fromCp1251(m_calendar.CellText(column, 0))));
    // A shortened day's "-1" badge beside the number, on either side so that it stays centred.
    const int badge = QFontMetrics(badgeFont(font())).horizontalAdvance(QStringLiteral("-1")) + 6;
    return QSize(width + 2 * std::max(padding, badge), metrics.height() + padding);
}

QSize nvCalendarWidget::sizeHint() const {
    const QSize cell = cellSize(8);
    // The frame is added on both sides because cellRect divides only the area inside it.
    return QSize(cell.width() * GridSize, cell.height() * GridSize) +
           QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize nvCalendarWidget::minimumSizeHint() const {
    const QSize cell = cellSize(3);
    return QSize(cell.width() * GridSize, cell.height() * GridSize) +
           QSize(2 * frameWidth(), 2 * frameWidth());
}

DayMarks nvCalendarWidget::marksOf(std::uint16_t day) const {
    const MonthDays& days = m_calendar.LoadedMonthDays();
    // Bit n of a mask stands for day n, so day 4 is tested with 0x10 and bit 0 belongs to no day.
    const auto has = [day](std::uint32_t mask) { return ((mask >> day) & 1u) != 0; };
    DayMarks marks;
    // A transferred day off has its bit in both masks and is marked as transferred, not as a
    // holiday. A transferred bit without the off bit gives neither mark.
    marks.transferred = has(days.off & days.transferred);
    marks.holiday = has(days.off) && !marks.transferred;
    marks.worked = has(days.worked);
    marks.shortened = has(days.shortened);
    return marks;
}

DayLook nvCalendarWidget::cellLook(int column, int row) const {
    const QPalette& colors = palette();
    const std::optional<std::uint16_t> day = m_calendar.DayAtCell(column, row);
    CellState state;
    state.fixed = row == 0;
    state.selected = day && *day == m_calendar.Day();
    state.focused = state.selected && hasFocus();
    const CellStyle rule = m_calendar.DrawCellStyle(column, row, state);
    DayLook look;
    // The calendar's own colours win. Where it asks for the base look, the palette decides, so the
    // grid follows the desktop theme; the header is tested before the selection.
    if (!rule.asBase) {
        look.background = colorOf(rule.background);
        look.text = colorOf(rule.text);
    } else if (state.fixed) {
        look.background = colors.color(QPalette::Button);
        look.text = colors.color(QPalette::ButtonText);
    } else if (state.selected) {
        look.background = colors.color(QPalette::Highlight);
        look.text = colors.color(QPalette::HighlightedText);
    } else {
        look.background = colors.color(QPalette::Base);
        look.text = colors.color(QPalette::Text);
    }
    // The marks are filled in before readable(), which receives the whole look and returns the one
    // to paint.
    if (day)
        look.marks = marksOf(*day);
    return readable(look);
}

QString nvCalendarWidget::dayInWords(std::uint16_t day) const {
    const auto [column, row] = m_calendar.CellOfDay(day);
    if (column < 0)
        return {};
    QString kind = lowerFirst(fromCp1251(m_calendar.DayKindText(day)));
    // The weekday decides only when the calendar has no kind of its own for the day. ISO weekdays
    // run from Monday = 1, so Saturday 02.05.2026 gives 6 and counts as a day off.
    if (kind.isEmpty()) {
        const std::int32_t weekday = WeekdayIso(day, m_calendar.Month(), m_calendar.Year());
        kind = weekday >= 6 ? QStringLiteral("выходной") : QStringLiteral("рабочий день");
    }
    const QDate date(m_calendar.Year(), m_calendar.Month(), day);
    return fromCp1251(m_calendar.CellText(column, 0)) + QLatin1Char(' ') +
           date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — ") + kind;
}

void nvCalendarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    const std::optional<std::uint16_t> selected = m_calendar.Day();
    for (int row = 0; row < GridSize; ++row) {
        for (int column = 0; column < GridSize; ++column) {
            const QRect cell = cellRect(column, row);
            const DayLook look = cellLook(column, row);
            paintDay(painter, cell, look, fromCp1251(m_calendar.CellText(column, row)), font());
            const std::optional<std::uint16_t> day = m_calendar.DayAtCell(column, row);
            // Both sides are optionals; the test on day keeps the rectangle off blank cells.
            if (hasFocus() && row > 0 && day && day == selected) {
                QStyleOptionFocusRect option;
                option.initFrom(this);
                option.rect = cell.adjusted(1, 1, -1, -1);
                option.backgroundColor = look.background;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
            }
        }
    }
    // Grid lines between the cells, as a grid calendar has them.
    painter.setPen(colors.color(QPalette::Mid));
    // The lines come after all the cells because they lie on the last pixel of the cell before,
    // which that cell's background would cover. Starting at 1 leaves the outer edge to the frame.
    for (int index = 1; index < GridSize; ++index) {
        const QRect column = cellRect(index, 0);
        painter.drawLine(column.left() - 1, contentsRect().top(), column.left() - 1,
                         contentsRect().bottom());
        const QRect row = cellRect(0, index);
        painter.drawLine(contentsRect().left(), row.top() - 1, contentsRect().right(),
                         row.top() - 1);
    }
    drawFrame(&painter);
}

bool nvCalendarWidget::event(QEvent* event) {
    // Only tool tip requests are handled here; everything else, including paint, mouse and key
    // events, must reach QFrame::event to be sent on to its handler.
    if (event->type() != QEvent::ToolTip)
        return QFrame::event(event);
    const QPoint point = static_cast<QHelpEvent*>(event)->pos();
    for (int row = 1; row < GridSize; ++row) {
        for (int column = 0; column < GridSize; ++column) {
            const std::optional<std::uint16_t> day = m_calendar.DayAtCell(column, row);
            if (!day || !cellRect(column, row).contains(point))
                continue;
            const QString kind = fromCp1251(m_calendar.DayKindText(*day));
            // An ordinary day has no kind text, so a tip left from a neighbouring day is taken
            // down instead.
            if (kind.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), kind, this,
                                   cellRect(column, row));
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

void nvCalendarWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Starting at row 1 leaves out the weekday names. Once the cell under the pointer is found the
    // search ends, whether or not it holds a day.
    for (int row = 1; row < GridSize; ++row) {
        for (int column = 0; column < GridSize; ++column) {
            if (!cellRect(column, row).contains(point))
                continue;
            // The header row and blank cells cannot be selected.
            if (const auto day = m_calendar.DayAtCell(column, row))
                m_calendar.setDay(*day);
            return;
        }
    }
}

// A step that leaves the month is ignored, not carried over: Up on day 3 gives 3 - 7 = -4 and the
// selection stays. The check comes before the cast, which would turn -4 into 65532.
void nvCalendarWidget::moveDay(int step) {
    const int day = int(m_calendar.Day()) + step;
    if (day >= 1 && day <= m_calendar.DaysInMonth())
        m_calendar.setDay(std::uint16_t(day));
}

void nvCalendarWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad flag alone is let through, since arrow keys may carry it. With Shift, Ctrl or Alt
    // the key goes to the base class, so Ctrl+Left does not move the day.
    if ((event->modifiers() | Qt::KeypadModifier) != Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
            moveDay(-1);
            break;
        case Qt::Key_Right:
            moveDay(1);
            break;
        case Qt::Key_Up:
            // A row holds seven days, so one row up is the same weekday a week earlier.
            moveDay(-GridSize);
            break;
        case Qt::Key_Down:
            moveDay(GridSize);
            break;
        case Qt::Key_PageUp:
            m_calendar.prevMonth();
            break;
        case Qt::Key_PageDown:
            m_calendar.nextMonth();
            break;
        default:
            QFrame::keyPressEvent(event);
    }
}

void nvCalendarWidget::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu opens at the selected day.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const auto [column, row] = m_calendar.CellOfDay(m_calendar.Day());
        // With no cell for the selected day, the menu stays at the position the event gave.
        if (column >= 0)
            at = mapToGlobal(cellRect(column, row).center());
    }
    // popup() returns at once, without waiting for a choice; the chosen action reports through its
    // own signal.
    m_menu->popup(at);
}

void nvCalendarWidget::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // The selected day's colours and its focus rectangle depend on hasFocus(), so gaining or
    // losing the focus needs a repaint though the calendar has not changed.
    update();
}

void nvCalendarWidget::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

}  // namespace trimelan
