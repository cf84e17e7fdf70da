#include "toolkit/date.h"

#include "toolkit/cp1251.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <array>
#include <chrono>
#include <cmath>

namespace trimelan {

namespace {

// The day number by the calendar formula: January and February count as months 13 and 14 of the
// year before. Every quotient is truncated toward zero, as C++ integer division does.
constexpr std::int64_t dayNumberFormula(std::int64_t y, std::int64_t m, std::int64_t d) {
    if (m < 3) {
        return 365 * y + d + 31 * (m - 1) + (y - 1) / 4 - (3 * ((y - 1) / 100 + 1)) / 4;
    }
    return 365 * y + d + 31 * (m - 1) - (4 * m + 23) / 10 + y / 4 - (3 * (y / 100 + 1)) / 4;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                                    // [0, 399]
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
    return era * 146097 + doe - 719468;
}

// The calendar formula and the era algorithm differ by one fixed offset on every valid date
// from 1583 on (the tests sweep the whole range); stepping converts through the era algorithm.
constexpr std::int64_t kEraOffset = dayNumberFormula(2000, 1, 1) - daysFromCivil(2000, 1, 1);
static_assert(dayNumberFormula(1583, 1, 1) - daysFromCivil(1583, 1, 1) == kEraOffset);
static_assert(dayNumberFormula(65535, 12, 31) - daysFromCivil(65535, 12, 31) == kEraOffset);
static_assert(dayNumberFormula(65535, 12, 31) < (1 << 25));

constexpr bool isValid(CalDate d) {
    if (d.Month == 0 || d.Month > 12 || d.Day == 0)
        return false;
    return d.Day <= MonthLength(d.Year, d.Month);
}

// The calendar formula on unsigned words, for years from 1 on, where no term is negative.
constexpr std::uint32_t dayNumberOfValidYear(CalDate date) {
    const std::uint32_t y = date.Year;
    const std::uint32_t m = date.Month;
    if (m < 3)
        return 365 * y + date.Day + 31 * (m - 1) + (y - 1) / 4 - (3 * ((y - 1) / 100 + 1)) / 4;
    return 365 * y + date.Day + 31 * (m - 1) - (4 * m + 23) / 10 + y / 4 - (3 * (y / 100 + 1)) / 4;
}
static_assert(dayNumberOfValidYear({31, 12, 65535}) == dayNumberFormula(65535, 12, 31));
static_assert(dayNumberOfValidYear({1, 2, 1583}) == dayNumberFormula(1583, 2, 1));

constexpr std::int64_t kFirstDayNumber = dayNumberFormula(MinYear, 1, 1);
constexpr std::int64_t kLastDayNumber = dayNumberFormula(MaxYear, 12, 31);

// The date of a day number by C. Neri and L. Schneider's Euclidean affine functions ("Euclidean
// affine functions and their application to calendar algorithms", 2022): unsigned 32-bit words,
// no division instructions, a short dependency chain. Valid for the day numbers of 1583..65535.
CalDate dateFromDayNumber(std::int64_t dn) {
    // Days counted from 1 March of year 0, as the algorithm wants them; [578100, 23936164].
    const auto n = static_cast<std::uint32_t>(dn - kEraOffset + 719468);
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146097;  // [3, 163]
    const std::uint32_t nc = n1 % 146097 / 4;   // day of the century, [0, 36524]
    const std::uint32_t n2 = 4 * nc + 3;
    const std::uint64_t p2 = std::uint64_t{2939745} * n2;
    const auto yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);               // [0, 99]
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745 / 4;  // [0, 365]
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const std::uint32_t month = n3 / 65536;                              // [3, 14], March-based
    const std::uint32_t day = n3 % 65536 / 2141 + 1;                     // [1, 31]
    const std::uint32_t january = dayOfYear >= 306;                      // January or February
    const std::uint32_t year = 100 * century + yearOfCentury + january;  // [1583, 65535]
    return CalDate{static_cast<std::uint16_t>(day),
                   static_cast<std::uint16_t>(january ? month - 12 : month),
                   static_cast<std::uint16_t>(year)};
}

// A day number within 1583..65535 as a date; anything outside has no date here.
std::optional<CalDate> checkedDate(std::int64_t dn) {
    if (dn < kFirstDayNumber || dn > kLastDayNumber)
        return std::nullopt;
    return dateFromDayNumber(dn);
}

// The integer part of the absolute value of a real field, kept in a 16-bit word.
std::optional<std::uint16_t> realField(std::string_view text) {
    const std::optional<double> value = ReadReal(text);
    if (!value)
        return std::nullopt;
    // A field of four characters can still say 9e99: keep the low 16 bits of the integer part,
    // and 0 for infinity, without ever converting an out-of-range double to an integer.
    const double whole = std::trunc(std::fabs(*value));
    if (!std::isfinite(whole))
        return 0;
    return static_cast<std::uint16_t>(std::fmod(whole, 65536.0));
}

std::string twoDigits(std::uint16_t v) {
    std::string s = std::to_string(v);
    if (v < 10)
        s.insert(s.begin(), '0');
    return s;
}

constexpr std::array<std::string_view, 7> kLongNames = {
    "Понедельник"_cp, "Вторник"_cp, "Среда"_cp,      "Четверг"_cp,
    "Пятница"_cp,     "Суббота"_cp, "Воскресенье"_cp};
constexpr std::array<std::string_view, 7> kShortNames = {"Пн"_cp, "Вт"_cp, "Ср"_cp, "Чт"_cp,
                                                         "Пт"_cp, "Сб"_cp, "Вс"_cp};

}  // namespace

std::uint16_t CheckDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    if (month == 0 || month > 12)
        return ErrBadMonth;
    if (day == 0 || static_cast<std::int32_t>(day) > MonthLength(year, month))
        return ErrBadDay;
    return 0;
}

std::int32_t DayNumber(CalDate date) {
    return static_cast<std::int32_t>(dayNumberFormula(date.Year, date.Month, date.Day));
}

std::optional<std::uint16_t> WeekdayIndex(CalDate date) {
    if (date.Year < MinYear)
        return std::nullopt;
    return static_cast<std::uint16_t>(DayNumber(date) % 7);
}

std::int32_t WeekdayIso(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    const std::optional<std::uint16_t> index = WeekdayIndex({day, month, year});
    const std::int32_t r = index ? *index : -1;
    if (r == 0)
        return 6;
    if (r == 1)
        return 7;
    return r - 1;
}

std::optional<std::int32_t> DaysBetween(CalDate date1, CalDate date2) {
    if (date1.Year < MinYear || date2.Year < MinYear)
        return std::nullopt;
    if (!isValid(date1) || !isValid(date2))
        return std::nullopt;
    return DayNumber(date2) - DayNumber(date1);
}

std::optional<YearPosition> DayOfYear(CalDate date) {
    const std::optional<std::int32_t> n = DaysBetween({1, 1, date.Year}, date);
    if (!n)
        return std::nullopt;
    YearPosition p;
    p.DayOfYear = static_cast<std::uint16_t>(*n + 1);
    p.DaysInYear = IsLeapYear(date.Year) ? 366 : 365;
    p.DaysLeft = static_cast<std::uint16_t>(p.DaysInYear - p.DayOfYear);
    return p;
}

std::optional<CalDate> DateFromDayOfYear(std::uint16_t year, std::uint16_t dayOfYear) {
    const std::int32_t daysInYear = IsLeapYear(year) ? 366 : 365;
    if (dayOfYear == 0 || dayOfYear > daysInYear || year < MinYear)
        return std::nullopt;
    std::int32_t rest = dayOfYear;
    std::uint16_t month = 1;
    while (rest > MonthLength(year, month)) {
        rest -= MonthLength(year, month);
        ++month;
    }
    return CalDate{static_cast<std::uint16_t>(rest), month, year};
}

std::optional<CalDate> AddDays(CalDate date, std::int32_t count) {
    if (count < 0 || date.Year < MinYear || !isValid(date))
        return std::nullopt;
    return checkedDate(std::int64_t{dayNumberOfValidYear(date)} + count);
}

std::optional<CalDate> SubtractDays(CalDate date, std::int32_t count) {
    if (count < 0 || date.Year < MinYear || !isValid(date))
        return std::nullopt;
    return checkedDate(std::int64_t{dayNumberOfValidYear(date)} - count);
}

namespace {

// ParseDate with the current year from `currentYear()`, called only for a two-digit year.
template <typename CurrentYearOf>
std::optional<CalDate> parseDate(std::string_view text, CurrentYearOf currentYear) {
    const std::string_view t = TrimmedBlanks(text);
    if (t.size() != 10 && t.size() != 8)
        return std::nullopt;

    const std::optional<std::int32_t> yearField = ReadInt32(t.substr(6));
    if (!yearField)
        return std::nullopt;
    // The year keeps the low 16 bits of the value, as the date's word does.
    const std::int64_t year = t.size() == 8 ? ShortFormYear(*yearField, currentYear()) : *yearField;
    const auto y = static_cast<std::uint16_t>(year & 0xFFFF);

    const std::optional<std::int32_t> month = ReadInt32(t.substr(3, 2));
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;
    const std::optional<std::int32_t> day = ReadInt32(t.substr(0, 2));
    if (!day)
        return std::nullopt;
    const auto m = static_cast<std::uint16_t>(*month);
    if (*day < 1 || *day > MonthLength(y, m))
        return std::nullopt;
    return CalDate{static_cast<std::uint16_t>(*day), m, y};
}

template <typename CurrentYearOf>
bool isDateText(std::string_view text, CurrentYearOf currentYear) {
    const std::string_view t = TrimmedBlanks(text);
    if (t.size() < 8 || t.size() == 9)
        return false;

    const std::optional<std::uint16_t> day = realField(t.substr(0, 2));
    if (!day)
        return false;
    const std::optional<std::uint16_t> month = realField(t.substr(3, 2));
    if (!month || *month < 1 || *month > 12)
        return false;
    std::uint16_t year = 0;
    if (t.size() >= 10) {
        const std::optional<std::uint16_t> y = realField(t.substr(6, 4));
        if (!y)
            return false;
        year = *y;
    } else {
        const std::optional<std::uint16_t> y = realField(t.substr(6, 2));
        if (!y)
            return false;
        year = static_cast<std::uint16_t>(ShortFormYear(*y, currentYear()));
    }
    if (*day == 0 || *day > MonthLength(year, *month))
        return false;
    return year >= MinYear;
}

}  // namespace

std::uint16_t CurrentYear() {
    using namespace std::chrono;
    const year_month_day today{floor<days>(system_clock::now())};
    return static_cast<std::uint16_t>(static_cast<int>(today.year()));
}

std::int64_t ShortFormYear(std::int64_t twoDigits, std::uint16_t currentYear) {
    const std::int64_t first = std::int64_t{currentYear} - 80;
    const std::int64_t offset = ((twoDigits - first) % 100 + 100) % 100;
    return first + offset;
}

std::optional<CalDate> ParseDate(std::string_view text) {
    return parseDate(text, CurrentYear);
}

std::optional<CalDate> ParseDate(std::string_view text, std::uint16_t currentYear) {
    return parseDate(text, [currentYear] { return currentYear; });
}

bool IsDateText(std::string_view text) {
    return isDateText(text, CurrentYear);
}

bool IsDateText(std::string_view text, std::uint16_t currentYear) {
    return isDateText(text, [currentYear] { return currentYear; });
}

DateText FormatDate(CalDate date) {
    if (!isValid(date))
        return {false, "00.00.0000"};
    return {true,
            twoDigits(date.Day) + '.' + twoDigits(date.Month) + '.' + std::to_string(date.Year)};
}

DateText FormatDateShort(CalDate date) {
    if (!isValid(date))
        return {false, "00.00.00"};
    const std::string year = std::to_string(date.Year);
    return {true, twoDigits(date.Day) + '.' + twoDigits(date.Month) + '.' +
                      (year.size() > 2 ? year.substr(2) : std::string())};
}

std::string_view WeekdayName(bool longName, std::uint16_t day, std::uint16_t month,
                             std::uint16_t year) {
    if (month < 1 || month > 12)
        return "???";
    const std::int32_t w = WeekdayIso(day, month, year);
    if (w < 1 || w > 7)
        return "???";
    return longName ? kLongNames[w - 1] : kShortNames[w - 1];
}

bool IsNumberText(std::string_view text) {
    const std::string_view t = TrimmedBlanks(text);
    return !t.empty() && ReadReal(t).has_value();
}

}  // namespace trimelan
