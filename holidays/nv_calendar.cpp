/*
 * Keeps a selected date, lays its month out as a grid of day cells and picks each cell's colours
 * from the weekday and the month's day masks. The masks live in the engine, which holds one month
 * at a time. Accepted date changes go through writeDate and UpdateCalendar, which saves the month
 * being left, loads the new one and repaints before OnChange is called. In design mode the control
 * neither loads nor saves holidays.
 */
#include "holidays/nv_calendar.h"

#include "toolkit/cp1251.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace trimelan {

namespace {

// Header names by the grid's weekday numbering, 0 Sunday .. 6 Saturday.
constexpr std::array<std::string_view, 7> kHeaderNames = {"Вс"_cp, "Пн"_cp, "Вт"_cp, "Ср"_cp,
                                                          "Чт"_cp, "Пт"_cp, "Сб"_cp};

// DayOfWeekText by weekday 1 Monday .. 7 Sunday.
constexpr std::array<std::string_view, 7> kLowerNames = {
    "понедельник"_cp, "вторник"_cp, "среда"_cp,      "четверг"_cp,
    "пятница"_cp,     "суббота"_cp, "воскресенье"_cp};

// One header row and six week rows: a 31-day month that starts in the last column reaches the
// sixth week.
constexpr int kGridSize = 7;

bool inGrid(int column, int row) {
    return column >= 0 && column < kGridSize && row >= 0 && row < kGridSize;
}

}  // namespace

nvCalendar::nvCalendar(CalDate today, bool designMode, std::string holidayDir)
    : m_engine(std::move(holidayDir)), m_designMode(designMode) {
    // The month is clamped before the day, because the day's upper limit is the length of that
    // month.
    today.Month = std::clamp<std::uint16_t>(today.Month, 1, 12);
    const auto length = static_cast<std::uint16_t>(MonthLength(today.Year, today.Month));
    today.Day = std::clamp<std::uint16_t>(today.Day, 1, length);
    m_date = today;
    m_engine.MoveHeldMonth(m_date.Year, m_date.Month);
    // Nobody listens yet: a failure stays visible through UnreadableYearError.
    if (!m_designMode)
        LoadHolidays();
}

nvCalendar::~nvCalendar() {
    // The widget that paints is going away with its control.
    OnRepaint = nullptr;
    // OnRepaint is already cleared, so a save that alters the held days cannot call it;
    // OnFileError is still set and can report a failed save.
    if (!m_designMode)
        autoSave();
}

void nvCalendar::autoSave() {
    // An unreadable year was reported when it was loaded, and every save the caller asks for
    // reports the refusal; leaving its month writes nothing and says nothing more.
    if (m_autoSave && !m_engine.UnreadableYearError())
        reportFileError(SaveHolidays(), true);
}

// The date is stored first because UpdateCalendar compares it with the held month and loads by it.
// OnChange comes last, so its handler already sees the new month's days. Callers pass a date they
// have checked or clipped.
void nvCalendar::writeDate(CalDate date) {
    m_date = date;
    UpdateCalendar();
    if (OnChange)
        OnChange();
}

void nvCalendar::setDay(std::uint16_t day) {
    if (day == m_date.Day || day < 1 || day > DaysInMonth())
        return;
    writeDate({day, m_date.Month, m_date.Year});
}

// The day is clipped to the new month's length: 31 March moved to April becomes 30 April. A month
// that is unchanged or out of range is ignored without OnChange.
void nvCalendar::setMonth(std::uint16_t month) {
    if (month == m_date.Month || month < 1 || month > 12)
        return;
    const auto length = static_cast<std::uint16_t>(MonthLength(m_date.Year, month));
    writeDate({std::min(m_date.Day, length), month, m_date.Year});
}

// Only 29 February can be clipped here: moved to a common year, it becomes the 28th.
void nvCalendar::setYear(std::uint16_t year) {
    if (year == m_date.Year)
        return;
    const auto length = static_cast<std::uint16_t>(MonthLength(year, m_date.Month));
    writeDate({std::min(m_date.Day, length), m_date.Month, year});
}

// An invalid date is dropped silently. Unlike the single-field setters, this one does not compare
// with the current date, so setting the same date again still repaints and calls OnChange.
void nvCalendar::setDate(CalDate date) {
    if (CheckDate(date.Year, date.Month, date.Day) != 0)
        return;
    writeDate(date);
}

// Stops at December of MaxYear. The clipped day is not remembered: 31 January goes to 28 February
// in a common year, and the next step gives 28 March.
void nvCalendar::nextMonth() {
    if (m_date.Month == 12 && m_date.Year == MaxYear)
        return;
    CalDate next =
        m_date.Month == 12
            ? CalDate{m_date.Day, 1, static_cast<std::uint16_t>(m_date.Year + 1)}
            : CalDate{m_date.Day, static_cast<std::uint16_t>(m_date.Month + 1), m_date.Year};
    next.Day = std::min(next.Day, static_cast<std::uint16_t>(MonthLength(next.Year, next.Month)));
    writeDate(next);
}

void nvCalendar::prevMonth() {
    // January of year 0 is the lower end; the unsigned year would wrap around below it.
    if (m_date.Month == 1 && m_date.Year == 0)
        return;
    CalDate prev =
        m_date.Month == 1
            ? CalDate{m_date.Day, 12, static_cast<std::uint16_t>(m_date.Year - 1)}
            : CalDate{m_date.Day, static_cast<std::uint16_t>(m_date.Month - 1), m_date.Year};
    prev.Day = std::min(prev.Day, static_cast<std::uint16_t>(MonthLength(prev.Year, prev.Month)));
    writeDate(prev);
}

void nvCalendar::setStartOfWeek(std::uint16_t startOfWeek) {
    if (startOfWeek > 6 || startOfWeek == m_startOfWeek)
        return;
    m_startOfWeek = startOfWeek;
    UpdateCalendar();
}

// Returns the column, 0 to 6, of the 1st in the first week row. For a 1st on Sunday, index is 1
// and gridWeekday 0; with the week starting on Monday (1) the result is (0 - 1 + 7) % 7 = 6, the
// last column.
int nvCalendar::firstCellIndex() const {
    // The grid lays out years before 1583 too, so the weekday of the 1st comes from the day
    // number directly: 0 Saturday, 1 Sunday, 2 Monday .. 6 Friday.
    const std::int32_t index = ((DayNumber({1, m_date.Month, m_date.Year}) % 7) + 7) % 7;
    const int gridWeekday = (index + 6) % 7;  // 0 Sunday .. 6 Saturday
    return (gridWeekday - m_startOfWeek + kGridSize) % kGridSize;
}

std::optional<std::uint16_t> nvCalendar::DayAtCell(int column, int row) const {
    if (!inGrid(column, row) || row == 0)
        return std::nullopt;
    // With the 1st in column 6, row 1 column 6 gives 0 + 6 - 6 + 1 = 1 and row 2 column 0 gives 2.
    // Cells before the 1st come out below 1 and are rejected next.
    const int day = (row - 1) * kGridSize + column - firstCellIndex() + 1;
    if (day < 1 || day > DaysInMonth())
        return std::nullopt;
    return static_cast<std::uint16_t>(day);
}

// The inverse of DayAtCell; a day outside the month gives {-1, -1}, which is no cell of the grid.
std::pair<int, int> nvCalendar::CellOfDay(std::uint16_t day) const {
    if (day < 1 || day > DaysInMonth())
        return {-1, -1};
    const int index = firstCellIndex() + day - 1;  // [0, 36]
    return {index % kGridSize, 1 + index / kGridSize};
}

std::string nvCalendar::CellText(int column, int row) const {
    if (!inGrid(column, row))
        return {};
    if (row == 0)
        return std::string(kHeaderNames[(m_startOfWeek + column) % kGridSize]);
    const std::optional<std::uint16_t> day = DayAtCell(column, row);
    return day ? std::to_string(*day) : std::string();
}

CellStyle nvCalendar::DrawCellStyle(int column, int row, CellState state) const {
    if (state.selected || state.focused)
        return {};
    // Header names and empty cells do not read as a number, so they keep the default style.
    const std::optional<std::int32_t> day = ReadInt32(TrimmedBlanks(CellText(column, row)));
    if (!day)
        return {};
    const auto d = static_cast<std::uint16_t>(*day);
    CellStyle style;
    const std::int32_t weekday = WeekdayIso(d, m_date.Month, m_date.Year);
    // Each later match replaces the whole style, so the order of these checks is the precedence:
    // weekend, then worked day, then holiday, then transferred day off. A worked Saturday
    // therefore shows the worked colours.
    if (weekday == 6)
        style = {false, m_saturdayBkColor, m_saturdayColor};
    if (weekday == 7)
        style = {false, m_sundayBkColor, m_sundayColor};
    const MonthDays& held = m_engine.HeldDays();
    // Bit d of a mask stands for day d, so day 1 is bit 1, not bit 0.
    const auto has = [d](std::uint32_t days) { return ((days >> d) & 1u) != 0; };
    if (has(held.worked))
        style = {false, ColorWorkedBk, ColorBlack};
    if (IsHoliday(d))
        style = {false, m_holidayBkColor, m_holidayColor};
    if (has(held.off & held.transferred))
        style = {false, ColorTransferredBk, ColorBlack};
    return style;
}

void nvCalendar::UpdateCalendar() {
    if (BeforeUpDate)
        BeforeUpDate(*this);
    if (m_engine.HeldYear() != m_date.Year || m_engine.HeldMonth() != m_date.Month) {
        if (!m_designMode) {
            // Saving has to come before loading, since SaveMonth takes no month and writes what
            // the engine holds, which the load replaces.
            autoSave();
            reportFileError(LoadHolidays(), false);
        }
        // Design mode needs this call, as it skips the load above and the held month would
        // otherwise stay behind the shown one.
        m_engine.MoveHeldMonth(m_date.Year, m_date.Month);
    }
    repaint();
}

void nvCalendar::setColor(ColorNumber& property, ColorNumber color) {
    if (property == color)
        return;
    property = color;
    repaint();
}

void nvCalendar::repaint() const {
    if (OnRepaint)
        OnRepaint();
}

void nvCalendar::reportFileError(const std::optional<FileError>& error, bool writing) const {
    if (error && OnFileError)
        OnFileError(*error, writing);
}

void nvCalendar::setHolidayNameDirDays(std::string dir) {
    reload(m_engine.setFolder(std::move(dir)));
}

void nvCalendar::setShippedCalendarDirs(ShippedDirs dirs) {
    reload(m_engine.setShippedCalendarDirs(std::move(dirs)));
}

// Reads the shown month again after a folder change, when the engine's setter says it is needed.
// The grid is repainted even if the load fails, because the held days may have changed.
void nvCalendar::reload(bool needed) {
    if (m_designMode || !needed)
        return;
    reportFileError(LoadHolidays(), false);
    repaint();
}

std::string nvCalendar::DayOfWeekText() const {
    const std::int32_t weekday = WeekdayIso(m_date.Day, m_date.Month, m_date.Year);
    if (weekday < 1 || weekday > 7)
        return {};
    return std::string(kLowerNames[weekday - 1]);
}

// Only returns the error; reporting it is up to the caller, as UpdateCalendar and reload do.
std::optional<FileError> nvCalendar::LoadHolidays() {
    return m_engine.LoadMonth(m_date.Year, m_date.Month);
}

std::optional<FileError> nvCalendar::SaveHolidays() {
    // A design-time control has no file of its own to keep.
    if (m_designMode)
        return std::nullopt;
    // A copy taken before saving, since SaveMonth can alter the held days; the grid is repainted
    // only if a successful save did so.
    const MonthDays before = m_engine.HeldDays();
    const std::optional<FileError> error = m_engine.SaveMonth();
    if (!error && m_engine.HeldDays() != before)
        repaint();
    return error;
}

}  // namespace trimelan
