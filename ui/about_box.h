// The About box, `TAboutBox`: the program's picture, name and version and a few words about it.
// Created once with the main window; it has no behaviour beyond closing.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;
class QTextEdit;

namespace trimelan {

class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

private:
    QLabel* m_icon;
    QLabel* m_productName;
    QLabel* m_version;
    QTextEdit* m_comments;
    QLabel* m_copyright;
    QLabel* m_freeNote;
    QPushButton* m_ok;
};

// The program's picture at a given size, from the resources.
QIcon programIcon();

}  // namespace trimelan
