// ServicePage: the length-of-service page "Стаж". The clerk enters continuous employment periods
// (start, end, add or subtract, one and a half for far-north regions); each becomes a line of the
// calculation protocol in Memo1, which the clerk may also edit by hand. "Расчет" totals the
// protocol into days and years/months/days. The page keeps the period counter; the protocol
// itself lives only in the memo's text.
//
// Enter enters a period: inside Memo1 the page catches the key itself, so it never starts a new
// line there; elsewhere on the page the main window's Enter short cut calls enterPeriod().
//
// Members and the names their widgets carry as objectName:
//   m_periodStart, m_periodEnd  EditDate1, EditDate2
//   m_periodKind                RadioGroup3
//   m_yearAndHalf               CheckBox2
//   m_enterButton               BitBtn8
//   m_protocol                  Memo1
//   m_totalDays, m_totalYmd     EditCDays, EditYMD
//   m_calculate                 BitBtn9
//   m_clearProtocol             BitBtn10
// and the page's own additions, named for their role:
//   m_mergeOverlaps, m_calendarMethod  CheckBoxMergeOverlaps, CheckBoxCalendarMethod
//   m_insuranceMethod                  CheckBoxInsuranceMethod
//   m_saveProtocol, m_openProtocol     SaveProtocol, OpenProtocol
//   m_printProtocol, m_pdfProtocol     PrintProtocol, SavePdfProtocol
// The memo's context menu adds «Копировать всё» (ProtocolCopyAll) to the standard items.
//
// The protocol can be saved to and opened from a code page 1251 text file, the format that
// `trimelan-cli service FILE` reads. An opened protocol continues its numbering after its
// highest period number.
#pragma once

#include "documents/print_layout.h"
#include "service/totals.h"
#include "toolkit/file_lines.h"
#include "ui/environment.h"

#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trimelan {

// The widest line of a protocol: a period line with its year-and-a-half breakdown.
inline constexpr int ProtocolLineWidth = 80;

class ServicePage : public QWidget {
    Q_OBJECT

public:
    explicit ServicePage(Environment& env, QWidget* parent = nullptr);

    // BitBtn8Click: enters the period of EditDate1 and EditDate2 into the protocol, or shows why
    // not and puts the focus on the field to correct.
    void enterPeriod();

    std::int32_t periodCounter() const { return m_periodCounter; }

    // What «Печать…» and «Сохранить в PDF…» put on pages: the protocol under a title that names
    // the method of the last «Расчет».
    documents::PrintJob protocolPrintJob() const;

    // «Сохранить протокол…» (true when saved) and «Открыть протокол…».
    bool saveProtocol();
    void openProtocol();
    // Opens this protocol file without a dialog (a recent file, a file dropped on the window),
    // after the question about unsaved periods.
    void openProtocolFile(const QString& fileName);

    // Periods entered or typed since the protocol was last saved, opened or cleared.
    bool hasUnsavedPeriods() const;
    // Before the protocol is discarded: «Сохранить изменения протокола?» when it has unsaved
    // periods. True when the protocol may go (saved, or not to be saved).
    bool offerToSave();

signals:
    // A protocol file was opened or saved (for the recent files).
    void protocolFileUsed(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* createInputGroup();
    QGroupBox* createProtocolGroup(const QFont& fixedFont);
    QGroupBox* createResultGroup(const QFont& fixedFont);
    void layOut(QGroupBox* input, QGroupBox* protocol, QGroupBox* result);
    void connectControls();
    void BitBtn10Click();
    void showOpenedProtocol(const std::optional<OpenedTextFile>& opened);
    void BitBtn9Click();

    Lines protocolLines() const;
    void setProtocolLines(const Lines& lines);
    void showProtocolEnd();
    void showProtocolMenu(const QPoint& at);
    void focusField(QLineEdit* field);

    Environment& m_env;
    std::int32_t m_periodCounter = 0;

    QLineEdit* m_periodStart = nullptr;
    QLineEdit* m_periodEnd = nullptr;
    QGroupBox* m_periodKind = nullptr;
    QButtonGroup* m_periodKindItems = nullptr;
    QCheckBox* m_yearAndHalf = nullptr;
    QPushButton* m_enterButton = nullptr;
    QGroupBox* m_protocolGroup = nullptr;
    QPlainTextEdit* m_protocol = nullptr;
    QPushButton* m_clearProtocol = nullptr;
    QPushButton* m_saveProtocol = nullptr;
    QPushButton* m_openProtocol = nullptr;
    QPushButton* m_printProtocol = nullptr;
    QPushButton* m_pdfProtocol = nullptr;
    QHBoxLayout* m_printRow = nullptr;
    // When «Расчет» last totalled the protocol, for the printed page.
    QString m_calculatedAt;
    QCheckBox* m_mergeOverlaps = nullptr;
    QCheckBox* m_calendarMethod = nullptr;
    QCheckBox* m_insuranceMethod = nullptr;
    // The method of the last «Расчет», named on the printed page.
    SpanMethod m_calculatedMethod = SpanMethod::ThirtyDays;
    QPushButton* m_calculate = nullptr;
    QLineEdit* m_totalDays = nullptr;
    QLineEdit* m_totalYmd = nullptr;
};

}  // namespace trimelan
