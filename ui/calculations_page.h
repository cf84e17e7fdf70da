// The calculations page ("Вычисления"): the controls of the date calculator and their binding to
// the calculator core. The core works on a CalculatorFields record; the page copies its controls
// into the record before a calculation and the record back into the controls afterwards, and
// also whenever the core lets window events run or shows a message, so that the clerk always
// sees the fields as the calculation left them. The page is the core's CalculatorHost: error
// boxes, the busy cursor and the one round of pending events.
//
// While a batch runs the page's choices (mode, rule, holiday switch, batch switch), its fields
// and its buttons are locked, so a second batch cannot start and the running one keeps the
// settings it started with.
//
// Members and the names their widgets carry as objectName:
//   m_mode                                          RadioGroup1
//   m_countRule                                     RadioGroup2
//   m_skipHolidays                                  CheckBox1
//   m_dataGroup                                     GroupBox1
//   m_date1Caption, m_countCaption, m_date2Caption  Label1, Label2, Label3
//   m_date1, m_count, m_date2                       Edit1, SpinEdit1, Edit2
//   m_date1Weekday, m_countNote, m_date2Weekday     Label5, Label6, Label7
//   m_resultCaption, m_result                       Label4, EditRes
//   m_calculate                                     BitBtn3
//   m_batchSwitch, m_spreadsheetSwitch              CheckBox3, CheckBox4
//   m_todayCaption, m_today                         Label9, BitBtn7
//   m_dateMenu, m_swapDates                         PopupMenu2, N121
// and the page's own additions, named for their role:
//   m_cutItem, m_copyItem, m_pasteItem              DateCut, DateCopy, DatePaste
#pragma once

#include "calculator/calculator.h"
#include "calculator/settings.h"
#include "documents/sheet_batch.h"
#include "holidays/nv_calendar.h"
#include "toolkit/file_lines.h"
#include "ui/environment.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace trimelan {

class CountEdit;
class RadioGroup;

class CalculationsPage final : public QWidget, public CalculatorHost {
    Q_OBJECT

public:
    CalculationsPage(Environment& env, nvCalendar& calendar, QWidget* parent = nullptr);

    // The record the calculator works on, and the two directions of the binding.
    CalculatorFields& fields() { return m_fields; }
    void readFields();  // controls -> record
    void showFields();  // record -> controls

    // The single calculation of the page (RunCalculation with the page's controls).
    void RunCalculation();
    // The batch over the lines of a file; the lines become the batch table. Work longer than
    // half a second shows its progress in a modal box with «Отмена». False when the batch was
    // stopped there (or by a close request): the lines are then no table.
    bool runBatch(Lines& lines);
    // The batch over a spreadsheet's sheet, completed in place; nullopt while the page is busy.
    std::optional<documents::SheetBatchOutcome> runSheetBatch(documents::Sheet& sheet,
                                                              const std::string& fileName,
                                                              bool typeTexts);
    bool busy() const { return m_calculating || m_batchRunning; }
    // After a close request the rest of a running batch lets no more events run and shows no
    // more boxes: the window is gone and its table is not shown.
    void abandonBatch() { m_abandoned = true; }

    bool batchSwitchOn() const;
    bool spreadsheetSwitchOn() const;
    Settings settings() const;
    void applySettings(const Settings& settings);
    // Selects a mode by the radio group's rule; the mode layout follows.
    void selectMode(int mode);

    QString date1Text() const;
    QString date2Text() const;
    void setDate1Text(const QString& text);
    void setDate2Text(const QString& text);

    // CalculatorHost.
    void ShowError(std::string_view message) override;
    void ShowFileError(const FileError& error) override;
    // Goes to the status line (noticeShown), not into a box.
    void ShowNotice(std::string_view message) override;
    void SetBusy(bool busy) override;
    void ProcessPendingEvents() override;

signals:
    // A remark on the answer for the status line.
    void noticeShown(const QString& text);
    // m_calculate "Расчет (F3)": the window's Calculate command.
    void calculateRequested();

public slots:
    void RadioGroup1Click();
    void BitBtn7Click();
    void N121Click();
    void Edit1Change();
    void Edit2Change();

private:
    // The progress box of a long batch, with «Отмена».
    class BatchProgressBox;
    void createChoices();
    void createDataFields();
    void createActions();
    void createDateMenu();
    void layOut();
    void connectControls();
    void setBatchRunning(bool running);
    void showDateMenu(QLineEdit* field, const QPoint& at);
    void showBox(const QString& text);
    void applyFieldLooks();

    Environment& m_env;
    nvCalendar& m_calendar;
    CalculatorFields m_fields;
    bool m_calculating = false;
    bool m_batchRunning = false;
    bool m_abandoned = false;
    int m_busyDepth = 0;

    RadioGroup* m_mode;
    RadioGroup* m_countRule;
    QCheckBox* m_skipHolidays;
    QGroupBox* m_dataGroup;
    QLabel* m_date1Caption;
    QLabel* m_countCaption;
    QLabel* m_date2Caption;
    QLineEdit* m_date1;
    CountEdit* m_count;
    QLineEdit* m_date2;
    QLabel* m_date1Weekday;
    QLabel* m_countNote;
    QLabel* m_date2Weekday;
    QLabel* m_resultCaption;
    QLineEdit* m_result;
    QPushButton* m_calculate;
    QCheckBox* m_batchSwitch;
    QCheckBox* m_spreadsheetSwitch;
    QLabel* m_todayCaption;
    QPushButton* m_today;
    QMenu* m_dateMenu;
    QAction* m_swapDates;
    QAction* m_cutItem;
    QAction* m_copyItem;
    QAction* m_pasteItem;
    // Where the focus was when the batch started.
    QPointer<QWidget> m_focusBeforeBatch;
    // The date field whose menu is open.
    QLineEdit* m_menuField = nullptr;
};

}  // namespace trimelan
