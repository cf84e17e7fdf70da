// Files that exist but cannot be read: nothing is guessed from them. A counted calculation that
// needs the holidays of an unreadable year fails with its file error, the shown month included,
// and the settings of an unreadable settings file are the defaults, never written over.
#include "calculator/calculator.h"
#include "calculator/settings.h"
#include "holidays/nv_calendar.h"
#include "robustness_support.h"
#include "tests/support/calculator_hosts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace trimelan;
using namespace robustness;

TEST(UnreadableFiles, CountedCalculationsOverAnUnreadableYearFail) {
    TempDir temp;
    const std::string path = temp.file("YE2001.cnv");
    std::filesystem::create_directory(path);  // exists, and reads fail with EISDIR
    // The control shows May 2001, as the Holidays page does on 15.05.2001.
    nvCalendar calendar({15, 5, 2001});
    calendar.setHolidayYesAutoSaveToFile(false);
    calendar.setHolidayNameDirDays(temp.dir());
    ASSERT_TRUE(calendar.UnreadableYearError());
    calendar.MarkHoliday(3);  // a mark the clerk makes anyway reaches no file

    struct Case {
        const char* name;
        std::optional<CalcMode> mode;
        const char* date1;
        const char* count;
        const char* date2;
    };
    const Case cases[] = {
        {"walk inside the shown month", CalcMode::FindDate2, "01.05.2001", "5", ""},
        {"walk into the next month", CalcMode::FindDate2, "20.05.2001", "20", ""},
        {"backward walk inside the shown month", CalcMode::FindDate1, "", "5", "20.05.2001"},
        {"count inside the shown month", CalcMode::FindCount, "01.05.2001", "0", "31.05.2001"},
        {"count over another month", CalcMode::FindCount, "01.01.2001", "0", "31.01.2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorFields fields;
        fields.CalcMode = c.mode;
        fields.CountRule = CountRule::NoSundays;
        fields.SkipHolidays = true;
        fields.Date1 = c.date1;
        fields.Count = c.count;
        fields.Date2 = c.date2;
        trimelan::testing::RecordingHost host;
        RunCalculation(fields, calendar.Engine(), host);
        EXPECT_EQ(fields.Result, "?");
        EXPECT_TRUE(host.messages.empty());
        ASSERT_EQ(host.fileErrors.size(), 1u);
        EXPECT_EQ(host.fileErrors[0].path, path);
        EXPECT_EQ(host.fileErrors[0].errorNumber, EISDIR);
    }
    // Where holidays do not count, the year's file is not needed.
    CalculatorFields fields;
    fields.CountRule = CountRule::NoSundays;
    fields.SkipHolidays = false;
    fields.Date1 = "01.05.2001";
    fields.Count = "5";
    trimelan::testing::RecordingHost host;
    RunCalculation(fields, calendar.Engine(), host);
    EXPECT_EQ(fields.Date2, "05.05.2001");
    EXPECT_TRUE(host.fileErrors.empty());
}

TEST(UnreadableFiles, SettingsFileIsNeitherGuessedNorWrittenOver) {
    TempDir temp;
    const std::string path = SettingsPath(temp.dir());
    PutBytes(path, "[ANY]\r\nMode=2\r\n; the clerk's own remark\r\n");
    // The read fails after the open (the folder's, then the file's): the values are the
    // defaults, and the save refuses (after the lock's three operations).
    trimelan::SetIoFaultPlan({3, false, EIO});
    EXPECT_EQ(LoadSettings(temp.dir()), Settings{});
    trimelan::SetIoFaultPlan({6, false, EIO});
    const std::optional<FileError> refused = SaveSettings(temp.dir(), {1, 3, false});
    trimelan::SetIoFaultPlan({});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->path, path);
    EXPECT_EQ(ReadBytes(path), "[ANY]\r\nMode=2\r\n; the clerk's own remark\r\n");
}
