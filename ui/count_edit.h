// The count field of the calculations page, `SpinEdit1`: a spin edit of whole numbers from 0 to the
// largest count the calculator takes (MaxCount). It takes digits only and no digit beyond
// MaxCount, so that no text reads silently as 0 (the calculator reads a text that is no whole
// number as 0); a pasted text keeps its digits. The arrows and the Up/Down keys step the number
// within the range. The text stays the field's own: the calculator writes its answers into it.
#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <cstdint>
#include <limits>

namespace trimelan {

inline constexpr std::int32_t MaxCount = std::numeric_limits<std::int32_t>::max();

class CountEdit final : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit CountEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
};

}  // namespace trimelan
