/*
 * Checks how the program chooses its data and settings directories and where it looks for shipped
 * calendars. The fixture supplies a temporary root and a map that stands in for the environment,
 * and its helper passes both to the resolver, so a test arranges files and variables first and
 * resolves afterwards. Most checks compare the returned paths with what is then on disk, because
 * resolving also creates directories. The calendar checks look at the order of the search list
 * instead.
 */
#include "calculator/program_dir.h"

#include "calculator_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

using namespace trimelan;
using namespace trimelan::testing;
namespace fs = std::filesystem;

namespace {

class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(exe()); }

    ProgramDirProbe probe() {
        // The lambda reads the map when it is called, so a variable changed between two calls of
        // resolve takes effect in the second. It holds a pointer to the fixture and must not
        // outlive it.
        return ProgramDirProbe{
            [this](const char* name) -> std::optional<std::string> {
                const auto it = m_env.find(name);
                // An absent variable gives nullopt, which stays distinct from a variable set to an
                // empty string.
                if (it == m_env.end())
                    return std::nullopt;
                return it->second;
            },
        };
    }
    ProgramDirResult resolve(const std::optional<std::string>& dataDir = std::nullopt,
                             bool keepsSettings = true) {
        return ResolveProgramDir(exe(), dataDir, probe(), keepsSettings);
    }
    // Neither path ends in a slash, while resolved directories do, so the expectations add it.
    std::string exe() const { return (m_root.path() / "bin").string(); }
    std::string home() const { return m_root.dir() + "home"; }

    TempDir m_root;
    std::map<std::string, std::string> m_env;
};

mode_t modeOf(const std::string& dir) {
    // The zeroed structure makes a path that cannot be examined yield mode 0, which fails the
    // comparison with 0700. The mask drops the file type bits.
    struct stat st {};
    stat(dir.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

// A settings file, a year file or the marker named portable makes the program directory count. The
// year needs digits, so YE2001.cnv qualifies while YE20a1.cnv and YE.cnv do not, and being
// writable is not enough.
TEST_F(ProgramDirTest, ProgramDirectoryOnlyForAPortableCopy) {
    m_env["HOME"] = home();
    const std::string perUser = home() + "/.local/share/trimelan/";
    const struct {
        const char* file;
        bool portable;
    } cases[] = {
        {"Trimelan.ini", true}, {"YE2001.cnv", true}, {"portable", true},   {nullptr, false},
        {"YE20a1.cnv", false},  {"YE.cnv", false},    {"notes.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "an empty writable directory");
        // Each case starts from an empty directory, since a marker left by the case before would
        // make the next one portable too.
        fs::remove_all(exe());
        fs::create_directory(exe());
        if (c.file)
            PutBytes(fs::path(exe()) / c.file, "");
        const ProgramDirResult r = resolve();
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.dir, c.portable ? exe() + "/" : perUser);
        EXPECT_EQ(r.settingsDir, c.portable ? exe() + "/" : home() + "/.config/trimelan/");
        EXPECT_EQ(IsPortableProgramDir(exe()), c.portable);
        // The entry count shows that resolving left nothing behind in the program directory, such
        // as a file written to try access.
        EXPECT_EQ(std::distance(fs::directory_iterator(exe()), fs::directory_iterator()),
                  c.file ? 1 : 0);
    }
}

TEST_F(ProgramDirTest, SettingsAndYearFilesGoWhereXdgSays) {
    m_env["HOME"] = home();
    // The home directory does not exist yet, so resolving has to make the missing parents as well.
    ProgramDirResult r = resolve();
    EXPECT_EQ(r.dir, home() + "/.local/share/trimelan/");
    EXPECT_EQ(r.settingsDir, home() + "/.config/trimelan/");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(modeOf(r.dir), 0700u);
    EXPECT_EQ(modeOf(r.settingsDir), 0700u);

    m_env["XDG_DATA_HOME"] = "relative/data";  // ignored: the variables must be absolute
    m_env["XDG_CONFIG_HOME"] = "relative/config";
    EXPECT_EQ(resolve().dir, r.dir);
    EXPECT_EQ(resolve().settingsDir, r.settingsDir);

    // One value ends in a slash and the other does not; both must give exactly one slash before
    // the program's own directory.
    m_env["XDG_DATA_HOME"] = m_root.dir() + "data/";
    m_env["XDG_CONFIG_HOME"] = m_root.dir() + "config";
    r = resolve(std::nullopt, false);
    EXPECT_EQ(r.dir, m_root.dir() + "data/trimelan/");
    EXPECT_EQ(r.settingsDir, m_root.dir() + "config/trimelan/");
    EXPECT_TRUE(fs::is_directory(r.dir));
    EXPECT_FALSE(fs::exists(r.settingsDir)) << "made although no settings are kept";
}

TEST_F(ProgramDirTest, SettingsOfAnEarlierVersionAreKeptUntilTheNewPlaceHasSome) {
    m_env["XDG_DATA_HOME"] = m_root.dir() + "data";
    m_env["XDG_CONFIG_HOME"] = m_root.dir() + "config";
    fs::create_directories(m_root.path() / "data/trimelan");
    PutBytes(m_root.path() / "data/trimelan/Trimelan.ini", "[ANY]\r\n");

    // Only the data directory holds a settings file, so it serves for both. Once the configuration
    // directory has one too, that one wins although the old file is still there.
    ProgramDirResult r = resolve();
    EXPECT_EQ(r.dir, m_root.dir() + "data/trimelan/");
    EXPECT_EQ(r.settingsDir, r.dir);

    fs::create_directories(m_root.path() / "config/trimelan");
    PutBytes(m_root.path() / "config/trimelan/Trimelan.ini", "[ANY]\r\n");
    r = resolve();
    EXPECT_EQ(r.settingsDir, m_root.dir() + "config/trimelan/");
}

TEST_F(ProgramDirTest, DataDirOptionHoldsBothAndIsMadeAbsolute) {
    // The marker would make this copy portable, but an explicit directory takes precedence over
    // it.
    PutBytes(fs::path(exe()) / "portable", "");
    const std::string wanted = m_root.dir() + "a/b/../c";
    ProgramDirResult r = resolve(wanted);
    EXPECT_EQ(r.dir, m_root.dir() + "a/c/");
    EXPECT_EQ(r.settingsDir, r.dir);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(fs::is_directory(r.dir));

    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process, so it is restored before the check and
    // before the temporary root goes away.
    fs::current_path(m_root.path());
    r = resolve(std::string("rel/"));
    fs::current_path(previous);
    EXPECT_EQ(r.dir, m_root.dir() + "rel/");
}

TEST_F(ProgramDirTest, DirectoryThatCannotBeMadeIsReported) {
    // A plain file stands where a parent directory is needed, hence ENOTDIR. The reported path has
    // no trailing slash.
    PutBytes(m_root.path() / "file", "x");
    ProgramDirResult r = resolve(m_root.dir() + "file/sub");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->path, m_root.dir() + "file/sub");
    EXPECT_EQ(r.error->errorNumber, ENOTDIR);

    // An empty option is an error and does not fall back to the per-user directories as an absent
    // one does.
    r = resolve(std::string());
    EXPECT_TRUE(r.error);

    r = resolve();  // no HOME, no XDG_DATA_HOME
    EXPECT_TRUE(r.error);

    // Here the data directory can be made and the settings directory cannot, so the error must
    // name the latter.
    m_env["XDG_DATA_HOME"] = m_root.dir() + "data";
    m_env["XDG_CONFIG_HOME"] = m_root.dir() + "file";
    r = resolve();
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->path, m_root.dir() + "file/trimelan");
}

// HOMEDIR comes first to catch a match by prefix alone, and the value /a=b:/c shows that only the
// first equals sign separates name from value. The block ends with a null pointer, and a null
// block acts as an empty environment.
TEST(ProgramDirEnvironment, ReadsTheEnvironmentBlockItIsGiven) {
    const char* const block[] = {"HOMEDIR=/wrong", "HOME=/home/clerk", "XDG_DATA_DIRS=/a=b:/c",
                                 "EMPTY=", nullptr};
    const ProgramDirProbe probe = EnvironmentProbe(block);
    EXPECT_EQ(probe.environment("HOME"), "/home/clerk");
    EXPECT_EQ(probe.environment("XDG_DATA_DIRS"), "/a=b:/c");
    EXPECT_EQ(probe.environment("EMPTY"), "");
    EXPECT_EQ(probe.environment("XDG_DATA_HOME"), std::nullopt);
    EXPECT_EQ(EnvironmentProbe(nullptr).environment("HOME"), std::nullopt);
}

TEST_F(ProgramDirTest, ShippedCalendarsComeFromXdgDataDirsAndTheInstallation) {
    // Relative and empty entries are dropped, and the slash after /b is not doubled. The
    // installation's share directory, found beside bin, follows the listed ones.
    m_env["XDG_DATA_DIRS"] = "/a:relative::/b/";
    const ShippedDirs dirs = ShippedCalendarDirs("/opt/t/bin", probe());
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], "/a/trimelan/calendars/ru/");
    EXPECT_EQ(dirs[1], "/b/trimelan/calendars/ru/");
    EXPECT_EQ(dirs[2], "/opt/t/share/trimelan/calendars/ru/");
    for (const std::string& dir : dirs)
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), dir), 1) << dir;

    m_env.erase("XDG_DATA_DIRS");
    const ShippedDirs defaults = ShippedCalendarDirs("/opt/t/bin", probe());
    ASSERT_GE(defaults.size(), 2u);
    EXPECT_EQ(defaults[0], "/usr/local/share/trimelan/calendars/ru/");
    EXPECT_EQ(defaults[1], "/usr/share/trimelan/calendars/ru/");
}

TEST_F(ProgramDirTest, ABuildTreeFindsTheShippedCalendarsOfItsSources) {
    // On Linux this link names the running test program, which lies in the build tree.
    const std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    const ShippedDirs dirs = ShippedCalendarDirs(self, probe());
    ASSERT_FALSE(dirs.empty());
    EXPECT_TRUE(fs::is_regular_file(dirs[0] + "YE2024.cnv")) << dirs[0];
    EXPECT_NE(ShippedCalendarDirs("/opt/t/bin", probe())[0], dirs[0]);
}
