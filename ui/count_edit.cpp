/*
 * Keeps a spin box's text to digits up to MaxCount while leaving the text itself as the value.
 * Typed input passes through validate, and stepping reads the text, adds the steps and writes the
 * result back through setText.
 */
#include "ui/count_edit.h"

#include "toolkit/numbers.h"
#include "toolkit/str.h"
#include "ui/edge.h"

#include <QLineEdit>
#include <QRegularExpression>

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
    // QLineEdit::setText drops the selection and the undo history, so an unchanged text is left
    // alone.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void CountEdit::stepBy(int steps) {
    // A text that holds no whole number steps from 0, as the calculator reads it.
    const std::string bytes = toCp1251(text());
    const std::int64_t value = ReadInt32(TrimmedBlanks(bytes)).value_or(0);
    // The sum is taken in 64 bits: 2147483647 plus 1 would overflow 32 bits, but here it is
    // clamped back to MaxCount. Likewise 3 minus 10 gives 0.
    const std::int64_t next = std::clamp<std::int64_t>(value + steps, 0, MaxCount);
    setText(QString::number(next));
    lineEdit()->selectAll();
}

QValidator::State CountEdit::validate(QString& input, int&) const {
    if (input.isEmpty())
        return QValidator::Intermediate;
    // Plain ASCII digits are compared because QChar::isDigit also accepts those of other scripts.
    // The length test must precede the conversion, since toLongLong returns 0 on overflow and an
    // overlong number would pass.
    const bool digits = std::all_of(input.begin(), input.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // Ten digits at most: MaxCount has ten.
    if (!digits || input.size() > 10 || input.toLongLong() > MaxCount)
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

void CountEdit::fixup(QString& input) const {
    // "1 250" becomes "1250"; the range is left to validate.
    input.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

QAbstractSpinBox::StepEnabled CountEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    // Both arrows stay enabled at the ends of the range, where stepBy clamps.
    return StepUpEnabled | StepDownEnabled;
}

QSize CountEdit::sizeHint() const {
    // Room for the largest count and the arrows.
    QSize size = QAbstractSpinBox::sizeHint();
    const int digits = fontMetrics().horizontalAdvance(QString::number(MaxCount));
    size.setWidth(std::max(size.width(), digits + 30));
    return size;
}

}  // namespace trimelan
