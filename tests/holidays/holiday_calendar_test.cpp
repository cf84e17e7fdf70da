#include "holidays/holiday_calendar.h"

#include "holiday_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace trimelan;
using holiday_test::days;
using holiday_test::TempDir;
using test_support::PutBytes;
using test_support::ReadBytes;

// A calendar that holds no month is what every layer below the window counts with: it takes
// every month from the files, marks nothing and writes nothing.
TEST(HolidayCalendar, WithoutAHeldMonthEveryMonthComesFromItsFile) {
    TempDir files;
    PutBytes(files.file("YE2001.cnv"), "05:> 1 9\r\n");
    HolidayCalendar calendar(files.dir());
    EXPECT_EQ(calendar.HeldMonth(), 0);
    EXPECT_FALSE(calendar.MarkHoliday(3));
    EXPECT_EQ(calendar.CountMonthDays(), DayCounts{});
    const WalkResult walk = calendar.AddCountedDays(SkipHolidays, {1, 5, 2001}, 9);
    ASSERT_TRUE(walk.ok);
    EXPECT_EQ(walk.date, (CalDate{11, 5, 2001}));
    EXPECT_FALSE(calendar.SaveMonth());
    EXPECT_EQ(ReadBytes(files.file("YE2001.cnv")), "05:> 1 9\r\n");

    // Once a month is held its own marks count instead of the file's, unsaved or not.
    ASSERT_FALSE(calendar.LoadMonth(2001, 5));
    ASSERT_TRUE(calendar.UnmarkHoliday(9));
    EXPECT_EQ(calendar.AddCountedDays(SkipHolidays, {1, 5, 2001}, 9).date, (CalDate{10, 5, 2001}));
    EXPECT_EQ(calendar.WalkingCopy()->AddCountedDays(SkipHolidays, {1, 5, 2001}, 9).date,
              (CalDate{10, 5, 2001}));
}

// The setters answer whether the held month may now read otherwise, and read nothing
// themselves: the caller decides when to load it again.
TEST(HolidayCalendar, ANewLocationSaysWhetherTheHeldMonthIsStale) {
    TempDir files;
    TempDir other;
    TempDir shipped;
    PutBytes(files.file("YE2001.cnv"), "05:> 1\r\n");
    HolidayCalendar calendar(files.dir());
    ASSERT_FALSE(calendar.LoadMonth(2001, 5));
    EXPECT_FALSE(calendar.setFolder(files.path().string()));         // the same folder, normalised
    EXPECT_FALSE(calendar.setShippedCalendarDirs({shipped.dir()}));  // the year has its own file
    EXPECT_TRUE(calendar.setFolder(other.dir()));
    EXPECT_EQ(calendar.HeldDays(), (MonthDays{days({1}), 0, 0, 0}));

    ASSERT_FALSE(calendar.LoadMonth(2001, 5));
    EXPECT_TRUE(calendar.HeldYearWithoutFile());
    EXPECT_FALSE(calendar.setShippedCalendarDirs({shipped.dir()}));  // unchanged
    EXPECT_TRUE(calendar.setShippedCalendarDirs({}));
}
