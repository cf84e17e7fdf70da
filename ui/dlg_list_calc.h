// The results dialog of the batch, `TDlgListCalc`: shows the table a batch produced, lets the
// clerk edit it, and saves it as a text file in code page 1251 with CR LF line ends. Created once
// with the main window and reused by every batch; it keeps the lines until the next batch.
//
// After a batch over a spreadsheet it also holds the completed sheet: «Сохранить» then offers the
// sheet's own format, .xlsx, .csv or the text table. «Печать…» and
// «Сохранить в PDF…» put the table on pages, «Копировать всё» copies it as text.
//
// Members and the names their widgets carry as objectName:
//   m_listGroup, m_list     GroupBox1, List1
//   m_buttonPanel           Panel1
//   m_save, m_ok, m_cancel  SpeedButton1, OKBtn, CancelBtn
// and the dialog's own additions, named for their role:
//   m_print, m_savePdf, m_copyAll  PrintButton, SavePdfButton, CopyAllButton
#pragma once

#include "documents/sheet.h"
#include "documents/sheet_edit.h"
#include "toolkit/file_lines.h"
#include "ui/environment.h"

#include <QDialog>
#include <QString>

#include <map>
#include <optional>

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

    // Replaces the lines of the list (code page 1251 texts); the calculation is dated now.
    void setLines(const Lines& lines);
    // The completed sheet of a spreadsheet batch, the file and format it was read from, and
    // what the batch changed in it (for a save that keeps the workbook whole); nullopt after a
    // batch over a text file.
    struct CompletedSheet {
        documents::Sheet sheet;
        documents::SheetFormat format;
        std::string sourcePath;
        std::map<std::size_t, std::vector<documents::CellChange>> changes;
    };
    void setSheet(std::optional<CompletedSheet> sheet) { m_sheet = std::move(sheet); }
    // The list's lines as they stand, in code page 1251.
    Lines lines() const;

    // Keeps the batch's input file as the name to propose and shows the dialog modally. True when
    // it was closed with OK.
    bool ShowResults(const QString& sourceFileName);
    const QString& sourceFileName() const { return m_sourceFileName; }

    // The file filter of the save dialog (also the batch's open dialog).
    static QString textFileFilter();
    // The filter of the spreadsheet batch's open dialog.
    static QString sheetFileFilter();

public slots:
    void SpeedButton1Click();
    void printTable();
    void saveTableAsPdf();
    void copyAll();

private:
    void createList();
    void createButtons();
    void layOut();
    void connectControls();
    void saveSheet();
    QString printTitle() const;

    Environment& m_env;
    QString m_sourceFileName;
    QString m_calculatedAt;
    std::optional<CompletedSheet> m_sheet;
    QGroupBox* m_listGroup;
    QPlainTextEdit* m_list;
    QWidget* m_buttonPanel;
    QToolButton* m_save;
    QToolButton* m_print;
    QToolButton* m_savePdf;
    QToolButton* m_copyAll;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The fixed-pitch font of the tables and the protocol, one that has the Cyrillic letters.
QFont tableFont();

}  // namespace trimelan
