/*
 * Checks where a year's holidays come from: the data folder's own file, else the first shipped
 * folder that has the year, else none, and then YearsWithoutHolidays names the year. The fixture
 * runs five-day-week walks over one data folder and two shipped ones, so a wrong source shows up
 * as a different end date. Tests change files between walks on the same calendar and expect the
 * next walk to see the change. The dates compared carry only day and month, so the year spans show
 * how far a long walk went.
 */
#include "holidays/shipped_calendars.h"

#include "holiday_test_support.h"
#include "holidays/nv_calendar.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace trimelan;
using holiday_test::days;
using holiday_test::TempDir;

namespace {

constexpr DaySkips kFiveDayWeek = SkipSaturdays | SkipSundays | SkipHolidays;

// A data folder and two shipped folders, and a calendar over them that saves only when asked.
class ShippedTest : public ::testing::Test {
protected:
    ShippedTest() {
        m_first.put("YE2024.cnv", "01:> 1 2 3 4 5 6 7 8\r\n05:> 1 9 10\r\n");
        m_second.put("YE2024.cnv", "01:> 1\r\n");
        m_second.put("YE2025.cnv", "01:> 1 2 3\r\n");
    }
    // Built at the first call, and shown counts only then. A test that needs a certain month on
    // view must call this before after(), which would otherwise build the calendar with the
    // default date.
    nvCalendar& calendar(CalDate shown = {1, 1, 1}) {
        if (!m_calendar) {
            m_calendar = std::make_unique<nvCalendar>(shown);
            m_calendar->setHolidayYesAutoSaveToFile(false);
            m_calendar->setHolidayNameDirDays(m_data.dir());
            m_calendar->setShippedCalendarDirs({m_first.dir(), m_second.dir()});
        }
        return *m_calendar;
    }
    // The working days after the start date, as the walks find them (five-day week).
    std::string after(CalDate start, int n) {
        // The start day itself counts when it is a working day: with no holidays in 2024, Monday
        // 1.1 is the first of 10 and Friday 12.1 the tenth.
        const WalkResult walk =
            calendar().AddCountedDays(kFiveDayWeek, start.Year, start.Month, start.Day, n);
        if (!walk.ok)
            return "failed";
        return std::to_string(walk.date.Day) + "." + std::to_string(walk.date.Month);
    }

    // Members are destroyed in reverse order, so m_calendar, declared last, goes before the
    // folders whose paths it was given.
    TempDir m_data, m_first, m_second;
    std::unique_ptr<nvCalendar> m_calendar;
};

}  // namespace

TEST(ShippedCalendars, TheFirstFolderWithTheYearGivesIt) {
    TempDir a, b;
    b.put("YE2024.cnv", "01:> 1\r\n");
    // A folder that does not exist and one without the year are both passed over, so b gives the
    // lines, without their line ends.
    const ReadResult found = ReadShippedYear({a.dir() + "missing/", a.dir(), b.dir()}, 2024);
    ASSERT_EQ(found.status, ReadStatus::Ok);
    EXPECT_EQ(found.lines, Lines{"01:> 1"});
    EXPECT_EQ(ReadShippedYear({a.dir(), b.dir()}, 2025).status, ReadStatus::Missing);
    EXPECT_EQ(ReadShippedYear({}, 2024).status, ReadStatus::Missing);

    // A directory under the year file's name exists but cannot be read as a file. The search must
    // stop there with a's path, since going on to b would hide the failure behind another folder's
    // year.
    std::filesystem::create_directory(a.file("YE2024.cnv"));
    const ReadResult unreadable = ReadShippedYear({a.dir(), b.dir()}, 2024);
    EXPECT_EQ(unreadable.status, ReadStatus::Failed);
    EXPECT_EQ(unreadable.error.path, a.file("YE2024.cnv"));
}

TEST_F(ShippedTest, AYearWithoutItsFileReadsTheShippedYearAndTheFileAlwaysWins) {
    // With 1-8.1 off, 9-12.1 are 4 days, 15-19.1 make 9 and Monday 22.1 is the tenth. The second
    // folder's 2024, with only 1.1 off, would give 15.1.
    EXPECT_EQ(after({1, 1, 2024}, 10), "22.1") << "the first shipped folder's year";
    EXPECT_EQ(after({1, 1, 2025}, 10), "17.1") << "a year only the second folder has";
    EXPECT_TRUE(calendar().YearsWithoutHolidays().empty());

    m_data.put("YE2024.cnv", "");  // an empty file: no holidays at all
    EXPECT_EQ(after({1, 1, 2024}, 10), "12.1");
    EXPECT_TRUE(calendar().YearsWithoutHolidays().empty());
    m_data.put("YE2024.cnv", "01:> 2\r\n");
    // One day off in the first week moves the tenth from Friday 12.1 to Monday 15.1; the shipped
    // 1-8.1 are not mixed in.
    EXPECT_EQ(after({1, 1, 2024}, 10), "15.1");
    std::filesystem::remove(m_data.file("YE2024.cnv"));
    EXPECT_EQ(after({1, 1, 2024}, 10), "22.1") << "the shipped year again";
}

TEST_F(ShippedTest, TheFirstChangeWritesTheDataFileFromTheShippedLines) {
    nvCalendar& shown = calendar({1, 5, 2024});
    ASSERT_EQ(shown.UnreadableYearError(), std::nullopt);
    EXPECT_EQ(shown.HolidaySet(), days({1, 9, 10}));
    EXPECT_FALSE(shown.LoadedYearWithoutFile());

    ASSERT_EQ(shown.SaveHolidays(), std::nullopt);
    EXPECT_FALSE(m_data.has("YE2024.cnv")) << "nothing changed, nothing written";

    ASSERT_TRUE(shown.MarkHoliday(2));
    ASSERT_EQ(shown.SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_data.get("YE2024.cnv"), "01:> 1 2 3 4 5 6 7 8\r\n05:> 1 2 9 10\r\n");
    // January survives because the save wrote the whole year, not just the changed month. With the
    // May line alone, the data file would win over the shipped January and the walk would end on
    // 12.1.
    EXPECT_EQ(after({1, 1, 2024}, 10), "22.1");

    // From now on the data folder's file is the year's, written at every save.
    ASSERT_TRUE(shown.UnmarkHoliday(2));
    ASSERT_EQ(shown.SaveHolidays(), std::nullopt);
    EXPECT_EQ(m_data.get("YE2024.cnv"), "01:> 1 2 3 4 5 6 7 8\r\n05:> 1 9 10\r\n");
}

TEST_F(ShippedTest, WalksNameTheYearsThatHaveNeitherFile) {
    // 60 working days are 12 full weeks from Monday 1.12.2025, so they end on Friday 20.2.2026.
    // With no file for 2026, even 1.1 counts as a working day.
    EXPECT_EQ(after({1, 12, 2025}, 60), "20.2");
    EXPECT_EQ(calendar().YearsWithoutHolidays(), (std::vector<YearSpan>{{2026, 2026}}));
    // The next walk is a round of its own.
    EXPECT_EQ(after({1, 1, 2025}, 5), "10.1");
    EXPECT_TRUE(calendar().YearsWithoutHolidays().empty());
    // A year file made meanwhile is seen.
    m_data.put("YE2026.cnv", "");
    EXPECT_EQ(after({1, 12, 2025}, 60), "20.2");
    EXPECT_TRUE(calendar().YearsWithoutHolidays().empty());
    // Years the walk steps over whole are named too, each once.
    EXPECT_EQ(after({1, 1, 2027}, 2000), "31.8");
    EXPECT_EQ(calendar().YearsWithoutHolidays(), (std::vector<YearSpan>{{2027, 2034}}));
}

TEST_F(ShippedTest, TheShownMonthOfAYearWithNeitherFileIsNamedToo) {
    nvCalendar& shown = calendar({1, 5, 2031});
    EXPECT_TRUE(shown.LoadedYearWithoutFile());
    EXPECT_EQ(after({5, 5, 2031}, 3), "7.5");
    EXPECT_EQ(shown.YearsWithoutHolidays(), (std::vector<YearSpan>{{2031, 2031}}));
}

TEST_F(ShippedTest, AnUnreadableShippedYearFailsTheWalkNamingIt) {
    std::filesystem::remove(m_first.file("YE2024.cnv"));
    // The second folder still has a readable 2024, but the walk must fail on the first folder's
    // entry and not fall back.
    std::filesystem::create_directory(m_first.file("YE2024.cnv"));
    const WalkResult walk = calendar().AddCountedDays(kFiveDayWeek, 2024, 1, 1, 10);
    EXPECT_FALSE(walk.ok);
    ASSERT_TRUE(walk.error);
    EXPECT_EQ(walk.error->path, m_first.file("YE2024.cnv"));
    EXPECT_EQ(walk.error->errorNumber, EISDIR);
}

TEST_F(ShippedTest, ASnapshotStepsOverShippedYearsAndNamesTheOthers) {
    // This empty file is enough to take 2030 out of the list and split it in two; 2024 and 2025
    // are shipped.
    m_data.put("YE2030.cnv", "");
    const std::string outside = after({1, 1, 2024}, 3000);
    const std::vector<YearSpan> outsideYears = calendar().YearsWithoutHolidays();
    EXPECT_EQ(outsideYears, (std::vector<YearSpan>{{2026, 2029}, {2031, 2035}}));
    {
        const HolidayFileSnapshot files(calendar().Engine());
        EXPECT_EQ(after({1, 1, 2024}, 3000), outside);
        EXPECT_EQ(after({2, 1, 2024}, 5), "15.1") << "the shipped holidays count in the snapshot";
        // The 5-day walk just above stays in 2024, yet the long walk's years are still expected.
        // While the snapshot lives, a new walk does not start the list afresh as it does without
        // one.
        EXPECT_EQ(calendar().YearsWithoutHolidays(), outsideYears);
    }
}
