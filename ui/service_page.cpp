/*
 * Runs the page where periods of service are entered, kept as the text of a protocol memo and
 * totalled. Entering, clearing, totalling and saving read that text through protocolLines as code
 * page 1251 lines; results go back whole through setProtocolLines or, for a new period, as one
 * appended line. The document's modified flag tells whether there is something to save, and
 * offerToSave asks about it before the text is cleared or replaced by a file. m_periodCounter
 * accompanies the text and is set anew from an opened file. m_calculatedMethod and m_calculatedAt
 * keep the last calculation's method and time for printing.
 */
#include "ui/service_page.h"

#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/print_actions.h"
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace trimelan {

namespace {

QLineEdit* newDateField(const char* name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    return field;
}

QLineEdit* newResultField(const char* name, const QString& hint, const QFont& font,
                          QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    field->setReadOnly(true);
    // A click still gives the focus, so a total can be selected and copied, while Tab passes it
    // by.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setFont(font);
    // Base and text colour are set together: the light text of a dark theme would be hard to read
    // on yellow.
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::yellow);
    colors.setColor(QPalette::Text, Qt::black);
    field->setPalette(colors);
    return field;
}

QPushButton* newButton(const char* name, const QString& caption, const QString& hint,
                       QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// The buddy makes the letter after & in the caption an Alt key that moves the focus to that field,
// so the field has to be created before its label.
QLabel* newLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QGroupBox* newGroup(const char* name, const QString& caption, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

// The protocol memo would like a whole line of ProtocolLineWidth characters in view; on a small
// screen it makes do with half of that and its scroll bar.
class ProtocolEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    QSize sizeHint() const override {
        return QSize(widthFor(ProtocolLineWidth), QPlainTextEdit::sizeHint().height());
    }
    QSize minimumSizeHint() const override {
        return QSize(widthFor(ProtocolLineWidth / 2), 4 * fontMetrics().lineSpacing());
    }

private:
    // Measures with the digit 0, which stands for every character only in a fixed-pitch font.
    // Added are both frame edges, both document margins, the vertical scroll bar and 2 spare
    // pixels. With 8-pixel digits, a frame of 1, a margin of 4 and a 14-pixel bar, 40 characters
    // need 320 + 10 + 14 + 2 = 346 pixels.
    int widthFor(int characters) const {
        const int frame = 2 * frameWidth() + static_cast<int>(2 * document()->documentMargin());
        return fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + frame +
               verticalScrollBar()->sizeHint().width() + 2;
    }
};

// The cast is unchecked, so the caller tests the event type first; ShortcutOverride and KeyPress
// both arrive as QKeyEvent. Key_Enter is the key of the numeric keypad, Key_Return the main one.
bool isEnterKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

// The order matters: createProtocolGroup makes the m_printRow that layOut fills, createInputGroup
// the radio buttons that layOut puts into the tab order, and connectControls needs every control
// in place.
ServicePage::ServicePage(Environment& env, QWidget* parent) : QWidget(parent), m_env(env) {
    const QFont fixedFont = tableFont();
    QGroupBox* input = createInputGroup();
    QGroupBox* protocol = createProtocolGroup(fixedFont);
    QGroupBox* result = createResultGroup(fixedFont);
    m_clearProtocol = newButton("BitBtn10", QStringLiteral("О&чистить протокол"), QString(), this);
    // Focus by click only keeps Tab on the short path from the dates through the kind of period to
    // the Enter button.
    m_clearProtocol->setFocusPolicy(Qt::ClickFocus);
    // Keyboard: Alt and the underlined letter, like the check boxes of the totals.
    m_saveProtocol =
        newButton("SaveProtocol", QStringLiteral("Со&хранить протокол…"),
                  QStringLiteral("Записать протокол в текстовый файл (кодировка 1251)"), this);
    m_openProtocol =
        newButton("OpenProtocol", QStringLiteral("О&ткрыть протокол…"),
                  QStringLiteral("Прочитать протокол из текстового файла (кодировка 1251)"), this);
    m_saveProtocol->setFocusPolicy(Qt::ClickFocus);
    m_openProtocol->setFocusPolicy(Qt::ClickFocus);
    m_printProtocol =
        newButton("PrintProtocol", QStringLiteral("П&ечать…"),
                  QStringLiteral("Напечатать протокол, с предварительным просмотром"), this);
    m_pdfProtocol = newButton("SavePdfProtocol", QStringLiteral("Сохранить &в PDF…"),
                              QStringLiteral("Записать протокол в файл PDF"), this);
    m_printProtocol->setFocusPolicy(Qt::ClickFocus);
    m_pdfProtocol->setFocusPolicy(Qt::ClickFocus);
    layOut(input, protocol, result);
    connectControls();
    setProtocolLines(ProtocolHeader());
    // The bare header is the starting state, not an edit to be saved.
    m_protocol->document()->setModified(false);
}

// The period's two dates, its kind, the year-and-a-half switch and the Enter button.
QGroupBox* ServicePage::createInputGroup() {
    auto* input = newGroup("GroupBox5", QStringLiteral("Ввод данных : "), this);
    m_periodStart = newDateField(
        "EditDate1", QStringLiteral("Начальная Дата одного непрерывного периода"), input);
    m_periodEnd = newDateField("EditDate2",
                               QStringLiteral("Конечная Дата одного непрерывного периода"), input);
    // Room for one digit more than dd.mm.yyyy has, plus 16 pixels around the text, so that a full
    // date such as 31.12.2000 stays in view.
    const int dateWidth =
        m_periodStart->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    m_periodStart->setMinimumWidth(dateWidth);
    m_periodEnd->setMinimumWidth(dateWidth);

    m_periodKind = newGroup("RadioGroup3", QStringLiteral("Пе&риод : "), input);
    m_periodKind->setToolTip(
        QStringLiteral("Тип операции (прибавить или вычесть заданный период)"));
    // The ids carry the meaning: 0 adds the period, 1 subtracts it. enterPeriod tests for 1, so
    // the captions have to keep this order.
    m_periodKindItems = new QButtonGroup(m_periodKind);
    auto* periodItems = new QHBoxLayout(m_periodKind);
    periodItems->setContentsMargins(6, 2, 6, 4);
    const QString periodCaptions[] = {QStringLiteral("Прибавить"), QStringLiteral("Вычесть")};
    for (int item = 0; item < 2; ++item) {
        auto* radio = new QRadioButton(periodCaptions[item], m_periodKind);
        m_periodKindItems->addButton(radio, item);
        periodItems->addWidget(radio);
    }
    // Checked before keepTabOnCheckedButton looks for the checked button. The group is exclusive,
    // so from here on one of the two is chosen.
    m_periodKindItems->button(0)->setChecked(true);
    keepTabOnCheckedButton(m_periodKindItems);

    m_yearAndHalf = new QCheckBox(QStringLiteral("&Год за полтора"), input);
    m_yearAndHalf->setObjectName(QStringLiteral("CheckBox2"));
    m_yearAndHalf->setToolTip(QStringLiteral("Для районов крайнего севера"));
    m_yearAndHalf->setFocusPolicy(Qt::ClickFocus);
    m_enterButton = newButton("BitBtn8", QStringLiteral("Вв&од (Enter)"),
                              QStringLiteral("Внести период в протокол для расчета"), input);

    auto* inputGrid = new QGridLayout(input);
    inputGrid->setContentsMargins(6, 2, 6, 6);
    inputGrid->setVerticalSpacing(4);
    inputGrid->addWidget(newLabel("Label21", QStringLiteral("&Нач.Дата = "), m_periodStart, input),
                         0, 0);
    inputGrid->addWidget(m_periodStart, 0, 1);
    inputGrid->addWidget(newLabel("Label22", QStringLiteral("Кон.&Дата = "), m_periodEnd, input), 1,
                         0);
    inputGrid->addWidget(m_periodEnd, 1, 1);
    inputGrid->addWidget(m_periodKind, 0, 2, 2, 1, Qt::AlignVCenter);
    inputGrid->addWidget(m_yearAndHalf, 0, 3);
    inputGrid->addWidget(m_enterButton, 1, 3);
    // The empty column 4 takes the spare width, so the controls stay together at the left on a
    // wide page.
    inputGrid->setColumnStretch(4, 1);
    return input;
}

// The protocol memo.
QGroupBox* ServicePage::createProtocolGroup(const QFont& fixedFont) {
    // Alt+Л is the keyboard's way into the memo, which stays out of the tab chain; Tab leaves it,
    // for a tab character would split the protocol's columns where the totals read them.
    auto* protocol = newGroup("GroupBox6", QStringLiteral("Протоко&л расчета : "), this);
    // The group and the memo share one eventFilter: on the group it catches the Alt key, on the
    // memo the Enter keys.
    protocol->installEventFilter(this);
    m_protocolGroup = protocol;
    m_protocol = new ProtocolEdit(protocol);
    m_protocol->setTabChangesFocus(true);
    m_protocol->setObjectName(QStringLiteral("Memo1"));
    m_protocol->setAccessibleName(QStringLiteral("Протокол расчета"));
    m_protocol->setFont(fixedFont);
    // One protocol line stays one row on the screen, so the columns remain under each other;
    // longer lines are reached by the scroll bar.
    m_protocol->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_protocol->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_protocol->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_protocol->setFocusPolicy(Qt::ClickFocus);
    m_protocol->installEventFilter(this);
    // With this policy the memo emits customContextMenuRequested instead of opening its own menu,
    // and connectControls leads that signal to showProtocolMenu.
    m_protocol->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* protocolBox = new QVBoxLayout(protocol);
    protocolBox->setContentsMargins(6, 2, 6, 6);
    protocolBox->addWidget(m_protocol);
    // Stays empty for now, because the constructor makes the print buttons only after the groups;
    // layOut puts them in.
    m_printRow = new QHBoxLayout;
    protocolBox->addLayout(m_printRow);
    return protocol;
}

// The totals in days and in years/months/days, and the Calculate button.
QGroupBox* ServicePage::createResultGroup(const QFont& fixedFont) {
    auto* result = newGroup("GroupBox7", QStringLiteral("Результат :  "), this);
    m_totalDays = newResultField("EditCDays", QStringLiteral("Результат :  Общее количество дней"),
                                 fixedFont, result);
    m_totalYmd =
        newResultField("EditYMD", QStringLiteral("Результат :  Общее количество лет/меясцев/дней"),
                       fixedFont, result);
    // The widths are measured in the font the fields use: a sign and seven digits for the days, a
    // sign and four-digit years for the other, each with 12 pixels to spare.
    const QFontMetrics fixedMetrics(fixedFont);
    m_totalDays->setMinimumWidth(fixedMetrics.horizontalAdvance(QStringLiteral("-0000000")) + 12);
    m_totalYmd->setMinimumWidth(fixedMetrics.horizontalAdvance(QStringLiteral("-0000/00/00")) + 12);
    m_calculate =
        newButton("BitBtn9", QStringLiteral("Ра&счет"), QStringLiteral("Сделать Расчет."), result);
    m_calculate->setFocusPolicy(Qt::ClickFocus);
    // This box combines with either method below it, whereas the two method boxes exclude each
    // other. With both of those off, BitBtn9Click counts by SpanMethod::ThirtyDays.
    m_mergeOverlaps = new QCheckBox(QStringLiteral("&Пересечения один раз"), result);
    m_mergeOverlaps->setObjectName(QStringLiteral("CheckBoxMergeOverlaps"));
    m_mergeOverlaps->setToolTip(
        QStringLiteral("Общие дни нескольких периодов считать один раз, по периоду с большим "
                       "коэффициентом"));
    m_mergeOverlaps->setFocusPolicy(Qt::ClickFocus);
    m_calendarMethod = new QCheckBox(QStringLiteral("&Календарный метод"), result);
    m_calendarMethod->setObjectName(QStringLiteral("CheckBoxCalendarMethod"));
    m_calendarMethod->setToolTip(
        QStringLiteral("Целые месяцы и годы от дня начала считать целыми, а не по 30 дней"));
    m_calendarMethod->setFocusPolicy(Qt::ClickFocus);
    m_insuranceMethod = new QCheckBox(QStringLiteral("Стр&аховой стаж"), result);
    m_insuranceMethod->setObjectName(QStringLiteral("CheckBoxInsuranceMethod"));
    m_insuranceMethod->setToolTip(
        QStringLiteral("Страховой стаж для пособия по временной нетрудоспособности: целые "
                       "календарные месяцы - месяцами, остальные дни всех периодов складываются, "
                       "30 дней - месяц; под результатом - размер пособия"));
    m_insuranceMethod->setFocusPolicy(Qt::ClickFocus);
    auto* resultGrid = new QGridLayout(result);
    resultGrid->setContentsMargins(6, 2, 6, 6);
    resultGrid->setVerticalSpacing(2);
    resultGrid->addWidget(newLabel("Label23", QStringLiteral("Дней = "), m_totalDays, result), 0,
                          0);
    resultGrid->addWidget(m_totalDays, 0, 1);
    resultGrid->addWidget(
        newLabel("Label24", QStringLiteral("Годы/Месяцы/Дни = "), m_totalYmd, result), 1, 0, 1, 2);
    resultGrid->addWidget(m_totalYmd, 2, 0, 1, 2);
    resultGrid->addWidget(m_mergeOverlaps, 3, 0, 1, 2);
    resultGrid->addWidget(m_calendarMethod, 4, 0, 1, 2);
    resultGrid->addWidget(m_insuranceMethod, 5, 0, 1, 2);
    resultGrid->addWidget(m_calculate, 6, 0, 1, 2);
    return result;
}

// Puts the input on top and, below it, the protocol beside a column with the totals. The protocol
// takes the spare width and height; the stretch in the side column pushes the file buttons to its
// bottom.
void ServicePage::layOut(QGroupBox* input, QGroupBox* protocol, QGroupBox* result) {
    m_printRow->addWidget(m_printProtocol);
    m_printRow->addWidget(m_pdfProtocol);
    m_printRow->addStretch(1);

    auto* side = new QVBoxLayout;
    side->addWidget(result);
    side->addStretch(1);
    side->addWidget(m_saveProtocol);
    side->addWidget(m_openProtocol);
    side->addWidget(m_clearProtocol);

    auto* lower = new QHBoxLayout;
    lower->addWidget(protocol, 1);
    lower->addLayout(side);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(input);
    page->addLayout(lower, 1);

    // Each call places its second widget right after its first, so the chain is built from the
    // front. Both radio buttons are in it, though Tab stops only at the checked one: with
    // «Вычесть» checked it goes from the end date to «Вычесть» and on to the Enter button.
    setTabOrder(m_periodStart, m_periodEnd);
    setTabOrder(m_periodEnd, m_periodKindItems->button(0));
    setTabOrder(m_periodKindItems->button(0), m_periodKindItems->button(1));
    setTabOrder(m_periodKindItems->button(1), m_enterButton);
}

void ServicePage::connectControls() {
    connect(m_enterButton, &QPushButton::clicked, this, &ServicePage::enterPeriod);
    connect(m_clearProtocol, &QPushButton::clicked, this, &ServicePage::BitBtn10Click);
    connect(m_calculate, &QPushButton::clicked, this, &ServicePage::BitBtn9Click);
    connect(m_saveProtocol, &QPushButton::clicked, this, &ServicePage::saveProtocol);
    connect(m_openProtocol, &QPushButton::clicked, this, &ServicePage::openProtocol);
    // The job is built at the click, so it holds the memo's text of that moment, hand edits
    // included.
    connect(m_printProtocol, &QPushButton::clicked, this,
            [this] { printWithPreview(m_env, this, protocolPrintJob()); });
    connect(m_pdfProtocol, &QPushButton::clicked, this,
            [this] { saveAsPdf(m_env, this, protocolPrintJob(), QStringLiteral("протокол.pdf")); });
    connect(m_protocol, &QWidget::customContextMenuRequested, this, &ServicePage::showProtocolMenu);
    // The calendar method and the insurance record count spans each their own way: one at most.
    connect(m_calendarMethod, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on acts. Checking the calendar box while the insurance box is on unchecks
        // the latter, whose toggled(false) does nothing more, so the two slots never call each
        // other in a circle. Both may be off.
        if (on)
            m_insuranceMethod->setChecked(false);
    });
    connect(m_insuranceMethod, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_calendarMethod->setChecked(false);
    });
}

// Sees the events of the protocol group and the memo before they do. Returning true ends an event
// here; the others go on to QWidget.
bool ServicePage::eventFilter(QObject* watched, QEvent* event) {
    // The group's own key would look for a tab stop inside it, and the memo is none.
    if (watched == m_protocolGroup && event->type() == QEvent::Shortcut) {
        m_protocol->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (watched == m_protocol) {
        // Enter belongs to the period entry here: claim it before any short cut sees it, and
        // never let the memo turn it into a new line.
        if (event->type() == QEvent::ShortcutOverride && isEnterKey(event)) {
            // An accepted override makes Qt deliver the key as an ordinary KeyPress, which the
            // next branch handles.
            event->accept();
            return true;
        }
        // The period comes from the two date fields, not from the memo line the cursor is on.
        if (event->type() == QEvent::KeyPress && isEnterKey(event)) {
            enterPeriod();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Lines ServicePage::protocolLines() const {
    Lines lines;
    const QString text = m_protocol->toPlainText();
    // Splitting an empty text would give one empty line instead of none. A text of two lines that
    // ends in a line break does give a third, empty one.
    if (text.isEmpty())
        return lines;
    const QStringList texts = text.split(QLatin1Char('\n'));
    lines.reserve(std::size_t(texts.size()));
    for (const QString& line : texts)
        lines.push_back(toCp1251(line));
    return lines;
}

// Replaces the whole text, which also drops the memo's undo history. Every caller sets the
// modified flag after this call, because the flag has to describe the new text.
void ServicePage::setProtocolLines(const Lines& lines) {
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines)
        texts << fromCp1251(line);
    // No break is put after the last line, since protocolLines would read it back as an extra
    // empty line.
    m_protocol->setPlainText(texts.join(QLatin1Char('\n')));
    showProtocolEnd();
    // A whole new protocol (the totals, an opened file) is shown from its left edge: the end of
    // its last, long line would scroll the dates out of view.
    m_protocol->moveCursor(QTextCursor::StartOfLine);
    m_protocol->horizontalScrollBar()->setValue(0);
}

void ServicePage::showProtocolEnd() {
    // A hidden memo has no height yet; scrolling it now would leave its top lines out of view.
    if (!m_protocol->isVisible())
        return;
    m_protocol->moveCursor(QTextCursor::End);
    m_protocol->ensureCursorVisible();
}

// The memo's own menu with «Копировать всё» added.
void ServicePage::showProtocolMenu(const QPoint& at) {
    QMenu* menu = m_protocol->createStandardContextMenu(at);
    menu->setObjectName(QStringLiteral("ProtocolMenu"));
    // The page has to dispose of the menu it was given. popup returns at once, while the menu is
    // still open, so deletion is left to its closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* copyAll = menu->addAction(QStringLiteral("Копировать всё"));
    copyAll->setObjectName(QStringLiteral("ProtocolCopyAll"));
    connect(copyAll, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(m_protocol->toPlainText()); });
    // A scroll area reports the position of a context menu request relative to its viewport, so it
    // is mapped from there and not from the memo's frame.
    menu->popup(m_protocol->viewport()->mapToGlobal(at));
}

// Title and stamp come from the last calculation, the lines from the memo as it is now; with
// m_calculatedAt empty the stamp is the current minute. The heading is given as a count, so the
// memo's first lines are taken to be the header.
documents::PrintJob ServicePage::protocolPrintJob() const {
    // The page says by which method its figures were counted.
    return printJob(fromCp1251(SpanMethodRow(m_calculatedMethod).printedTitle),
                    m_calculatedAt.isEmpty() ? calculationStamp() : m_calculatedAt,
                    m_protocol->toPlainText().split(QLatin1Char('\n')), ProtocolHeader().size());
}

void ServicePage::focusField(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the next character typed replaces it.
    field->selectAll();
}

// EnterPeriod works on a copy of the memo's lines, so when it refuses the period the memo and both
// date fields stay as they were. The focus then goes to the field named in the result: EditDate2
// is the end date, any other value leads to the start.
void ServicePage::enterPeriod() {
    Lines lines = protocolLines();
    const EnterPeriodResult result = EnterPeriod(
        toCp1251(m_periodStart->text()), toCp1251(m_periodEnd->text()),
        m_periodKindItems->checkedId() == 1, m_yearAndHalf->isChecked(), lines, m_periodCounter);
    if (!result.ok) {
        m_env.prompter.showError(this, fromCp1251(result.message));
        focusField(result.focus == PeriodFocus::EditDate2 ? m_periodEnd : m_periodStart);
        return;
    }
    // The entry only appends its line; the rest of the memo, hand edits included, stays as typed.
    m_protocol->appendPlainText(fromCp1251(lines.back()));
    showProtocolEnd();
    // The start is prefilled with the text EnterPeriod returned and left selected, so it can be
    // kept with Tab or typed over; the end date has to be entered anew.
    m_periodStart->setText(fromCp1251(result.nextStartText));
    m_periodEnd->clear();
    focusField(m_periodStart);
}

// Both conditions count: an edited memo without a numbered period is not worth a question, and
// neither are periods unchanged since the last save or opening.
bool ServicePage::hasUnsavedPeriods() const {
    return m_protocol->document()->isModified() && HighestPeriodNumber(protocolLines()) > 0;
}

// True means the caller may go on and discard the memo's present text; callers must stop on false.
bool ServicePage::offerToSave() {
    if (!hasUnsavedPeriods())
        return true;
    switch (m_env.prompter.askToSave(this, QStringLiteral("Сохранить изменения протокола?"))) {
        case SaveChoice::Save:
            // A cancelled file dialog or a failed write gives false here as well, so the text is
            // not lost after the clerk chose to save it.
            return saveProtocol();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

void ServicePage::BitBtn10Click() {
    Lines lines = protocolLines();
    // Unsaved periods have their own question; a second one to clear would ask the same twice.
    const bool unsaved = hasUnsavedPeriods();
    // The flag is read before this question because saving resets the modified state: asked
    // afterwards, hasUnsavedPeriods would say no and the callback below would put the second
    // question after all.
    if (unsaved && !offerToSave())
        return;
    // ClearProtocol gets a copy of the lines and asks through the callback, which agrees at once
    // if the question about saving has been settled. If it reports false, the memo keeps its text.
    const bool cleared = ClearProtocol(lines, m_periodCounter, [this, unsaved](std::string_view q) {
        return unsaved || m_env.prompter.confirm(this, fromCp1251(q));
    });
    if (!cleared)
        return;
    setProtocolLines(lines);
    m_protocol->document()->setModified(false);
}

void ServicePage::BitBtn9Click() {
    Lines lines = protocolLines();
    ServiceOptions options;
    options.mergeOverlaps = m_mergeOverlaps->isChecked();
    // The insurance box is tested first and would win, though connectControls keeps the two from
    // being on together.
    options.method = m_insuranceMethod->isChecked()  ? SpanMethod::Insurance
                     : m_calendarMethod->isChecked() ? SpanMethod::Calendar
                                                     : SpanMethod::ThirtyDays;
    // The calculation is given the copy, and whatever it leaves in lines becomes the memo's text
    // below. The method is remembered so that a printed page can name it.
    const ServiceTotals totals = CalculateServiceTotals(lines, options);
    m_calculatedMethod = options.method;
    // The totals are no edit of the periods: saved stays saved, unsaved unsaved.
    const bool modified = m_protocol->document()->isModified();
    setProtocolLines(lines);
    // Has to follow setProtocolLines. Periods entered since the last save therefore still bring up
    // the question about saving after a calculation.
    m_protocol->document()->setModified(modified);
    m_calculatedAt = calculationStamp();
    m_totalDays->setText(fromCp1251(totals.daysText));
    m_totalYmd->setText(fromCp1251(totals.ymdText));
}

// True only once the file is written. offerToSave passes this result on, and a false keeps the
// protocol from being cleared or replaced.
bool ServicePage::saveProtocol() {
    const QString path =
        m_env.prompter.saveFileName(this, QStringLiteral("Сохранить протокол"),
                                    QStringLiteral("протокол.txt"), TDlgListCalc::textFileFilter());
    if (path.isEmpty())
        return false;
    // After a failed write the modified flag stays as it was, so unsaved periods are still asked
    // about later.
    if (const auto error = WriteTextLinesAtomic(pathFromQString(path), protocolLines())) {
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
        return false;
    }
    m_protocol->document()->setModified(false);
    emit protocolFileUsed(path);
    return true;
}

void ServicePage::openProtocol() {
    // The question comes before the file dialog, so a clerk who cancels it has not picked a file
    // in vain.
    if (!offerToSave())
        return;
    showOpenedProtocol(openTextFile(m_env, this, QStringLiteral("Открыть протокол"),
                                    TDlgListCalc::textFileFilter()));
}

// The same as openProtocol for a file whose name is already known: no file dialog, but the same
// question about unsaved periods first.
void ServicePage::openProtocolFile(const QString& fileName) {
    if (offerToSave())
        showOpenedProtocol(readTextFile(m_env, this, fileName));
}

void ServicePage::showOpenedProtocol(const std::optional<OpenedTextFile>& opened) {
    // Nothing was opened: the present protocol, its counter and its totals all stay.
    if (!opened)
        return;
    setProtocolLines(opened->lines);
    m_protocol->document()->setModified(false);
    emit protocolFileUsed(opened->fileName);
    // The counter follows the highest number in the file, not the number of its lines: periods
    // numbered 1, 2 and 5 set it to 5, and the next EnterPeriod starts from that.
    m_periodCounter = HighestPeriodNumber(opened->lines);
    // The totals were those of the protocol that is gone.
    m_totalDays->clear();
    m_totalYmd->clear();
}

}  // namespace trimelan
