#include "labour/work_calendar.h"

#include "holidays/calendar_import.h"
#include "holidays/holiday_calendar.h"
#include "holidays/month_statistics.h"
#include "labour/hours_norm.h"
#include "labour/leave.h"
#include "labour/term.h"
#include "labour_cases.h"
#include "production_calendar.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace trimelan;
using namespace trimelan::testing;
using test_support::TempDir;

namespace {

// The production calendars as year files in a folder of their own, and a calendar over them
// that walks as the calculator's does.
class HolidayWorkCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const YearFile& file : ProductionCalendarFiles()) {
            std::ofstream out(m_temp.path() / ("YE" + std::to_string(file.year) + ".cnv"),
                              std::ios::binary);
            for (const std::string& line : file.lines)
                out << line << "\r\n";
        }
        m_calendar = std::make_unique<HolidayCalendar>();
        m_calendar->setFolder(m_temp.path().string());
    }
    TempDir m_temp;
    std::unique_ptr<HolidayCalendar> m_calendar;
};

}  // namespace

// The tables of the rules, over the holiday calendar's walks on the year files: the walks know
// the kinds of day the rules rely on.
TEST_F(HolidayWorkCalendarTest, TermsAndLeavesOverTheYearFiles) {
    HolidayWorkCalendar calendar(*m_calendar);
    for (const TermCase& c : TermCases()) {
        SCOPED_TRACE(c.why);
        const TermOutcome outcome = FindTermEnd(c.request, calendar);
        ASSERT_TRUE(outcome.end) << outcome.error.message;
        EXPECT_EQ(outcome.end->last, c.last);
        EXPECT_EQ(outcome.end->movedFrom, c.movedFrom);
    }
    for (const LeaveCase& c : LeaveCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome = FindLeaveDays(c.first, c.days, calendar);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
}

TEST_F(HolidayWorkCalendarTest, CalendarDayLeavesChildCareAndNormsOverTheYearFiles) {
    HolidayWorkCalendar calendar(*m_calendar);
    for (const LeaveCase& c : CalendarDayLeaveCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome =
            FindLeaveDays(c.first, c.days, calendar, LeaveCounting::CalendarDays);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
    for (const ChildCareCase& c : ChildCareCases()) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome = FindChildCareLeave(c.birth, c.age, calendar);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
    // Q1 2025 at 40 h: 58 days, the shortened 07.03: 463 h; less sick leave 03-09.02 (5 days)
    // and 06-10.03 (3 days, one shortened): 463 - 40 - 23 = 400. November 2024 at 20 h: 21
    // days with the worked and shortened Saturday 02.11: 83 h.
    const NormOutcome q1 =
        FindHoursNorm({{D(1, 1, 2025), D(31, 3, 2025)},
                       400,
                       {{D(3, 2, 2025), D(9, 2, 2025)}, {D(6, 3, 2025), D(10, 3, 2025)}}},
                      calendar);
    ASSERT_TRUE(q1.norm) << q1.error.message;
    EXPECT_EQ(HundredthsHoursText(q1.norm->period.hundredths), "463");
    EXPECT_EQ(HundredthsHoursText(q1.norm->hundredthsLeft), "400");
    const NormOutcome november =
        FindHoursNorm({{D(1, 11, 2024), D(30, 11, 2024)}, 200, {}}, calendar);
    ASSERT_TRUE(november.norm) << november.error.message;
    EXPECT_EQ(HundredthsHoursText(november.norm->period.hundredths), "83");
}

// The leaves of art. 120 over the official calendars of 2020 and 2021 as the import writes
// them: only the holidays art. 112 names extend a leave, the days off of the presidential
// decrees count in it like any transferred day.
TEST(HolidayWorkCalendarOverTheOfficialCalendars, DecreedDaysOffDoNotExtendALeave) {
    TempDir data;
    for (const char* year : {"2020", "2021"}) {
        const YearImport import = ImportCalendarFile(
            std::string(TRIMELAN_CALENDAR_XML_DIR) + year + ".xml", data.path().string() + "/", "");
        ASSERT_FALSE(import.error) << year;
    }
    HolidayCalendar files(data.path().string());
    HolidayWorkCalendar calendar(files);
    const LeaveCase cases[] = {
        {"28 days from 01.04.2020: April holds no holiday (30.03-30.04 decreed), so 28.04; "
         "29-30.04, 01-11.05 are days off, back Tuesday 12.05",
         D(1, 4, 2020), 28, D(28, 4, 2020), D(12, 5, 2020)},
        {"14 days from 15.06.2020: the decree's 24.06 counts, so Sunday 28.06; back Monday 29.06",
         D(15, 6, 2020), 14, D(28, 6, 2020), D(29, 6, 2020)},
        {"14 days from 25.10.2021: of the decreed 30.10-07.11 only 04.11 is a holiday, so Monday "
         "08.11; back Tuesday 09.11",
         D(25, 10, 2021), 14, D(8, 11, 2021), D(9, 11, 2021)},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.why);
        const LeaveOutcome outcome = FindLeaveDays(c.first, c.days, calendar);
        ASSERT_TRUE(outcome.days) << outcome.error.message;
        EXPECT_EQ(outcome.days->lastDay, c.last);
        EXPECT_EQ(outcome.days->backToWork, c.back);
    }
}

TEST_F(HolidayWorkCalendarTest, AnUnreadableYearFileIsReported) {
    const std::filesystem::path year = m_temp.path() / "YE2025.cnv";
    std::filesystem::remove(year);
    std::filesystem::create_directory(year);  // a folder where the file should be
    HolidayWorkCalendar calendar(*m_calendar);
    const LeaveOutcome outcome = FindLeaveDays(CalDate{1, 3, 2025}, 10, calendar);
    EXPECT_FALSE(outcome.days);
    ASSERT_TRUE(outcome.error.file);
    EXPECT_EQ(outcome.error.file->path, year.string());
}

// A term or leave walks more than once; the years without holidays are those of all its walks,
// in the order met, so a later walk inside the known years does not lose an earlier one.
TEST_F(HolidayWorkCalendarTest, YearsWithoutHolidaysAreThoseOfEveryWalk) {
    {
        HolidayWorkCalendar calendar(*m_calendar);
        EXPECT_TRUE(calendar.YearsWithoutHolidays().empty());
        ASSERT_TRUE(calendar.CountedDay(FiveDayWeek, CalDate{28, 12, 2026}, 5).ok);  // into 2027
        ASSERT_TRUE(calendar.CountedDay(FiveDayWeek, CalDate{1, 3, 2025}, 1).ok);
        EXPECT_EQ(calendar.YearsWithoutHolidays(), (std::vector<YearSpan>{{2027, 2027}}));
        ASSERT_TRUE(calendar.CountedDay(FiveDayWeek, CalDate{2, 1, 2029}, 300).ok);  // into 2030
        EXPECT_EQ(calendar.YearsWithoutHolidays(),
                  (std::vector<YearSpan>{{2027, 2027}, {2029, 2030}}));
    }
    // The next calculation starts afresh; calendar days without the holidays need none of them.
    HolidayWorkCalendar plain(*m_calendar);
    ASSERT_TRUE(plain.CountedDay(SkipSaturdays | SkipSundays, CalDate{2, 1, 2029}, 300).ok);
    EXPECT_TRUE(plain.YearsWithoutHolidays().empty());
}
