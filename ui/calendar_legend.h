// The legend under the holiday grid: a sample cell of each kind of day, painted as the grid paints
// it (day_look.h), with its name.
#pragma once

#include <QWidget>

namespace trimelan {

class nvCalendarWidget;

class CalendarLegend final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarLegend(const nvCalendarWidget& grid, QWidget* parent = nullptr);
};

}  // namespace trimelan
