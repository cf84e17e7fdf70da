/*
 * Checks how CalculateServiceTotals turns the typed lines of a protocol into computed ones and
 * sums them up. The call first drops the output of an earlier run, then writes day count and span
 * behind each valid period or marks the line as wrong, and ends with a separator, a result line
 * and notes. Since it works in place on its own output, many tests run it twice and expect the
 * same text. The tables give the expected columns literally, while the random and the very long
 * protocols check properties instead. Span arithmetic, the calendar method and the merging of
 * overlaps are tested on their own as well.
 */
#include "service/totals.h"

#include "service/protocol.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <regex>

using namespace trimelan;

namespace {

// The largest value of a span field, used to reach the 32-bit limit in the arithmetic and in the
// totals.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The 26 spaces and the 13 characters of the label put the figures at column 39, under the columns
// of the period lines. The figures take 18 characters, 6 for the days, 2 spaces and 10 for the
// span, so the line is 57 long. The count holds because CP1251 uses one byte for a letter.
std::string resultLine(std::string_view figures) {
    return std::string(26, ' ') + std::string("РЕЗУЛЬТАТ :> "_cp) + std::string(figures);
}

// Runs the totals on the lines and returns the rewritten protocol.
Lines totalled(Lines protocol) {
    CalculateServiceTotals(protocol);
    return protocol;
}

// The rewritten form of one line standing alone in the protocol.
std::string rewritten(std::string_view line) {
    Lines protocol = totalled({std::string(line)});
    // Line, separator and result make three. There can be more, since a total such as 0/0/30 also
    // gets a note with its carried reading.
    EXPECT_GE(protocol.size(), 3u);
    EXPECT_EQ(protocol[1], SeparatorLine);
    return protocol.front();
}

}  // namespace

TEST(ServiceTotals, SinglePeriods) {
    struct Case {
        const char* name;
        std::string_view entered;
        std::string_view columns;
    };
    // Day count and span are worked out separately and need not agree. The span takes each month
    // as 30 days: 28.02 to 01.03.2000 is 1 - 28 + 30 + 1 = 4 days against 3 real ones, and 31.12
    // to 01.01 is 1 against 2. At 1.5 half the span is added, an odd day rounded up: 0/11/30 gives
    // 0/5/30, and the sum 0/16/60 carries to 1/5/30. A subtracted line has a negative day count
    // but keeps its span positive.
    const Case cases[] = {
        {"LeapYear", "    1  01.01.2000  31.12.2000   +1.0:>", "    366     1/ 0/ 1"},
        {"LeapYearAndHalf", "    1  01.01.2000  31.12.2000   +1.5:>",
         "    549     1/ 6/ 2 :=(1/0/1 + 0/6/1)"},
        {"YearLessADay", "    1  15.03.2001  14.03.2002   +1.0:>", "    365     0/11/30"},
        {"HalfTieToEven548", "    1  15.03.2001  14.03.2002   +1.5:>",
         "    548     1/ 5/30 :=(0/11/30 + 0/5/30)"},
        {"ThirtyDaysStay", "    1  01.01.2000  30.01.2000   +1.0:>", "     30     0/ 0/30"},
        {"ThirtyOneDaysCarry", "    1  01.01.2000  31.01.2000   +1.0:>", "     31     0/ 1/ 1"},
        {"HalfTieToEven4", "    1  10.01.2000  12.01.2000   +1.5:>",
         "      4     0/ 0/ 5 :=(0/0/3 + 0/0/2)"},
        {"OverLeapDay", "    1  28.02.2000  01.03.2000   +1.0:>", "      3     0/ 0/ 4"},
        {"OverNewYear", "    1  31.12.1999  01.01.2000   +1.0:>", "      2     0/ 0/ 1"},
        {"Subtracted", "    1  01.01.2000  31.01.2000   -1.0:>", "    -31     0/ 1/ 1"},
        {"OneDay", "    1  05.05.1990  05.05.1990   +1.0:>", "      1     0/ 0/ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entered lines already have the column layout, so the rewrite may only append to
        // them.
        EXPECT_EQ(rewritten(c.entered), std::string(c.entered) + std::string(c.columns));
    }
}

TEST(ServiceTotals, SeveralPeriods) {
    struct Case {
        const char* name;
        Lines entered;
        Lines columns;
        std::int32_t days;
        std::string_view ymd;
        Lines notes = {};
    };
    // Below zero the span borrows until only the years are negative: 0/0/0 less 0/1/1 is -1/10/29.
    // In MixedRecord 4/9/30 and 9/0/15 make 13/10/15, and taking off 0/3/1 leaves 13/7/14. Its
    // third period lies inside the first but is subtracted, so no overlap is noted.
    const Case cases[] = {
        {"SubtractedAloneGoesNegative",
         {"    1  01.01.2000  31.01.2000   -1.0:>"},
         {"    -31     0/ 1/ 1"},
         -31,
         "  -1/10/29"},
        {"SumKeepsTwelveMonths",
         {"    1  01.01.2000  20.07.2000   +1.0:>", "    2  01.01.2001  20.06.2001   +1.0:>"},
         {"    202     0/ 6/20", "    171     0/ 5/20"},
         373,
         "   0/12/10",
         {std::string("<---- то есть 1 год 0 мес. 10 дн."_cp)}},
        {"MixedRecord",
         {"    1  01.09.1990  30.06.1995   +1.0:>", "    2  01.07.1995  10.07.2001   +1.5:>",
          "    3  01.01.1993  31.03.1993   -1.0:>"},
         {"   1764     4/ 9/30", "   3303     9/ 0/15 :=(6/0/10 + 3/0/5)", "    -90     0/ 3/ 1"},
         4977,
         "  13/ 7/14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines protocol = ProtocolHeader();
        protocol.insert(protocol.end(), c.entered.begin(), c.entered.end());
        const ServiceTotals totals = CalculateServiceTotals(protocol);
        EXPECT_EQ(totals.totalDays, c.days);
        EXPECT_EQ(totals.daysText, std::to_string(c.days));
        EXPECT_EQ(totals.ymdText, c.ymd);

        Lines expected = ProtocolHeader();
        for (std::size_t i = 0; i < c.entered.size(); ++i) {
            expected.push_back(c.entered[i] + c.columns[i]);
        }
        expected.emplace_back(SeparatorLine);
        std::string figures = std::to_string(c.days);
        // The days stand right-aligned in six places. The padding is an unsigned difference, so a
        // new case must keep its day count within six characters, sign included.
        figures.insert(0, 6 - figures.size(), ' ');
        expected.push_back(resultLine(figures + "  " + std::string(c.ymd)));
        expected.insert(expected.end(), c.notes.begin(), c.notes.end());
        EXPECT_EQ(protocol, expected);
    }
}

TEST(ServiceTotals, RunningTwiceGivesTheSameProtocol) {
    Lines protocol = ProtocolHeader();
    protocol.push_back("    1  01.07.1995  10.07.2001   +1.5:>");
    protocol.push_back("a remark of the clerk");
    protocol.push_back("    2  01.01.2000  31.12.2000   +1.2:>");
    protocol.push_back("");
    const ServiceTotals first = CalculateServiceTotals(protocol);
    const Lines once = protocol;
    const ServiceTotals second = CalculateServiceTotals(protocol);
    EXPECT_EQ(protocol, once);
    EXPECT_EQ(second.totalDays, first.totalDays);
    EXPECT_EQ(second.ymdText, first.ymdText);
    // Two header lines, the four lines added above, the separator and the result. The remark and
    // the blank line are kept; the line at 1.2 is marked as wrong and adds nothing, so the result
    // equals the first period alone.
    ASSERT_EQ(protocol.size(), 8u);
    EXPECT_EQ(protocol[6], SeparatorLine);
    EXPECT_EQ(protocol[7], resultLine("  3303     9/ 0/15"));
    EXPECT_EQ(protocol[7].size(), 57u);
}

TEST(ServiceTotals, EarlierResultsAreRemoved) {
    // Old output is recognised by its content, wherever it stands: separators, lines with the word
    // for result in capital or small letters, and lines that begin with four dashes after the
    // bracket. The remark containing that word therefore goes too, while three dashes are not
    // enough.
    Lines protocol = {
        "    1  01.01.2000  30.01.2000   +1.0:>     30     0/ 0/30",
        std::string(SeparatorLine),
        resultLine("    30     0/ 0/30"),
        std::string("примечание: результат уточнить"_cp),  // the word in small letters, a remark
        std::string("Результат по справке"_cp),
        "<---- edge",
        "<--- three dashes stay",
        "    2  01.01.2000  31.01.2000   +1.0:>",
        std::string(SeparatorLine),
        resultLine("    61     0/ 2/ 1"),
    };
    const ServiceTotals totals = CalculateServiceTotals(protocol);
    const Lines expected = {
        "    1  01.01.2000  30.01.2000   +1.0:>     30     0/ 0/30",
        "<--- three dashes stay",
        "    2  01.01.2000  31.01.2000   +1.0:>     31     0/ 1/ 1",
        std::string(SeparatorLine),
        resultLine("    61     0/ 2/ 1"),
        std::string("<---- Пересечение периодов 1 и 2: 01.01.2000–30.01.2000, 30 дн."_cp),
    };
    EXPECT_EQ(protocol, expected);
    // 0/0/30 and 0/1/1 make 31 days and one month, and the 31 days carry to 0/2/1.
    EXPECT_EQ(totals.ymdText, "   0/ 2/ 1");
}

// A protocol without a single line stays empty and gets no result line, though the returned texts
// still show zeros.
TEST(ServiceTotals, EmptyProtocols) {
    Lines empty;
    const ServiceTotals totals = CalculateServiceTotals(empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(totals.totalDays, 0);
    EXPECT_EQ(totals.daysText, "0");
    EXPECT_EQ(totals.ymdText, "   0/ 0/ 0");

    // Only old results: they go, and a fresh zero result follows.
    Lines onlyResults = {std::string(SeparatorLine), resultLine("    30     0/ 0/30")};
    CalculateServiceTotals(onlyResults);
    EXPECT_EQ(onlyResults, (Lines{std::string(SeparatorLine), resultLine("     0     0/ 0/ 0")}));
}

// Lines typed or changed by the clerk: the rewritten line, or the line marked as wrong.
TEST(ServiceTotals, HandEditedLines) {
    struct Case {
        const char* name;
        std::string_view line;
        std::string_view after;
    };
    // What follows the first marker is old output and is replaced. Without a marker a line is
    // computed if its fields can be read, as in FreeForm, and otherwise stays untouched, which
    // protects headers and remarks. Number and dates are written back in normal form, so +007
    // becomes 7 and 01.01.00 gets four year digits, but the coefficient keeps its typed spelling.
    // A number too wide for its column pushes the rest to the right.
    const Case cases[] = {
        {"WrongCoefficient", "    1  01.01.2000  31.12.2000   +1.2:>    366     1/ 0/ 1",
         "    1  01.01.2000  31.12.2000   +1.2:>  Error"},
        {"SwappedDates", "    1  31.12.2000  01.01.2000   +1.0:>",
         "    1  31.12.2000  01.01.2000   +1.0:>  Error"},
        {"MarkedStaysMarked", "    1  31.12.2000  01.01.2000   +1.0:>  Error",
         "    1  31.12.2000  01.01.2000   +1.0:>  Error"},
        {"CutAtTheFirstMarker", "1 :> 01.01.2000 :> x", "1 :>  Error"},
        {"WrongWithoutMarkerStays", "1 01.01.2000 31.12.2000 1.2", "1 01.01.2000 31.12.2000 1.2"},
        {"MendedIsComputedAgain", "    1  01.01.2000  31.12.2000   +1.0:>  Error",
         "    1  01.01.2000  31.12.2000   +1.0:>    366     1/ 0/ 1"},
        {"HeaderStays", HeaderLine, HeaderLine},
        {"RuleStays", RuleLine, RuleLine},
        {"DelimitersOnlyStay", " :> | ", " :> | "},
        {"FreeForm", "7|01.01.00|31.01.00|1.0 old text",
         "    7  01.01.2000  31.01.2000    1.0:>     31     0/ 1/ 1"},
        {"LeadingZerosAndSigns", "+007  01.01.2000  31.01.2000  +001.00:>",
         "    7  01.01.2000  31.01.2000 +001.00:>     31     0/ 1/ 1"},
        {"NoCoefficient", "1 01.01.2000 31.01.2000 :>", "1 01.01.2000 31.01.2000 :>  Error"},
        {"NumberBeyond32Bits", "2147483648 01.01.2000 31.01.2000 1.0:>",
         "2147483648 01.01.2000 31.01.2000 1.0:>  Error"},
        {"LargestNumber", "2147483647 01.01.2000 31.01.2000 1.0:>",
         " 2147483647  01.01.2000  31.01.2000    1.0:>     31     0/ 1/ 1"},
        // Before 1583 there is no day count, but the span still counts.
        {"Year1500", "    1  01.01.1500  31.12.1500   +1.0:>",
         "    1  01.01.1500  31.12.1500   +1.0:>      0     1/ 0/ 1"},
        // Written back with its four digits, so the next run reads the same date.
        {"YearWithLeadingZero", "1 05.01.0200 04.01.0201 1.0:>",
         "    1  05.01.0200  04.01.0201    1.0:>      0     0/11/30"},
        // A negative year field wraps to 65535, which no ten-character date can hold.
        {"YearBeyond9999", "1 01.01.2000 01.01.-001 1.0:>", "1 01.01.2000 01.01.-001 1.0:>  Error"},
        // Two-digit years in the window of the current year, written back with four digits.
        {"ShortYearsOfTheWindow", "1 01.01.15 01.01.16 1.0:>",
         "    1  01.01.2015  01.01.2016    1.0:>    366     1/ 0/ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rewritten(c.line), c.after);
    }
}

TEST(ServiceTotals, WrongLineLosesAllOfItsTail) {
    const std::string tail(100000, 'x');
    // The whole tail is replaced by the error mark, however long it is.
    EXPECT_EQ(rewritten("    1  01.01.2000  31.12.2000   +1.2:>" + tail),
              "    1  01.01.2000  31.12.2000   +1.2:>  Error");
}

// The coefficient is read as the decimal number written, so the band edges and the halves of
// the rounding are exact.
TEST(ServiceTotals, CoefficientsAndRounding) {
    struct Case {
        const char* name;
        std::int32_t days;  // counted days of the period, both ends in
        std::string_view coefficient;
        std::optional<std::int32_t> dayCount;  // nullopt: the line is wrong
    };
    // Ties go to the even day: 300 * 1.005 = 301.5 gives 302, and 100 * 1.005 = 100.5 gives 100. A
    // double cannot hold 1.005 exactly, so it could miss such a tie. The accepted bands are 0.99
    // to 1.01 and 1.49 to 1.51, edges included, with either sign. A digit far behind the point can
    // still push a value out of its band, and a giant exponent must make the line wrong instead of
    // overflowing.
    const Case cases[] = {
        {"OneAndAHalfTieDown", 3, "1.5", 4},
        {"OneAndAHalfTieUp", 5, "1.5", 8},
        {"NegativeTie", 3, "-1.5", -4},
        {"Exact1005Tie", 300, "1.005", 302},
        {"Exact1005TieDown", 100, "1.005", 100},
        {"Exact1005Product", 201, "1.005", 202},
        {"Exact1005Whole", 200, "1.005", 201},
        {"JustAboveTie", 100, "1.0050000000000000000000001", 101},
        {"JustBelowTie", 300, "1.0049999999999999999999999", 301},
        {"UpperEdgeOfOne", 100, "1.01", 101},
        {"LowerEdgeOfOne", 100, "0.99", 99},
        {"LowerEdgeOfOneNegative", 100, "-.99", -99},
        {"LowerEdgeOfHalf", 100, "1.49", 149},
        {"UpperEdgeOfHalf", 100, "1.51000", 151},
        {"Exponent", 100, "15e-1", 150},
        {"ExponentShiftsPoint", 100, "0.0001e4", 100},
        {"PastUpperEdgeOfOne", 100, "1.0100000000000000000001", std::nullopt},
        {"PastLowerEdgeOfOne", 100, "0.9899999999999999999999", std::nullopt},
        {"BetweenBands", 100, "1.2", std::nullopt},
        {"PastHalf", 100, "1.5100000001", std::nullopt},
        {"Zero", 100, "0.000", std::nullopt},
        {"Two", 100, "2", std::nullopt},
        {"Tenfold", 100, "10.0", std::nullopt},
        {"HugeExponent", 100, "1e99999999999999999999", std::nullopt},
        {"TinyExponent", 100, "1e-99999999999999999999", std::nullopt},
        {"Comma", 100, "1,5", std::nullopt},
        {"NotANumber", 100, "1.5x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalDate start{1, 1, 2001};
        // One less than the days wanted, because both ends count: 3 days run from 1 to 3 January.
        const CalDate end = *AddDays(start, c.days - 1);
        const std::string line = "1 " + FormatDate(start).text + ' ' + FormatDate(end).text + ' ' +
                                 std::string(c.coefficient) + ":>";
        Lines protocol = {line};
        const ServiceTotals totals = CalculateServiceTotals(protocol);
        // Asks whether a count is expected at all, not whether it differs from zero.
        if (c.dayCount) {
            EXPECT_EQ(totals.totalDays, *c.dayCount) << protocol[0];
            EXPECT_EQ(protocol[0].find("Error"), std::string::npos) << protocol[0];
        } else {
            // A wrong line is not put into columns: it keeps its typed single spaces and only
            // gains the mark.
            EXPECT_EQ(protocol[0], line + "  Error");
            EXPECT_EQ(totals.totalDays, 0);
        }
    }
}

TEST(ServiceTotals, SpanArithmetic) {
    struct Case {
        const char* name;
        YmdSpan a;
        YmdSpan b;
        YmdSpan sum;
        YmdSpan difference;
    };
    // Addition carries days first, then months: 0/12/20 and 0/0/20 give 40 days, that is 10 days
    // and a 13th month, hence 1/1/10. Exactly 30 days or 12 months stay. Subtraction borrows only
    // a little and does not normalise wide fields: in the last case the days gain 30, the months
    // lose one and gain 24, and the years lose 2.
    const Case cases[] = {
        {"Zero", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"ThirtyDaysAndTwelveMonthsStay", {0, 6, 15}, {0, 6, 15}, {0, 12, 30}, {0, 0, 0}},
        {"ThirtyOneDaysCarry", {0, 0, 16}, {0, 0, 15}, {0, 1, 1}, {0, 0, 1}},
        {"ThirteenMonthsCarry", {0, 12, 1}, {0, 1, 1}, {1, 1, 2}, {0, 11, 0}},
        {"DayCarryMakesThirteenMonths", {0, 12, 20}, {0, 0, 20}, {1, 1, 10}, {0, 12, 0}},
        {"BorrowDaysAndMonths", {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 10, 29}},
        {"BelowZero", {0, 0, 0}, {0, 1, 1}, {0, 1, 1}, {-1, 10, 29}},
        {"NegativeYearsAsTheyCome", {-1, 10, 29}, {2, 3, 4}, {2, 2, 3}, {-3, 7, 25}},
        // Wide fields carry in one step instead of looping.
        {"HugeMonthsAndDays",
         {0, 0, 0},
         {0, 1200000001, 300000001},
         {100833333, 5, 1},
         {-2, -1199999978, -299999971}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddSpans(c.a, c.b), c.sum);
        EXPECT_EQ(CheckedAddSpans(c.a, c.b), c.sum);
        EXPECT_EQ(SubtractSpan(c.a, c.b), c.difference);
        EXPECT_EQ(CheckedSubtractSpan(c.a, c.b), c.difference);
    }
    EXPECT_EQ(CheckedAddSpans({kMax, 0, 0}, {1, 0, 0}), std::nullopt);
    // The years overflow only through the carry: 31 days make a 13th month, and that makes one
    // more year.
    EXPECT_EQ(CheckedAddSpans({kMax, 12, 30}, {0, 0, 1}), std::nullopt);
    // Here -kMax - 1 alone would still fit, being the lowest value. The missing day then borrows a
    // month and the month a year, which goes one below it.
    EXPECT_EQ(CheckedSubtractSpan({-kMax, 0, 0}, {1, 0, 1}), std::nullopt);
    // The unchecked addition wraps around where the checked one returns nullopt.
    EXPECT_EQ(AddSpans({kMax, 0, 0}, {1, 0, 0}).years, std::numeric_limits<std::int32_t>::min());

    EXPECT_EQ(HalfBonus({1, 0, 1}, 1.01), (YmdSpan{}));
    EXPECT_EQ(HalfBonus({1, 0, 1}, 1.49), (YmdSpan{0, 6, 1}));
    // Halves pass down to the next field: 3 years give 1 year 6 months, 1 month gives 15 days, and
    // 5 days round up to 3, together 1/6/18. The sign of the coefficient has no effect. Near 1
    // there is no bonus.
    EXPECT_EQ(HalfBonus({3, 1, 5}, -1.5), (YmdSpan{1, 6, 18}));
    EXPECT_EQ(HalfBonus({kMax, kMax, kMax}, 1.5), (YmdSpan{kMax / 2, kMax / 2 + 6, kMax / 2 + 16}));
}

// Every span worked out from two dates keeps its fields in range.
TEST(ServiceTotals, SpanOfDatesStaysInRange) {
    // Starts on each day of the leap year 2000 and takes periods of 1 to 800 days, so that ends of
    // months, both kinds of February and turns of the year all occur.
    for (std::int32_t s = 0; s < 366; ++s) {
        const CalDate start = *AddDays({1, 1, 2000}, s);
        for (std::int32_t n = 0; n < 800; ++n) {
            const CalDate end = *AddDays(start, n);
            const YmdSpan span = SpanBetween(start, end);
            // Never zero, because a period from a date to the same date already counts as one day.
            ASSERT_GE(span.days, 1) << s << ' ' << n;
            ASSERT_LE(span.days, 30) << s << ' ' << n;
            ASSERT_GE(span.months, 0) << s << ' ' << n;
            ASSERT_LE(span.months, 11) << s << ' ' << n;
            ASSERT_GE(span.years, 0) << s << ' ' << n;
            ASSERT_LE(span.years, 2) << s << ' ' << n;
        }
    }
}

// A period whose figures would carry a total past 32 bits is marked, and adds nothing.
TEST(ServiceTotals, TotalsThatWouldOverflowMarkTheLine) {
    const std::string longest = "1 01.01.1583 31.12.9999 1.5:>";
    Lines protocol(500, longest);
    const ServiceTotals totals = CalculateServiceTotals(protocol);
    const std::int32_t perLine = 4611369;  // 3074246 days at 1.5
    // 2147483647 / 4611369 rounds down to 465, so the lines at index 0 to 464 fit. The next one
    // would bring the total to 2148897954 and is the first to be marked. The sum stays at its last
    // good value for all later lines.
    const std::int32_t fitting = kMax / perLine;
    EXPECT_EQ(totals.totalDays, fitting * perLine);
    EXPECT_EQ(protocol[fitting - 1].find("Error"), std::string::npos);
    EXPECT_EQ(protocol[fitting], longest + "  Error");
    EXPECT_EQ(protocol[499], longest + "  Error");
}

TEST(ServiceTotals, HundredThousandLines) {
    Lines protocol = ProtocolHeader();
    for (int i = 1; i <= 100000; ++i) {
        // Odd lines add what even lines subtract, 31 days and 0/1/1, so both totals return to zero
        // after each pair.
        protocol.push_back(std::to_string(i) + " 01.01.2000 31.01.2000 " +
                           (i % 2 ? "1.0" : "-1.0") + ":>");
        protocol.emplace_back(SeparatorLine);  // old output between every line
    }
    const ServiceTotals totals = CalculateServiceTotals(protocol);
    // The 50000 adding periods all overlap: the notes list the first pairs and count the rest.
    EXPECT_EQ(protocol.size(), 2u + 100000u + 2u + MaxOverlapNotes + 1u);
    EXPECT_EQ(protocol.back(), "<---- Показаны 100 пересечений из 1249975000"_cp);
    EXPECT_EQ(totals.totalDays, 0);
    EXPECT_EQ(totals.ymdText, "   0/ 0/ 0");
    // The header takes index 0 and 1, so period 100000 stands at 100001.
    EXPECT_EQ(protocol[100001], " 100000  01.01.2000  31.01.2000   -1.0:>    -31     0/ 1/ 1");
}

// Any bytes: nothing breaks, and a second run changes nothing. Lines are built field by field
// from good and bad pieces, so that valid, wrong and foreign lines all occur.
TEST(ServiceTotals, RandomLinesSettleAfterOneRun) {
    const std::string_view numbers[] = {"1", "+12", "-3", "007", "2147483648", "x", ""};
    const std::string_view dates[] = {"01.01.2000", "31.12.2015", "29.02.2000", "01.01.16",
                                      "05.01.0200", "01.01.1500", "01.01.-001", "31.02.2000",
                                      "Error",      "",           "01<01<2001"};
    const std::string_view coefficients[] = {"1.0", "+1.5",  "-1.5",  "-1.0", "0.99", "1.505",
                                             "1.2", "15e-1", "1e999", ".",    ""};
    const std::string_view separators[] = {" ", "  ", ":", ">", ":>", "|", " :> ", "\t"};
    // The piece with the zero byte needs its length given, because a plain literal would end at
    // that byte.
    const std::string_view extras[] = {
        "",      "    366     1/ 0/ 1",         "  Error", "результат"_cp,
        "<----", std::string_view("\0\xFF", 2), ":>"};
    std::mt19937 random(1251);
    // Generic, because the arrays differ in length. Each call draws from the same generator, so
    // the order of the calls below fixes which lines appear.
    const auto pick = [&random](const auto& pieces) {
        std::uniform_int_distribution<std::size_t> index(0, std::size(pieces) - 1);
        return pieces[index(random)];
    };
    Lines protocol;
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        line += pick(separators);
        line += pick(numbers);
        line += pick(separators);
        line += pick(dates);
        line += pick(separators);
        line += pick(dates);
        line += pick(separators);
        line += pick(coefficients);
        line += pick(separators);
        line += pick(extras);
        protocol.push_back(line);
    }
    const ServiceTotals first = CalculateServiceTotals(protocol);
    // The first run may change or remove lines freely; only its output has to be stable.
    const Lines once = protocol;
    const ServiceTotals second = CalculateServiceTotals(protocol);
    EXPECT_EQ(protocol, once);
    EXPECT_EQ(second.totalDays, first.totalDays);
    EXPECT_EQ(second.ymdText, first.ymdText);
    // Enough of the lines must be real periods for the property to mean something.
    const std::regex computed(
        R"( +-?\d+  \d\d\.\d\d\.\d{4}  \d\d\.\d\d\.\d{4} +\S+:> +-?\d+ +\d+/[ \d]\d/[ \d]\d.*)");
    const auto calculated =
        std::count_if(protocol.begin(), protocol.end(),
                      [&](const std::string& l) { return std::regex_match(l, computed); });
    EXPECT_GT(calculated, 100);
}

// Notes of overlapping adding periods, worked out by hand.
TEST(ServiceTotals, OverlapNotes) {
    struct Case {
        const char* why;
        Lines entered;
        Lines notes;
    };
    // Two periods overlap if they share at least one day, both ends included; the end of one year
    // and the start of the next share none. Each pair gets its own note, even where three periods
    // meet. The pair is named in the order of the lines, not of the dates, which is why 17 stands
    // before 5.
    const Case cases[] = {
        {"nested: March to June 2001 lie inside the other period, 31+30+31+30 days",
         {"    1  01.01.2000  31.12.2001   +1.0:>", "    2  01.03.2001  30.06.2001   +1.0:>"},
         {std::string("<---- Пересечение периодов 1 и 2: 01.03.2001–30.06.2001, 122 дн."_cp)}},
        {"touching: one ends the day before the other begins",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.01.2001  31.12.2001   +1.5:>"},
         {}},
        {"three-way: each pair once, July-December 2000 is 184 days, December 31, December and "
         "January 62",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.07.2000  30.06.2001   +1.0:>",
          "    3  01.12.2000  31.01.2001   +1.5:>"},
         {std::string("<---- Пересечение периодов 1 и 2: 01.07.2000–31.12.2000, 184 дн."_cp),
          std::string("<---- Пересечение периодов 1 и 3: 01.12.2000–31.12.2000, 31 дн."_cp),
          std::string("<---- Пересечение периодов 2 и 3: 01.12.2000–31.01.2001, 62 дн."_cp)}},
        {"a subtracted period inside an added one is no overlap; a wrong line is not compared",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.03.2000  31.03.2000   -1.0:>",
          "    3  01.03.2000  31.03.2000   +1.2:>"},
         {}},
        {"the line numbers as typed, the earlier line first, one shared day",
         {"   17  01.01.2003  31.12.2003   +1.0:>", "    5  01.01.2002  01.01.2003   +1.0:>"},
         {std::string("<---- Пересечение периодов 17 и 5: 01.01.2003–01.01.2003, 1 дн."_cp)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = c.entered;
        CalculateServiceTotals(protocol);
        // Checks the number of notes before the iterators below rely on it. For cases without
        // notes this is the check that counts, since the empty tail would always compare equal.
        ASSERT_EQ(protocol.size(), c.entered.size() + 2 + c.notes.size());
        const Lines notes(protocol.end() - static_cast<std::ptrdiff_t>(c.notes.size()),
                          protocol.end());
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(protocol[c.entered.size()], SeparatorLine);

        // The next run removes the notes with the other results and writes them again.
        Lines again = protocol;
        CalculateServiceTotals(again);
        EXPECT_EQ(again, protocol);
    }
}

TEST(ServiceTotals, MergedOverlapsCountOnceAtTheLargerCoefficient) {
    struct Case {
        const char* why;
        Lines entered;
        Lines calculated;
        std::string_view result;
    };
    // The line that loses the shared days is computed from what is left and names the days it gave
    // up. In the second case the year keeps 0/1/29 and 0/9/1, together 0/10/30, and 366 - 31 = 335
    // days. Adding 0/1/17 makes 0/11/47, carried to 0/12/17.
    const Case cases[] = {
        {"equal coefficients: the first line keeps June; the second counts July-December, 184 "
         "days, 0/6/1",
         {"    1  01.01.2000  30.06.2000   +1.0:>", "    2  01.06.2000  31.12.2000   +1.0:>"},
         {"    1  01.01.2000  30.06.2000   +1.0:>    182     0/ 5/30",
          std::string(
              "    2  01.06.2000  31.12.2000   +1.0:>    184     0/ 6/ 1 :-(без 30 дн. пересечения)"_cp)},
         "   366     0/12/ 1"},
        {"the larger coefficient wins although it comes later: March 2000 counts at 1.5 (31 "
         "days give 46.5, to the even 46), the year keeps 01.01-29.02 (0/1/29) and 01.04-31.12 "
         "(0/9/1)",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.03.2000  31.03.2000   +1.5:>"},
         {std::string(
              "    1  01.01.2000  31.12.2000   +1.0:>    335     0/10/30 :-(без 31 дн. пересечения)"_cp),
          "    2  01.03.2000  31.03.2000   +1.5:>     46     0/ 1/17 :=(0/1/1 + 0/0/16)"},
         "   381     0/12/17"},
        {"the same period twice: the second keeps nothing",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.01.2000  31.12.2000   +1.0:>"},
         {"    1  01.01.2000  31.12.2000   +1.0:>    366     1/ 0/ 1",
          std::string(
              "    2  01.01.2000  31.12.2000   +1.0:>      0     0/ 0/ 0 :-(без 366 дн. пересечения)"_cp)},
         "   366     1/ 0/ 1"},
        {"touching periods are left as they are",
         {"    1  01.01.2000  31.12.2000   +1.0:>", "    2  01.01.2001  31.01.2001   +1.0:>"},
         {"    1  01.01.2000  31.12.2000   +1.0:>    366     1/ 0/ 1",
          "    2  01.01.2001  31.01.2001   +1.0:>     31     0/ 1/ 1"},
         "   397     1/ 1/ 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = c.entered;
        const ServiceTotals totals = CalculateServiceTotals(protocol, {.mergeOverlaps = true});
        ASSERT_GE(protocol.size(), c.entered.size() + 2);
        // Each case has exactly two periods, so the separator is at index 2 and the result at
        // index 3. Notes may follow, for example for a total of 12 months.
        EXPECT_EQ(Lines(protocol.begin(), protocol.begin() + 2), c.calculated);
        EXPECT_EQ(protocol[3], resultLine(c.result));
        // The last ten characters of the figures are the span, in the same form as ymdText.
        EXPECT_EQ(totals.ymdText, c.result.substr(c.result.size() - 10));

        Lines again = protocol;
        // The second run needs the same option, or the shared days would count twice again.
        CalculateServiceTotals(again, {.mergeOverlaps = true});
        EXPECT_EQ(again, protocol);
    }
}

// The merge ranks coefficients as the decimals they are written as, however they are written
// and however many digits they have; the first line wins among equal ones.
TEST(ServiceTotals, MergeRanksCoefficientsByTheirValue) {
    struct Case {
        const char* why;
        std::string_view first;
        std::string_view second;
        bool secondWins;
    };
    // Both lines have the same dates, so the one ranked lower loses all its 366 days. A difference
    // in the 21st decimal is lost in a double, so the ranking has to use the written digits.
    const Case cases[] = {
        {"1.0 and 1.00 are equal", "1.0", "1.00", false},
        {"10e-1 is 1", "+1.0", "10e-1", false},
        {"a difference in the 21st decimal", "1.0", "1.000000000000000000001", true},
        {"0.99 is below 1", "1.0", "0.99", false},
        {"1.5 is above 1.49", "1.49", "1.5", true},
        {"1.5 is above any coefficient near 1", "1.5", "1.01", false},
    };
    const std::string gaveUp(" :-(без 366 дн. пересечения)"_cp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = {"1 01.01.2000 31.12.2000 " + std::string(c.first) + ":>",
                          "2 01.01.2000 31.12.2000 " + std::string(c.second) + ":>"};
        CalculateServiceTotals(protocol, {.mergeOverlaps = true});
        // Exactly one of the two lines gives up its days, so both checks together rule out that
        // neither or both do.
        EXPECT_EQ(protocol[0].ends_with(gaveUp), c.secondWins) << protocol[0];
        EXPECT_EQ(protocol[1].ends_with(gaveUp), !c.secondWins) << protocol[1];
    }
}

TEST(ServiceTotals, CalendarMethodCountsWholeMonthsAndYears) {
    struct Case {
        const char* why;
        std::string_view entered;
        std::string_view columns;
    };
    // The method changes only the span; the day count is the same as by default. There, 15.03.2001
    // to 14.03.2002 is 0/11/30, here a whole year. A month or year ends on the day before its
    // starting day comes round again, or on the last day of a month too short to have that day.
    const Case cases[] = {
        {"February from the 1st is a whole month, not 28 days",
         "    1  01.02.2002  28.02.2002   +1.0:>", "     28     0/ 1/ 0"},
        {"the 15th to the 14th a year later is a whole year",
         "    1  15.03.2001  14.03.2002   +1.0:>", "    365     1/ 0/ 0"},
        {"a whole year at 1.5: half a year again (365 * 1.5 = 547.5, to the even 548)",
         "    1  15.03.2001  14.03.2002   +1.5:>", "    548     1/ 6/ 0 :=(1/0/0 + 0/6/0)"},
        {"a calendar year", "    1  01.01.2000  31.12.2000   +1.0:>", "    366     1/ 0/ 0"},
        {"ten whole years", "    1  01.09.1990  31.08.2000   +1.0:>", "   3653    10/ 0/ 0"},
        {"from the 31st: February has no 31st, so 28.02 ends the month",
         "    1  31.01.2025  28.02.2025   +1.0:>", "     29     0/ 1/ 0"},
        {"from the 31st: the second month would end on 30.03, so 29 days remain",
         "    1  31.01.2025  29.03.2025   +1.0:>", "     58     0/ 1/29"},
        {"from a leap day: 28.02 of the next year ends the year",
         "    1  29.02.2024  28.02.2025   +1.0:>", "    366     1/ 0/ 0"},
        {"30 days of a 31-day month stay days", "    1  01.01.2000  30.01.2000   +1.0:>",
         "     30     0/ 0/30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = {std::string(c.entered)};
        CalculateServiceTotals(protocol, {.method = SpanMethod::Calendar});
        EXPECT_EQ(protocol.front(), std::string(c.entered) + std::string(c.columns));
    }

    // Sums carry as always: 0/1/0 + 0/3/0 + 0/0/30 + 0/0/2 is 0/5/2 (32 days carry one month).
    Lines protocol = {
        "    1  01.01.2001  31.01.2001   +1.0:>", "    2  10.02.2001  09.05.2001   +1.0:>",
        "    3  01.06.2001  30.06.2001   +1.0:>", "    4  10.07.2001  11.07.2001   +1.0:>"};
    // 10 February to 9 May is three whole months and June from the 1st to the 30th is one. With
    // January that makes five, and 10 and 11 July add the two days.
    const ServiceTotals totals = CalculateServiceTotals(protocol, {.method = SpanMethod::Calendar});
    EXPECT_EQ(totals.ymdText, "   0/ 5/ 2");
}
