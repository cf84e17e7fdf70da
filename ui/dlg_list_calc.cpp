#include "ui/dlg_list_calc.h"

#include "calculator/batch.h"
#include "documents/documents_module.h"
#include "documents/sheet_batch.h"
#include "toolkit/file_io.h"
#include "ui/edge.h"
#include "ui/print_actions.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace trimelan {

QFont tableFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // QFont holds only what was asked for, while QFontInfo tells which font was really matched. If
    // DejaVu is not installed and a proportional font stands in, the table's columns would not
    // line up, so the system's fixed font is taken.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QString TDlgListCalc::textFileFilter() {
    return QStringLiteral("Текстовые файлы (*.TXT *.txt);;Все файлы (*)");
}

QString TDlgListCalc::sheetFileFilter() {
    return QStringLiteral(
        "Таблицы (*.xlsx *.ods *.csv *.xls *.XLSX *.ODS *.CSV *.XLS);;"
        "Книги Excel (*.xlsx *.xls *.XLSX *.XLS);;"
        "Таблицы OpenDocument (*.ods *.ODS);;CSV (*.csv *.CSV);;Все файлы (*)");
}

namespace {

// The save dialog's filter for a sheet: its own format first.
QString sheetSaveFilter(documents::SheetFormat format) {
    const QString xlsx = QStringLiteral("Книга Excel (*.xlsx)");
    const QString ods = QStringLiteral("Таблица OpenDocument (*.ods)");
    const QString csv = QStringLiteral("CSV, разделитель «;» (*.csv)");
    const QString text = QStringLiteral("Текстовая таблица (*.txt)");
    QStringList filters{xlsx, csv, text};
    // The dialog starts with the first filter. An .ods source gives ods, xlsx, csv, text; a .csv
    // source gives csv, xlsx, text; an .xlsx source keeps the list as built. The swap relies on
    // xlsx and csv being the first two entries.
    if (format == documents::SheetFormat::Ods)
        filters.prepend(ods);
    else if (format == documents::SheetFormat::Csv)
        filters.swapItemsAt(0, 1);
    return filters.join(QStringLiteral(";;"));
}

// The source's name with the extension of the format it is saved in: its own.
QString proposedSheetName(const QString& source, documents::SheetFormat format) {
    const QFileInfo info(source);
    const QString suffix = format == documents::SheetFormat::Csv   ? QStringLiteral("csv")
                           : format == documents::SheetFormat::Ods ? QStringLiteral("ods")
                                                                   : QStringLiteral("xlsx");
    // Only the last extension is replaced, and the folder stays the source's: /data/plan.v2.ODS is
    // proposed as /data/plan.v2.ods.
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

QToolButton* newToolButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                           QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    // The icon comes from the parent's style, so the parent must not be null.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TDlgListCalc::TDlgListCalc(Environment& env, QWidget* parent) : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("DlgListCalc"));
    setWindowTitle(QStringLiteral("Результаты расчетов"));
    setSizeGripEnabled(true);

    createList();
    createButtons();
    layOut();
    connectControls();

    // Wide enough for a full table line of the batch with its error mark.
    const int lineWidth =
        QFontMetrics(m_list->font()).horizontalAdvance(QString(46, QLatin1Char('0')));
    // The widest need wins. With characters 10 pixels wide a table line takes 460, plus 80 makes
    // 540, which beats the minimum of 442. The panel's size hint counts its buttons only once
    // layOut() has run, so this has to stay after it.
    resize(std::max({442, lineWidth + 80, m_buttonPanel->sizeHint().width() + 24}), 357);
}

// The batch's table: fixed-pitch, black on grey, never wrapped.
void TDlgListCalc::createList() {
    m_listGroup = new QGroupBox(QStringLiteral("Расчеты : "), this);
    m_listGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_list = new QPlainTextEdit(m_listGroup);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setFont(tableFont());
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab in the table would be saved and printed as a column break; Tab leaves the table.
    m_list->setTabChangesFocus(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    m_list->setPalette(palette);
}

// Save, OK, and the Cancel button the dialog keeps hidden.
void TDlgListCalc::createButtons() {
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Panel1"));
    m_save = new QToolButton(m_buttonPanel);
    m_save->setObjectName(QStringLiteral("SpeedButton1"));
    m_save->setText(QStringLiteral("Сохранить"));
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save->setAutoRaise(true);
    m_print =
        newToolButton("PrintButton", QStringLiteral("Печать…"), QStyle::SP_FileIcon, m_buttonPanel);
    m_savePdf = newToolButton("SavePdfButton", QStringLiteral("Сохранить в PDF…"),
                              QStyle::SP_DriveFDIcon, m_buttonPanel);
    m_copyAll = newToolButton("CopyAllButton", QStringLiteral("Копировать всё"),
                              QStyle::SP_FileDialogContentsView, m_buttonPanel);
    m_ok = new QPushButton(QStringLiteral("OK"), m_buttonPanel);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // Enter presses this button unless the focused widget takes the key itself, as the editor does
    // to begin a new line.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_buttonPanel);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setVisible(false);
}

void TDlgListCalc::layOut() {
    auto* groupLayout = new QVBoxLayout(m_listGroup);
    groupLayout->addWidget(m_list);

    auto* panelLayout = new QHBoxLayout(m_buttonPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_save);
    panelLayout->addWidget(m_print);
    panelLayout->addWidget(m_savePdf);
    panelLayout->addWidget(m_copyAll);
    panelLayout->addStretch();
    panelLayout->addWidget(m_ok);
    panelLayout->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listGroup, 1);
    layout->addWidget(m_buttonPanel);
}

void TDlgListCalc::connectControls() {
    connect(m_save, &QToolButton::clicked, this, &TDlgListCalc::SpeedButton1Click);
    connect(m_print, &QToolButton::clicked, this, &TDlgListCalc::printTable);
    connect(m_savePdf, &QToolButton::clicked, this, &TDlgListCalc::saveTableAsPdf);
    connect(m_copyAll, &QToolButton::clicked, this, &TDlgListCalc::copyAll);
    // accept() and reject() set the result that exec() returns to ShowResults(). Escape rejects
    // too, so it closes the dialog with false although the Cancel button is hidden.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgListCalc::setLines(const Lines& lines) {
    // Every line ends with a line end, as in the file, so a last empty line is kept too.
    QString text;
    for (const std::string& line : lines) {
        text += fromCp1251(line);
        text += QLatin1Char('\n');
    }
    // The lines "a" and "" become "a\n\n", which the editor holds as three paragraphs, the last
    // one empty. lines() drops that last one and gives the same two lines back.
    m_list->setPlainText(text);
    // Stamped when the table is filled, so a page printed later still carries the time of the
    // calculation.
    m_calculatedAt = calculationStamp();
}

Lines TDlgListCalc::lines() const {
    // The raw text keeps what the clerk typed (toPlainText() would turn no-break spaces into
    // blanks); a paragraph end or a soft line break (Shift+Enter) ends a line. As in a file, a
    // line end at the very end adds no line, and an empty text has none.
    QString text = m_list->document()->toRawText();
    text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    QStringList texts = text.split(QChar::ParagraphSeparator);
    if (!texts.isEmpty() && texts.constLast().isEmpty())
        texts.removeLast();
    Lines result;
    result.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& line : texts)
        result.push_back(toCp1251(line));
    return result;
}

bool TDlgListCalc::ShowResults(const QString& sourceFileName) {
    m_sourceFileName = sourceFileName;
    // Has to exist before exec(), while the focus is still in the window the clerk came from. It
    // is destroyed on return, after the dialog has closed.
    const FocusReturn focus;
    return exec() == QDialog::Accepted;
}

void TDlgListCalc::SpeedButton1Click() {
    // Whether a sheet is held decides the whole path, so a text batch must have cleared the sheet
    // of an earlier spreadsheet batch with setSheet(nullopt).
    if (m_sheet) {
        saveSheet();
        return;
    }
    const QString path = m_env.prompter.saveFileName(this, QStringLiteral("Сохранить как"),
                                                     m_sourceFileName, textFileFilter());
    // An empty name means the clerk cancelled, so nothing is written and no box appears.
    if (path.isEmpty())
        return;
    // A returned value means failure. The dialog stays open either way, so the clerk can try again
    // under another name.
    if (const auto error = WriteBytesAtomic(pathFromQString(path), JoinLines(lines())))
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
}

// The completed sheet in the format of the chosen name's extension; another name gets the text
// table, as after a batch over a text file.
void TDlgListCalc::saveSheet() {
    const QString path = m_env.prompter.saveFileName(
        this, QStringLiteral("Сохранить как"), proposedSheetName(m_sourceFileName, m_sheet->format),
        sheetSaveFilter(m_sheet->format));
    if (path.isEmpty())
        return;
    const std::string file = pathFromQString(path);
    const std::optional<documents::SheetFormat> format = documents::SheetFormatOfPath(file);
    if (!format) {
        if (const auto error = WriteBytesAtomic(file, JoinLines(lines())))
            m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
        return;
    }
    const documents::DocumentsModule* module = sheetsModule(m_env, this);
    if (!module)
        return;
    // A workbook saved in its own format is the clerk's workbook with the batch's cells
    // changed; any other format gets the sheet's values.
    std::optional<documents::DocumentError> error;
    if (*format == m_sheet->format && *format != documents::SheetFormat::Csv) {
        documents::RecordedEdit edit(m_sheet->changes);
        error = module->EditSheet(m_sheet->sourcePath, m_sheet->format, &file, *format,
                                  documents::CsvEncoding::Utf8WithBom, edit);
    } else {
        error =
            module->WriteSheet(file, *format, m_sheet->sheet, documents::CsvEncoding::Utf8WithBom);
    }
    if (error)
        m_env.prompter.showError(this, QString::fromStdString(error->Text()));
}

QString TDlgListCalc::printTitle() const {
    // Only the file name is shown, without its folder: /data/plan.txt gives «plan.txt».
    return QStringLiteral("Расчёт по файлу «") + QFileInfo(m_sourceFileName).fileName() +
           QStringLiteral("»");
}

void TDlgListCalc::printTable() {
    // The job has the same title, stamp and lines as the one saveTableAsPdf() builds, so a change
    // to one belongs in the other too.
    printWithPreview(
        m_env, this,
        printJob(printTitle(), m_calculatedAt, m_list->toPlainText().split(QLatin1Char('\n')),
                 BatchHeading().size()));
}

void TDlgListCalc::saveTableAsPdf() {
    const QFileInfo source(m_sourceFileName);
    // The PDF is proposed next to the source: /data/plan.v2.txt gives /data/plan.v2.pdf.
    saveAsPdf(m_env, this,
              printJob(printTitle(), m_calculatedAt, m_list->toPlainText().split(QLatin1Char('\n')),
                       BatchHeading().size()),
              source.dir().filePath(source.completeBaseName() + QStringLiteral(".pdf")));
}

void TDlgListCalc::copyAll() {
    // Takes the whole table whatever is selected, and leaves the selection as it is.
    QGuiApplication::clipboard()->setText(m_list->toPlainText());
}

}  // namespace trimelan
