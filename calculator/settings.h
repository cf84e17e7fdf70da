// The settings file "Trimelan.ini" in the program's directory: the Calculations page's mode,
// counting rule and holiday switch from one run to the next, in section "ANY" under the keys
// "Mode", "Condition" and "WithoutHoliday". Nothing else is stored.
//
// Reading follows the profile rules: names match without regard to case, values are trimmed of
// blanks, integers are decimal or hexadecimal after "$", "x" or "0x", and a missing or unreadable
// value gives the default. Out-of-range numbers are clamped as a radio group clamps its index.
// Writing changes only the three values; every other line of the file keeps its bytes.
#pragma once

#include "toolkit/file_lines.h"

#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

// Mode is the index of a CalcMode (-1..2), Condition of a CountRule (-1..3, the rules' table in
// count_rule.h); -1 means nothing selected.
struct Settings {
    int Mode = 0;
    int Condition = 1;
    bool WithoutHoliday = true;
    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr std::string_view SettingsFileName = "Trimelan.ini";
inline constexpr std::string_view SettingsSection = "ANY";

// programDir ends with "/" (or is empty for the working directory).
std::string SettingsPath(const std::string& programDir);
// The defaults when the file is missing or cannot be read.
Settings LoadSettings(const std::string& programDir);
// Creates the file and the section when missing. A read-modify-write under the data folder's
// lock (file_lock.h): the file is read as it is now and only the three values change, so a line
// another program saved meanwhile stays; a file that already holds these values is not written.
// A file that exists but cannot be read is not overwritten (its other lines would be lost): its
// read error is returned.
std::optional<FileError> SaveSettings(const std::string& programDir, const Settings& settings);
// The message the window shows when the settings could not be written: "Unable to write to "
// followed by the file's full path (native path bytes).
std::string SettingsWriteErrorText(const FileError& error);

// A radio group's rule for selecting item `index` of `itemCount`: below -1 selects nothing (-1),
// beyond the last item the last one.
int ClampRadioIndex(int index, int itemCount);

}  // namespace trimelan
