// The parts the calculation pages build their forms of: named buttons and group boxes, the grid
// inside a group, and a field with its caption.
#pragma once

#include <QString>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QWidget;

namespace trimelan {

QPushButton* newButton(const char* name, const QString& caption, QWidget* parent);
QGroupBox* newGroup(const char* name, const QString& caption, QWidget* parent);
// The grid of a group's fields, the same spacing on every page.
QGridLayout* newGrid(QGroupBox* group);
// The caption and, in the next column, its field (the caption's buddy, for the Alt key).
void addCaptioned(QGridLayout* grid, const QString& caption, QWidget* field, int row, int column);

}  // namespace trimelan
