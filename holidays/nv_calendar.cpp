/*
 * Holds a shown date, the day-kind masks of its month (bit d for day d) and the text lines of its
 * year's holiday file, and keeps them in step. The date setters check their value and pass through
 * writeDate to UpdateCalendar, which autosaves the month being left, loads the one entered and
 * asks for a repaint. The marking methods build new masks for changeMonthDays, which notes the
 * touched day; SaveHolidays later merges just the touched days into the file. The counting walks
 * read years through a cache but take the loaded month from memory, unsaved marks included.
 */
#include "holidays/nv_calendar.h"

#include "holidays/holiday_file.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_lock.h"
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

// Serves as the number of columns, the number of rows and the modulus of the weekday arithmetic,
// so it cannot be changed for one use alone.
constexpr int kGridSize = 7;

bool inGrid(int column, int row) {
    return column >= 0 && column < kGridSize && row >= 0 && row < kGridSize;
}

// Sets the walk flag for the walk's duration, however the walk ends.
class WalkGuard {
public:
    explicit WalkGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    // Stores false rather than the flag's earlier value, so one guard must not be opened inside
    // another on the same flag: the inner one would end the outer walk's protection.
    ~WalkGuard() { m_flag = false; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    bool& m_flag;
};

}  // namespace

nvCalendar::nvCalendar(CalDate today, bool designMode, std::string holidayDir)
    : m_designMode(designMode), m_holidayNameDirDays(std::move(holidayDir)) {
    // The month is clamped first because the day's limit depends on it: day 0 of month 13 in 2001
    // becomes 1 December 2001, and 31 February 2001 becomes 28 February.
    today.Month = std::clamp<std::uint16_t>(today.Month, 1, 12);
    const auto length = static_cast<std::uint16_t>(MonthLength(today.Year, today.Month));
    today.Day = std::clamp<std::uint16_t>(today.Day, 1, length);
    m_date = today;
    m_loadedYear = m_date.Year;
    m_loadedMonth = m_date.Month;
    // Nobody listens yet: a failure stays visible through UnreadableYearError.
    if (!m_designMode)
        LoadHolidays();
}

std::unique_ptr<nvCalendar> nvCalendar::WalkingCopy() const {
    // Design mode keeps the constructor from loading and the destructor from saving, so the copy
    // touches no holiday file until it walks. The loaded state is then copied over by hand.
    // Callbacks, lines and touched days stay behind, and the copy's cache starts empty and takes
    // its location at the first walk. The members are read without a lock, so the control must not
    // be changing meanwhile.
    auto copy = std::make_unique<nvCalendar>(m_date, true, m_holidayNameDirDays);
    copy->m_holidayFileExtDays = m_holidayFileExtDays;
    copy->m_shippedDirs = m_shippedDirs;
    copy->m_monthDays = m_monthDays;
    copy->m_loadedYear = m_loadedYear;
    copy->m_loadedMonth = m_loadedMonth;
    copy->m_unreadableYear = m_unreadableYear;
    copy->m_withoutFile = m_withoutFile;
    return copy;
}

nvCalendar::~nvCalendar() {
    // The widget that paints is going away with its control.
    OnRepaint = nullptr;
    // The last save can still call OnFileError, so whatever that callback refers to must be alive
    // here, or the callback must have been cleared before.
    if (!m_designMode)
        autoSave();
}

void nvCalendar::autoSave() {
    // An unreadable year was reported when it was loaded, and every save the caller asks for
    // reports the refusal; leaving its month writes nothing and says nothing more.
    if (m_autoSave && !m_unreadableYear)
        reportFileError(SaveHolidays(), true);
}

// Expects a valid date, which each caller has checked or cut to the month's length. OnChange comes
// after UpdateCalendar so that a listener finds the marks of the new month loaded, not those of
// the old one.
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

void nvCalendar::setMonth(std::uint16_t month) {
    if (month == m_date.Month || month < 1 || month > 12)
        return;
    const auto length = static_cast<std::uint16_t>(MonthLength(m_date.Year, month));
    writeDate({std::min(m_date.Day, length), month, m_date.Year});
}

void nvCalendar::setYear(std::uint16_t year) {
    if (year == m_date.Year)
        return;
    // Only 29 February can be cut here: from 29 February 2004, the year 2005 gives 28 February.
    const auto length = static_cast<std::uint16_t>(MonthLength(year, m_date.Month));
    writeDate({std::min(m_date.Day, length), m_date.Month, year});
}

void nvCalendar::setDate(CalDate date) {
    if (CheckDate(date.Year, date.Month, date.Day) != 0)
        return;
    writeDate(date);
}

void nvCalendar::nextMonth() {
    // Without this stop the cast of year + 1 to 16 bits would wrap round to year 0.
    if (m_date.Month == 12 && m_date.Year == MaxYear)
        return;
    CalDate next =
        m_date.Month == 12
            ? CalDate{m_date.Day, 1, static_cast<std::uint16_t>(m_date.Year + 1)}
            : CalDate{m_date.Day, static_cast<std::uint16_t>(m_date.Month + 1), m_date.Year};
    // The cut day is what the date keeps: 31 January 2001 goes to 28 February and from there to 28
    // March, not back to the 31st.
    next.Day = std::min(next.Day, static_cast<std::uint16_t>(MonthLength(next.Year, next.Month)));
    writeDate(next);
}

void nvCalendar::prevMonth() {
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

// The number of blank cells before the 1st, 0 to 6. For a month starting on a Thursday with Monday
// first, index is 5, gridWeekday is 4 and the result is (4 - 1 + 7) % 7 = 3, so the 1st stands in
// column 3.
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
    // The inverse of CellOfDay. With three blank cells before the 1st, column 3 of row 1 gives 0 +
    // 3 - 3 + 1 = day 1, and column 2 gives 0, which the next test turns into a blank.
    const int day = (row - 1) * kGridSize + column - firstCellIndex() + 1;
    if (day < 1 || day > DaysInMonth())
        return std::nullopt;
    return static_cast<std::uint16_t>(day);
}

std::pair<int, int> nvCalendar::CellOfDay(std::uint16_t day) const {
    if (day < 1 || day > DaysInMonth())
        return {-1, -1};
    // The largest index comes from six blank cells and 31 days: 6 + 31 - 1 = 36, which is column 1
    // of row 6, so the grid's six week rows hold any month.
    const int index = firstCellIndex() + day - 1;  // [0, 36]
    return {index % kGridSize, 1 + index / kGridSize};
}

std::string nvCalendar::CellText(int column, int row) const {
    if (!inGrid(column, row))
        return {};
    // With Monday first, column 6 gives (1 + 6) % 7 = 0, the Sunday name at the front of the
    // table.
    if (row == 0)
        return std::string(kHeaderNames[(m_startOfWeek + column) % kGridSize]);
    const std::optional<std::uint16_t> day = DayAtCell(column, row);
    return day ? std::to_string(*day) : std::string();
}

CellStyle nvCalendar::DrawCellStyle(int column, int row, CellState state) const {
    if (state.selected || state.focused)
        return {};
    // The day is read back from the cell's text: weekday names and blank cells do not read as
    // numbers and so keep the base style. This is also why state.fixed need not be looked at.
    const std::optional<std::int32_t> day = ReadInt32(TrimmedBlanks(CellText(column, row)));
    if (!day)
        return {};
    const auto d = static_cast<std::uint16_t>(*day);
    // From here on each test that holds overwrites the style before it, so the order is the
    // priority: weekend, worked, holiday, transferred. Moving a test changes which colour wins.
    CellStyle style;
    const std::int32_t weekday = WeekdayIso(d, m_date.Month, m_date.Year);
    if (weekday == 6)
        style = {false, m_saturdayBkColor, m_saturdayColor};
    if (weekday == 7)
        style = {false, m_sundayBkColor, m_sundayColor};
    const auto has = [d](std::uint32_t days) { return ((days >> d) & 1u) != 0; };
    if (has(m_monthDays.worked))
        style = {false, ColorWorkedBk, ColorBlack};
    if (IsHoliday(d))
        style = {false, m_holidayBkColor, m_holidayColor};
    // A transferred day is also in the off mask and has just been given the holiday colours, so
    // this test has to come after IsHoliday.
    if (has(m_monthDays.off & m_monthDays.transferred))
        style = {false, ColorTransferredBk, ColorBlack};
    return style;
}

void nvCalendar::UpdateCalendar() {
    if (BeforeUpDate)
        BeforeUpDate(*this);
    // Compares with what is loaded, not with the previous date, so a new day or mark within the
    // same month lays out again without any file access.
    if (m_loadedYear != m_date.Year || m_loadedMonth != m_date.Month) {
        if (!m_designMode) {
            // Must precede LoadHolidays: the save works on the loaded year and month, which still
            // name the month being left, and the load clears the masks and touched days.
            autoSave();
            reportFileError(LoadHolidays(), false);
        }
        // LoadHolidays has already set both; the assignments matter in design mode, which skips
        // it.
        m_loadedYear = m_date.Year;
        m_loadedMonth = m_date.Month;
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
    std::string normalized = dir;
    NormalizePosixDir(normalized);
    m_holidayNameDirDays = std::move(dir);
    // Set before the load below, which goes through yearCache and so hands the cache its new
    // location first.
    m_locationUnsettled = true;
    // Compares normalised forms, so a different spelling that normalises to the directory already
    // loaded keeps the month and its unsaved marks.
    if (m_designMode || normalized == m_linesDir)
        return;
    // The loaded lines belong to the old directory's file and must never reach the new one's:
    // they are dropped unsaved and the shown month is read again from the new directory.
    reportFileError(LoadHolidays(), false);
    repaint();
}

void nvCalendar::setShippedCalendarDirs(ShippedDirs dirs) {
    if (dirs == m_shippedDirs)
        return;
    m_shippedDirs = std::move(dirs);
    m_locationUnsettled = true;
    // The shipped folders play no part in a year read from the directory's own file, so that month
    // stays as it is. A year without a file, one read from shipped lines and an unreadable one are
    // loaded again.
    const bool ownFile = !m_withoutFile && !m_shippedLines && !m_unreadableYear;
    if (m_designMode || ownFile)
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

bool nvCalendar::IsHoliday(std::uint16_t day) const {
    return day <= 31 && ((m_monthDays.off >> day) & 1u) != 0;
}

bool nvCalendar::changeMonthDays(const MonthDays& days, std::uint32_t dayBit) {
    // Touched even when it already is so: the next save makes the file say so too.
    m_touchedDays |= dayBit;
    if (days == m_monthDays)
        return false;
    m_monthDays = days;
    // The shown month is also the loaded one here, so its lines can be rewritten under
    // m_date.Month; UpdateCalendar then finds the month unchanged and does not load over the new
    // marks.
    StoreHolidayMonth(m_date.Month);
    UpdateCalendar();
    return true;
}

std::string nvCalendar::MarkRefusal(DayKind kind, std::uint16_t day) const {
    const MonthMasks masks = MonthMasksOf(m_date.Year, m_date.Month);
    // Shifting a 32-bit value by 32 or more is undefined, so days outside 1..31 become an empty
    // bit. A day such as 31 April has a bit, but not one in masks.days.
    const std::uint32_t bit = day >= 1 && day <= 31 ? std::uint32_t{1} << day : 0;
    const bool weekend = (bit & (masks.saturdays | masks.sundays)) != 0;
    if (bit == 0 || (bit & masks.days) == 0)
        return std::string("нет в этом месяце"_cp);
    if (kind == DayKind::Worked && !weekend)
        return std::string("не суббота и не воскресенье: рабочим выходным он быть не может"_cp);
    if (kind == DayKind::Shortened && (m_monthDays.off & bit) != 0)
        return std::string("отмечен нерабочим: сократить его нельзя"_cp);
    if (kind == DayKind::Shortened && weekend && (m_monthDays.worked & bit) == 0)
        return std::string("выходной: сократить можно только рабочий день"_cp);
    return {};
}

std::string nvCalendar::DayKindText(std::uint16_t day) const {
    const auto has = [day](std::uint32_t days) { return day <= 31 && ((days >> day) & 1u) != 0; };
    // The off mask is asked first, then worked, then shortened, so a day in several masks gets the
    // text of the first kind that applies.
    if (has(m_monthDays.off))
        return std::string(has(m_monthDays.transferred) ? "Перенесенный выходной"_cp
                                                        : "Праздник"_cp);
    if (has(m_monthDays.worked))
        return std::string(has(m_monthDays.shortened) ? "Рабочий день, сокращенный"_cp
                                                      : "Рабочий день"_cp);
    if (has(m_monthDays.shortened))
        return std::string("Сокращенный день"_cp);
    return {};
}

bool nvCalendar::MarkHoliday(std::uint16_t day) {
    if (day < 1 || day > DaysInMonth())
        return false;
    const std::uint32_t bit = std::uint32_t{1} << day;
    MonthDays days = m_monthDays;
    days.off |= bit;
    days.transferred &= ~bit;
    days.worked &= ~bit;
    days.shortened &= ~bit;
    return changeMonthDays(days, bit);
}

bool nvCalendar::MarkTransferredDay(std::uint16_t day) {
    if (day < 1 || day > DaysInMonth())
        return false;
    const std::uint32_t bit = std::uint32_t{1} << day;
    MonthDays days = m_monthDays;
    days.off |= bit;
    days.transferred |= bit;
    days.worked &= ~bit;
    days.shortened &= ~bit;
    return changeMonthDays(days, bit);
}

bool nvCalendar::MarkWorkedDay(std::uint16_t day) {
    const MonthMasks masks = MonthMasksOf(m_date.Year, m_date.Month);
    const std::uint32_t bit = day <= 31 ? std::uint32_t{1} << day : 0;
    // Weekdays, days beyond the month and day 0, whose bit 0 stands for no day, all fail this one
    // test.
    if ((bit & (masks.saturdays | masks.sundays)) == 0)
        return false;
    MonthDays days = m_monthDays;
    days.off &= ~bit;
    days.transferred &= ~bit;
    days.worked |= bit;
    return changeMonthDays(days, bit);
}

bool nvCalendar::MarkShortenedDay(std::uint16_t day) {
    const MonthMasks masks = MonthMasksOf(m_date.Year, m_date.Month);
    const std::uint32_t bit = day <= 31 ? std::uint32_t{1} << day : 0;
    // Weekdays not marked off, plus worked Saturdays and Sundays. In a month where Saturday the
    // 5th is worked and Monday the 7th is off, the 5th can be shortened and the 7th cannot.
    const std::uint32_t working = (masks.weekdays & ~m_monthDays.off) | m_monthDays.worked;
    if ((bit & working) == 0)
        return false;
    MonthDays days = m_monthDays;
    days.shortened |= bit;
    return changeMonthDays(days, bit);
}

bool nvCalendar::UnmarkHoliday(std::uint16_t day) {
    if (day < 1 || day > DaysInMonth())
        return false;
    // Every bit but the day's, so one mask clears all four kinds; its complement is the touched
    // bit.
    const std::uint32_t keep = ~(std::uint32_t{1} << day);
    return changeMonthDays({m_monthDays.off & keep, m_monthDays.transferred & keep,
                            m_monthDays.worked & keep, m_monthDays.shortened & keep},
                           ~keep);
}

DayCounts nvCalendar::CountDays(std::int32_t fromDay, std::int32_t toDay) const {
    const std::int32_t length = DaysInMonth();
    fromDay = std::max(fromDay, 1);
    toDay = std::min(toDay, length);
    // In a month of 30 days, 31..40 becomes 31..30 after the cuts and then 30..30, so day 30 is
    // counted alone; likewise 20..10 counts day 10.
    if (toDay < fromDay)
        fromDay = toDay;
    DayCounts counts;
    AddDayCounts(counts, MonthMasksOf(m_date.Year, m_date.Month), m_monthDays,
                 DayRange(fromDay, toDay));
    return counts;
}

std::string nvCalendar::HolidayFileName(std::uint16_t year) {
    NormalizeHolidayExt(m_holidayFileExtDays);
    return HolidayFileNameFor(year, m_holidayFileExtDays);
}

std::string nvCalendar::holidayPath(std::uint16_t year) {
    NormalizePosixDir(m_holidayNameDirDays);
    return m_holidayNameDirDays + HolidayFileName(year);
}

// Clears the loaded state first, so a load that fails leaves an empty month instead of the
// previous one's marks. It tries the directory's file, then, only when that is missing, the
// shipped year. A file that exists but cannot be read does not fall back to the shipped lines.
std::optional<FileError> nvCalendar::LoadHolidays() {
    m_monthDays = {};
    m_touchedDays = 0;
    m_holidayLines.clear();
    m_shippedLines.reset();
    m_withoutFile = false;
    m_loadedYear = m_date.Year;
    m_loadedMonth = m_date.Month;
    const std::string path = holidayPath(m_date.Year);
    // Taken after holidayPath, which normalises the directory in place; setHolidayNameDirDays
    // compares against this normalised form.
    m_linesDir = m_holidayNameDirDays;
    const FileStamp stamp = StatFile(path);  // before the read; see HolidayYearCache::year
    ReadResult read = ReadTextLines(path, SizeLimit::SmallFile);
    const bool shipped = read.status == ReadStatus::Missing;
    if (shipped)
        read = ReadShippedYear(m_shippedDirs, m_date.Year);
    if (read.status == ReadStatus::Failed) {
        m_unreadableYear = read.error;
        // Drops any earlier parsed copy, so that walks do not go on counting with a year that can
        // no longer be read.
        yearCache().forget(m_date.Year);
        return read.error;
    }
    m_unreadableYear.reset();
    if (read.status == ReadStatus::Missing) {
        m_withoutFile = true;
        yearCache().remember(m_date.Year, FileStamp{}, YearDays{}, true);
        return std::nullopt;
    }
    m_holidayLines = std::move(read.lines);
    // Kept as a separate copy because marking rewrites m_holidayLines, while the directory's first
    // file has to start from the unchanged shipped lines.
    if (shipped)
        m_shippedLines = m_holidayLines;
    ParseHolidayMonth(m_date.Month);
    // Shipped lines are remembered under an empty stamp, since the stamp taken above is that of
    // the directory's file, which they did not come from.
    yearCache().remember(m_date.Year, shipped ? FileStamp{} : stamp,
                         ReadYearDays(m_holidayLines, m_date.Year));
    return std::nullopt;
}

std::optional<FileError> nvCalendar::SaveHolidays() {
    // A design-time control has no file of its own to keep.
    if (m_walkInProgress || m_designMode)
        return std::nullopt;
    // Uses the loaded month, not the shown one: during a change of month the date has already
    // moved on, and the old marks would land in the new month's lines.
    StoreHolidayMonth(m_loadedMonth);
    // Lines of a year whose file could not be read would replace what the file holds.
    if (m_unreadableYear)
        return m_unreadableYear;
    if (m_touchedDays == 0)
        return std::nullopt;
    // Other programs may have changed the file since it was read: under the folder's lock the
    // file is read again and only the touched days of the loaded month take this control's
    // state, so nothing another program saved is undone. A year still without its file starts
    // it from the shipped lines it was read from.
    const std::uint16_t year = m_loadedYear;
    const std::uint16_t month = m_loadedMonth;
    const std::string path = holidayPath(year);
    MonthDays merged;
    const EditResult edit = EditFileLocked(path, [&](Lines& lines) {
        // The test for existence keeps an empty file an empty year; only a file that is not there
        // is started from the shipped lines.
        if (m_shippedLines && lines.empty() && !StatFile(path).exists)
            lines = *m_shippedLines;
        const MonthDays fresh = ReadMonthDays(lines, year, month);
        // If day 5 was marked here and another program has since marked day 9, only bit 5 is
        // touched: day 5 comes from this control, day 9 from the file, and both end up in merged.
        merged = NormalizeMonthDays(WithDaysOf(fresh, m_monthDays, m_touchedDays), year, month);
        if (merged == fresh)
            return false;
        StoreMonthDays(lines, month, merged);
        return true;
    });
    // Returns before the touched days are cleared, so the next save tries the same days again.
    if (edit.error)
        return edit.error;
    m_holidayLines = edit.lines;
    m_touchedDays = 0;
    if (edit.written) {
        m_shippedLines.reset();
        m_withoutFile = false;
    }
    yearCache().remember(year, edit.stamp, ReadYearDays(m_holidayLines, year), m_withoutFile);
    // The merge may have brought in another program's marks for untouched days; the display is
    // asked to repaint only when the month really differs.
    if (merged != m_monthDays) {
        m_monthDays = merged;
        repaint();
    }
    return std::nullopt;
}

void nvCalendar::ParseHolidayMonth(std::uint16_t month) {
    m_monthDays = ReadMonthDays(m_holidayLines, m_date.Year, month);
}

void nvCalendar::StoreHolidayMonth(std::uint16_t month) {
    StoreMonthDays(m_holidayLines, month, m_monthDays);
}

// The location counts as settled once normalising the directory and extension again changes
// neither. Until then each call hands both to the cache anew, so every setter of a location has to
// set m_locationUnsettled.
HolidayYearCache& nvCalendar::yearCache() {
    // Every walk normalises the directory and extension in place; once that changes nothing
    // (as soon as it has been done, for almost any text), the cache keeps what it took.
    if (!m_locationUnsettled)
        return m_yearCache;
    NormalizePosixDir(m_holidayNameDirDays);
    NormalizeHolidayExt(m_holidayFileExtDays);
    m_yearCache.setLocation(m_holidayNameDirDays, m_holidayFileExtDays);
    m_yearCache.setShippedDirs(m_shippedDirs);
    std::string dir = m_holidayNameDirDays;
    std::string ext = m_holidayFileExtDays;
    NormalizePosixDir(dir);
    NormalizeHolidayExt(ext);
    m_locationUnsettled = dir != m_holidayNameDirDays || ext != m_holidayFileExtDays;
    return m_yearCache;
}

// The location is set before the walk begins, so the cache never starts a walk on the files of an
// earlier directory.
HolidayYearCache& nvCalendar::walkFiles() {
    HolidayYearCache& cache = yearCache();
    cache.beginWalk();
    return cache;
}

// The result points into m_unreadableYear, so it is good for the one walk it is passed to and must
// not outlive a load.
LoadedMonthHolidays nvCalendar::loadedMonth() const {
    return {m_loadedYear, m_loadedMonth, m_monthDays,
            m_unreadableYear ? &*m_unreadableYear : nullptr, m_withoutFile};
}

WalkResult nvCalendar::AddCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                                      std::uint16_t day, std::int32_t n) {
    WalkGuard guard(m_walkInProgress);
    // CalDate is filled in the order day, month, year, the reverse of the parameters. All three
    // have the same type, so the compiler would not notice a swap.
    return WalkForward(walkFiles(), loadedMonth(), skips, {day, month, year}, n);
}

WalkResult nvCalendar::SubtractCountedDays(DaySkips skips, std::uint16_t year, std::uint16_t month,
                                           std::uint16_t day, std::int32_t n) {
    WalkGuard guard(m_walkInProgress);
    return WalkBackward(walkFiles(), loadedMonth(), skips, {day, month, year}, n);
}

RangeCounts nvCalendar::CountRangeDays(std::uint16_t year1, std::uint16_t month1,
                                       std::uint16_t day1, std::uint16_t year2,
                                       std::uint16_t month2, std::uint16_t day2,
                                       bool withHolidays) {
    WalkGuard guard(m_walkInProgress);
    // The empty loaded month keeps the marks in memory out of the count, and walkFiles is not
    // called, so the cache begins no new walk.
    if (!withHolidays)
        return CountRange(NoHolidays(), {}, {day1, month1, year1}, {day2, month2, year2});
    return CountRange(walkFiles(), loadedMonth(), {day1, month1, year1}, {day2, month2, year2});
}

}  // namespace trimelan
