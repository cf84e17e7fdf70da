// The results dialog of the batch, `TDlgListCalc`: shows the table a batch produced, lets the
// clerk edit it, and saves it as a text file in code page 1251 with CR LF line ends. Created once
// with the main window and reused by every batch; it keeps the lines until the next batch.
//
// Members and the names their widgets carry as objectName:
//   m_listGroup, m_list     GroupBox1, List1
//   m_buttonPanel           Panel1
//   m_save, m_ok, m_cancel  SpeedButton1, OKBtn, CancelBtn
#pragma once

#include "toolkit/file_lines.h"
#include "ui/environment.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace trimelan {

class TDlgListCalc final : public QDialog {
    Q_OBJECT

public:
    TDlgListCalc(Environment& env, QWidget* parent = nullptr);

    // Replaces the lines of the list (code page 1251 texts).
    void setLines(const Lines& lines);
    // The list's lines as they stand, in code page 1251.
    Lines lines() const;

    // Keeps the batch's input file as the name to propose and shows the dialog modally. True when
    // it was closed with OK.
    bool ShowResults(const QString& sourceFileName);
    const QString& sourceFileName() const { return m_sourceFileName; }

    // The file filter of the save dialog (also the batch's open dialog).
    static QString textFileFilter();

public slots:
    void SpeedButton1Click();

private:
    void createList();
    void createButtons();
    void layOut();
    void connectControls();

    Environment& m_env;
    QString m_sourceFileName;
    QGroupBox* m_listGroup;
    QPlainTextEdit* m_list;
    QWidget* m_buttonPanel;
    QToolButton* m_save;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The fixed-pitch font of the tables and the protocol, one that has the Cyrillic letters.
QFont tableFont();

}  // namespace trimelan
