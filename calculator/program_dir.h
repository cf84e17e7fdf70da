// Where the program keeps its settings and yearly holiday files (ProgramDir).
//
// The directory of the program file when the program may write there (a portable copy, a build
// tree); otherwise the per-user data directory $XDG_DATA_HOME/trimelan, by default
// ~/.local/share/trimelan, created (mode 0700) when needed. A --data-dir option overrides both;
// that directory is created when missing too. The answer is an absolute path ending in "/".
#pragma once

#include "holidays/shipped_calendars.h"
#include "toolkit/file_io.h"

#include <functional>
#include <optional>
#include <string>

namespace trimelan {

// dir ends with "/"; error is set when the chosen directory could not be created or used (dir
// then still names it, so the caller can report it and run on without saving).
struct ProgramDirResult {
    std::string dir;
    std::optional<FileError> error;
};

// What the rule asks of the system, replaceable in tests.
struct ProgramDirProbe {
    std::function<std::optional<std::string>(const char* name)> environment;
    std::function<bool(const std::string& dir)> isWritableDirectory;
};
// getenv and access(W_OK | X_OK) on an existing directory.
ProgramDirProbe SystemProgramDirProbe();

ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption,
                                   const ProgramDirProbe& probe);
// The same with the system's environment.
ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption);

// The folders of the calendars shipped with the program, in the order they are looked in: the
// source tree's data/calendars/ru/ when the program runs from its build tree; then
// trimelan/calendars/ru/ under every absolute folder of $XDG_DATA_DIRS (by default
// /usr/local/share and /usr/share); then under the installation's data directory, both as seen
// from the program file (a relocated installation) and as it was configured. Each ends in "/";
// none comes twice.
ShippedDirs ShippedCalendarDirs(const std::string& executableDir, const ProgramDirProbe& probe);
ShippedDirs ShippedCalendarDirs(const std::string& executableDir);

}  // namespace trimelan
