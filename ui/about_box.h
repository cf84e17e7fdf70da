// The About box, `TAboutBox`: the program's picture, name and version and a few words about it.
// Created once with the main window; it has no behaviour beyond closing.
//
// Members and the names their widgets carry as objectName:
//   m_icon, m_productName, m_version  ProgramIcon, ProductName, Version
//   m_comments                        Comments
//   m_copyright, m_freeNote           Copyright, FreeLabel
//   m_ok                              OKButton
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
    void createHeading();
    void createComments();
    void createFooter();
    void layOut();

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
