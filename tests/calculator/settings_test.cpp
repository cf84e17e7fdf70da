/*
 * Checks how settings are read from and saved to an INI file, from the smallest part upwards.
 * First come the parsing of integers and the editing of lines in memory, then loading and saving
 * through a real file in a temporary directory. The file tests compare whole contents byte for
 * byte, because a save must keep what it does not own. The last ones cover waiting for the
 * folder's lock and errors that must leave the existing data alone.
 */
#include "calculator/settings.h"

#include "calculator/ini_file.h"
#include "calculator_fixture.h"

#include <gtest/gtest.h>

#include "toolkit/file_lock.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

using namespace trimelan;
using namespace trimelan::testing;

// Hexadecimal digits fill 32 bits and are taken as two's complement, so $FFFFFFFF is -1, while
// decimal text must fit the signed range and 2147483648 is refused. A sign cannot precede a
// hexadecimal prefix, and a bare prefix or trailing text gives no value.
TEST(ProfileInteger, DecimalAndHexadecimalForms) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> want;
    };
    const Row rows[] = {
        {"0", 0},
        {"7", 7},
        {"-5", -5},
        {"+3", 3},
        {"0x1", 1},
        {"$1", 1},
        {"x1F", 31},
        {"0XfF", 255},
        {"$FFFFFFFF", -1},
        {"$7fffffff", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1a", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$1", std::nullopt},
        {"1.0", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadProfileInteger(row.text), row.want) << row.text;
}

// Mode is 2: the 9 stands before any section, the 8 in another one, and the 1 comes after the
// first match. Condition has no value, because the first matching section holds it only in a
// comment and in a line without an equals sign, and the second [ANY] is not consulted.
TEST(IniLayer, NamesMatchWithoutCaseAndTheFirstOccurrenceCounts) {
    const IniLines ini({"mode=9", "[other]", "Mode=8", "[ any ]", " MODE = 2 ", "; Condition=3",
                        "mode=1", "Condition", "[ANY]", "Condition=3"});
    EXPECT_EQ(ini.ReadString("ANY", "Mode"), "2");
    EXPECT_EQ(ini.ReadString("Any", "condition"), std::nullopt);
    EXPECT_EQ(ini.ReadString("OTHER", "mode"), "8");
    EXPECT_EQ(ini.ReadString("none", "Mode"), std::nullopt);
}

TEST(IniLayer, WritingChangesOnlyTheValueText) {
    IniLines ini({"; settings", "[Any]", "  mode =  7  ; old", "", "[Other]", "Mode=5"});
    // The text up to the value keeps its case and blanks, but the trailing "; old" counts as part
    // of the value and goes with it.
    ini.WriteString("ANY", "Mode", "0");
    // A new key goes after the section's last line that is not blank, so the empty line still
    // separates the sections. A missing section is appended at the end.
    ini.WriteString("ANY", "Condition", "1");
    ini.WriteString("New", "Key", "x");
    EXPECT_EQ(ini.lines(), (Lines{"; settings", "[Any]", "  mode =  0", "Condition=1", "",
                                  "[Other]", "Mode=5", "[New]", "Key=x"}));
}

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return m_dir.path() / "Trimelan.ini"; }
    // Writes the bytes as the settings file before loading, so each table row is judged by its own
    // contents and not by those of the row before.
    Settings load(const std::string& bytes) {
        PutBytes(file(), bytes);
        return LoadSettings(m_dir.dir());
    }
    TempDir m_dir;
};

// Numbers outside the items are clamped: Mode 7 becomes 2, Condition 9 becomes 3 and Mode -5
// becomes -1, which selects nothing. Text that is not a number gives that field's default instead,
// so 2x does not count as 2. Lines may end in CR, LF or both.
TEST_F(SettingsTest, LoadingFollowsTheProfileRulesAndClampsLikeARadioGroup) {
    struct Row {
        const char* name;
        const char* file;
        Settings want;
    };
    const Row rows[] = {
        {"Stored", "[ANY]\r\nMode=2\r\nCondition=3\r\nWithoutHoliday=0\r\n", {2, 3, false}},
        {"OtherCaseAndBlanks", "[any]\nmode = 1\nCONDITION=  0\nwithoutholiday=0", {1, 0, false}},
        {"HexForms", "[ANY]\rMode=0x1\rCondition=$2\rWithoutHoliday=x0\r", {1, 2, false}},
        {"AnyNonZeroIsOn", "[ANY]\r\nWithoutHoliday=5\r\n", {0, 1, true}},
        {"UnreadableGivesDefaults",
         "[ANY]\r\nMode=2x\r\nCondition=abc\r\nWithoutHoliday=abc\r\n",
         {0, 1, true}},
        {"ClampedToTheItems", "[ANY]\r\nMode=7\r\nCondition=9\r\n", {2, 3, true}},
        {"BelowMinus1SelectsNothing", "[ANY]\r\nMode=-5\r\nCondition=-1\r\n", {-1, -1, true}},
        {"KeysOfAnotherSectionDoNotCount", "Mode=2\r\n[OTHER]\r\nMode=2\r\n", {0, 1, true}},
        {"Empty", "", {0, 1, true}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(load(row.file), row.want) << row.name;
}

TEST_F(SettingsTest, MissingOrUnreadableFileGivesTheDefaults) {
    EXPECT_EQ(LoadSettings(m_dir.dir()), Settings{});
    // A directory under the file's name exists but cannot be read as a file; loading still gives
    // the defaults and reports nothing.
    std::filesystem::create_directory(file());
    EXPECT_EQ(LoadSettings(m_dir.dir()), Settings{});
}

TEST_F(SettingsTest, FirstSaveCreatesTheFileWithTheSection) {
    ASSERT_EQ(SaveSettings(m_dir.dir(), Settings{}), std::nullopt);
    EXPECT_EQ(ReadBytes(file()).value_or(""),
              "[ANY]\r\nMode=0\r\nCondition=1\r\nWithoutHoliday=1\r\n");
    // The second save replaces the values in place without adding keys again, and -1 is stored as
    // it is so that an empty selection survives reloading.
    ASSERT_EQ(SaveSettings(m_dir.dir(), Settings{-1, 3, false}), std::nullopt);
    EXPECT_EQ(ReadBytes(file()).value_or(""),
              "[ANY]\r\nMode=-1\r\nCondition=3\r\nWithoutHoliday=0\r\n");
    EXPECT_EQ(LoadSettings(m_dir.dir()), (Settings{-1, 3, false}));
}

// The two high bytes are not valid UTF-8, so any conversion of the text on the way would show. The
// blank after the mode value stays as well. Condition is added at the end of [any], before the
// blank line, because the one under [Last] belongs to another section.
TEST_F(SettingsTest, ForeignLinesSurviveASaveByteForByte) {
    const std::string before =
        "; written by hand \xE0\xE1\r\n"
        "[Window]\r\n"
        "Left = 10\r\n"
        "\r\n"
        "[any]\r\n"
        "  mode = 2 \r\n"
        "junk without equals\r\n"
        "WithoutHoliday=abc\r\n"
        "Extra=1\r\n"
        "\r\n"
        "[Last]\r\n"
        "Condition=3\r\n";
    PutBytes(file(), before);
    ASSERT_EQ(SaveSettings(m_dir.dir(), Settings{1, 2, false}), std::nullopt);
    EXPECT_EQ(ReadBytes(file()).value_or(""),
              "; written by hand \xE0\xE1\r\n"
              "[Window]\r\n"
              "Left = 10\r\n"
              "\r\n"
              "[any]\r\n"
              "  mode = 1 \r\n"
              "junk without equals\r\n"
              "WithoutHoliday=0\r\n"
              "Extra=1\r\n"
              "Condition=2\r\n"
              "\r\n"
              "[Last]\r\n"
              "Condition=3\r\n");
}

// The save waits for the data folder's lock and then works on the file as it is by then: a
// line another program saved while it waited stays.
TEST_F(SettingsTest, SaveWaitsForTheFolderAndKeepsWhatWasSavedMeanwhile) {
    PutBytes(file(), "[ANY]\r\nMode=0\r\n");
    FolderLock other;
    ASSERT_EQ(LockFolderOf(file(), other), std::nullopt);
    // Starts out holding an error, so the later nullopt can only come from the thread's finished
    // save.
    std::optional<FileError> saved{FileError{}};
    std::thread save([&] { saved = SaveSettings(m_dir.dir(), Settings{2, 0, false}); });
    // Gives the thread time to reach the lock. A thread that starts late cannot make the next
    // check fail, since the file is then unchanged too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBytes(file()).value_or(""), "[ANY]\r\nMode=0\r\n");  // still waiting
    PutBytes(file(), "[ANY]\r\nMode=0\r\n[Other]\r\nKept=1\r\n");
    // The release has to come before the join, as the thread is waiting for this lock.
    other.release();
    save.join();
    EXPECT_EQ(saved, std::nullopt);
    // The line added meanwhile is there, which a save working from contents read before the lock
    // would have lost.
    EXPECT_EQ(ReadBytes(file()).value_or(""),
              "[ANY]\r\nMode=2\r\nCondition=0\r\nWithoutHoliday=0\r\n[Other]\r\nKept=1\r\n");
}

TEST_F(SettingsTest, FailedSaveNamesTheFileAndLosesNothing) {
    // A file where the directory should be: nothing can be written below it.
    PutBytes(m_dir.path() / "plain", "x");
    const std::string programDir = m_dir.dir() + "plain/";
    const std::optional<FileError> error = SaveSettings(programDir, Settings{});
    ASSERT_TRUE(error);
    // The error carries the full path of the settings file, not just the directory, and the
    // message shown to the user is built from it.
    EXPECT_EQ(error->path, programDir + "Trimelan.ini");
    EXPECT_EQ(SettingsWriteErrorText(*error), "Unable to write to " + programDir + "Trimelan.ini");

    // A settings file that cannot be read is not replaced by one without its other lines.
    std::filesystem::create_directory(file());
    // Loading turns this same state into defaults, but saving must stop with the read error.
    const std::optional<FileError> unreadable = SaveSettings(m_dir.dir(), Settings{});
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->errorNumber, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}
