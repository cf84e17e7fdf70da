/*
 * Works out readable colours for a day cell and paints the cell with its marks. The helpers turn
 * colours into luminance, contrastRatio compares two of them, and readable shifts a pair until the
 * ratio suffices. paintDay takes the look as given, so a caller passes it through readable first.
 */
#include "ui/day_look.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace trimelan {

namespace {

double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// One factor for the three channels keeps their proportions, and with them the hue.
QColor scaled(const QColor& color, double factor) {
    return QColor::fromRgbF(float(std::clamp(color.redF() * factor, 0.0, 1.0)),
                            float(std::clamp(color.greenF() * factor, 0.0, 1.0)),
                            float(std::clamp(color.blueF() * factor, 0.0, 1.0)));
}

// Moves a channel by a share of its distance to 1: 0.5 with a step of 0.05 becomes 0.525. Scaling
// could not lift black, whose channels are 0.
QColor lightened(const QColor& color, double step) {
    return QColor::fromRgbF(float(color.redF() + (1.0 - color.redF()) * step),
                            float(color.greenF() + (1.0 - color.greenF()) * step),
                            float(color.blueF() + (1.0 - color.blueF()) * step));
}

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // Black against white gives 1.05 / 0.05 = 21, and equal colours give 1. The order of the
    // arguments does not matter.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

DayLook readable(DayLook look) {
    // The roles are settled once, before the loops; the references point into the local copy that
    // is returned.
    const bool textDarker = luminance(look.text) <= luminance(look.background);
    QColor& darker = textDarker ? look.text : look.background;
    QColor& lighter = textDarker ? look.background : look.text;
    // 5 % steps: the colour keeps its hue and changes as little as it must. 100 steps reach
    // black or white from any colour.
    for (int step = 0; step < 100 && contrastRatio(darker, lighter) < MinContrast; ++step)
        darker = scaled(darker, 0.95);
    // Has work left when even black is too close: the lighter colour needs a luminance of 0.175,
    // as (0.175 + 0.05) / 0.05 = 4.5.
    for (int step = 0; step < 100 && contrastRatio(darker, lighter) < MinContrast; ++step)
        lighter = lightened(lighter, 0.05);
    return look;
}

// Later steps cover earlier ones: the number lies over the hatching, the frame and the flag, and
// the badge comes last.
void paintDay(QPainter& painter, const QRect& cell, const DayLook& look, const QString& text,
              const QFont& font) {
    painter.save();
    painter.fillRect(cell, look.background);
    // A 40 by 25 cell gives 5, so the flag's legs are 10 pixels long. The floor of 3 keeps the
    // flag visible in tiny cells.
    const int unit = std::max(3, std::min(cell.width(), cell.height()) / 5);
    if (look.marks.transferred) {
        QColor lines = look.text;
        lines.setAlpha(90);
        painter.fillRect(cell, QBrush(lines, Qt::BDiagPattern));
    }
    if (look.marks.worked) {
        painter.setPen(QPen(look.text, 2));
        painter.setBrush(Qt::NoBrush);
        // The two-pixel pen straddles the outline, so the inset keeps the whole frame inside the
        // cell.
        painter.drawRect(cell.adjusted(2, 2, -3, -3));
    }
    if (look.marks.holiday) {
        const QPoint corner = cell.topLeft() + QPoint(1, 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.text);
        painter.drawPolygon(
            QPolygon({corner, corner + QPoint(2 * unit, 0), corner + QPoint(0, 2 * unit)}));
    }
    painter.setFont(font);
    painter.setPen(look.text);
    painter.drawText(cell, Qt::AlignCenter, text);
    if (look.marks.shortened) {
        // Black on white whatever the cell's colours, large enough to read.
        QFont small = font;
        // The legend reserves its badge room with the same factor and weight; change both
        // together.
        small.setPointSizeF(font.pointSizeF() * 0.8);
        small.setBold(true);
        const QFontMetrics metrics(small);
        const QString minusOne = QStringLiteral("-1");
        QRect badge(0, 0, metrics.horizontalAdvance(minusOne) + 4, metrics.height());
        badge.moveTopRight(cell.topRight() + QPoint(-1, 1));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(badge.adjusted(0, 0, -1, -1));
        painter.setFont(small);
        painter.drawText(badge, Qt::AlignCenter, minusOne);
    }
    // Gives the caller back its own pen, brush and font.
    painter.restore();
}

}  // namespace trimelan
