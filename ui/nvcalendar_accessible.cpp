/*
 * Presents the calendar grid to assistive technology as a Qt table with an object for each of its
 * 42 day cells. The factory gives Qt the table interface for a calendar widget; the table then
 * makes its cells in child(), where cellAt, childAt and selectedCell also end, so a position keeps
 * one object and one id. Neither table nor cells store dates: they read the widget's calendar at
 * the time of the call. Table rows count weeks from 0, while the widget's row 0 holds the weekday
 * names, so a row shifts by one whenever it passes between the two.
 */
#include "ui/nvcalendar_accessible.h"

#include "ui/edge.h"
#include "ui/nvcalendar_widget.h"

#include <QWidget>
#include <QWindow>

namespace trimelan {

namespace {

// One day cell: row 0..5 is the week, the grid's rows 1..6.
class CalendarCellAccessible final : public QAccessibleInterface,
                                     public QAccessibleTableCellInterface {
public:
    // Only the position is kept, not a day, so the same object goes on answering for its place in
    // the grid after the month changes.
    CalendarCellAccessible(nvCalendarWidget* grid, int row, int column)
        : m_grid(grid), m_row(row), m_column(column) {}

    // The QPointer turns null when the widget is destroyed; a cell that outlives the grid then
    // reports itself invalid.
    bool isValid() const override { return !m_grid.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!m_grid || kind != QAccessible::Name)
            return {};
        const std::optional<std::uint16_t> day = m_grid->calendar().DayAtCell(m_column, m_row + 1);
        return day ? m_grid->dayInWords(*day) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_grid)
            return {};
        const QRect cell = m_grid->cellRect(m_column, m_row + 1);
        return QRect(m_grid->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // A blank cell is neither selectable nor focusable. A selected day counts as focused only
    // while the widget itself has the keyboard focus.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = dayAt().has_value();
        state.selected = isSelected();
        state.focusable = state.selectable;
        state.focused = state.selected && m_grid && m_grid->hasFocus();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to void*: with two base classes the table cell
        // part lies at its own address, and the caller reads the pointer as exactly that type.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    // dayAt() is empty once the grid is gone, so m_grid is followed only while it exists.
    bool isSelected() const override {
        const std::optional<std::uint16_t> day = dayAt();
        return day && *day == m_grid->calendar().Day();
    }
    QAccessibleInterface* table() const override { return parent(); }

private:
    std::optional<std::uint16_t> dayAt() const {
        if (!m_grid)
            return std::nullopt;
        return m_grid->calendar().DayAtCell(m_column, m_row + 1);
    }

    QPointer<nvCalendarWidget> m_grid;
    int m_row;
    int m_column;
};

// Qt offers a factory the object's class name and then those of its base classes; nullptr passes
// the request on to other factories.
QAccessibleInterface* calendarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(nvCalendarWidget::staticMetaObject.className()))
        if (auto* grid = qobject_cast<nvCalendarWidget*>(object))
            return new nvCalendarAccessible(grid);
    return nullptr;
}

}  // namespace

void installCalendarAccessibility() {
    // The static's initialiser runs on the first call alone, so every calendar widget may call
    // this from its constructor.
    static const bool installed = [] {
        QAccessible::installFactory(calendarFactory);
        return true;
    }();
    (void)installed;
}

nvCalendarAccessible::nvCalendarAccessible(nvCalendarWidget* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {}

nvCalendarAccessible::~nvCalendarAccessible() {
    // Registered interfaces belong to Qt's cache and are deleted through their ids; 0 marks a cell
    // that was never asked for.
    for (const QAccessible::Id id : m_cells)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

nvCalendarWidget* nvCalendarAccessible::grid() const {
    return static_cast<nvCalendarWidget*>(widget());
}

void* nvCalendarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString nvCalendarAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Description)
        return fromCp1251(grid()->calendar().DayOfWeekText());
    return QAccessibleWidget::text(kind);
}

int nvCalendarAccessible::childCount() const {
    return CalendarWeeks * CalendarWeekdays;
}

QAccessibleInterface* nvCalendarAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // Index 9 is row 1, column 2 (9 / 7 and 9 % 7). The reference lets the new id land in m_cells,
    // so the next call finds the same object.
    QAccessible::Id& id = m_cells[std::size_t(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(
            new CalendarCellAccessible(grid(), index / CalendarWeekdays, index % CalendarWeekdays));
    return QAccessible::accessibleInterface(id);
}

// Ids of 0 are skipped, so a search makes no cells.
int nvCalendarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (std::size_t index = 0; index < m_cells.size(); ++index)
        if (m_cells[index] != 0 && QAccessible::accessibleInterface(m_cells[index]) == child)
            return int(index);
    return -1;
}

QAccessibleInterface* nvCalendarAccessible::childAt(int x, int y) const {
    // Qt passes screen coordinates, while cellRect works in the widget's own. A point on the
    // weekday names matches no cell and gives nullptr.
    const QPoint point = grid()->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < CalendarWeeks; ++row)
        for (int column = 0; column < CalendarWeekdays; ++column)
            if (grid()->cellRect(column, row + 1).contains(point))
                return cellAt(row, column);
    return nullptr;
}

QAccessibleInterface* nvCalendarAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= CalendarWeeks || column < 0 || column >= CalendarWeekdays)
        return nullptr;
    return child(row * CalendarWeekdays + column);
}

// CellOfDay answers with a grid row, 1 for the first week, hence row - 1. A negative column means
// that the day has no cell.
QAccessibleInterface* nvCalendarAccessible::selectedCell() const {
    const auto [column, row] = grid()->calendar().CellOfDay(grid()->calendar().Day());
    return column < 0 ? nullptr : cellAt(row - 1, column);
}

int nvCalendarAccessible::selectedCellCount() const {
    return selectedCell() ? 1 : 0;
}

QList<QAccessibleInterface*> nvCalendarAccessible::selectedCells() const {
    if (QAccessibleInterface* cell = selectedCell())
        return {cell};
    return {};
}

QString nvCalendarAccessible::columnDescription(int column) const {
    return fromCp1251(grid()->calendar().CellText(column, 0));
}

QString nvCalendarAccessible::rowDescription(int) const {
    return {};
}

}  // namespace trimelan
