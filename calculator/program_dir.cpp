#include "calculator/program_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    const fs::path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (const int error = makeDirectories(parent.string()))
            return error;
    }
    if (::mkdir(dir.c_str(), 0700) == 0 || (errno == EEXIST && isDirectory(dir)))
        return 0;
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
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

ProgramDirResult useDirectory(const std::string& dir) {
    const std::string absolute = absoluteDir(dir);
    ProgramDirResult result{withSlash(absolute), std::nullopt};
    if (const int error = makeDirectories(absolute))
        result.error = FileError{absolute, error};
    return result;
}

// $XDG_DATA_HOME when it is an absolute path (relative ones are to be ignored), else
// $HOME/.local/share; nullopt when neither is known.
std::optional<std::string> userDataHome(const ProgramDirProbe& probe) {
    if (const std::optional<std::string> xdg = probe.environment("XDG_DATA_HOME");
        xdg && !xdg->empty() && xdg->front() == '/')
        return *xdg;
    if (const std::optional<std::string> home = probe.environment("HOME"); home && !home->empty())
        return withSlash(*home) + ".local/share";
    return std::nullopt;
}

}  // namespace

ProgramDirProbe SystemProgramDirProbe() {
    return ProgramDirProbe{
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr)
                return std::nullopt;
            return std::string(value);
        },
        [](const std::string& dir) {
            return isDirectory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
        },
    };
}

ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption,
                                   const ProgramDirProbe& probe) {
    if (dataDirOption) {
        if (dataDirOption->empty())
            return ProgramDirResult{"", FileError{"", ENOENT}};
        return useDirectory(*dataDirOption);
    }
    if (!executableDir.empty() && probe.isWritableDirectory(executableDir))
        return ProgramDirResult{withSlash(absoluteDir(executableDir)), std::nullopt};
    const std::optional<std::string> dataHome = userDataHome(probe);
    if (!dataHome)
        return ProgramDirResult{withSlash(absoluteDir(executableDir)),
                                FileError{"$HOME/.local/share/trimelan", ENOENT}};
    return useDirectory(withSlash(*dataHome) + "trimelan");
}

ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption) {
    return ResolveProgramDir(executableDir, dataDirOption, SystemProgramDirProbe());
}

ShippedDirs ShippedCalendarDirs(const std::string& executableDir, const ProgramDirProbe& probe) {
    const std::string below = "trimelan/calendars/ru";
    ShippedDirs dirs;
    const auto add = [&dirs](const std::string& dir) {
        const std::string normal = withSlash(fs::path(dir).lexically_normal().string());
        if (std::find(dirs.begin(), dirs.end(), normal) == dirs.end())
            dirs.push_back(normal);
    };
    const std::string exe = executableDir.empty() ? "" : withSlash(absoluteDir(executableDir));
    const std::string buildTree = TRIMELAN_BUILD_TREE;
    if (!exe.empty() && exe.compare(0, buildTree.size(), buildTree) == 0)
        add(TRIMELAN_SOURCE_CALENDARS);

    std::string dataDirs = probe.environment("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share/:/usr/share/";
    std::size_t begin = 0;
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

ShippedDirs ShippedCalendarDirs(const std::string& executableDir) {
    return ShippedCalendarDirs(executableDir, SystemProgramDirProbe());
}

}  // namespace trimelan
