// How a day of the holiday grid looks, so that a clerk tells the kinds apart by more than hue and
// reads every text: the colours of the grid's rule made readable (a contrast of at least
// MinContrast between text and background, as the usual accessibility guidance asks), and a mark
// per kind of day that shows in any colour, the selection's included:
//   a holiday               a flag in the top left corner
//   a transferred day off   hatching
//   a worked Sat. or Sun.   a frame inside the cell
//   a shortened day         "-1" in a white badge in the top right corner
// The grid and its legend paint with paintDay.
#pragma once

#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QRect;

namespace trimelan {

inline constexpr double MinContrast = 4.5;

struct DayMarks {
    bool holiday = false;
    bool transferred = false;
    bool worked = false;
    bool shortened = false;
    friend bool operator==(const DayMarks&, const DayMarks&) = default;
};

struct DayLook {
    QColor background;
    QColor text;
    DayMarks marks;
};

// The contrast ratio of two colours, 1 to 21, from their relative luminance.
double contrastRatio(const QColor& first, const QColor& second);
// The pair with the darker colour darkened (or, where black is not enough, the lighter one
// lightened) until they reach MinContrast; a readable pair comes back as it is.
DayLook readable(DayLook look);

void paintDay(QPainter& painter, const QRect& cell, const DayLook& look, const QString& text,
              const QFont& font);

}  // namespace trimelan
