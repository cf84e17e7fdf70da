#include "holidays/holiday_file.h"

#include "holiday_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace trimelan;
using holiday_test::days;

namespace {

struct ReadCase {
    const char* name;
    Lines lines;
    std::uint16_t year;
    std::uint16_t month;
    std::uint32_t expected;
};

std::string manyZeros(int count, const char* tail) {
    std::string line = "01:>";
    for (int i = 0; i < count; ++i)
        line += " 0";
    return line + tail;
}

}  // namespace

TEST(HolidayFileReader, LenientMonthLines) {
    const ReadCase cases[] = {
        {"handWrittenSeparators", {"5:>1,2;;3"}, 2001, 5, days({1, 2, 3})},
        {"blanksAroundKeyAndDays", {" 05 :> 1 2 "}, 2001, 5, days({1, 2})},
        {"leadingZerosInKey", {"0005:>1"}, 2001, 5, days({1})},
        {"separatorsAtBothEnds", {"05:>,; 5 ;,"}, 2001, 5, days({5})},
        {"daysBeyondCommonFebruary", {"02:> 28 29 30"}, 2001, 2, days({28})},
        {"daysOfLeapFebruary", {"02:> 28 29 30"}, 2004, 2, days({28, 29})},
        {"badFieldsIgnored", {"05:> 0 -1 32 7x 3 +4 1.5"}, 2001, 5, days({3, 4})},
        {"tabIsNoSeparator", {"05:> 1\t2 3"}, 2001, 5, days({3})},
        {"secondMarkerIsAField", {"05:> 1 :> 2"}, 2001, 5, days({1, 2})},
        {"markerOnly", {"04:>"}, 2001, 4, 0},
        {"noMarker", {"05 1 2"}, 2001, 5, 0},
        {"keyNotANumber", {"x5:> 1", "5a:> 2", ":> 3"}, 2001, 5, 0},
        {"otherMonth", {"06:> 1"}, 2001, 5, 0},
        {"firstOfDuplicates", {"03:> 9", "3:> 1 2", "03:> 4"}, 2001, 3, days({9})},
        {"damagedLineDoesNotHideNext", {"O3:> 9", "03:> 4"}, 2001, 3, days({4})},
        {"blankLinesAndComments", {"", "   ", "; holidays", "07:> 4"}, 2001, 7, days({4})},
        {"field255Counts", {manyZeros(254, " 5")}, 2001, 1, days({5})},
        {"field256Ignored", {manyZeros(255, " 5")}, 2001, 1, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMonthHolidays(c.lines, c.year, c.month), c.expected);
        // The one-pass reader of a whole year agrees with the reader of one month.
        EXPECT_EQ(ReadYearHolidays(c.lines, c.year)[c.month - 1], c.expected);
    }
}

TEST(HolidayFileReader, WholeYearTakesTheFirstLineOfEveryMonth) {
    const Lines lines = {"12:> 31", "; note",  "01:> 1 2 7", "13:> 1",
                         "0:> 2",   "12:> 25", "02:>29",     "11:> 7 8"};
    const YearHolidays year = ReadYearHolidays(lines, 2001);
    for (std::uint16_t m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(year[m - 1], ReadMonthHolidays(lines, 2001, m));
    }
    EXPECT_EQ(year[11], days({31}));
    EXPECT_EQ(year[1], 0u);  // 29 February does not exist in 2001
}

TEST(HolidayFileWriter, MonthLinesInTheWritersForm) {
    EXPECT_EQ(MonthLine(1, days({1, 2, 7})), "01:> 1 2 7");
    EXPECT_EQ(MonthLine(3, days({8})), "03:> 8");
    EXPECT_EQ(MonthLine(11, days({8, 7})), "11:> 7 8");
    EXPECT_EQ(MonthLine(4, 0), "04:>");
    EXPECT_EQ(MonthLine(12, days({31, 1, 10})), "12:> 1 10 31");
}

TEST(HolidayFileWriter, StoreReplacesTheFirstLineInPlaceOrAppends) {
    Lines lines = {"; comment", " 3 :> 1,2", "05:> 9", "03:> 4"};
    StoreMonthLine(lines, 3, days({8}));
    EXPECT_EQ(lines, (Lines{"; comment", "03:> 8", "05:> 9", "03:> 4"}));

    StoreMonthLine(lines, 1, 0);
    EXPECT_EQ(lines, (Lines{"; comment", "03:> 8", "05:> 9", "03:> 4", "01:>"}));

    // A line whose key does not read stays; the month gets a fresh line.
    Lines damaged = {"O7:> 4"};
    StoreMonthLine(damaged, 7, days({4}));
    EXPECT_EQ(damaged, (Lines{"O7:> 4", "07:> 4"}));

    const Lines before = lines;
    StoreMonthLine(lines, 0, days({1}));
    StoreMonthLine(lines, 13, days({1}));
    EXPECT_EQ(lines, before);
}

TEST(HolidayFileWriter, WrittenLinesReadBackForEveryDaySet) {
    // Every single day and a few dense sets, each in every month of a leap and a common year.
    for (const std::uint16_t year : {std::uint16_t{2000}, std::uint16_t{2001}}) {
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const auto length = MonthLength(year, month);
            std::vector<std::uint32_t> sets = {0, DayRange(1, length),
                                               days({1, 15}) & DayRange(1, length)};
            for (int d = 1; d <= length; ++d)
                sets.push_back(days({d}));
            for (std::uint32_t set : sets) {
                Lines lines = {"; kept"};
                StoreMonthLine(lines, month, set);
                ASSERT_EQ(ReadMonthHolidays(lines, year, month), set) << lines.back();
            }
        }
    }
}

namespace {

struct KindCase {
    const char* name;
    Lines lines;
    std::uint16_t year;
    std::uint16_t month;
    MonthDays expected;
};

}  // namespace

TEST(HolidayFileKinds, LinesOfKindsReadLikeMonthLines) {
    // April 2024: Saturday 27 and Sunday 28 are the weekend; 29 and 30 are weekdays.
    const KindCase cases[] = {
        {"allFour",
         {"04:> 29 30", "04:T> 29 30", "04:W> 27", "04:S> 26"},
         2024,
         4,
         {days({29, 30}), days({29, 30}), days({27}), days({26})}},
        {"blanksSeparatorsAndKey",
         {" 4 :T>29;30", "0004:W>,27,", "04:> 29,30"},
         2024,
         4,
         {days({29, 30}), days({29, 30}), days({27}), 0}},
        {"firstLineOfAKindWins", {"04:S> 1", "04:S> 2", "4:S>3"}, 2024, 4, {0, 0, 0, days({1})}},
        {"kindsOfOtherMonthsAndDamagedKeys",
         {"05:S> 2", "O4:S> 3", "04:s> 4", "04: S> 5", "04:X> 8", "04:S>"},
         2024,
         4,
         {}},
        {"daysOutsideTheMonth", {"02:S> 28 29 30 0 32"}, 2023, 2, {0, 0, 0, days({28})}},
        // Normalisation: T only within the marked days, W only on an unmarked Saturday or Sunday,
        // S never on a marked day.
        {"transferredMustBeMarked",
         {"04:T> 29 30", "04:> 30"},
         2024,
         4,
         {days({30}), days({30}), 0, 0}},
        {"workedOnlyOnUnmarkedWeekend",
         {"04:W> 26 27 28", "04:> 28"},
         2024,
         4,
         {days({28}), 0, days({27}), 0}},
        {"shortenedNotOnMarked",
         {"04:S> 29 30", "04:> 30"},
         2024,
         4,
         {days({30}), 0, 0, days({29})}},
        {"noWeekendBefore1583", {"04:W> 1 2 3 4 5 6 7"}, 1500, 4, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMonthDays(c.lines, c.year, c.month), c.expected);
        EXPECT_EQ(ReadYearDays(c.lines, c.year)[c.month - 1], c.expected);
        // The month line reads as it always has.
        EXPECT_EQ(ReadMonthHolidays(c.lines, c.year, c.month), c.expected.off);
    }
}

TEST(HolidayFileKinds, KindLinesAreNoMonthLines) {
    // Nothing written for a kind may be taken for the month line by a reader of month lines.
    for (DayKind kind : {DayKind::Transferred, DayKind::Worked, DayKind::Shortened}) {
        const std::string line = KindLine(4, kind, days({1, 30}));
        EXPECT_FALSE(MonthLineKey(line)) << line;
        EXPECT_EQ(KindLineKey(line), (KindLineHead{4, kind})) << line;
    }
    EXPECT_EQ(KindLine(4, DayKind::Transferred, days({29, 30})), "04:T> 29 30");
    EXPECT_EQ(KindLine(11, DayKind::Worked, 0), "11:W>");
    EXPECT_FALSE(KindLineKey("04:> 1"));
    EXPECT_FALSE(KindLineKey("04:T"));
}

TEST(HolidayFileKinds, StoreKeepsForeignLinesAndAddsKindsAfterTheMonth) {
    const MonthDays april{days({29, 30}), days({29, 30}), days({27}), days({26})};

    // Without kinds a month is stored exactly as a month line alone: a file in the older form
    // stays in it.
    Lines plain = {"; comment", "04:> 1", "05:> 9"};
    Lines plainToo = plain;
    StoreMonthDays(plain, 4, MonthDays{days({2})});
    StoreMonthLine(plainToo, 4, days({2}));
    EXPECT_EQ(plain, plainToo);

    // New kind lines go after the month line, in the writer's order; other lines stay.
    Lines lines = {"; comment", "04:> 1", "05:> 9"};
    StoreMonthDays(lines, 4, april);
    EXPECT_EQ(lines,
              (Lines{"; comment", "04:> 29 30", "04:T> 29 30", "04:W> 27", "04:S> 26", "05:> 9"}));
    EXPECT_EQ(ReadMonthDays(lines, 2024, 4), april);

    // A month without a line gets its lines at the end.
    StoreMonthDays(lines, 6, MonthDays{days({12}), 0, 0, days({11})});
    EXPECT_EQ(lines.back(), "06:S> 11");
    EXPECT_EQ(lines[lines.size() - 2], "06:> 12");

    // An existing line is rewritten in its place; one that becomes empty stays, empty, so that a
    // later line of its kind does not come back.
    Lines handWritten = {"04:S> 26", "04:> 29", "; x", "04:S> 25"};
    StoreMonthDays(handWritten, 4, MonthDays{days({29}), 0, 0, 0});
    EXPECT_EQ(handWritten, (Lines{"04:S>", "04:> 29", "; x", "04:S> 25"}));
    EXPECT_EQ(ReadMonthDays(handWritten, 2024, 4), (MonthDays{days({29}), 0, 0, 0}));

    const Lines before = lines;
    StoreMonthDays(lines, 0, april);
    StoreMonthDays(lines, 13, april);
    EXPECT_EQ(lines, before);
}

TEST(HolidayFileKinds, StoredMonthsReadBack) {
    // Every month of 2024 and 2023 with dense kinds, normalised first as the control keeps them.
    for (const std::uint16_t year : {std::uint16_t{2023}, std::uint16_t{2024}}) {
        Lines lines = {"; kept"};
        YearDays wanted{};
        for (std::uint16_t month = 1; month <= 12; ++month) {
            const MonthDays raw{days({1, 2, 3, 4, 5, 6, 7}), days({2, 4, 6, 8}), DayRange(8, 21),
                                DayRange(15, 31)};
            wanted[month - 1] = NormalizeMonthDays(raw, year, month);
            StoreMonthDays(lines, month, wanted[month - 1]);
        }
        EXPECT_EQ(lines.front(), "; kept");
        EXPECT_EQ(ReadYearDays(lines, year), wanted);
        for (std::uint16_t month = 1; month <= 12; ++month)
            EXPECT_EQ(ReadMonthDays(lines, year, month), wanted[month - 1]);
    }
}

// A file that starts with a UTF-8 byte order mark: the first line is still read as its month
// (or kind), and a rewrite of that line keeps the mark and adds no second line for the month.
TEST(HolidayFileBom, TheMarkIsNoPartOfTheFirstLine) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& first : {bom + "01:> 1 7", bom + " 1 :> 1,7", bom + "01:T> 7"}) {
        const bool kindFirst = first.find(":T>") != std::string::npos;
        Lines lines = {first, "; remark"};
        if (kindFirst)
            lines.push_back("01:> 1 7");
        const MonthDays read = ReadMonthDays(lines, 2001, 1);
        EXPECT_EQ(read.off, (1u << 1) | (1u << 7)) << first;
        EXPECT_EQ(read.transferred, kindFirst ? 1u << 7 : 0u) << first;
        EXPECT_EQ(ReadYearDays(lines, 2001)[0], read) << first;
        EXPECT_EQ(ReadYearHolidays(lines, 2001)[0], read.off) << first;

        MonthDays changed = read;
        changed.off |= 1u << 8;
        changed.transferred |= 1u << 8;
        StoreMonthDays(lines, 1, changed);
        EXPECT_TRUE(lines[0].starts_with(bom)) << first;
        EXPECT_EQ(lines[0].substr(bom.size()), kindFirst ? "01:T> 7 8" : "01:> 1 7 8") << first;
        EXPECT_EQ(ReadMonthDays(lines, 2001, 1), changed) << first;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return MonthLineKey(l) == 1; }),
                  1)
            << first;
    }
}
