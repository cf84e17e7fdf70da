#include "ui/count_edit.h"

#include "toolkit/numbers.h"
#include "toolkit/str.h"
#include "ui/edge.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace trimelan {

CountEdit::CountEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setAccelerated(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &CountEdit::textChanged);
}

QString CountEdit::text() const {
    return lineEdit()->text();
}

void CountEdit::setText(const QString& text) {
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void CountEdit::stepBy(int steps) {
    // A text that holds no whole number steps from 0, as the calculator reads it.
    const std::string bytes = toCp1251(text());
    const std::int64_t value = ReadInt32(TrimmedBlanks(bytes)).value_or(0);
    std::int64_t next = value + steps;
    next = std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    setText(QString::number(next));
    lineEdit()->selectAll();
}

QValidator::State CountEdit::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled CountEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QSize CountEdit::sizeHint() const {
    // Room for any signed 32-bit number and the arrows.
    QSize size = QAbstractSpinBox::sizeHint();
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("-2147483648"));
    size.setWidth(std::max(size.width(), digits + 30));
    return size;
}

}  // namespace trimelan
