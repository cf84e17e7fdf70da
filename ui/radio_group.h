// A group box of radio buttons with an item index, as the pages use it: -1 means no item is
// selected, and setting an index follows the group's rule (below -1 becomes -1, beyond the last
// item becomes the last). itemIndexChanged comes on every change, whether the clerk picked the
// item or code set it. Tab into the group lands on the checked item (the first when none is), so
// that Space there never changes the choice unseen; the arrow keys move between the items.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace trimelan {

// Keeps the Tab key of a group of radio buttons on its checked button (the first when none is
// checked): the others take the focus by click and by the arrow keys only.
void keepTabOnCheckedButton(QButtonGroup* group);

class RadioGroup final : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const { return int(m_buttons.size()); }
    QRadioButton* button(int index) const { return m_buttons.at(index); }

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};

}  // namespace trimelan
