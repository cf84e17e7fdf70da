/*
 * Checks the text protocol of service periods, a list of lines under a two-line header.
 * EnterPeriod turns two typed dates and two flags into a numbered line, advances the caller's
 * counter and proposes the start of the next period; a refused entry leaves both lines and counter
 * alone. ClearProtocol puts back the bare header and zeroes the counter once its question is
 * answered with yes. HighestPeriodNumber reads the largest period number back out of existing
 * lines.
 */
#include "service/protocol.h"

#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

#include <limits>

using namespace trimelan;

namespace {

// The message quotes the entry without its surrounding blanks, so "  31.02.2000 " and "31.02.2000"
// both give this text.
const std::string kInvalidStart(R"(Бестолочь! Это="31.02.2000" НЕ корректная Дата !)"_cp);

// The views point at string literals, which live as long as the program, so the table owns no
// text.
struct Entry {
    const char* name;
    std::string_view start;
    std::string_view end;
    bool subtract;
    bool yearAndHalf;
    std::string_view line;
    std::string_view nextStart;
};

}  // namespace

TEST(ServiceProtocol, HeaderAndCoefficients) {
    const Lines header = ProtocolHeader();
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(header[0], "|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней"_cp);
    EXPECT_EQ(header[1], "|----+-----------+-----------+------+--------+-------------");
    // The ruling must be as wide as the titles above it. Sizes count bytes, which equal characters
    // here because CP1251 keeps a Cyrillic letter in one byte.
    EXPECT_EQ(header[0].size(), 59u);
    EXPECT_EQ(header[1].size(), 59u);
    // The first flag chooses the sign and the second the size, independently of each other.
    EXPECT_EQ(CoefficientText(false, false), "+1.0");
    EXPECT_EQ(CoefficientText(false, true), "+1.5");
    EXPECT_EQ(CoefficientText(true, false), "-1.0");
    EXPECT_EQ(CoefficientText(true, true), "-1.5");
}

TEST(ServiceProtocol, EnteredPeriods) {
    // The line shows dotted dates with full years whatever was typed: 01x03x2001 becomes
    // 01.03.2001. The proposed start is the day after the end, so 28.02.15 leads to 01.03.15.
    const Entry entries[] = {
        {"OneYearNextStartShort", "01.01.2000", "31.12.2000", false, false,
         "    1  01.01.2000  31.12.2000   +1.0:>", "01.01.01"},
        {"BlanksAroundAndShortYears", "  01.02.15 ", " 28.02.15", false, true,
         "    1  01.02.2015  28.02.2015   +1.5:>", "01.03.15"},
        {"SubtractOneDay", "05.05.1990", "05.05.1990", true, false,
         "    1  05.05.1990  05.05.1990   -1.0:>", "06.05.90"},
        {"SubtractYearAndHalf", "01/02/2001", "01x03x2001", true, true,
         "    1  01.02.2001  01.03.2001   -1.5:>", "02.03.01"},
        // In 2026 two-digit years stand for 1946..2045; the short form of any other year would
        // read back a century off.
        {"NextStartAfter2015IsShort", "01.01.2015", "31.12.2015", false, false,
         "    1  01.01.2015  31.12.2015   +1.0:>", "01.01.16"},
        {"LastShortYear", "01.01.2045", "30.12.2045", false, false,
         "    1  01.01.2045  30.12.2045   +1.0:>", "31.12.45"},
        {"NextStartAfterTheWindowIsLong", "01.01.2045", "31.12.2045", false, false,
         "    1  01.01.2045  31.12.2045   +1.0:>", "01.01.2046"},
        {"FirstShortYear", "01.01.1945", "31.12.1945", false, false,
         "    1  01.01.1945  31.12.1945   +1.0:>", "01.01.46"},
        {"NextStartBeforeTheWindowIsLong", "01.01.1945", "30.12.1945", false, false,
         "    1  01.01.1945  30.12.1945   +1.0:>", "31.12.1945"},
        {"NextStartFiveDigitYear", "01.01.9999", "31.12.9999", false, false,
         "    1  01.01.9999  31.12.9999   +1.0:>", "01.01.10000"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        Lines protocol = ProtocolHeader();
        std::int32_t counter = 0;
        // The current year is passed in because it moves the two-digit window; without it the
        // expected short and long forms would change with the calendar.
        const EnterPeriodResult r =
            EnterPeriod(e.start, e.end, e.subtract, e.yearAndHalf, protocol, counter, 2026);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.focus, PeriodFocus::EditDate1);
        EXPECT_EQ(r.nextStartText, e.nextStart);
        EXPECT_EQ(counter, 1);
        ASSERT_EQ(protocol.size(), 3u);
        EXPECT_EQ(protocol[2], e.line);
        // A space, a number padded to four and the fixed columns after it make 38 characters, the
        // same for any number up to 9999.
        EXPECT_EQ(protocol[2].size(), 38u);
    }
}

// Typing end date after end date must give an unbroken record whatever the century.
TEST(ServiceProtocol, NextStartReadsBackAsTheDayAfterTheEnd) {
    Lines protocol;
    std::int32_t counter = 0;
    // Stops before 9999 because the day after 31.12.9999 falls in a five-digit year, which the
    // reader does not accept.
    for (std::uint16_t year = MinYear; year < 9999; ++year) {
        // The two ends cover the step into a new year and the end of February, where the next day
        // is the 29th in leap years and 1 March in others.
        for (const CalDate end : {CalDate{31, 12, year}, CalDate{28, 2, year}}) {
            const std::string endText = FormatDate(end).text;
            // The same text serves as start and end, since a period of one day is valid. No year
            // is given here or to ParseDate below, so the writer and the reader must agree on
            // their default window.
            const EnterPeriodResult r =
                EnterPeriod(endText, endText, false, false, protocol, counter);
            ASSERT_TRUE(r.ok) << endText;
            ASSERT_EQ(ParseDate(r.nextStartText), AddDays(end, 1)) << endText;
        }
    }
}

TEST(ServiceProtocol, RefusedEntriesChangeNothing) {
    struct Refusal {
        const char* name;
        std::string_view start;
        std::string_view end;
        std::string message;
        PeriodFocus focus;
    };
    const std::string swapped("Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!"_cp);
    // Only the fixed parts go through the CP1251 conversion; the quoted entries are plain ASCII
    // and need none. An empty entry leaves a bare pair of quotes.
    const auto invalid = [](std::string_view quoted) {
        return std::string(R"(Бестолочь! Это=")"_cp) + std::string(quoted) +
               std::string(R"(" НЕ корректная Дата !)"_cp);
    };
    // The start is judged before the end, so two bad dates report the start. The order of the
    // dates matters only once both are valid, and swapped dates send the focus to the start field.
    const Refusal refusals[] = {
        {"BadStartQuotedTrimmed", "  31.02.2000 ", "01.03.2000", kInvalidStart,
         PeriodFocus::EditDate1},
        {"BadEnd", "01.03.2000", " 1.2.2000", invalid("1.2.2000"), PeriodFocus::EditDate2},
        {"BothBadReportsStart", "31.02.2000", "x", kInvalidStart, PeriodFocus::EditDate1},
        {"EmptyStart", "   ", "01.03.2000", invalid(""), PeriodFocus::EditDate1},
        // Passes the lenient test (characters after the tenth are ignored) but not the reader.
        {"FiveDigitYear", "01.01.20000", "01.01.2001", invalid("01.01.20000"),
         PeriodFocus::EditDate1},
        {"BeforeGregorianYears", "01.01.1500", "01.01.2001", invalid("01.01.1500"),
         PeriodFocus::EditDate1},
        {"Swapped", "31.12.2000", "01.01.2000", swapped, PeriodFocus::EditDate1},
        {"SwappedByADay", "02.01.2000", "01.01.2000", swapped, PeriodFocus::EditDate1},
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.name);
        Lines protocol = ProtocolHeader();
        // A counter other than zero shows up both a reset and an increment.
        std::int32_t counter = 7;
        const EnterPeriodResult r = EnterPeriod(f.start, f.end, false, false, protocol, counter);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, f.message);
        EXPECT_EQ(r.focus, f.focus);
        EXPECT_EQ(r.nextStartText, "");
        EXPECT_EQ(protocol, ProtocolHeader());
        EXPECT_EQ(counter, 7);
    }
}

TEST(ServiceProtocol, NumbersComeFromTheCounter) {
    Lines protocol = ProtocolHeader();
    std::int32_t counter = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(EnterPeriod("01.01.2000", "02.01.2000", false, false, protocol, counter).ok);
    }
    // Two header lines come first, so index 3 is the second period. Three lines minus one leaves
    // two, yet the next number is 4: it follows the counter, not the lines present.
    protocol.erase(protocol.begin() + 3);  // the clerk deletes the second period's line
    ASSERT_TRUE(EnterPeriod("01.01.2000", "02.01.2000", false, false, protocol, counter).ok);
    EXPECT_EQ(protocol.back(), "    4  01.01.2000  02.01.2000   +1.0:>");

    // Filling never cuts: the 10000th period widens its line by one character.
    counter = 9999;
    ASSERT_TRUE(EnterPeriod("01.01.2000", "02.01.2000", false, false, protocol, counter).ok);
    EXPECT_EQ(protocol.back(), " 10000  01.01.2000  02.01.2000   +1.0:>");

    // The counter belongs to the caller; at its limit the entry is refused, not wrapped.
    counter = std::numeric_limits<std::int32_t>::max();
    const std::size_t lines = protocol.size();
    // Adding one to the largest value would overflow a signed integer, which is undefined in C++,
    // so the limit has to be tested before the counter is advanced.
    const EnterPeriodResult r =
        EnterPeriod("01.01.2000", "02.01.2000", false, false, protocol, counter);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Бестолочь! Номер периода достиг предела, очистите протокол !"_cp);
    EXPECT_EQ(counter, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(protocol.size(), lines);
}

TEST(ServiceProtocol, ClearAsksAndObeys) {
    std::vector<std::string> asked;
    const auto answer = [&](bool ok) {
        return [&asked, ok](std::string_view question) {
            asked.emplace_back(question);
            return ok;
        };
    };

    Lines empty;
    std::int32_t counter = 3;
    // With no lines there is nothing to ask about: even a ready yes leaves the counter at 3, and
    // no header is added.
    EXPECT_FALSE(ClearProtocol(empty, counter, answer(true)));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(asked.empty());

    Lines protocol = ProtocolHeader();
    protocol.push_back("    1  01.01.2000  02.01.2000   +1.0:>");
    protocol.push_back("a remark");
    const Lines before = protocol;
    EXPECT_FALSE(ClearProtocol(protocol, counter, answer(false)));
    EXPECT_EQ(protocol, before);
    EXPECT_EQ(counter, 3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Вы действительно желаете очистить протокол ?"_cp);

    EXPECT_TRUE(ClearProtocol(protocol, counter, answer(true)));
    EXPECT_EQ(protocol, ProtocolHeader());
    EXPECT_EQ(counter, 0);
    // One question per attempt on a filled protocol, the declined one and the accepted one; the
    // empty protocol added none.
    EXPECT_EQ(asked.size(), 2u);

    // Without anyone to answer, nothing is cleared.
    protocol.push_back("x");
    EXPECT_FALSE(ClearProtocol(protocol, counter, nullptr));
    EXPECT_EQ(protocol.size(), 3u);
}

TEST(ServiceProtocol, HighestPeriodNumberOfAnOpenedProtocol) {
    Lines protocol = ProtocolHeader();
    EXPECT_EQ(HighestPeriodNumber(protocol), 0);
    protocol.push_back("    7  01.01.2000  31.12.2000   +1.0:>    366     1/ 0/ 1");
    protocol.push_back("   12  01.01.2001  31.12.2001   +1.2:>  Error");
    protocol.push_back("    3  01.01.2002  31.12.2002   -1.0:>");
    protocol.push_back("99 remark without the marker");
    protocol.push_back("                          РЕЗУЛЬТАТ :>    366     1/ 0/ 1");
    // The result is the maximum, not the last number, which is 3. The 99 does not count because
    // its line lacks the :> marker, and the total line has the marker but no number. Text after
    // the marker, even Error, does not disqualify a line.
    EXPECT_EQ(HighestPeriodNumber(protocol), 12);
}
