/*
 * Paints four sample cells, one per kind of marked day, and sets them beside their captions, all
 * in the constructor. A row table pairs the marks with colours and a caption; the loop turns a row
 * into a DayLook and paints it through readable and paintDay. The grid is asked for its colours
 * during construction, and the swatches are finished pixmaps from then on.
 */
#include "ui/calendar_legend.h"

#include "holidays/nv_calendar.h"
#include "ui/day_look.h"
#include "ui/nvcalendar_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace trimelan {

namespace {

// The two colours count for a row marked holiday, transferred or worked. The shortened row holds 0
// and 0, and is painted in the grid's palette colours instead.
struct LegendRow {
    const char* name;
    DayMarks marks;
    ColorNumber background;
    ColorNumber text;
    QString caption;
};

}  // namespace

CalendarLegend::CalendarLegend(const nvCalendarWidget& grid, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarLegend"));
    const nvCalendar& calendar = grid.calendar();
    const QColor base = grid.palette().color(QPalette::Base);
    const QColor text = grid.palette().color(QPalette::Text);
    const LegendRow rows[] = {
        {"LegendHoliday",
         {true, false, false, false},
         calendar.HolidayBkColor(),
         calendar.HolidayColor(),
         QStringLiteral("праздник")},
        {"LegendTransferred",
         {false, true, false, false},
         ColorTransferredBk,
         ColorBlack,
         QStringLiteral("перенесенный выходной")},
        {"LegendWorked",
         {false, false, true, false},
         ColorWorkedBk,
         ColorBlack,
         QStringLiteral("рабочий день (сб, вс)")},
        {"LegendShortened", {false, false, false, true}, 0, 0, QStringLiteral("сокращенный день")},
    };
    const QFontMetrics metrics = fontMetrics();
    // Room for the "-1" badge on either side of the day, as in the grid.
    QFont badge = font();
    // Size and weight must match the badge in paintDay. That badge is 4 pixels wider than its text
    // and sits one pixel in from the edge, so it fits the 6 added here.
    badge.setPointSizeF(badge.pointSizeF() * 0.8);
    badge.setBold(true);
    const int badgeWidth = QFontMetrics(badge).horizontalAdvance(QStringLiteral("-1")) + 6;
    const QSize sample(metrics.horizontalAdvance(QStringLiteral("88")) + 2 * badgeWidth,
                       metrics.height() + 6);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    int index = 0;
    for (const LegendRow& row : rows) {
        DayLook look{base, text, row.marks};
        if (row.marks.holiday || row.marks.transferred || row.marks.worked)
            look = {nvCalendarWidget::colorOf(row.background), nvCalendarWidget::colorOf(row.text),
                    row.marks};
        const qreal ratio = devicePixelRatioF();
        // At a ratio of 2 a 30 by 20 sample gets 60 by 40 device pixels, while the painter still
        // works in 30 by 20.
        QPixmap pixmap(sample * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintDay(painter, QRect(QPoint(0, 0), sample), readable(look), QStringLiteral("8"), font());
        painter.setPen(grid.palette().color(QPalette::Mid));
        painter.drawRect(QRect(QPoint(0, 0), sample).adjusted(0, 0, -1, -1));
        painter.end();
        auto* swatch = new QLabel(this);
        swatch->setPixmap(pixmap);
        auto* caption = new QLabel(row.caption, this);
        caption->setObjectName(QLatin1String(row.name));
        swatch->setAccessibleName(row.caption);
        // Two samples to a row: index 3 goes to row 1, its swatch in column 2 and its caption in
        // column 3.
        layout->addWidget(swatch, index / 2, (index % 2) * 2);
        layout->addWidget(caption, index / 2, (index % 2) * 2 + 1);
        ++index;
    }
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
}

}  // namespace trimelan
