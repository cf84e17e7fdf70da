/*
 * Builds a month calendar with buttons that exchange dates with two text fields outside the page.
 * Towards the calendar, a field's text is fetched through a callback, checked by the calculator's
 * reader and then selected, or an error box is shown. The other way, the selected date leaves as
 * text in a signal, so the page does not write into the fields itself. The calendar's selection is
 * the one date the handlers work on.
 */
#include "ui/calendar_page.h"

#include "toolkit/date.h"
#include "ui/birthday.h"
#include "ui/edge.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <utility>

namespace trimelan {

namespace {

// The parent owns the button. The name becomes its objectName, and the hint its tooltip.
QPushButton* newButton(const char* name, const QString& caption, const QString& hint,
                       QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

// The dates whose text the calculator reads back: four-digit years, and from the first year
// that has a weekday.
const QDate FirstShownDate(MinYear, 1, 1);
const QDate LastShownDate(9999, 12, 31);

}  // namespace

// The order matters: createButtons makes the calendar the buddy of a label, and the last two steps
// use the widgets made before them. The environment is kept by reference and the callbacks run on
// later clicks, so whatever they refer to must outlive the page.
CalendarPage::CalendarPage(Environment& env, std::function<QString()> date1Text,
                           std::function<QString()> date2Text, QWidget* parent)
    : QWidget(parent),
      m_env(env),
      m_date1Text(std::move(date1Text)),
      m_date2Text(std::move(date2Text)) {
    createCalendar();
    createButtons();
    layOut();
    connectControls();
}

// The month calendar: Russian names, Monday first, the dates the page can show.
void CalendarPage::createCalendar() {
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonCal1"));
    m_calendar->setAccessibleName(QStringLiteral("Календарь"));
    m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range keeps the selection within four-digit years, so the text that Button1Click and
    // Button2Click send stays one the calculator can read.
    m_calendar->setDateRange(FirstShownDate, LastShownDate);
    // Black, and no day in bold: weekends look like every other day.
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    plain.setFontWeight(QFont::Normal);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), plain);
    // The header's format is fetched, changed and set back, so that its other properties stay as
    // they were.
    QTextCharFormat header = m_calendar->headerTextFormat();
    header.setFontWeight(QFont::Normal);
    m_calendar->setHeaderTextFormat(header);
}

// The buttons that set the calendar and those that copy its date into Date1 and Date2.
void CalendarPage::createButtons() {
    // QLabel treats the ampersand as a shortcut mark only while it has a buddy; without one the
    // character would be shown.
    m_setCaption = new QLabel(QStringLiteral("&Установить Клендарь : "), this);
    m_setCaption->setObjectName(QStringLiteral("Label8"));
    // Alt and its letter go to the calendar the buttons set.
    m_setCaption->setBuddy(m_calendar);
    QFont bold = m_setCaption->font();
    bold.setBold(true);
    m_setCaption->setFont(bold);
    m_showToday = newButton("BitBtn4", QStringLiteral("&Сегодня"),
                            QStringLiteral("Установить дату календаря на \"Сегодня\""), this);
    m_showDate1 = newButton("BitBtn5", QStringLiteral("\"Дата&1\""),
                            QStringLiteral("Установить дату календаря на \"Дата1\""), this);
    m_showDate2 = newButton("BitBtn6", QStringLiteral("\"Дата&2\""),
                            QStringLiteral("Установить дату календаря на \"Дата2\""), this);

    m_transferGroup = new QGroupBox(QStringLiteral("Перенос :  "), this);
    m_transferGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_toDate1 = newButton("Button1", QStringLiteral("&в поле \"Дата1\""),
                          QStringLiteral("Перенести дату из Календаря в поле \"Дата1\""), this);
    m_toDate2 = newButton("Button2", QStringLiteral("в &поле \"Дата2\""),
                          QStringLiteral("Перенести дату из Календаря в поле \"Дата2\""), this);
}

void CalendarPage::layOut() {
    // The two buttons were created with the page as parent; adding them to this layout makes the
    // group box their parent.
    auto* transfer = new QHBoxLayout(m_transferGroup);
    transfer->addWidget(m_toDate1);
    transfer->addWidget(m_toDate2);
    transfer->addStretch(1);

    auto* setButtons = new QVBoxLayout;
    setButtons->addWidget(m_setCaption);
    setButtons->addWidget(m_showToday);
    setButtons->addWidget(m_showDate1);
    setButtons->addWidget(m_showDate2);
    setButtons->addStretch(1);

    // The nested layouts are created without a parent and get their owner through addLayout. The
    // calendar's stretch of 1 gives it the spare width, and the top part's stretch gives it the
    // spare height.
    auto* top = new QHBoxLayout;
    top->addWidget(m_calendar, 1);
    top->addLayout(setButtons);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addWidget(m_transferGroup);
}

void CalendarPage::connectControls() {
    connect(m_showToday, &QPushButton::clicked, this, &CalendarPage::setToday);
    connect(m_showDate1, &QPushButton::clicked, this, &CalendarPage::BitBtn5Click);
    connect(m_showDate2, &QPushButton::clicked, this, &CalendarPage::BitBtn6Click);
    connect(m_toDate1, &QPushButton::clicked, this, &CalendarPage::Button1Click);
    connect(m_toDate2, &QPushButton::clicked, this, &CalendarPage::Button2Click);
    // The greeting hangs on clicked, not on selectionChanged, so a date set by one of the buttons
    // does not bring it up.
    connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarPage::MonCal1Click);
}

void CalendarPage::setToday() {
    // Today is asked of the environment at each call, so a page left open past midnight does not
    // reuse an old date.
    m_calendar->setSelectedDate(m_env.today());
}

// Selects the date the text names. A text that fails either check leaves the selection alone and
// ends in the error box, which quotes the text as the field gave it, not its converted bytes.
void CalendarPage::showFieldDate(const QString& text, const QString& fieldName) {
    // The calculator's own reader decides, so a text the calculator takes is a text the calendar
    // takes, and the other way round.
    const std::string bytes = toCp1251(text);
    if (IsDateText(bytes)) {
        // Both readers passed: the year is 1583..9999, inside the calendar's range.
        if (const std::optional<CalDate> date = ParseDate(bytes)) {
            m_calendar->setSelectedDate(QDate(date->Year, date->Month, date->Day));
            return;
        }
    }
    m_env.prompter.showError(this, QStringLiteral("Бестолочь. \"") + fieldName +
                                       QStringLiteral("\"=") + text +
                                       QStringLiteral(" НЕ корректна !"));
}

// The callback is called at the click, so the field's current text is used. The name is passed
// without quotes because showFieldDate adds them.
void CalendarPage::BitBtn5Click() {
    showFieldDate(m_date1Text(), QStringLiteral("Дата1"));
}

void CalendarPage::BitBtn6Click() {
    showFieldDate(m_date2Text(), QStringLiteral("Дата2"));
}

void CalendarPage::Button1Click() {
    emit transferToDate1(dateText(m_calendar->selectedDate()));
}

void CalendarPage::Button2Click() {
    emit transferToDate2(dateText(m_calendar->selectedDate()));
}

// The year is not passed on, so the greeting depends on month and day alone.
void CalendarPage::MonCal1Click(const QDate& date) {
    greetOnAuthorBirthday(m_env.prompter, this, date.month(), date.day());
}

}  // namespace trimelan
