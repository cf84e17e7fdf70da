/*
 * Feeds XML calendars to ReadCalendarXml as byte strings and compares either the calendar it
 * returns or the problem and line it reports. Most inputs are built in memory: calendarWith wraps
 * day elements in a fixed frame, so the line of a fault can be worked out beforehand. A
 * parameterized table holds the refused inputs, one problem each, and further tests read the
 * yearly files from disk and check the wording of three errors.
 */
#include "holidays/calendar_xml.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace trimelan;

namespace {

// Binary mode keeps CR LF and byte order marks as they are on disk. A file that cannot be opened
// gives an empty string, which the Empty case below expects to be refused as NotXml.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A calendar around the given <day> elements, one a line, with LF line ends.
std::string calendarWith(const std::string& days, const std::string& year = "2024") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<calendar year=\"" +
           year +
           "\" lang=\"ru\">\n"
           "<holidays><holiday id=\"1\" title=\"Новогодние каникулы\"/></holidays>\n"
           "<days>\n" +
           days + "</days>\n</calendar>\n";
}

}  // namespace

TEST(CalendarXml, ReadsEveryAttributeInAnyOrderWithCrLf) {
    // The calendar's date is written year.month.day, a day's d and f month.day. 02.29 is valid
    // here because 2024 is a leap year. The spaces around the country are expected to be trimmed,
    // and the unknown comment attribute to change nothing.
    const std::string bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<calendar lang=\"ru\" date=\"2023.09.30\" year=\"2024\" country=\" by \">\r\n"
        "  <holidays>\r\n    <holiday id=\"1\" title=\"Новогодние каникулы\"/>\r\n  </holidays>\r\n"
        "  <days>\r\n"
        "    <day d=\"01.01\" t=\"1\" h=\"1\"/>\r\n"
        "    <day h=\"1\" t=\"1\" d=\"02.29\"/>\r\n"
        "    <day t=\"3\" d=\"04.27\" />\r\n"
        "    <day f=\"04.27\" d=\"04.29\" t=\"1\"/>\r\n"
        "    <day d=\"11.02\" t=\"2\" comment=\"ignored\"/>\r\n"
        "  </days>\r\n"
        "</calendar>\r\n";
    const CalendarXmlRead read = ReadCalendarXml(bytes);
    // ASSERT rather than EXPECT, because the lines below dereference the calendar.
    ASSERT_TRUE(read.calendar) << CalendarXmlErrorText(read.error);
    EXPECT_EQ(read.calendar->year, 2024);
    EXPECT_EQ(read.calendar->country, "by");
    EXPECT_EQ(read.calendar->issued, (CalDate{30, 9, 2023}));
    // Each entry is month, day, type, the h flag, then the month and day from f, or 0, 0 without
    // one. So d="04.29" with f="04.27" gives 4, 29 and 4, 27.
    const std::vector<CalendarDay> expected = {
        {1, 1, CalendarDayType::DayOff, true, 0, 0},
        {2, 29, CalendarDayType::DayOff, true, 0, 0},
        {4, 27, CalendarDayType::Worked, false, 0, 0},
        {4, 29, CalendarDayType::DayOff, false, 4, 27},
        {11, 2, CalendarDayType::Shortened, false, 0, 0},
    };
    EXPECT_EQ(read.calendar->days, expected);
}

TEST(CalendarXml, ReadsUtf16) {
    const std::string ascii =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<calendar year=\"2024\"><days><day d=\"05.09\" t=\"1\" h=\"6\"/></days></calendar>\n";
    std::string utf16 = "\xFF\xFE";  // little-endian, with its byte order mark
    // Widens each character to two bytes, low byte first, so '<' becomes 3C 00. This holds only
    // while the text stays ASCII.
    for (const char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    const CalendarXmlRead read = ReadCalendarXml(utf16);
    ASSERT_TRUE(read.calendar) << CalendarXmlErrorText(read.error);
    ASSERT_EQ(read.calendar->days.size(), 1u);
    EXPECT_EQ(read.calendar->days[0], (CalendarDay{5, 9, CalendarDayType::DayOff, true, 0, 0}));
}

TEST(CalendarXml, ReadsEveryKeptCalendar) {
    for (int year = 2013; year <= 2027; ++year) {
        // The year is appended straight to the directory macro, so its value has to end with a
        // path separator.
        const std::string path = TRIMELAN_CALENDAR_XML_DIR + std::to_string(year) + ".xml";
        const CalendarXmlRead read = ReadCalendarXml(fileBytes(path));
        ASSERT_TRUE(read.calendar) << path << ": " << CalendarXmlErrorText(read.error);
        EXPECT_EQ(read.calendar->year, year);
        // A lower bound, so that a calendar which reads without error but loses most of its days
        // still fails.
        EXPECT_GE(read.calendar->days.size(), 20u) << path;
    }
}

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string bytes;
    CalendarXmlProblem problem;
    // Counted from 1. The cases expect 0 where the problem belongs to no single line: no days at
    // all, or too many bytes.
    std::uint64_t line;
};

class CalendarXmlErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(CalendarXmlErrors, RefusesTheWholeFile) {
    const ErrorCase& c = GetParam();
    const CalendarXmlRead read = ReadCalendarXml(c.bytes);
    // No partial result is accepted: in the NoDate case a good day comes before the bad one, and
    // still no calendar may be returned.
    ASSERT_FALSE(read.calendar);
    EXPECT_EQ(read.error.problem, c.problem) << CalendarXmlErrorText(read.error);
    EXPECT_EQ(read.error.line, c.line) << CalendarXmlErrorText(read.error);
}

// Keeps what precedes the first occurrence of where. If it does not occur, find gives npos and the
// text comes back whole, so a CutShort case would no longer be cut.
std::string cutAt(const std::string& bytes, const std::string& where) {
    return bytes.substr(0, bytes.find(where));
}

const std::string kGoodDay = "<day d=\"01.01\" t=\"1\" h=\"1\"/>\n";  // line 5 of calendarWith

// Neighbouring cases mark the borders: 1582 and 65536 lie just outside the accepted years, and
// 02.29 fails only because its year is 2023. SameDayTwice writes 1.1 against 01.01, so duplicates
// are found by date and not by spelling. TooLarge passes the limit because its padding alone is
// MaxCalendarXmlBytes long.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarXmlErrors,
    testing::Values(
        ErrorCase{"Empty", "", CalendarXmlProblem::NotXml, 1},
        ErrorCase{"CutShort", cutAt(calendarWith(kGoodDay), "t=\"1\""), CalendarXmlProblem::NotXml,
                  5},
        ErrorCase{"MismatchedTag", "<calendar year=\"2024\"><days></day></calendar>",
                  CalendarXmlProblem::NotXml, 1},
        ErrorCase{"UnknownEncoding",
                  "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><calendar year=\"2024\"/>",
                  CalendarXmlProblem::NotXml, 1},
        ErrorCase{"OtherRoot", "<html><days/></html>", CalendarXmlProblem::NotCalendar, 1},
        ErrorCase{"NoYear", "<calendar>\n<days/></calendar>", CalendarXmlProblem::NoYear, 1},
        ErrorCase{"YearNotNumber", calendarWith(kGoodDay, "2024г"), CalendarXmlProblem::BadYear, 2},
        ErrorCase{"NegativeYear", calendarWith(kGoodDay, "-2024"), CalendarXmlProblem::BadYear, 2},
        ErrorCase{"YearBefore1583", calendarWith(kGoodDay, "1582"),
                  CalendarXmlProblem::YearOutOfRange, 2},
        ErrorCase{"YearAfter65535", calendarWith(kGoodDay, "65536"),
                  CalendarXmlProblem::YearOutOfRange, 2},
        ErrorCase{"NoDaysElement", "<calendar year=\"2024\"><holidays/></calendar>",
                  CalendarXmlProblem::NoDays, 0},
        ErrorCase{"DaysEmpty", calendarWith(""), CalendarXmlProblem::NoDays, 0},
        ErrorCase{"DayOutsideDays", "<calendar year=\"2024\"><day d=\"01.01\" t=\"1\"/></calendar>",
                  CalendarXmlProblem::NoDays, 0},
        ErrorCase{"NoDate", calendarWith(kGoodDay + "<day t=\"1\"/>\n"), CalendarXmlProblem::NoDate,
                  6},
        ErrorCase{"DayFirst", calendarWith("<day d=\"27.04\" t=\"3\"/>\n"),
                  CalendarXmlProblem::BadDate, 5},
        ErrorCase{"FullDate", calendarWith("<day d=\"2024.01.01\" t=\"1\"/>\n"),
                  CalendarXmlProblem::BadDate, 5},
        ErrorCase{"DayZero", calendarWith("<day d=\"01.00\" t=\"1\"/>\n"),
                  CalendarXmlProblem::BadDate, 5},
        ErrorCase{"April31", calendarWith("<day d=\"04.31\" t=\"1\"/>\n"),
                  CalendarXmlProblem::NoSuchDay, 5},
        ErrorCase{"February29OfCommonYear", calendarWith("<day d=\"02.29\" t=\"1\"/>\n", "2023"),
                  CalendarXmlProblem::NoSuchDay, 5},
        ErrorCase{"SameDayTwice", calendarWith(kGoodDay + "<day t=\"2\" d=\"1.1\"/>\n"),
                  CalendarXmlProblem::DuplicateDay, 6},
        ErrorCase{"NoType", calendarWith("<day d=\"01.01\" h=\"1\"/>\n"),
                  CalendarXmlProblem::NoType, 5},
        ErrorCase{"TypeFour", calendarWith("<day d=\"01.01\" t=\"4\"/>\n"),
                  CalendarXmlProblem::UnknownType, 5},
        ErrorCase{"TypeWord", calendarWith("<day d=\"01.01\" t=\"выходной\"/>\n"),
                  CalendarXmlProblem::UnknownType, 5},
        ErrorCase{"FromNoSuchDay", calendarWith("<day d=\"05.10\" t=\"1\" f=\"02.30\"/>\n"),
                  CalendarXmlProblem::BadFrom, 5},
        ErrorCase{"TooLarge", calendarWith(kGoodDay + std::string(MaxCalendarXmlBytes, ' ')),
                  CalendarXmlProblem::TooLarge, 0}),
    [](const testing::TestParamInfo<ErrorCase>& test) { return std::string(test.param.name); });

TEST(CalendarXml, ErrorTextsSayWhatAndWhere) {
    const CalendarXmlRead noSuchDay = ReadCalendarXml(calendarWith("<day d=\"04.31\" t=\"1\"/>\n"));
    EXPECT_EQ(CalendarXmlErrorText(noSuchDay.error), "строка 5: дня \"04.31\" в этом году нет"_cp);
    // The Cyrillic letter after 2024 takes two bytes in UTF-8, hence the two question marks in the
    // expected text.
    const CalendarXmlRead badYear = ReadCalendarXml(calendarWith(kGoodDay, "2024г"));
    EXPECT_EQ(CalendarXmlErrorText(badYear.error),
              "строка 2: год календаря \"2024??\" не число"_cp);
    const CalendarXmlRead noDays = ReadCalendarXml(calendarWith(""));
    EXPECT_EQ(CalendarXmlErrorText(noDays.error),
              "в календаре нет ни одного дня (элементы <days> и <day>)"_cp);
}
