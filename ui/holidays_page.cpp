/*
 * Ties a calendar of marked days to the widgets that show and change it. The calendar holds the
 * date and the marks: an edit in a spin box moves it, and its OnChange callback then refreshes the
 * texts and the month's statistics. Menu actions that mark a day run through a recorder that keeps
 * the marks before and after for undo, and the result is saved to the year's file at once.
 * Replacing a whole year, from the shipped calendars or an imported file, writes the file first
 * and then shows it from there. A flag tells changes made by the code from those typed by the
 * user, and startup() has to follow construction to set the folders and today's date.
 */
#include "ui/holidays_page.h"

#include "calculator/calculator.h"
#include "holidays/calendar_import.h"
#include "holidays/month_statistics.h"
#include "holidays/shipped_calendars.h"
#include "toolkit/date.h"
#include "ui/birthday.h"
#include "ui/calendar_legend.h"
#include "ui/edge.h"
#include "ui/nvcalendar_widget.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace trimelan {

namespace {

// The page's colours, made readable as the grid's are (white on red and red on white are
// 4:1).
void setTextColors(QWidget* widget, const QColor& background, const QColor& text) {
    // An invalid `background` means "leave the background alone": the text is then fitted to the
    // colour the widget already stands on, and the palette's base is not touched.
    QPalette colors = widget->palette();
    // A caption stands on the window, a field on its base.
    const QColor under = background.isValid()            ? background
                         : qobject_cast<QLabel*>(widget) ? colors.color(QPalette::Window)
                                                         : colors.color(QPalette::Base);
    const DayLook look = readable({under, text, {}});
    if (background.isValid())
        colors.setColor(QPalette::Base, look.background);
    // A line edit draws its text with Text and a label with WindowText; setting both lets one
    // function serve either.
    colors.setColor(QPalette::Text, look.text);
    colors.setColor(QPalette::WindowText, look.text);
    widget->setPalette(colors);
}

// The range may move the value and so emit a change, which is harmless here because
// connectControls() comes later.
QSpinBox* newSpinEdit(const char* name, int minimum, int maximum, QWidget* parent) {
    auto* spinEdit = new QSpinBox(parent);
    spinEdit->setObjectName(QLatin1String(name));
    spinEdit->setRange(minimum, maximum);
    return spinEdit;
}

QPushButton* newTransferButton(const char* name, const QString& caption, const QString& hint,
                               QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

}  // namespace

// The order matters: layOut() and connectControls() use widgets made by the three create steps,
// and the first fill comes last, when the fields exist.
HolidaysPage::HolidaysPage(Environment& env, nvCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_env(env), m_calendar(calendar) {
    createDateControls();
    createStatistics();
    createTransfer();
    layOut();
    connectControls();
    // Until start-up the page shows the calendar as it was made, without greeting anyone.
    showDateTexts();
    setSpinEdits();
    ShowMonthStatistics();
}

// The date in words, the spin edits with the weekday, and the calendar.
void HolidaysPage::createDateControls() {
    m_dateInWords = new QLineEdit(this);
    m_dateInWords->setObjectName(QStringLiteral("Edit3"));
    m_dateInWords->setReadOnly(true);
    // The field can be clicked to select and copy its text, but Tab passes it by.
    m_dateInWords->setFocusPolicy(Qt::ClickFocus);
    m_dateInWords->setAlignment(Qt::AlignCenter);
    m_dateInWords->setAccessibleName(QStringLiteral("Выбранная дата"));
    setTextColors(m_dateInWords, Qt::blue, Qt::white);

    m_daySpin = newSpinEdit("SEDay", 1, 31, this);
    m_monthSpin = newSpinEdit("SEMonth", 1, 12, this);
    m_yearSpin = newSpinEdit("SEYear", 1900, 2100, this);
    m_weekday = new QLabel(this);
    m_weekday->setObjectName(QStringLiteral("Label11"));
    // Alt and the caption's letter go to the spin edit.
    const auto caption = [this](const QString& text, const char* name, QSpinBox* spinEdit) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setBuddy(spinEdit);
        return label;
    };
    m_dayCaption = caption(QStringLiteral("Д&ень"), "DayCaption", m_daySpin);
    m_monthCaption = caption(QStringLiteral("&Месяц"), "MonthCaption", m_monthSpin);
    m_yearCaption = caption(QStringLiteral("&Год"), "YearCaption", m_yearSpin);

    m_calendarWidget = new nvCalendarWidget(m_calendar, this);
    m_calendarWidget->setAccessibleName(QStringLiteral("Календарь праздников"));
    // The selected day's kind, which its highlight hides, in words.
    m_dayInWords = new QLabel(this);
    m_dayInWords->setObjectName(QStringLiteral("DayInWords"));
    m_legend = new CalendarLegend(*m_calendarWidget, this);
}

// The group of the shown month's statistics, a caption and a value per row.
void HolidaysPage::createStatistics() {
    m_statisticsGroup = new QGroupBox(QStringLiteral("Статистика : "), this);
    m_statisticsGroup->setObjectName(QStringLiteral("GroupBox3"));
    auto* statistics = new QGridLayout(m_statisticsGroup);
    statistics->setVerticalSpacing(2);
    // Captions and fields in the order of the statistics rows; the heading "Из них :" stands
    // before the holidays by kind of day.
    static constexpr const char* LabelNames[7] = {"Label12", "Label13", "Label14", "Label15",
                                                  "Label16", "Label18", "Label19"};
    static constexpr const char* EditNames[7] = {"Edit4", "Edit5", "Edit6", "Edit7",
                                                 "Edit8", "Edit9", "Edit10"};
    // Zero counts are enough here, since only the captions and the number of rows are taken;
    // ShowMonthStatistics() fills in the values.
    const auto rows = MonthStatistics(DayCounts{});
    static_assert(std::tuple_size_v<decltype(rows)> == StatisticsRowCount);
    // Wide enough for an hours norm such as "165,6".
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000,0")) + 12;
    // Runs ahead of the row index, because the heading and the rule below take grid rows without
    // being statistics rows.
    int gridRow = 0;
    // A caption over the grid's first column and its read-only value beside it.
    const auto addRow = [&](std::string_view caption, const QString& labelName,
                            const QString& editName) -> StatisticsRowWidgets {
        auto* label = new QLabel(fromCp1251(caption), m_statisticsGroup);
        label->setObjectName(labelName);
        auto* edit = new QLineEdit(m_statisticsGroup);
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setFixedWidth(valueWidth);
        label->setBuddy(edit);
        statistics->addWidget(label, gridRow, 0);
        statistics->addWidget(edit, gridRow, 1);
        ++gridRow;
        return {label, edit};
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // The heading spans both columns and takes a grid row of its own, so from this statistics
        // row on the grid row is one more than the index.
        if (index == HolidaysOnWeekdaysRow) {
            // Bold from the start-up step on (see startup()).
            m_byKindHeading = new QLabel(QStringLiteral("Из них :"), m_statisticsGroup);
            m_byKindHeading->setObjectName(QStringLiteral("Label17"));
            statistics->addWidget(m_byKindHeading, gridRow++, 0, 1, 2);
        }
        m_statistics[index] = addRow(rows[index].caption, QLatin1String(LabelNames[index]),
                                     QLatin1String(EditNames[index]));
    }
    // The production calendar after a rule of its own.
    auto* rule = new QFrame(m_statisticsGroup);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    statistics->addWidget(rule, gridRow++, 0, 1, 2);
    static constexpr const char* CalendarRowNames[6] = {
        "WorkedWeekendDays", "TransferredDays", "ShortenedDays", "Norm40", "Norm36", "Norm24"};
    // The names above and the stored widgets are matched to these rows by index, so a row added in
    // between needs its name at the same place.
    const auto calendarRows = ProductionCalendarStatistics(DayCounts{});
    static_assert(std::tuple_size_v<decltype(calendarRows)> ==
                  std::tuple_size_v<decltype(m_calendarRows)>);
    for (std::size_t index = 0; index < calendarRows.size(); ++index) {
        const QLatin1String name(CalendarRowNames[index]);
        m_calendarRows[index] = addRow(calendarRows[index].caption, QStringLiteral("Label") + name,
                                       QStringLiteral("Edit") + name);
    }
    // Sundays in red, holidays white on red, the holidays on Sundays in plain black.
    setTextColors(m_statistics[SundaysRow].caption, QColor(), Qt::red);
    setTextColors(m_statistics[SundaysRow].value, QColor(), Qt::red);
    setTextColors(m_statistics[HolidaysRow].caption, QColor(), Qt::red);
    setTextColors(m_statistics[HolidaysRow].value, Qt::red, Qt::white);
    setTextColors(m_statistics[HolidaysOnSundaysRow].value, QColor(), Qt::black);
    // The empty row under the last one takes the spare height, which keeps the rows together at
    // the top.
    statistics->setRowStretch(gridRow, 1);
}

// The two buttons that copy the date into the calculator's Date1 and Date2.
void HolidaysPage::createTransfer() {
    m_transferGroup = new QGroupBox(QStringLiteral("Перенос :  "), this);
    m_transferGroup->setObjectName(QStringLiteral("GroupBox4"));
    m_toDate1 =
        newTransferButton("Button3", QStringLiteral("&в поле \"Дата1\""),
                          QStringLiteral("Перенести дату из Календаря в поле \"Дата1\""), this);
    m_toDate2 =
        newTransferButton("Button4", QStringLiteral("в &поле \"Дата2\""),
                          QStringLiteral("Перенести дату из Календаря в поле \"Дата2\""), this);
    auto* transfer = new QHBoxLayout(m_transferGroup);
    transfer->addWidget(m_toDate1);
    transfer->addWidget(m_toDate2);
}

void HolidaysPage::layOut() {
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(m_dayCaption);
    spinRow->addWidget(m_daySpin);
    spinRow->addWidget(m_monthCaption);
    spinRow->addWidget(m_monthSpin);
    spinRow->addWidget(m_yearCaption);
    spinRow->addWidget(m_yearSpin);
    spinRow->addSpacing(6);
    spinRow->addWidget(m_weekday, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_dateInWords);
    left->addLayout(spinRow);
    left->addWidget(m_calendarWidget, 1);
    left->addWidget(m_dayInWords);
    left->addWidget(m_legend);
    left->addWidget(m_transferGroup);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addWidget(m_statisticsGroup);

    // Each call places its second widget right after its first, so the pairs have to be given as a
    // chain from the day to the last button.
    setTabOrder(m_daySpin, m_monthSpin);
    setTabOrder(m_monthSpin, m_yearSpin);
    setTabOrder(m_yearSpin, m_calendarWidget);
    setTabOrder(m_calendarWidget, m_toDate1);
    setTabOrder(m_toDate1, m_toDate2);
}

// The actions that mark the selected day are wrapped in markSelectedDay() so that they can be
// undone. Undo and redo are connected directly, as recording them too would clear the redo list.
void HolidaysPage::connectControls() {
    connect(m_daySpin, &QSpinBox::textChanged, this, &HolidaysPage::SEDayChange);
    connect(m_monthSpin, &QSpinBox::textChanged, this, &HolidaysPage::SEMonthChange);
    connect(m_yearSpin, &QSpinBox::textChanged, this, &HolidaysPage::SEYearChange);
    connect(m_calendarWidget->N2(), &QAction::triggered, this,
            [this] { markSelectedDay([this] { N2Click(); }); });
    connect(m_calendarWidget->N3(), &QAction::triggered, this,
            [this] { markSelectedDay([this] { N3Click(); }); });
    connect(m_calendarWidget->N5(), &QAction::triggered, this, &HolidaysPage::N5Click);
    connect(m_calendarWidget->markTransferredAction(), &QAction::triggered, this, [this] {
        markSelectedDay(
            [this] { markKind(DayKind::Transferred, &nvCalendar::MarkTransferredDay); });
    });
    connect(m_calendarWidget->markWorkedAction(), &QAction::triggered, this, [this] {
        markSelectedDay([this] { markKind(DayKind::Worked, &nvCalendar::MarkWorkedDay); });
    });
    connect(m_calendarWidget->markShortenedAction(), &QAction::triggered, this, [this] {
        markSelectedDay([this] { markKind(DayKind::Shortened, &nvCalendar::MarkShortenedDay); });
    });
    connect(m_calendarWidget->undoMarkAction(), &QAction::triggered, this, &HolidaysPage::undoMark);
    connect(m_calendarWidget->redoMarkAction(), &QAction::triggered, this, &HolidaysPage::redoMark);
    connect(m_calendarWidget->N8(), &QAction::triggered, this, &HolidaysPage::N8Click);
    connect(m_calendarWidget->importCalendarAction(), &QAction::triggered, this,
            &HolidaysPage::importCalendarClick);
    connect(m_toDate1, &QPushButton::clicked, this, &HolidaysPage::Button3Click);
    connect(m_toDate2, &QPushButton::clicked, this, &HolidaysPage::Button4Click);

    // Both callbacks capture this page but are kept by a calendar it does not own, so the
    // destructor has to take them back.
    m_calendar.OnChange = [this] { nvCalendar1Change(); };
    // A file error can be raised in the middle of a calendar operation; it is queued so that the
    // message opens only after that operation has returned.
    m_calendar.OnFileError = [this](const FileError& error, bool writing) {
        reportFileErrorLater(fileErrorText(error, writing ? FileAction::Write : FileAction::Read));
    };
}

// The calendar is held by reference and may live on; without this its next change would call into
// a destroyed page.
HolidaysPage::~HolidaysPage() {
    m_calendar.OnChange = nullptr;
    m_calendar.OnFileError = nullptr;
}

// The folders are set before the move to today. The fields are filled again at the end because
// OnChange updates the spin edits only while the calendar has the focus.
void HolidaysPage::startup() {
    // The page's only bold text: its face is loaded here, after the window's first frame, which
    // does not show this page.
    QFont bold = m_byKindHeading->font();
    bold.setBold(true);
    m_byKindHeading->setFont(bold);
    m_calendar.setShippedCalendarDirs(m_env.shippedDirs);
    m_calendar.setHolidayNameDirDays(m_env.programDir);
    m_calendar.setDate(calDateOf(m_env.today()));
    // A calendar made with its folder read the year before anyone listened: the clerk learns of
    // an unreadable year now (once, should the calls above have reported it already).
    if (const std::optional<FileError>& unreadable = m_calendar.UnreadableYearError())
        reportFileErrorLater(fileErrorText(*unreadable, FileAction::Read));
    showDateTexts();
    setSpinEdits();
    ShowMonthStatistics();
}

void HolidaysPage::nvCalendar1Change() {
    // When the change came from a spin edit, that edit has the focus and must not be rewritten
    // under the user's typing. Callers that move the calendar from elsewhere call setSpinEdits()
    // themselves.
    if (m_calendarWidget->hasFocus())
        setSpinEdits();
    showDateTexts();
    ShowMonthStatistics();
    greetOnAuthorBirthday(m_env.prompter, this, m_calendar.Month(), m_calendar.Day());
}

void HolidaysPage::showDateTexts() {
    m_dateInWords->setText(fromCp1251(ShownDateText(m_calendar.date())));
    m_weekday->setText(fromCp1251(m_calendar.DayOfWeekText()));
    showDayInWords();
}

// Depends on the day's marks as well as on the date, so it is also called after marking and after
// a year is reloaded, not only when the date changes.
void HolidaysPage::showDayInWords() {
    m_dayInWords->setText(m_calendarWidget->dayInWords(m_calendar.Day()));
}

// Runs `mark` between two readings of the day's marks and records the difference. A refused mark,
// or one the day already had, leaves the readings equal and adds nothing to undo.
void HolidaysPage::markSelectedDay(const std::function<void()>& mark) {
    const CalDate date = m_calendar.date();
    const DayMarks before = m_calendarWidget->marksOf(date.Day);
    mark();
    const DayMarks after = m_calendarWidget->marksOf(date.Day);
    // marksOf() takes only a day number, so the two readings describe the same day only if the
    // calendar still shows the same date.
    if (m_calendar.date() == date && after != before) {
        m_undoMarks.push_back({date, before, after});
        // A new mark starts a new line of changes; redoing older ones on top of it would restore
        // marks from a state that is gone.
        m_redoMarks.clear();
    }
    updateUndoActions();
}

// The change moves from one list to the other with both states kept. For a plain day marked as a
// holiday, undo sets the plain state from `before` and redo sets the holiday again from `after`.
void HolidaysPage::undoMark() {
    if (m_undoMarks.empty())
        return;
    const MarkChange change = m_undoMarks.back();
    m_undoMarks.pop_back();
    setDayMarks(change.date, change.before);
    m_redoMarks.push_back(change);
    updateUndoActions();
}

// The mirror of undoMark(). It does not go through markSelectedDay(), which would clear the
// changes still waiting to be redone.
void HolidaysPage::redoMark() {
    if (m_redoMarks.empty())
        return;
    const MarkChange change = m_redoMarks.back();
    m_redoMarks.pop_back();
    setDayMarks(change.date, change.after);
    m_undoMarks.push_back(change);
    updateUndoActions();
}

// The day is shown and given exactly these marks, then saved as a mark is.
void HolidaysPage::setDayMarks(CalDate date, const DayMarks& marks) {
    // The change may belong to a month that is no longer shown, while the mark calls take only a
    // day number; the calendar must be on the right month first.
    if (date.Year != m_calendar.Year() || date.Month != m_calendar.Month())
        m_calendar.setDate(date);
    else
        m_calendar.setDay(date.Day);
    // The calls below only add marks, so the old ones are taken off first; with all four flags
    // false the day stays unmarked.
    m_calendar.UnmarkHoliday(date.Day);
    if (marks.holiday)
        m_calendar.MarkHoliday(date.Day);
    if (marks.transferred)
        m_calendar.MarkTransferredDay(date.Day);
    if (marks.worked)
        m_calendar.MarkWorkedDay(date.Day);
    if (marks.shortened)
        m_calendar.MarkShortenedDay(date.Day);
    // The focus may be outside the calendar, and then OnChange has left the spin edits on the old
    // date.
    setSpinEdits();
    saveAfterMarking();
}

// Has to follow every change of the two lists, or the menu would offer a step that does nothing or
// withhold one that exists.
void HolidaysPage::updateUndoActions() {
    m_calendarWidget->undoMarkAction()->setEnabled(!m_undoMarks.empty());
    m_calendarWidget->redoMarkAction()->setEnabled(!m_redoMarks.empty());
}

void HolidaysPage::setSpinEdits() {
    // Their change handlers must not move the calendar back while they follow it.
    const bool spinSync = m_spinSyncOn;
    m_spinSyncOn = false;
    m_daySpin->setValue(m_calendar.Day());
    m_monthSpin->setValue(m_calendar.Month());
    m_yearSpin->setValue(m_calendar.Year());
    m_spinSyncOn = spinSync;
}

// One count of the month feeds both tables, and the values go into the rows by the same index that
// createStatistics() used.
void HolidaysPage::ShowMonthStatistics() {
    const DayCounts counts = m_calendar.CountMonthDays();
    const auto rows = MonthStatistics(counts);
    for (std::size_t index = 0; index < rows.size(); ++index)
        m_statistics[index].value->setText(QString::number(rows[index].value));
    const auto calendarRows = ProductionCalendarStatistics(counts);
    // These values come as ready text, since an hours norm can have a fraction such as "165,6";
    // the rows above are whole numbers.
    for (std::size_t index = 0; index < calendarRows.size(); ++index)
        m_calendarRows[index].value->setText(fromCp1251(calendarRows[index].value));
    noticeYearWithoutHolidays();
}

// Zero stands for a year that has its file. The signal goes out only when the value changes:
// entering a year without a file emits the notice once, other months of that year emit nothing,
// and a year with a file emits an empty text that clears it.
void HolidaysPage::noticeYearWithoutHolidays() {
    const std::uint16_t year = m_calendar.LoadedYearWithoutFile() ? m_calendar.LoadedYear() : 0;
    if (year == m_noticedYear)
        return;
    m_noticedYear = year;
    emit noticeShown(year == 0 ? QString() : fromCp1251(NoHolidaysNotice({{year, year}})));
}

void HolidaysPage::SEDayChange(const QString& text) {
    // Three cases are passed over: a value set by the code, text that is not a number, as when the
    // field is cleared for typing, and a change while the user is not in this field.
    if (!m_spinSyncOn || !IsNumberText(toCp1251(text)) || !m_daySpin->hasFocus())
        return;
    // A day beyond the shown month is ignored by the calendar; the spin edit keeps showing it.
    m_calendar.setDay(std::uint16_t(m_daySpin->value()));
}

// Shared by the month and the year. The move always ends on the 1st: from 31 March, typing month 4
// goes to 1 March and then to 1 April, as there is no 31 April to pass through.
void HolidaysPage::changeMonthOrYear(QSpinBox* spinEdit, const QString& text, bool year) {
    if (!m_spinSyncOn || !IsNumberText(toCp1251(text)) || !spinEdit->hasFocus())
        return;
    // Day 1 first, so that no month is out of reach from a 31st.
    m_spinSyncOn = false;
    m_daySpin->setValue(1);
    // Plain true is right here, because the check at the top returns whenever the flag is off.
    m_spinSyncOn = true;
    m_calendar.setDay(1);
    if (year)
        m_calendar.setYear(std::uint16_t(spinEdit->value()));
    else
        m_calendar.setMonth(std::uint16_t(spinEdit->value()));
}

void HolidaysPage::SEMonthChange(const QString& text) {
    changeMonthOrYear(m_monthSpin, text, false);
}

void HolidaysPage::SEYearChange(const QString& text) {
    changeMonthOrYear(m_yearSpin, text, true);
}

void HolidaysPage::saveAfterMarking() {
    // The day is saved whether or not the mark changed it: the file is made to say so too.
    if (const std::optional<FileError> error = m_calendar.SaveHolidays()) {
        // When the year could not be read, its file is deliberately left unwritten, so the message
        // speaks of reading and explains why the marks are not saved.
        if (m_calendar.UnreadableYearError())
            m_env.prompter.showError(
                this, fileErrorText(*error, FileAction::Read) +
                          QStringLiteral(" Чтобы не испортить файл, праздники этого года в "
                                         "него не записываются."));
        else
            m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
    }
    // Refreshed after a failed save too, so that the page shows what the calendar holds and not
    // what the file holds.
    ShowMonthStatistics();
    showDayInWords();
}

// Marks and saves but records nothing; undo knows of the change only because connectControls()
// calls this through markSelectedDay().
void HolidaysPage::N2Click() {
    m_calendar.MarkSelectedDay();
    saveAfterMarking();
}

void HolidaysPage::N3Click() {
    m_calendar.UnmarkSelectedDay();
    saveAfterMarking();
}

void HolidaysPage::markKind(DayKind kind, bool (nvCalendar::*mark)(std::uint16_t)) {
    // The reason is asked for before anything is changed. It completes a sentence that begins with
    // the day's date, and returning here leaves the marks as they were, so no undo step arises.
    const std::string refusal = m_calendar.MarkRefusal(kind, m_calendar.Day());
    if (!refusal.empty()) {
        m_env.prompter.showError(this, QStringLiteral("День ") + shortDateText() +
                                           QLatin1Char(' ') + fromCp1251(refusal));
        return;
    }
    (m_calendar.*mark)(m_calendar.Day());
    saveAfterMarking();
}

void HolidaysPage::N5Click() {
    m_calendar.setDate(calDateOf(m_env.today()));
}

namespace {

// A month equal to a default-made one has no marks, so a year of twelve such months counts as
// empty.
bool anyMarks(const YearDays& days) {
    return std::any_of(days.begin(), days.end(),
                       [](const MonthDays& m) { return m != MonthDays{}; });
}

// Only the stages that come before writing promise that nothing was written; a failure of the
// writing itself gets the plain write error without that promise.
QString importErrorText(const YearImportError& error) {
    using Stage = YearImportError::Stage;
    switch (error.stage) {
        case Stage::ReadCalendar:
        case Stage::ReadYearFile:
            return fileErrorText(error.file, FileAction::Read) +
                   QStringLiteral(" Ничего не записано.");
        case Stage::Calendar:
            return QStringLiteral(
                       "Файл «%1» не является производственным календарем: %2. "
                       "Ничего не записано.")
                .arg(pathToQString(error.file.path),
                     fromCp1251(CalendarXmlErrorText(error.calendar)));
        case Stage::WriteYearFile:
            break;
    }
    return fileErrorText(error.file, FileAction::Write);
}

}  // namespace

// Called once the shown year's file has been replaced, to bring the calendar, the grid, the
// statistics and the day's words in line with it.
void HolidaysPage::reloadYear() {
    // The year's marks were replaced whole: the changes kept for undo no longer describe them.
    m_undoMarks.clear();
    m_redoMarks.clear();
    updateUndoActions();
    if (const std::optional<FileError> error = m_calendar.LoadHolidays())
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Read));
    m_calendarWidget->update();
    ShowMonthStatistics();
    showDayInWords();
}

// Each step that can fail returns before the year's file is replaced: reading the shipped year,
// saving the shown marks, and the clerk's answer. The page is reloaded only after the replacement
// has succeeded.
void HolidaysPage::N8Click() {
    const std::uint16_t year = m_calendar.Year();
    const ReadResult shipped = ReadShippedYear(m_env.shippedDirs, year);
    if (shipped.status == ReadStatus::Failed) {
        m_env.prompter.showError(this, fileErrorText(shipped.error, FileAction::Read));
        return;
    }
    if (shipped.status == ReadStatus::Missing) {
        m_env.prompter.showInformation(
            this, QStringLiteral("Производственного календаря %1 года в программе нет.").arg(year));
        return;
    }
    // The shown month's own marks go to the file first, so that the question sees them.
    if (const std::optional<FileError> error = m_calendar.SaveHolidays()) {
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
        return;
    }
    // Both sides go through the same reader, so the comparison below is of marked days and not of
    // the files' text.
    const YearDays days = ReadYearDays(shipped.lines, year);
    const YearDays marks = ReadYearDays(m_calendar.HolidayLines(), year);
    // The question is asked only when marks would be lost: a year without marks, or one already
    // equal to the shipped calendar, is replaced without asking.
    if (anyMarks(marks) && marks != days &&
        !m_env.prompter.confirm(
            this,
            QStringLiteral("Заменить отметки %1 года производственным календарем?").arg(year)))
        return;
    // The folder and the file name are joined as they are, so programDir must be empty or end with
    // a separator.
    if (const std::optional<YearImportError> error =
            ReplaceYearDays(m_env.programDir + m_calendar.HolidayFileName(year), days,
                            ReadCalendarDate(shipped.lines))) {
        m_env.prompter.showError(this, importErrorText(*error));
        return;
    }
    reloadYear();
}

void HolidaysPage::importCalendarClick() {
    const QString path = m_env.prompter.openFileName(
        this, QStringLiteral("Импорт производственного календаря"),
        QStringLiteral("Производственный календарь (*.xml);;Все файлы (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Marks held by the calendar go to the file before the import changes files on disk; if they
    // cannot be saved, the import does not start.
    if (const std::optional<FileError> error = m_calendar.SaveHolidays()) {
        m_env.prompter.showError(this, fileErrorText(*error, FileAction::Write));
        return;
    }
    // Called for its effect and not for its result, and it must stay before the import, which is
    // given the extension read just below.
    m_calendar.HolidayFileName(m_calendar.Year());  // normalises the extension
    const YearImport import = ImportCalendarFile(pathFromQString(path), m_env.programDir,
                                                 m_calendar.HolidayFileExtDays());
    if (import.error) {
        m_env.prompter.showError(this, importErrorText(*import.error));
        return;
    }
    // The file behind the shown year has just changed, so it is read again; an import for another
    // year moves the calendar to that year instead.
    if (import.year == m_calendar.Year())
        reloadYear();
    else
        m_calendar.setYear(import.year);
    // The spin edits follow the calendar only while it has the focus; the menu had it.
    setSpinEdits();
}

QString HolidaysPage::shortDateText() const {
    return dateText(qDateOf(m_calendar.date()));
}

void HolidaysPage::Button3Click() {
    emit transferToDate1(shortDateText());
}

void HolidaysPage::Button4Click() {
    emit transferToDate2(shortDateText());
}

// Queues a message for the event loop. A text already waiting is dropped, so a year that fails to
// read several times in a row is reported once.
void HolidaysPage::reportFileErrorLater(const QString& text) {
    if (m_pendingFileErrors.contains(text))
        return;
    m_pendingFileErrors << text;
    // A size of one means the list was empty before, so one call is posted for the whole batch and
    // later errors join it.
    if (m_pendingFileErrors.size() == 1)
        QMetaObject::invokeMethod(this, &HolidaysPage::showPendingFileErrors, Qt::QueuedConnection);
}

void HolidaysPage::showPendingFileErrors() {
    // Each text leaves the list before its message opens, and the list is checked again after it
    // closes, so errors that arrive while a message is open are shown too.
    while (!m_pendingFileErrors.isEmpty())
        m_env.prompter.showError(this, m_pendingFileErrors.takeFirst());
}

}  // namespace trimelan
