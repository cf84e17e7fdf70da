/*
 * Turns the program's location, a command-line choice and the environment into the folders the
 * program works with. Candidate paths are made absolute, then either created or only checked, and
 * a file error travels back as an errno beside the chosen paths. Environment values come through
 * the probe alone, which holds its own copy of the variables. The list of shipped calendar folders
 * is built apart from this and does not check that its folders exist.
 */
#include "calculator/program_dir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace trimelan {

namespace {

namespace fs = std::filesystem;

bool isDirectory(const std::string& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for every directory it creates; an errno or 0.
int makeDirectories(const std::string& dir) {
    if (isDirectory(dir))
        return 0;
    const fs::path path(dir);
    // Parents are made first, since mkdir creates one level only. The recursion ends at an
    // existing directory, at an empty parent (a bare relative name) or at the root, whose parent
    // is itself.
    const fs::path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (const int error = makeDirectories(parent.string()))
            return error;
    }
    // Another process may make the directory between the check above and this call, so EEXIST with
    // a directory in place counts as success.
    if (::mkdir(dir.c_str(), 0700) == 0 || (errno == EEXIST && isDirectory(dir)))
        return 0;
    // mkdir reports a plain file in the way as EEXIST; ENOTDIR names the real obstacle.
    return errno == EEXIST ? ENOTDIR : errno;
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/')
        dir.push_back('/');
    return dir;
}

// The directory as an absolute path without a trailing "/" (except the root itself).
std::string absoluteDir(const std::string& dir) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(dir), ec);
    if (ec)
        path = fs::path(dir);
    // Normalizing works on the text alone and follows no links: "/a/b/../c/" becomes "/a/c/", and
    // the loop then leaves "/a/c". The size check keeps "/" from becoming empty.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The two directories with their trailing "/", created when missing (the settings directory only
// when asked); the first that cannot be made is the error.
ProgramDirResult made(const std::string& dataDir, const std::string& settingsDir,
                      bool makeSettings) {
    // The paths are filled in before anything is created, so a failure still reports the folders
    // that were chosen.
    ProgramDirResult result{withSlash(dataDir), withSlash(settingsDir), std::nullopt};
    if (const int error = makeDirectories(dataDir))
        result.error = FileError{dataDir, error};
    else if (makeSettings && settingsDir != dataDir)
        if (const int settingsError = makeDirectories(settingsDir))
            result.error = FileError{settingsDir, settingsError};
    return result;
}

// The folders of a caller that only reads: nothing is made. Only a folder that is not there at
// all (ENOENT) is taken as one without files.
ProgramDirResult found(const std::string& dataDir, const std::string& settingsDir) {
    ProgramDirResult result{withSlash(dataDir), withSlash(settingsDir), std::nullopt};
    struct stat st {};
    if (::stat(dataDir.c_str(), &st) != 0) {
        if (errno != ENOENT)
            result.error = FileError{dataDir, errno};
    } else if (!S_ISDIR(st.st_mode)) {
        // stat succeeded here and set no errno, so the error code has to be supplied.
        result.error = FileError{dataDir, ENOTDIR};
    }
    return result;
}

// An absolute directory from an environment variable (relative ones are to be ignored), else
// $HOME with `fallback` below it; nullopt when neither is known.
std::optional<std::string> baseDirectory(const ProgramDirProbe& probe, const char* variable,
                                         const char* fallback) {
    // An unset, empty or relative value falls through to HOME. With HOME "/home/u" and the
    // fallback ".config" the result is "/home/u/.config".
    if (const std::optional<std::string> xdg = probe.environment(variable);
        xdg && !xdg->empty() && xdg->front() == '/')
        return absoluteDir(*xdg);
    if (const std::optional<std::string> home = probe.environment("HOME"); home && !home->empty())
        return absoluteDir(withSlash(*home) + fallback);
    return std::nullopt;
}

// lstat does not follow links, so a link whose target is gone still counts as present, as does an
// entry of any kind. A failed lookup counts as absent, whatever the reason.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// "YE" + digits + ".cnv", the name of a year file.
bool isYearFileName(const std::string& name) {
    constexpr std::string_view prefix = "YE";
    constexpr std::string_view suffix = ".cnv";
    // The "<=" demands at least one digit: "YE.cnv" has 6 characters, the length of prefix and
    // suffix together, and is refused, while "YE5.cnv" passes. Case matters, and the number of
    // digits has no upper limit.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

// The strings are copied into the returned function, so the probe does not depend on the block
// afterwards. A null block gives a probe that knows no variables.
ProgramDirProbe EnvironmentProbe(const char* const* environment) {
    std::vector<std::string> entries;
    for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return ProgramDirProbe{
        [entries = std::move(entries)](const char* name) -> std::optional<std::string> {
            // With the "=" in the key, a lookup of "HOME" cannot match "HOMEDIR=...". The first
            // matching entry wins, and "HOME=" gives an empty string, not nullopt, so callers test
            // for both.
            const std::string key = std::string(name) + "=";
            for (const std::string& entry : entries) {
                if (entry.starts_with(key))
                    return entry.substr(key.size());
            }
            return std::nullopt;
        },
    };
}

bool IsPortableProgramDir(const std::string& executableDir) {
    if (executableDir.empty())
        return false;
    const std::string dir = withSlash(executableDir);
    // The two fixed names are tried before the directory is scanned for a year file.
    if (exists(dir + "portable") || exists(dir + "Trimelan.ini"))
        return true;
    std::error_code ec;
    // The error_code forms keep an unreadable directory from throwing; the scan stops and the
    // answer is false.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (isYearFileName(it->path().filename().string()))
            return true;
    }
    return false;
}

ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption,
                                   const ProgramDirProbe& probe, bool keepsSettings,
                                   bool createsFolders) {
    if (dataDirOption) {
        // An empty option is an error of its own and does not fall back to the other rules, which
        // would put files where the user did not ask.
        if (dataDirOption->empty())
            return ProgramDirResult{"", "", FileError{"", ENOENT}};
        const std::string dir = absoluteDir(*dataDirOption);
        return createsFolders ? made(dir, dir, true) : found(dir, dir);
    }
    // Reached only without the option. The folder is not created, since the test has just found a
    // marker in it.
    if (IsPortableProgramDir(executableDir)) {
        const std::string dir = withSlash(absoluteDir(executableDir));
        return ProgramDirResult{dir, dir, std::nullopt};
    }
    const std::optional<std::string> dataHome =
        baseDirectory(probe, "XDG_DATA_HOME", ".local/share");
    const std::optional<std::string> configHome =
        baseDirectory(probe, "XDG_CONFIG_HOME", ".config");
    // Both bases are needed. With XDG_DATA_HOME set but neither XDG_CONFIG_HOME nor HOME, this
    // branch is still taken.
    if (!dataHome || !configHome) {
        // Without a home there is no per-user place; the caller reports this and saves nothing.
        const std::string dir = withSlash(absoluteDir(executableDir));
        return ProgramDirResult{dir, dir, FileError{"$HOME/.local/share/trimelan", ENOENT}};
    }
    const std::string dataDir = withSlash(*dataHome) + "trimelan";
    std::string settingsDir = withSlash(*configHome) + "trimelan";
    // Settings of an earlier version, kept beside the year files, until the new place has some.
    if (!exists(withSlash(settingsDir) + "Trimelan.ini") &&
        exists(withSlash(dataDir) + "Trimelan.ini"))
        settingsDir = dataDir;
    if (!createsFolders)
        return found(dataDir, settingsDir);
    // When the settings stay in the data folder the two paths are equal, and only one folder is
    // made whatever keepsSettings says.
    return made(dataDir, settingsDir, keepsSettings);
}

ShippedDirs ShippedCalendarDirs(const std::string& executableDir, const ProgramDirProbe& probe) {
    const std::string below = "trimelan/calendars/ru";
    ShippedDirs dirs;
    const auto add = [&dirs](const std::string& dir) {
        // Normalizing before the comparison makes "/usr/share" and "/usr/share/" one entry; the
        // first occurrence keeps its place in the search order.
        const std::string normal = withSlash(fs::path(dir).lexically_normal().string());
        if (std::find(dirs.begin(), dirs.end(), normal) == dirs.end())
            dirs.push_back(normal);
    };
    const std::string exe = executableDir.empty() ? "" : withSlash(absoluteDir(executableDir));
    const std::string buildTree = TRIMELAN_BUILD_TREE;
    // This goes in first, so a program run from the build tree finds the source calendars ahead of
    // installed ones.
    if (!exe.empty() && exe.compare(0, buildTree.size(), buildTree) == 0)
        add(TRIMELAN_SOURCE_CALENDARS);

    std::string dataDirs = probe.environment("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share/:/usr/share/";
    std::size_t begin = 0;
    // A missing ":" is capped to the string's size, so the last piece is taken too. For "/a:/b"
    // the pieces start at 0 and 3, then begin is 6, past the size of 5, and the loop ends. Empty
    // pieces are skipped below.
    while (begin <= dataDirs.size()) {
        const std::size_t end = std::min(dataDirs.find(':', begin), dataDirs.size());
        const std::string dir = dataDirs.substr(begin, end - begin);
        if (!dir.empty() && dir.front() == '/')
            add(withSlash(dir) + below);
        begin = end + 1;
    }
    if (!exe.empty())
        add(exe + "../" TRIMELAN_INSTALL_DATADIR "/" + below);
    add(TRIMELAN_INSTALL_FULL_DATADIR "/" + below);
    return dirs;
}

}  // namespace trimelan
