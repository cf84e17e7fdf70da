// Every save of the core under every injected file fault: the old file stays byte for byte or
// the new one is whole, a failure names the file, no temporary file is left, and what the
// program held is still there to be saved once the fault is gone.
#include "calculator/settings.h"
#include "holidays/nv_calendar.h"
#include "robustness_support.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace trimelan;
using namespace robustness;

namespace {

// A year file with lines the control does not own around and between its month lines.
std::string oldYearFile() {
    return std::string("; Праздники 2001\r\n05:> 1 9\r\nпримечание\r\n01:> 1 2 7\r\n"_cp);
}

struct FileErrorRecord {
    FileError error;
    bool writing = false;
};

// The three ways the control saves a year file.
enum class HolidaySave { Explicit, LeavingTheMonth, Destruction };

struct HolidaySaveCase {
    const char* name;
    HolidaySave how;
};

}  // namespace

TEST(SaveFaults, HolidayFileEverySaveKeepsOldOrNewFile) {
    const HolidaySaveCase cases[] = {
        {"SaveHolidays", HolidaySave::Explicit},
        {"leaving the month", HolidaySave::LeavingTheMonth},
        {"destruction", HolidaySave::Destruction},
    };
    for (const HolidaySaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string path = temp.file("YE2001.cnv");
        std::unique_ptr<nvCalendar> calendar;
        std::vector<FileErrorRecord> reported;
        std::optional<FileError> returned;
        std::optional<std::string> wanted;  // the file after a save without faults

        const auto prepare = [&] {
            calendar.reset();
            PutBytes(path, oldYearFile());
            reported.clear();
            returned.reset();
            calendar = std::make_unique<nvCalendar>(CalDate{15, 5, 2001});
            calendar->setHolidayNameDirDays(temp.dir());
            calendar->OnFileError = [&](const FileError& error, bool writing) {
                reported.push_back({error, writing});
            };
            ASSERT_TRUE(calendar->MarkHoliday(2));
        };
        const auto save = [&] {
            switch (c.how) {
                case HolidaySave::Explicit:
                    returned = calendar->SaveHolidays();
                    break;
                case HolidaySave::LeavingTheMonth:
                    calendar->nextMonth();
                    break;
                case HolidaySave::Destruction:
                    calendar.reset();
                    break;
            }
            for (const FileErrorRecord& r : reported) {
                if (r.writing)
                    returned = r.error;
            }
            if (!wanted)
                wanted = ReadBytes(path);
            return returned.has_value();
        };
        const auto check = [&](const FaultRun& run) {
            if (run.failed) {
                // A fault in the folder's lock names the lock file.
                EXPECT_EQ(returned->path,
                          returned->folderLock ? temp.file(".trimelan.lock") : path);
                EXPECT_EQ(returned->errorNumber, EIO);
                EXPECT_EQ(ReadBytes(path), oldYearFile());
            } else {
                EXPECT_EQ(ReadBytes(path), wanted);
            }
            EXPECT_EQ(temp.names(), std::set<std::string>{"YE2001.cnv"});
            // A failed explicit save loses nothing: the mark is saved once the fault is gone.
            if (c.how == HolidaySave::Explicit && run.failed) {
                EXPECT_EQ(calendar->SaveHolidays(), std::nullopt);
                EXPECT_EQ(ReadBytes(path), wanted);
            }
        };
        ForEveryFault(prepare, save, check);
        calendar.reset();
        EXPECT_EQ(wanted,
                  std::string("; Праздники 2001\r\n05:> 1 2 9\r\nпримечание\r\n01:> 1 2 7\r\n"_cp));
    }
}

TEST(SaveFaults, HolidayFileOfAnUnreadableYearIsNeverWritten) {
    TempDir temp;
    const std::string path = temp.file("YE2001.cnv");
    PutBytes(path, oldYearFile());
    nvCalendar calendar({15, 5, 2001});
    calendar.setHolidayYesAutoSaveToFile(false);
    std::vector<FileErrorRecord> reported;
    calendar.OnFileError = [&](const FileError& error, bool writing) {
        reported.push_back({error, writing});
    };
    // The read of the year fails part way (its first read call), so the lines are not the file's.
    SetIoFaultPlan({2, false, EIO});
    calendar.setHolidayNameDirDays(temp.dir());
    SetIoFaultPlan({});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].error.path, path);
    EXPECT_FALSE(reported[0].writing);

    calendar.MarkHoliday(3);
    const std::optional<FileError> refused = calendar.SaveHolidays();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->path, path);
    EXPECT_EQ(ReadBytes(path), oldYearFile());
}

TEST(SaveFaults, SettingsFileKeepsOldOrNewFile) {
    struct Case {
        const char* name;
        std::optional<std::string> old;
    };
    const Case cases[] = {
        {"foreign lines and sections",
         std::string(
             "; Тримелан\r\n[Other]\r\nMode=5\r\n[ANY]\r\n Mode = 2 \r\nCondition=3\r\n\r\n"_cp)},
        {"no file yet", std::nullopt},
        {"empty file", std::string()},
    };
    const Settings settings{1, 0, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string path = SettingsPath(temp.dir());
        std::optional<FileError> error;
        std::optional<std::string> wanted;
        const auto prepare = [&] { PutBytes(path, c.old); };
        const auto save = [&] {
            error = SaveSettings(temp.dir(), settings);
            if (!wanted)
                wanted = ReadBytes(path);
            return error.has_value();
        };
        const auto check = [&](const FaultRun& run) {
            if (run.failed) {
                const std::string named = error->folderLock ? temp.file(".trimelan.lock") : path;
                EXPECT_EQ(error->path, named);
                EXPECT_EQ(SettingsWriteErrorText(*error), "Unable to write to " + named);
                EXPECT_EQ(ReadBytes(path), c.old);
            } else {
                EXPECT_EQ(ReadBytes(path), wanted);
            }
            const std::set<std::string> names = temp.names();
            EXPECT_TRUE(names.empty() || names == std::set<std::string>{"Trimelan.ini"});
        };
        ForEveryFault(prepare, save, check);
        ASSERT_TRUE(wanted);
        EXPECT_EQ(LoadSettings(temp.dir()), settings);
    }
}
