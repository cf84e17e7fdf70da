/*
 * Creates each widget as a child of the given parent, which then owns it, and sets the object name
 * findChild looks it up by; newGrid becomes the layout of its group.
 */
#include "ui/page_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace trimelan {

QPushButton* newButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QGroupBox* newGroup(const char* name, const QString& caption, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QGridLayout* newGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 6);
    grid->setVerticalSpacing(4);
    return grid;
}

// The field needs its parent already, since the label is created in that same parent. The pair
// takes two columns: with column 2, the field lands in 3.
void addCaptioned(QGridLayout* grid, const QString& caption, QWidget* field, int row, int column) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
}

}  // namespace trimelan
