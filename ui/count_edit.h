// The count field of the calculations page, `SpinEdit1`: a spin edit without lower or upper bound
// whose text is whatever the clerk typed. The calculator reads the text itself (a text that is no
// whole number reads as 0, "1.5" stays as typed), so this control never corrects or refuses what
// is typed; the arrows and the Up/Down keys step the whole number the text holds.
#pragma once

#include <QAbstractSpinBox>
#include <QString>

namespace trimelan {

class CountEdit final : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit CountEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
};

}  // namespace trimelan
