// What a screen reader learns of the holiday grid: a table of 6 weeks by 7 weekdays whose cells
// say their day and its kind in words («Пт 01.05.2026 — праздник»; a blank cell says nothing),
// with the weekday names as the column descriptions and the selected day as the selected and
// focused cell. Installed once for every nvCalendarWidget by installCalendarAccessibility().
#pragma once

#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace trimelan {

class nvCalendarWidget;

inline constexpr int CalendarWeeks = 6;
inline constexpr int CalendarWeekdays = 7;

void installCalendarAccessibility();

class nvCalendarAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit nvCalendarAccessible(nvCalendarWidget* grid);
    ~nvCalendarAccessible() override;

    nvCalendarWidget* grid() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override { return CalendarWeekdays; }
    int rowCount() const override { return CalendarWeeks; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // The selected day's cell (to announce it when the day moves); nullptr when there is none.
    QAccessibleInterface* selectedCell() const;

private:
    // Made when first asked for and registered with Qt, which hands out their ids.
    mutable std::array<QAccessible::Id, CalendarWeeks * CalendarWeekdays> m_cells{};
};

}  // namespace trimelan
