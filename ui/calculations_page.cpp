/*
 * Runs the calculation page as a round trip: readFields copies the widgets into m_fields, a
 * calculator function works on them, and showFields writes them back. The page also passes itself
 * to the calculator, which reports through ShowError, ShowNotice, ShowFileError, SetBusy and
 * ProcessPendingEvents while it works. Window events can therefore run in the middle of a
 * calculation, so the commands that change the fields first ask busy(). A batch also locks the
 * controls through setBatchRunning and reports to BatchProgressBox, whose step can stop it. Once
 * m_abandoned is set, batches stop and no more boxes appear.
 */
#include "ui/calculations_page.h"

#include "calculator/batch.h"
#include "ui/count_edit.h"
#include "ui/edge.h"
#include "ui/radio_group.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace trimelan {

namespace {

// The answer field of the mode is read-only and yellow, the others editable and white.
void setFieldLook(QWidget* field, bool answer) {
    // The text colour is set along with the base, because a dark desktop theme could otherwise put
    // light text on the white or yellow field.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, answer ? QColor(Qt::yellow) : QColor(Qt::white));
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

QLabel* newLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

// The order matters: layOut and connectControls use the widgets and actions that the create
// methods make, and the signals are connected before showFields so that the texts it sets already
// reach the weekday labels.
CalculationsPage::CalculationsPage(Environment& env, nvCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_env(env), m_calendar(calendar) {
    setObjectName(QStringLiteral("TabPage0"));
    createChoices();
    createDataFields();
    createActions();
    createDateMenu();
    layOut();
    connectControls();
    // The design-time state: mode FindDate2, rule NoSundays, holidays skipped, count 0.
    showFields();
    // Called outright, so that the looks match the mode even if showFields changed no choice and
    // RadioGroup1Click did not run.
    applyFieldLooks();
}

// The mode, the counting rule and the holiday switch.
void CalculationsPage::createChoices() {
    // The position of a caption is the index that CalcModeAt and IndexOf translate, so reordering
    // the captions would make the group select a different calculation from the one it describes.
    m_mode = new RadioGroup(QStringLiteral("&Режим расчета : "),
                            {QStringLiteral("\"Дата2\"  = \"Дата1\" + \"Кол-во Дней\""),
                             QStringLiteral("\"Кол-во Дней\" = \"Дата2\" - \"Дата1\""),
                             QStringLiteral("\"Дата1\" = \"Дата2\" - \"Кол-во Дней\"")},
                            this);
    m_mode->setObjectName(QStringLiteral("RadioGroup1"));
    // The captions come from the CountRules table in its own order, so a row's place there is also
    // its index in the group.
    QStringList rules;
    for (const CountRuleRow& row : CountRules)
        rules.append(fromCp1251(row.caption));
    m_countRule = new RadioGroup(QStringLiteral("&Условия Расчета : "), rules, this);
    m_countRule->setObjectName(QStringLiteral("RadioGroup2"));
    m_skipHolidays = new QCheckBox(QStringLiteral("Без &праздников"), this);
    m_skipHolidays->setObjectName(QStringLiteral("CheckBox1"));
}

// The group of the two dates, the count, their weekdays and the answer.
void CalculationsPage::createDataFields() {
    m_dataGroup = new QGroupBox(QStringLiteral("Данные для расчета :  "), this);
    m_dataGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_date1Caption = newLabel(QStringLiteral("Дата&1"), "Label1", m_dataGroup);
    m_countCaption = newLabel(QStringLiteral("&Кол-во Дней"), "Label2", m_dataGroup);
    m_date2Caption = newLabel(QStringLiteral("Дата&2"), "Label3", m_dataGroup);
    m_date1 = new QLineEdit(m_dataGroup);
    m_date1->setObjectName(QStringLiteral("Edit1"));
    m_date1->setToolTip(QStringLiteral("Начальная Дата (\"Дата1\")"));
    m_count = new CountEdit(m_dataGroup);
    m_count->setObjectName(QStringLiteral("SpinEdit1"));
    m_count->setToolTip(QStringLiteral("Количество дней"));
    m_date2 = new QLineEdit(m_dataGroup);
    m_date2->setObjectName(QStringLiteral("Edit2"));
    m_date2->setToolTip(QStringLiteral("Конечная Дата (\"Дата2\")"));
    m_date1Weekday = newLabel(QString(), "Label5", m_dataGroup);
    m_countNote = newLabel(QString(), "Label6", m_dataGroup);
    m_date2Weekday = newLabel(QString(), "Label7", m_dataGroup);
    m_resultCaption = newLabel(QStringLiteral("Ре&зультат = "), "Label4", m_dataGroup);
    m_result = new QLineEdit(m_dataGroup);
    m_result->setObjectName(QStringLiteral("EditRes"));
    m_result->setReadOnly(true);
    setFieldLook(m_result, true);
    // Alt and the caption's underlined letter go to the field.
    m_date1Caption->setBuddy(m_date1);
    m_countCaption->setBuddy(m_count);
    m_date2Caption->setBuddy(m_date2);
    m_resultCaption->setBuddy(m_result);

    // Every field as wide as a date with some room, the same height for all three.
    const int fieldWidth =
        m_date1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    for (QWidget* field : {static_cast<QWidget*>(m_date1), static_cast<QWidget*>(m_count),
                           static_cast<QWidget*>(m_date2), static_cast<QWidget*>(m_result)})
        field->setMinimumWidth(fieldWidth);
}

// The Calculate button, the batch switches and the "today" button.
void CalculationsPage::createActions() {
    m_calculate = new QPushButton(QStringLiteral("Р&асчет (F3)"), this);
    m_calculate->setObjectName(QStringLiteral("BitBtn3"));
    m_calculate->setToolTip(QStringLiteral("Сделать Расчет."));
    m_batchSwitch = new QCheckBox(QStringLiteral("Данные из &тект.файла"), this);
    m_batchSwitch->setObjectName(QStringLiteral("CheckBox3"));
    m_spreadsheetSwitch = new QCheckBox(QStringLiteral("&Данные из Excel"), this);
    m_spreadsheetSwitch->setObjectName(QStringLiteral("CheckBox4"));
    m_spreadsheetSwitch->setToolTip(
        QStringLiteral("Расчет по таблице .xlsx, .ods или .csv: номер, Дата1, Кол-во Дней, Дата2"));
    m_todayCaption = newLabel(QStringLiteral("Установить : "), "Label9", this);
    m_today = new QPushButton(QStringLiteral("&Сегодня"), this);
    m_today->setObjectName(QStringLiteral("BitBtn7"));
    m_today->setToolTip(
        QStringLiteral("Установить сегодняшнюю дату в поле \"Дата1\" или \"Дата2\""));
}

// The pop-up menu of the two date fields: the clipboard items and the swap; F5 works only while
// one of them has the focus.
void CalculationsPage::createDateMenu() {
    m_dateMenu = new QMenu(this);
    m_dateMenu->setObjectName(QStringLiteral("PopupMenu2"));
    m_cutItem = m_dateMenu->addAction(QStringLiteral("Вырезать"));
    m_cutItem->setObjectName(QStringLiteral("DateCut"));
    m_copyItem = m_dateMenu->addAction(QStringLiteral("Копировать"));
    m_copyItem->setObjectName(QStringLiteral("DateCopy"));
    m_pasteItem = m_dateMenu->addAction(QStringLiteral("Вставить"));
    m_pasteItem->setObjectName(QStringLiteral("DatePaste"));
    m_dateMenu->addSeparator();
    // The action belongs to the page and not to the menu, because the menu and both date fields
    // share it; disabling it once turns off the menu item and F5 together.
    m_swapDates = new QAction(QStringLiteral("\"Дата1\" <=> \"Дата2\""), this);
    m_swapDates->setObjectName(QStringLiteral("N121"));
    m_swapDates->setShortcut(Qt::Key_F5);
    m_swapDates->setShortcutContext(Qt::WidgetShortcut);
    m_dateMenu->addAction(m_swapDates);
}

// The menu over the field that was right-clicked: its clipboard items act on that field and are
// offered only where they can act (an answer field is read-only).
void CalculationsPage::showDateMenu(QLineEdit* field, const QPoint& at) {
    // Must be set before the menu opens: popup returns at once, and the clipboard handlers look at
    // m_menuField only later, when an item is chosen.
    m_menuField = field;
    const bool editable = !field->isReadOnly() && field->isEnabled();
    // Cutting changes the field and so needs an editable one, while copying needs only a selection
    // and stays possible in the yellow answer field.
    m_cutItem->setEnabled(editable && field->hasSelectedText());
    m_copyItem->setEnabled(field->hasSelectedText());
    m_pasteItem->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    // The signal gives the position in the field's own coordinates, while a menu opens at a screen
    // position.
    m_dateMenu->popup(field->mapToGlobal(at));
}

void CalculationsPage::layOut() {
    auto* fields = new QGridLayout(m_dataGroup);
    fields->addWidget(m_date1Caption, 0, 0);
    fields->addWidget(m_countCaption, 0, 1);
    fields->addWidget(m_date2Caption, 0, 2);
    fields->addWidget(m_date1, 1, 0);
    fields->addWidget(m_count, 1, 1);
    fields->addWidget(m_date2, 1, 2);
    fields->addWidget(m_date1Weekday, 2, 0);
    fields->addWidget(m_countNote, 2, 1);
    fields->addWidget(m_date2Weekday, 2, 2);
    auto* result = new QHBoxLayout;
    result->addWidget(m_resultCaption);
    result->addWidget(m_result, 1);
    // The answer row spans all three columns, so its field can stretch without widening one of the
    // columns above.
    fields->addLayout(result, 3, 0, 1, 3);
    // The weekday labels start empty; the reserved line of text keeps the rows below from moving
    // when a weekday appears.
    fields->setRowMinimumHeight(2, m_date1Weekday->fontMetrics().height());

    auto* rules = new QVBoxLayout;
    rules->addWidget(m_countRule);
    rules->addWidget(m_skipHolidays);
    auto* actions = new QVBoxLayout;
    actions->addWidget(m_calculate);
    actions->addWidget(m_batchSwitch);
    actions->addWidget(m_spreadsheetSwitch);
    actions->addStretch();
    auto* today = new QHBoxLayout;
    today->addWidget(m_todayCaption);
    today->addWidget(m_today, 1);
    actions->addLayout(today);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_mode, 0, 0);
    layout->addLayout(rules, 0, 1);
    layout->addWidget(m_dataGroup, 1, 0);
    layout->addLayout(actions, 1, 1);
    layout->setColumnStretch(0, 1);
}

void CalculationsPage::connectControls() {
    for (QLineEdit* edit : {m_date1, m_date2}) {
        // A widget shortcut fires only from a widget that holds the action, so each date field
        // needs it besides the menu; without this line F5 would do nothing in the field.
        edit->addAction(m_swapDates);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit](const QPoint& at) { showDateMenu(edit, at); });
    }
    // The three handlers read m_menuField when they run, not now, so one menu serves both date
    // fields.
    connect(m_cutItem, &QAction::triggered, this, [this] { m_menuField->cut(); });
    connect(m_copyItem, &QAction::triggered, this, [this] { m_menuField->copy(); });
    connect(m_pasteItem, &QAction::triggered, this, [this] { m_menuField->paste(); });
    // The two batch switches exclude each other: F3 asks for one kind of file.
    connect(m_batchSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_spreadsheetSwitch->setChecked(false);
    });
    connect(m_spreadsheetSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_batchSwitch->setChecked(false);
    });
    connect(m_mode, &RadioGroup::itemIndexChanged, this, &CalculationsPage::RadioGroup1Click);
    connect(m_date1, &QLineEdit::textChanged, this, &CalculationsPage::Edit1Change);
    connect(m_date2, &QLineEdit::textChanged, this, &CalculationsPage::Edit2Change);
    connect(m_swapDates, &QAction::triggered, this, &CalculationsPage::N121Click);
    connect(m_today, &QPushButton::clicked, this, &CalculationsPage::BitBtn7Click);
    // The click starts nothing here; it is passed on as calculateRequested, and the receiver can
    // ask batchSwitchOn and spreadsheetSwitchOn which kind of run is wanted.
    connect(m_calculate, &QPushButton::clicked, this, &CalculationsPage::calculateRequested);
}

// Takes the whole state of the page, the old result included, into m_fields in code page 1251.
// Call it before changing m_fields: the showFields that follows writes every field back, and
// anything not read first would return to its older value.
void CalculationsPage::readFields() {
    m_fields.Date1 = toCp1251(m_date1->text());
    m_fields.Count = toCp1251(m_count->text());
    m_fields.Date2 = toCp1251(m_date2->text());
    m_fields.Result = toCp1251(m_result->text());
    m_fields.CalcMode = CalcModeAt(m_mode->itemIndex());
    m_fields.CountRule = CountRuleAt(m_countRule->itemIndex());
    m_fields.SkipHolidays = m_skipHolidays->isChecked();
}

// Setting a date text that differs from the shown one also fires textChanged, so the weekday
// labels follow without a call from here.
void CalculationsPage::showFields() {
    m_date1->setText(fromCp1251(m_fields.Date1));
    m_count->setText(fromCp1251(m_fields.Count));
    m_date2->setText(fromCp1251(m_fields.Date2));
    m_result->setText(fromCp1251(m_fields.Result));
    m_mode->setItemIndex(IndexOf(m_fields.CalcMode));
    m_countRule->setItemIndex(IndexOf(m_fields.CountRule));
    m_skipHolidays->setChecked(m_fields.SkipHolidays);
}

void CalculationsPage::RunCalculation() {
    if (busy())
        return;
    // Set before the calculator starts, because its calls back into the page can run window
    // events, and a second F3 or a click on "today" arriving then has to find the page busy.
    m_calculating = true;
    readFields();
    // The namespace must be written out: inside the class the plain name means this method, which
    // takes no arguments.
    trimelan::RunCalculation(m_fields, m_calendar.Engine(), *this);
    showFields();
    m_calculating = false;
}

namespace {

// A batch that has run this long shows its progress.
constexpr qint64 kProgressDelayMs = 500;

}  // namespace

// The progress of a long batch (of a file's lines or a sheet's rows): until the box is up the
// batch runs straight through, the window's events waiting as they would for any short command.
// From then on they run behind the modal box, between blocks, and its «Отмена» stops the batch.
class CalculationsPage::BatchProgressBox {
public:
    // Puts up the wait cursor and starts the clock, so the delay before the box counts from the
    // start of the batch and not from the first report.
    BatchProgressBox(CalculationsPage& page, QString label)
        : m_page(page), m_label(std::move(label)) {
        m_page.SetBusy(true);
        m_clock.start();
    }
    // The box goes first, then the cursor. If step has already shown the box, it has given the
    // wait cursor back, and a second SetBusy(false) here would take away a level that belongs to
    // someone else.
    ~BatchProgressBox() {
        m_box.reset();
        if (m_busyCursor)
            m_page.SetBusy(false);
    }
    BatchProgressBox(const BatchProgressBox&) = delete;
    BatchProgressBox& operator=(const BatchProgressBox&) = delete;

    // Called by the batch between pieces of work; false tells it to stop.
    bool step(std::size_t done, std::size_t total) {
        if (m_page.m_abandoned)
            return false;
        if (!m_box) {
            // A report at 480 ms returns here and lets no events run; one at 510 ms goes on and
            // creates the box.
            if (m_clock.elapsed() < kProgressDelayMs)
                return true;
            m_box = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Отмена"), 0,
                                                      static_cast<int>(total), m_page.window());
            m_box->setWindowTitle(QStringLiteral("Расчёт"));
            m_box->setWindowModality(Qt::WindowModal);
            // The dialog has a delay of its own, which is set to zero because m_clock has already
            // done the waiting.
            m_box->setMinimumDuration(0);
            // Without automatic reset and closing the box stays up even when done reaches total,
            // until the destructor removes it at the real end of the batch.
            m_box->setAutoReset(false);
            m_box->setAutoClose(false);
            // The box shows the work going on; the cursor is the normal one over it.
            m_page.SetBusy(false);
            m_busyCursor = false;
            m_box->show();
        }
        m_box->setValue(static_cast<int>(done));
        // Lets a click on the cancel button arrive before wasCanceled is asked. The same events
        // can also set m_abandoned, which is why it is tested again after them.
        QCoreApplication::processEvents();
        return !m_box->wasCanceled() && !m_page.m_abandoned;
    }

private:
    CalculationsPage& m_page;
    QString m_label;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_box;
    // True while the wait cursor set by the constructor is still this object's to give back.
    bool m_busyCursor = true;
};

// Calculates the lines in place. The result is true only for a batch that ran to its end on a page
// not abandoned meanwhile; a busy page, a cancelled batch and an abandoned page all give false.
bool CalculationsPage::runBatch(Lines& lines) {
    if (busy())
        return false;
    // The controls are locked before the progress box exists, since its step lets window events
    // in. The inner block then removes the box and its cursor before the controls are unlocked and
    // the focus returns.
    setBatchRunning(true);
    readFields();
    bool completed = false;
    {
        BatchProgressBox box(*this, QStringLiteral("Расчёт по файлу…"));
        completed = ProcessBatchLines(
            lines, m_fields, m_calendar.Engine(), *this,
            [&](std::size_t done, std::size_t total) { return box.step(done, total); });
    }
    showFields();
    setBatchRunning(false);
    return completed && !m_abandoned;
}

// Only the counting rule and the holiday switch are taken from the page; the mode is not passed
// on. The fields are not written back at the end as in runBatch, because the answers go to the
// sheet. The caller gets nullopt both for a busy page and for a stopped batch.
std::optional<documents::SheetBatchOutcome> CalculationsPage::runSheetBatch(
    documents::Sheet& sheet, const std::string& fileName, bool typeTexts) {
    if (busy())
        return std::nullopt;
    setBatchRunning(true);
    readFields();
    std::optional<documents::SheetBatchOutcome> outcome;
    {
        BatchProgressBox box(*this, QStringLiteral("Расчёт по таблице…"));
        // Each failing row shows the box the text batch shows for its line.
        outcome = documents::CalculateSheet(
            sheet, fileName, m_fields.CountRule, m_fields.SkipHolidays, m_calendar.Engine(),
            [this](std::size_t, const BatchMessage& message) {
                if (m_abandoned)
                    return;
                // A file error takes precedence over the text, and a message with neither shows
                // nothing.
                if (message.fileError)
                    ShowFileError(*message.fileError);
                else if (!message.text.empty())
                    ShowError(message.text);
            },
            typeTexts, [&](std::size_t done, std::size_t total) { return box.step(done, total); });
    }
    setBatchRunning(false);
    // Stopped with «Отмена»: no sheet to show or save.
    if (outcome->stopped)
        return std::nullopt;
    return outcome;
}

// Locks the page for a batch and unlocks it afterwards; each call with true needs a later one with
// false. The flag is set first because applyFieldLooks reads it.
void CalculationsPage::setBatchRunning(bool running) {
    m_batchRunning = running;
    // The control that started the batch is locked with the others; Qt would pass the focus on,
    // down to the exit button, where the next Space quits. It comes back when the batch ends.
    if (running)
        m_focusBeforeBatch = QApplication::focusWidget();
    // The focus has to be noted before this loop, since disabling the focused control moves the
    // focus elsewhere. The date and count fields are absent from the list: they become read-only
    // instead, so their texts can still be selected and copied.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_mode, m_countRule, m_skipHolidays, m_calculate,
                                         m_batchSwitch, m_spreadsheetSwitch, m_today})
        control->setEnabled(!running);
    m_swapDates->setEnabled(!running);
    applyFieldLooks();
    // Comes after the unlocking, because a disabled control cannot take the focus. There is
    // nothing to return to when no control had the focus at the start or when it has been hidden
    // since.
    if (!running && m_focusBeforeBatch && m_focusBeforeBatch->isVisible())
        m_focusBeforeBatch->setFocus(Qt::OtherFocusReason);
}

bool CalculationsPage::batchSwitchOn() const {
    return m_batchSwitch->isChecked();
}

bool CalculationsPage::spreadsheetSwitchOn() const {
    return m_spreadsheetSwitch->isChecked();
}

Settings CalculationsPage::settings() const {
    // The values are given by position, so their order must follow the members of Settings: mode,
    // condition, holiday switch.
    return Settings{m_mode->itemIndex(), m_countRule->itemIndex(), m_skipHolidays->isChecked()};
}

// Changes the controls only. m_fields learns of the new choices at the next readFields, so a
// showFields called before that would bring the older ones back.
void CalculationsPage::applySettings(const Settings& settings) {
    m_mode->setItemIndex(settings.Mode);
    m_countRule->setItemIndex(settings.Condition);
    m_skipHolidays->setChecked(settings.WithoutHoliday);
}

void CalculationsPage::selectMode(int mode) {
    m_mode->setItemIndex(mode);
}

QString CalculationsPage::date1Text() const {
    return m_date1->text();
}
QString CalculationsPage::date2Text() const {
    return m_date2->text();
}
void CalculationsPage::setDate1Text(const QString& text) {
    m_date1->setText(text);
}
void CalculationsPage::setDate2Text(const QString& text) {
    m_date2->setText(text);
}

// A new mode changes only which field is locked and yellow; the dates, the count and the last
// result stay as they are.
void CalculationsPage::RadioGroup1Click() {
    applyFieldLooks();
}

void CalculationsPage::applyFieldLooks() {
    // With "Дата2" = "Дата1" + "Кол-во Дней" chosen, the second date is the answer: it turns
    // yellow and read-only, while the first date and the count can be edited.
    const AnswerField answer = ModeAnswerField(CalcModeAt(m_mode->itemIndex()));
    // During a batch the batch owns the fields.
    m_date1->setReadOnly(m_batchRunning || answer == AnswerField::Date1);
    m_count->setReadOnly(m_batchRunning || answer == AnswerField::Count);
    m_date2->setReadOnly(m_batchRunning || answer == AnswerField::Date2);
    // The colours follow the mode alone, so during a batch all three fields are locked but only
    // the answer field is yellow.
    setFieldLook(m_date1, answer == AnswerField::Date1);
    setFieldLook(m_count, answer == AnswerField::Count);
    setFieldLook(m_date2, answer == AnswerField::Date2);
}

void CalculationsPage::BitBtn7Click() {
    if (busy())
        return;
    // Reading first keeps what the clerk has just typed in the other fields; ApplyToday then picks
    // the field for the date from the fields and their mode.
    readFields();
    ApplyToday(m_fields, toCp1251(dateText(m_env.today())));
    showFields();
}

void CalculationsPage::N121Click() {
    if (busy())
        return;
    // The swap works on the stored texts, so they are refreshed from the widgets first and both
    // fields are shown again together.
    readFields();
    SwapDates(m_fields);
    showFields();
}

// Runs at every change of the text, by typing or by program, so WeekdayLabel is also given
// half-typed dates.
void CalculationsPage::Edit1Change() {
    m_date1Weekday->setText(fromCp1251(WeekdayLabel(toCp1251(m_date1->text()))));
}

void CalculationsPage::Edit2Change() {
    m_date2Weekday->setText(fromCp1251(WeekdayLabel(toCp1251(m_date2->text()))));
}

void CalculationsPage::ShowError(std::string_view message) {
    showBox(fromCp1251(message));
}

// A notice opens no box here and leaves the fields and the cursor alone; it goes out as a signal
// for whoever is connected.
void CalculationsPage::ShowNotice(std::string_view message) {
    emit noticeShown(fromCp1251(message));
}

void CalculationsPage::ShowFileError(const FileError& error) {
    showBox(fileErrorText(error, FileAction::Read));
}

// The common end of both kinds of error. The fields are refreshed before the box opens, so during
// a batch the clerk can see which data the message is about.
void CalculationsPage::showBox(const QString& text) {
    if (m_abandoned)
        return;
    // The clerk sees the fields as the calculation left them, with the normal cursor over the box.
    showFields();
    // Qt stacks override cursors, so each busy level needs its own restore: at depth 2 a single
    // one would leave the wait cursor showing. m_busyDepth keeps its value, and the second loop
    // puts the same number back.
    for (int i = 0; i < m_busyDepth; ++i)
        QApplication::restoreOverrideCursor();
    m_env.prompter.showError(window(), text);
    for (int i = 0; i < m_busyDepth; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Calls may nest, and the normal cursor returns with the last matching false. A false without a
// true is ignored, so the page does not remove an override cursor it did not set.
void CalculationsPage::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

// Shows the values reached so far and then lets the window handle its events. Clicks and keys can
// reach the page from here in the middle of a calculation, so a new command that touches m_fields
// needs the same busy() test as the others.
void CalculationsPage::ProcessPendingEvents() {
    showFields();
    if (m_abandoned)
        return;
    QCoreApplication::processEvents();
}

}  // namespace trimelan
