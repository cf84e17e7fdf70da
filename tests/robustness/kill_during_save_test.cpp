// A child process is killed (SIGKILL, no clean-up of its own) at every file operation of a save:
// the file is then the old one byte for byte or the new one whole, the program reads it as
// either, and the next save replaces it properly.
//
// A kill can leave the save's temporary file (named after the file, ".tmp-" and six
// characters) beside it: nothing reads such a file, and it is the only trace the kill leaves.
#include "calculator/settings.h"
#include "holidays/nv_calendar.h"
#include "robustness_support.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace trimelan;
using namespace robustness;

namespace {

std::int64_t g_killAt = 0;

void killAtOperation(IoOperation, std::int64_t number) {
    if (number == g_killAt)
        ::raise(SIGKILL);
}

// Runs `save` in a child that is killed at its file operation number n; true when it died so.
bool killedDuring(const std::function<void()>& save, std::int64_t n) {
    const pid_t child = ::fork();
    if (child == 0) {
        g_killAt = n;
        SetIoFaultPlan({});
        SetIoOperationHook(killAtOperation);
        save();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KillCase {
    const char* name;
    std::string fileName;
    std::string oldBytes;
    std::function<void(const std::string& dir)> save;  // the program's save of the new state
    std::function<bool(const std::string& dir)> readsAsOld;
    std::function<bool(const std::string& dir)> readsAsNew;
};

void saveYear(const std::string& dir) {
    nvCalendar calendar({15, 5, 2001}, false);
    calendar.setHolidayYesAutoSaveToFile(false);
    calendar.setHolidayNameDirDays(dir);
    calendar.MarkHoliday(2);
    calendar.SaveHolidays();
}

std::uint32_t mayHolidays(const std::string& dir) {
    nvCalendar calendar({15, 5, 2001}, false);
    calendar.setHolidayYesAutoSaveToFile(false);
    calendar.setHolidayNameDirDays(dir);
    return calendar.HolidaySet();
}

}  // namespace

TEST(KillDuringSave, FileIsOldOrNewAtEveryOperation) {
    const KillCase cases[] = {
        {"year file", "YE2001.cnv", std::string("; Праздники\r\n05:> 1 9\r\n01:> 1 2 7\r\n"_cp),
         saveYear,
         [](const std::string& dir) { return mayHolidays(dir) == ((1u << 1) | (1u << 9)); },
         [](const std::string& dir) {
             return mayHolidays(dir) == ((1u << 1) | (1u << 2) | (1u << 9));
         }},
        {"settings file", "Trimelan.ini", "; own remark\r\n[ANY]\r\nMode=2\r\n",
         [](const std::string& dir) {
             SaveSettings(dir, {1, 3, false});
         },
         [](const std::string& dir) {
             return LoadSettings(dir) == Settings{2, 1, true};
         },
         [](const std::string& dir) {
             return LoadSettings(dir) == Settings{1, 3, false};
         }},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string path = temp.file(c.fileName);
        PutBytes(path, c.oldBytes);
        SetIoFaultPlan({});
        c.save(temp.dir());
        const std::int64_t operations = IoOperationCount();
        const std::optional<std::string> newBytes = ReadBytes(path);
        ASSERT_TRUE(newBytes);
        ASSERT_NE(*newBytes, c.oldBytes);

        for (std::int64_t n = 1; n <= operations; ++n) {
            SCOPED_TRACE(::testing::Message() << "killed at operation " << n);
            TempDir dir;
            const std::string target = dir.file(c.fileName);
            PutBytes(target, c.oldBytes);
            ASSERT_TRUE(killedDuring([&] { c.save(dir.dir()); }, n));

            const std::optional<std::string> now = ReadBytes(target);
            ASSERT_TRUE(now == c.oldBytes || now == newBytes) << "a file between old and new";
            EXPECT_TRUE(now == c.oldBytes ? c.readsAsOld(dir.dir()) : c.readsAsNew(dir.dir()));
            for (const std::string& name : dir.names()) {
                if (name != c.fileName) {
                    EXPECT_EQ(name.rfind(c.fileName + ".tmp-", 0), 0u) << name;
                }
            }
            EXPECT_LE(dir.names().size(), 2u);
            c.save(dir.dir());
            EXPECT_EQ(ReadBytes(target), newBytes);
        }
    }
}
