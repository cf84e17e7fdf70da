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
    ProgramDirProbe probe(bool exeWritable) {
        return ProgramDirProbe{
            [this](const char* name) -> std::optional<std::string> {
                const auto it = m_env.find(name);
                if (it == m_env.end())
                    return std::nullopt;
                return it->second;
            },
            [exeWritable](const std::string&) { return exeWritable; },
        };
    }
    std::string exe() const { return (m_root.path() / "bin").string(); }

    TempDir m_root;
    std::map<std::string, std::string> m_env;
};

mode_t modeOf(const std::string& dir) {
    struct stat st {};
    stat(dir.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST_F(ProgramDirTest, WritableProgramDirectoryIsUsedAsItIs) {
    const ProgramDirResult r = ResolveProgramDir(exe(), std::nullopt, probe(true));
    EXPECT_EQ(r.dir, exe() + "/");
    EXPECT_FALSE(r.error);
}

TEST_F(ProgramDirTest, OtherwiseTheUserDataDirectoryIsCreated) {
    const std::string home = m_root.dir() + "home";
    m_env["HOME"] = home;
    ProgramDirResult r = ResolveProgramDir(exe(), std::nullopt, probe(false));
    EXPECT_EQ(r.dir, home + "/.local/share/trimelan/");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(fs::is_directory(r.dir));
    EXPECT_EQ(modeOf(r.dir), 0700u);

    m_env["XDG_DATA_HOME"] = "relative/data";  // ignored: the variable must be absolute
    EXPECT_EQ(ResolveProgramDir(exe(), std::nullopt, probe(false)).dir, r.dir);

    m_env["XDG_DATA_HOME"] = m_root.dir() + "xdg/";
    r = ResolveProgramDir(exe(), std::nullopt, probe(false));
    EXPECT_EQ(r.dir, m_root.dir() + "xdg/trimelan/");
    EXPECT_TRUE(fs::is_directory(r.dir));
}

TEST_F(ProgramDirTest, DataDirOptionOverridesAndIsMadeAbsolute) {
    const std::string wanted = m_root.dir() + "a/b/../c";
    ProgramDirResult r = ResolveProgramDir(exe(), wanted, probe(true));
    EXPECT_EQ(r.dir, m_root.dir() + "a/c/");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(fs::is_directory(r.dir));

    const fs::path previous = fs::current_path();
    fs::current_path(m_root.path());
    r = ResolveProgramDir(exe(), std::string("rel/"), probe(true));
    fs::current_path(previous);
    EXPECT_EQ(r.dir, m_root.dir() + "rel/");
}

TEST_F(ProgramDirTest, DirectoryThatCannotBeMadeIsReported) {
    writeBytes(m_root.path() / "file", "x");
    ProgramDirResult r = ResolveProgramDir(exe(), m_root.dir() + "file/sub", probe(true));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->path, m_root.dir() + "file/sub");
    EXPECT_EQ(r.error->errorNumber, ENOTDIR);

    r = ResolveProgramDir(exe(), std::string(), probe(true));
    EXPECT_TRUE(r.error);

    r = ResolveProgramDir(exe(), std::nullopt, probe(false));  // no HOME, no XDG_DATA_HOME
    EXPECT_TRUE(r.error);
}

TEST_F(ProgramDirTest, ShippedCalendarsComeFromXdgDataDirsAndTheInstallation) {
    m_env["XDG_DATA_DIRS"] = "/a:relative::/b/";
    const ShippedDirs dirs = ShippedCalendarDirs("/opt/t/bin", probe(false));
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], "/a/trimelan/calendars/ru/");
    EXPECT_EQ(dirs[1], "/b/trimelan/calendars/ru/");
    EXPECT_EQ(dirs[2], "/opt/t/share/trimelan/calendars/ru/");
    for (const std::string& dir : dirs)
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), dir), 1) << dir;

    m_env.erase("XDG_DATA_DIRS");
    const ShippedDirs defaults = ShippedCalendarDirs("/opt/t/bin", probe(false));
    ASSERT_GE(defaults.size(), 2u);
    EXPECT_EQ(defaults[0], "/usr/local/share/trimelan/calendars/ru/");
    EXPECT_EQ(defaults[1], "/usr/share/trimelan/calendars/ru/");
}

TEST_F(ProgramDirTest, ABuildTreeFindsTheShippedCalendarsOfItsSources) {
    const std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    const ShippedDirs dirs = ShippedCalendarDirs(self, probe(false));
    ASSERT_FALSE(dirs.empty());
    EXPECT_TRUE(fs::is_regular_file(dirs[0] + "YE2024.cnv")) << dirs[0];
    EXPECT_NE(ShippedCalendarDirs("/opt/t/bin", probe(false))[0], dirs[0]);
}
