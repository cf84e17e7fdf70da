// Where the program keeps its settings file and its yearly holiday files.
//
// - A portable copy keeps both in the directory of the program file: one that already holds
//   Trimelan.ini or a YE*.cnv file, or a file named "portable". A writable program directory
//   alone is never enough, so an installed program writes nothing beside its binaries.
// - Otherwise the settings are in $XDG_CONFIG_HOME/trimelan (by default ~/.config/trimelan) and
//   the year files in $XDG_DATA_HOME/trimelan (by default ~/.local/share/trimelan), each created
//   with mode 0700 when needed. A per-user folder of earlier versions, which kept Trimelan.ini
//   beside the year files in $XDG_DATA_HOME/trimelan, keeps its settings there for as long as
//   the new place has none.
// - A --data-dir option puts both in its directory, created when missing.
//
// The core reads no environment variable itself: the program hands over its environment.
#pragma once

#include "holidays/shipped_calendars.h"
#include "toolkit/file_lines.h"

#include <functional>
#include <optional>
#include <string>

namespace trimelan {

// Both directories are absolute and end with "/"; error is set when a chosen directory could not
// be created or used (the directories then still name the choice, so the caller can report it
// and run on without saving).
struct ProgramDirResult {
    std::string dir;          // the yearly holiday files
    std::string settingsDir;  // Trimelan.ini
    std::optional<FileError> error;
};

// The environment variables the rules read, as the program was started with them.
struct ProgramDirProbe {
    std::function<std::optional<std::string>(const char* name)> environment;
};
// The probe over an environment block such as `environ` (NAME=value strings, null-terminated).
ProgramDirProbe EnvironmentProbe(const char* const* environment);

// Whether the program directory is a portable copy's (see above).
bool IsPortableProgramDir(const std::string& executableDir);

// The directories for the program. The settings directory is created only when the caller keeps
// settings (the command-line tool does not); neither is created for a caller that only reads
// (`createsFolders` false): a folder that is not there holds no file, which is no error, but one
// that is there and no folder is.
ProgramDirResult ResolveProgramDir(const std::string& executableDir,
                                   const std::optional<std::string>& dataDirOption,
                                   const ProgramDirProbe& probe, bool keepsSettings,
                                   bool createsFolders = true);

// The folders of the calendars shipped with the program, in the order they are looked in: the
// source tree's data/calendars/ru/ when the program runs from its build tree; then
// trimelan/calendars/ru/ under every absolute folder of $XDG_DATA_DIRS (by default
// /usr/local/share and /usr/share); then under the installation's data directory, both as seen
// from the program file (a relocated installation) and as it was configured. Each ends in "/";
// none comes twice.
ShippedDirs ShippedCalendarDirs(const std::string& executableDir, const ProgramDirProbe& probe);

}  // namespace trimelan
