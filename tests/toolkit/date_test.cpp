/*
 * Pins down the calendar arithmetic from 1583 to 65535 and the reading and writing of dates as
 * text, with tables of worked cases and one sweep over the range. One helper builds the dates, and
 * the table loops name the failing case. The calendar functions refuse bad input with a negative
 * code or an empty optional, the writers with a flag beside a text of zeros. Two-digit years
 * depend on today's year, so it is passed in wherever the expected century is fixed. The tests
 * share no state and can run in any order.
 */
#include "toolkit/date.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <string>

using namespace trimelan;

namespace {

// Takes the parts in the order a date is written, while CheckDate and MonthLength take the year
// first. Nothing is checked, and the tests count on that to build dates such as 31 February.
CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

}  // namespace

TEST(CalendarRules, LeapYearsMonthLengthsAndChecks) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_FALSE(IsLeapYear(2001));

    EXPECT_EQ(MonthLength(2000, 2), 29);
    EXPECT_EQ(MonthLength(2100, 2), 28);
    EXPECT_EQ(MonthLength(2001, 0), -1);
    EXPECT_EQ(MonthLength(2001, 13), -1);
    EXPECT_EQ(MonthLength(2001, 4), 30);

    EXPECT_EQ(CheckDate(2000, 2, 29), 0);
    EXPECT_EQ(CheckDate(1900, 2, 29), ErrBadDay);
    // Both parts are wrong here and the month's error wins: without a valid month there is no
    // length to check the day against.
    EXPECT_EQ(CheckDate(2001, 13, 40), ErrBadMonth);
    EXPECT_EQ(CheckDate(2001, 1, 0), ErrBadDay);
    // Year 0 passes, so CheckDate alone does not keep a date inside the range that starts in 1583.
    EXPECT_EQ(CheckDate(0, 1, 1), 0);
}

struct WeekdayCase {
    CalDate date;
    // Counts from Saturday: index is (iso + 1) % 7, so Saturday's 6 gives 0 and Sunday's 7 gives
    // 1.
    std::uint16_t index;
    std::int32_t iso;
};

TEST(CalendarRules, WorkedWeekdaysAndDayNumberSteps) {
    const WeekdayCase cases[] = {
        {D(1, 1, 1583), 0, 6},   {D(31, 12, 1999), 6, 5}, {D(1, 1, 2000), 0, 6},
        {D(29, 2, 2000), 3, 2},  {D(1, 3, 2000), 4, 3},   {D(1, 1, 2001), 2, 1},
        {D(31, 12, 2034), 1, 7}, {D(1, 1, 2035), 2, 1},   {D(28, 2, 2100), 1, 7},
        {D(1, 3, 2100), 2, 1},
    };
    for (const WeekdayCase& c : cases) {
        SCOPED_TRACE(FormatDate(c.date).text);
        EXPECT_EQ(WeekdayIndex(c.date), c.index);
        EXPECT_EQ(WeekdayIso(c.date.Day, c.date.Month, c.date.Year), c.iso);
    }
    EXPECT_EQ(DayNumber(D(1, 1, 1583)) - DayNumber(D(31, 12, 1582)), 1);
    // 1582 is refused in two ways, by a negative code from WeekdayIso and an empty optional from
    // WeekdayIndex. DayNumber has no such limit and counts across the boundary.
    EXPECT_EQ(WeekdayIso(31, 12, 1582), -2);
    EXPECT_FALSE(WeekdayIndex(D(31, 12, 1582)).has_value());
    // A day past the month's end runs on into the next month.
    EXPECT_EQ(DayNumber(D(31, 2, 2001)), DayNumber(D(3, 3, 2001)));
}

// Every date from 1 January 1583 to 31 December 65535, in order: day numbers rise by exactly one,
// the weekday turns, and stepping by days agrees with the difference of day numbers.
TEST(CalendarRules, SweepOfTheWholeRange) {
    CalDate prev = D(1, 1, 1583);
    std::int32_t prevNumber = DayNumber(prev);
    std::int32_t prevIso = WeekdayIso(1, 1, 1583);
    const std::int32_t first = prevNumber;
    std::int64_t failures = 0;
    // y is 32 bits wide because a 16-bit counter would wrap from 65535 to 0 and the loop would
    // never end.
    for (std::uint32_t y = 1583; y <= MaxYear; ++y) {
        for (std::uint16_t m = 1; m <= 12; ++m) {
            const std::int32_t len = MonthLength(static_cast<std::uint16_t>(y), m);
            for (std::uint16_t d = 1; d <= len; ++d) {
                const CalDate date = D(d, m, static_cast<std::uint16_t>(y));
                if (date == prev)
                    continue;
                const std::int32_t n = DayNumber(date);
                const std::int32_t iso = WeekdayIso(d, m, date.Year);
                if (n != prevNumber + 1 || iso != prevIso % 7 + 1)
                    ++failures;
                if (AddDays(prev, 1) != date || SubtractDays(date, 1) != prev)
                    ++failures;
                // On the first of each month the long strides are tried too: forward from 1
                // January 1583, back to it, and the distance between. On 1 February 1583 the
                // stride is 31.
                if (d == 1 && (AddDays(D(1, 1, 1583), n - first) != date ||
                               DaysBetween(D(1, 1, 1583), date) != n - first ||
                               SubtractDays(date, n - first) != D(1, 1, 1583))) {
                    ++failures;
                }
                prev = date;
                prevNumber = n;
                prevIso = iso;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(prev, D(31, 12, 65535));
    EXPECT_LT(prevNumber, 1 << 25);
}

TEST(CalendarRules, DifferencesAndPositions) {
    EXPECT_EQ(DaysBetween(D(1, 1, 2000), D(1, 1, 2001)), 366);
    EXPECT_EQ(DaysBetween(D(28, 2, 1900), D(1, 3, 1900)), 1);
    EXPECT_EQ(DaysBetween(D(10, 1, 2000), D(10, 1, 2000)), 0);
    EXPECT_EQ(DaysBetween(D(1, 1, 2001), D(1, 1, 2000)), -366);
    EXPECT_FALSE(DaysBetween(D(31, 12, 1582), D(1, 1, 1583)).has_value());
    EXPECT_FALSE(DaysBetween(D(31, 2, 2000), D(1, 1, 2001)).has_value());
    EXPECT_FALSE(DaysBetween(D(1, 1, 2000), D(1, 13, 2001)).has_value());

    const auto end2024 = DayOfYear(D(31, 12, 2024));
    ASSERT_TRUE(end2024);
    EXPECT_EQ(end2024->DayOfYear, 366);
    EXPECT_EQ(end2024->DaysLeft, 0);
    EXPECT_EQ(end2024->DaysInYear, 366);
    // 31 + 28 + 1 = 60 in a common year; in leap year 2000 day 60 is still 29 February.
    EXPECT_EQ(DayOfYear(D(1, 3, 1900))->DayOfYear, 60);
    EXPECT_FALSE(DayOfYear(D(1, 3, 1500)).has_value());

    EXPECT_EQ(DateFromDayOfYear(1900, 60), D(1, 3, 1900));
    EXPECT_EQ(DateFromDayOfYear(2000, 60), D(29, 2, 2000));
    EXPECT_FALSE(DateFromDayOfYear(1999, 366).has_value());
    EXPECT_FALSE(DateFromDayOfYear(2000, 0).has_value());
    EXPECT_FALSE(DateFromDayOfYear(1500, 10).has_value());
}

TEST(CalendarRules, SteppingByDays) {
    EXPECT_EQ(AddDays(D(31, 12, 1999), 1), D(1, 1, 2000));
    EXPECT_EQ(AddDays(D(10, 1, 2000), 0), D(10, 1, 2000));
    EXPECT_EQ(AddDays(D(10, 1, 2000), 366), D(10, 1, 2001));
    EXPECT_EQ(SubtractDays(D(10, 1, 2000), 9), D(1, 1, 2000));
    EXPECT_EQ(SubtractDays(D(10, 1, 2000), 10), D(31, 12, 1999));
    EXPECT_EQ(SubtractDays(D(10, 1, 2000), 11), D(30, 12, 1999));
    EXPECT_EQ(SubtractDays(D(10, 1, 2000), 12), D(29, 12, 1999));
    EXPECT_EQ(SubtractDays(D(10, 1, 2000), 366), D(9, 1, 1999));

    EXPECT_FALSE(SubtractDays(D(1, 1, 1583), 1).has_value());
    // The start is checked as well as the result: 1000 days on would be in February 1585, inside
    // the range.
    EXPECT_FALSE(AddDays(D(1, 6, 1582), 1000).has_value());
    EXPECT_FALSE(AddDays(D(30, 2, 2000), 1).has_value());
    EXPECT_FALSE(AddDays(D(1, 1, 2000), -1).has_value());
    // No wrap-around of the 16-bit year.
    EXPECT_EQ(AddDays(D(30, 12, 65535), 1), D(31, 12, 65535));
    EXPECT_FALSE(AddDays(D(31, 12, 65535), 1).has_value());
    // The largest signed 32-bit step: added to a positive day number in 32 bits it would overflow,
    // so the range limit must hold without forming that sum.
    EXPECT_FALSE(AddDays(D(1, 1, 2000), 2147483647).has_value());
    EXPECT_FALSE(SubtractDays(D(31, 12, 65535), 2147483647).has_value());
}

struct ParseCase {
    const char* name;
    std::string text;
    std::optional<CalDate> expected;
};

// Fields are read at fixed places: day from characters 0-1, month from 3-4, year from 6 on,
// whatever stands between. So "1.2.2000" has ".2" as its month field and is refused. Years before
// 1583 pass, as 0200 shows, while IsDateText refuses 1582.
TEST(DateText, ParseDateReadsOnlyTheStrictForms) {
    const ParseCase cases[] = {
        {"long form", "01.02.2000", D(1, 2, 2000)},
        {"blanks around", "  01.02.2000 ", D(1, 2, 2000)},
        {"any separator", "01/02/2000", D(1, 2, 2000)},
        {"letter separator", "01x02x2000", D(1, 2, 2000)},
        {"short form", "01.02.15", D(1, 2, 2015)},
        {"short minus one is 99", "01.02.-1", D(1, 2, 1999)},
        {"leap day", "29.02.2000", D(29, 2, 2000)},
        {"year 200", "05.01.0200", D(5, 1, 200)},
        {"blank in month field", "01. 2.2000", D(1, 2, 2000)},
        {"eight characters with month .2", "1.2.2000", std::nullopt},
        {"nine characters", "01.02.200", std::nullopt},
        {"not a leap year", "29.02.1900", std::nullopt},
        {"31 April", "31.04.2001", std::nullopt},
        {"month 13", "01.13.2001", std::nullopt},
        {"day 0", "00.01.2001", std::nullopt},
        {"day 32", "32.01.2001", std::nullopt},
        {"letters", "ab.cd.efgh", std::nullopt},
        {"trailing blank inside field", "01.02.200 ", std::nullopt},
        {"tab is no blank", "\t01.02.2000", std::nullopt},
        {"empty", "", std::nullopt},
        {"question mark", "?", std::nullopt},
        {"five-digit year", "01.01.12345", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed 2026 keeps the century of the short forms independent of the clock: "01.02.15"
        // has to be 2015 whenever the test runs.
        EXPECT_EQ(ParseDate(c.text, 2026), c.expected);
    }
}

// The window spans a hundred years, so a two-digit year fits just one of them. For 2026 it is 1946
// to 2045: 45 gives 2045, 46 gives 1946. For 2070 it is 1990 to 2089.
TEST(DateText, TwoDigitYearsFallInTheEightyYearsBeforeAndNineteenAfterToday) {
    const struct {
        std::uint16_t today;
        const char* text;
        std::uint16_t year;
    } cases[] = {
        {2026, "01.02.00", 2000}, {2026, "01.02.15", 2015}, {2026, "01.02.16", 2016},
        {2026, "01.02.45", 2045}, {2026, "01.02.46", 1946}, {2026, "01.02.99", 1999},
        {2070, "01.02.00", 2000}, {2070, "01.02.15", 2015}, {2070, "01.02.16", 2016},
        {2070, "01.02.45", 2045}, {2070, "01.02.46", 2046}, {2070, "01.02.99", 1999},
        {2070, "01.02.89", 2089}, {2070, "01.02.90", 1990},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.today));
        EXPECT_EQ(ParseDate(c.text, c.today), D(1, 2, c.year));
        EXPECT_TRUE(IsDateText(c.text, c.today));
    }
    // The lenient test takes the same century: 29 February exists in 2000, not in 2100.
    EXPECT_TRUE(IsDateText("29.02.00", 2026));
    // For 2130 the window is 2050 to 2149, so 00 means 2100, which is not a leap year.
    EXPECT_FALSE(IsDateText("29.02.00", 2130));
    EXPECT_FALSE(ParseDate("29.02.00", 2130));
    // Without a year given, the system clock's.
    EXPECT_EQ(ParseDate("01.02.46"), ParseDate("01.02.46", CurrentYear()));
    EXPECT_GE(CurrentYear(), 2026);
}

struct LenientCase {
    const char* name;
    std::string text;
    bool expected;
};

// Fields are judged as numbers, not as pairs of digits: "3." is 3, ".5" drops to 0 and "2e03" is
// 2000. A day of -1 passes while 0 does not. A year such as 2e93 must be turned away before it
// becomes an integer, since converting a floating-point value outside the integer's range is
// undefined in C++.
TEST(DateText, IsDateTextIsLenient) {
    const LenientCase cases[] = {
        {"long form", "01.02.2000", true},
        {"trailing characters", "01.02.2000xyz", true},
        {"short form", "01.02.15", true},
        {"negative day", "-1.02.2000", true},
        {"day with point", "3..02.2000", true},
        {"before 1583", "01.02.1582", false},
        {"31 February", "31.02.2000", false},
        {"nine characters", "01.02.200", false},
        {"empty", "", false},
        {"seven characters", "01.02.2", false},
        {"day .5 is zero", ".5.02.2000", false},
        {"month 0", "01.00.2000", false},
        {"letters", "aa.bb.cccc", false},
        {"exponent far beyond the range", "23510.2e93", false},
        {"exponent in the year", "01.02.2e03", true},
        {"infinite year", "01.02.9e99", false},
    };
    for (const LenientCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDateText(c.text), c.expected);
    }
}

TEST(DateText, Writers) {
    EXPECT_EQ(FormatDate(D(1, 2, 2000)).text, "01.02.2000");
    EXPECT_TRUE(FormatDate(D(1, 2, 2000)).ok);
    EXPECT_EQ(FormatDate(D(10, 11, 1999)).text, "10.11.1999");
    EXPECT_EQ(FormatDate(D(1, 1, 5)).text, "01.01.5");
    EXPECT_EQ(FormatDate(D(1, 1, 12345)).text, "01.01.12345");
    const DateText bad = FormatDate(D(31, 2, 2000));
    // A refused date still yields a text, so callers must look at ok to tell it from a written
    // one.
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.text, "00.00.0000");

    EXPECT_EQ(FormatDateShort(D(1, 2, 2000)).text, "01.02.00");
    EXPECT_EQ(FormatDateShort(D(1, 1, 2016)).text, "01.01.16");
    EXPECT_EQ(FormatDateShort(D(1, 1, 1999)).text, "01.01.99");
    // The short form drops the first two characters of the unpadded year: 999 leaves "9", 12345
    // leaves "345" and 99 leaves nothing.
    EXPECT_EQ(FormatDateShort(D(1, 1, 999)).text, "01.01.9");
    EXPECT_EQ(FormatDateShort(D(1, 1, 12345)).text, "01.01.345");
    EXPECT_EQ(FormatDateShort(D(1, 1, 99)).text, "01.01.");
    EXPECT_EQ(FormatDateShort(D(0, 1, 2000)).text, "00.00.00");
    EXPECT_FALSE(FormatDateShort(D(0, 1, 2000)).ok);
    // Only the years of the two-digit window survive the short form unchanged.
    EXPECT_EQ(ParseDate(FormatDateShort(D(1, 1, 2046)).text, 2026), D(1, 1, 1946));
    EXPECT_EQ(ParseDate(FormatDateShort(D(1, 1, 2045)).text, 2026), D(1, 1, 2045));
}

TEST(DateText, WeekdayNamesAndNumbers) {
    EXPECT_EQ(WeekdayName(true, 1, 1, 2000), "Суббота"_cp);
    EXPECT_EQ(WeekdayName(false, 1, 1, 2000), "Сб"_cp);
    EXPECT_EQ(WeekdayName(true, 1, 1, 2001), "Понедельник"_cp);
    EXPECT_EQ(WeekdayName(true, 7, 1, 2001), "Воскресенье"_cp);
    EXPECT_EQ(WeekdayName(true, 31, 12, 1582), "???");
    EXPECT_EQ(WeekdayName(true, 1, 0, 2000), "???");

    // A lone point counts as a number, a lone sign does not; an exponent needs at least one digit.
    for (const char* yes : {"12", "  -3 ", "1.5", "1e3", ".", "5.", ".5", "+2E-3"}) {
        EXPECT_TRUE(IsNumberText(yes)) << yes;
    }
    for (const char* no : {"", "   ", "1e", "12a", "1,5", "-", "1e+", "\t1"}) {
        EXPECT_FALSE(IsNumberText(no)) << no;
    }
}

// Readers take any bytes: every byte value in every position, NULs, and a megabyte.
TEST(DateText, ReadersAcceptAnyBytes) {
    std::string text = "01.02.2000";
    // The results are thrown away: this loop passes when none of the 2560 altered texts makes a
    // reader crash or throw.
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        for (int b = 0; b < 256; ++b) {
            std::string t = text;
            t[pos] = static_cast<char>(b);
            (void)ParseDate(t);
            (void)IsDateText(t);
            (void)IsNumberText(t);
        }
    }
    const std::string big(1 << 20, '7');
    EXPECT_FALSE(ParseDate(big).has_value());
    EXPECT_FALSE(IsDateText(std::string(1 << 20, '\0')));
    EXPECT_TRUE(IsNumberText(big));
    // Characters after the tenth do not count for IsDateText, so a million digits behind a valid
    // date change nothing.
    EXPECT_TRUE(IsDateText("01.02.2000" + big));
}
