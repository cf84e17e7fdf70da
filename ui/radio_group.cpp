/*
 * Builds a titled box of radio buttons whose ids in m_group equal their positions in m_buttons.
 * Clicks and setItemIndex both change the buttons, and the group's toggle signals then move the
 * Tab stop and raise itemIndexChanged.
 */
#include "ui/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trimelan {

namespace {

void giveTabToChecked(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* tabbed = group->checkedButton();
    if (!tabbed && !buttons.isEmpty())
        tabbed = buttons.constFirst();
    for (QAbstractButton* button : buttons)
        button->setFocusPolicy(button == tabbed ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

// Settles the present state first, so the buttons must be in the group by now; later toggles keep
// it up to date.
void keepTabOnCheckedButton(QButtonGroup* group) {
    giveTabToChecked(group);
    QObject::connect(group, &QButtonGroup::buttonToggled, group,
                     [group] { giveTabToChecked(group); });
}

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        m_buttons << button;
        layout->addWidget(button);
    }
    layout->addStretch();
    keepTabOnCheckedButton(m_group);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // One change toggles two buttons, the old off and the new on; passing on only the latter
        // gives one signal.
        if (checked)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // With three items 7 becomes 2 and -5 becomes -1; an empty group allows only -1.
    index = std::clamp(index, -1, count() - 1);
    if (index == itemIndex())
        return;
    if (index >= 0) {
        m_buttons.at(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go of it for a moment to check none.
    m_group->setExclusive(false);
    m_group->checkedButton()->setChecked(false);
    m_group->setExclusive(true);
    // Unchecking is filtered out by the constructor's connection, so this signal is sent by hand.
    emit itemIndexChanged(-1);
}

}  // namespace trimelan
