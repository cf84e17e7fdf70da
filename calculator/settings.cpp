/*
 * Loads and saves the calculation page's three choices through a line-preserving INI layer.
 * Loading replaces whatever is absent or unreadable with defaults and forces the indexes into
 * range. Saving edits a copy of the lines inside a locked file edit and hands it back only if
 * something changed. Both directions share the key names and the section, so a renamed key would
 * lose the values already stored.
 */
#include "calculator/settings.h"

#include "calculator/calculation.h"
#include "calculator/count_rule.h"
#include "calculator/ini_file.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <algorithm>

namespace trimelan {

namespace {

constexpr std::string_view kModeKey = "Mode";
constexpr std::string_view kConditionKey = "Condition";
constexpr std::string_view kWithoutHolidayKey = "WithoutHoliday";
// The counts set the upper bounds for clamping and come from the modes and the rules' table, so
// the ranges follow when those grow.
constexpr int kModeItems = CalcModeCount;
constexpr int kConditionItems = static_cast<int>(CountRules.size());

// A missing key and text that is no integer both give nullopt; the caller supplies the default for
// its key.
std::optional<std::int32_t> readInteger(const IniLines& ini, std::string_view key) {
    const std::optional<std::string> text = ini.ReadString(SettingsSection, key);
    if (!text)
        return std::nullopt;
    return ReadProfileInteger(*text);
}

}  // namespace

std::string SettingsPath(const std::string& programDir) {
    return programDir + std::string(SettingsFileName);
}

int ClampRadioIndex(int index, int itemCount) {
    // With 4 items, 9 becomes 3 and -7 becomes -1. itemCount must not be negative, as std::clamp
    // needs its lower bound not above the upper; 0 items gives -1.
    return std::clamp(index, -1, itemCount - 1);
}

Settings LoadSettings(const std::string& programDir) {
    Settings settings;
    const ReadResult file = ReadTextLines(SettingsPath(programDir), SizeLimit::SmallFile);
    if (file.status != ReadStatus::Ok)
        return settings;
    const IniLines ini(file.lines);
    // The default stands in before clamping: with three modes a stored 7 gives 2, while "abc"
    // gives 0.
    settings.Mode = ClampRadioIndex(readInteger(ini, kModeKey).value_or(0), kModeItems);
    settings.Condition =
        ClampRadioIndex(readInteger(ini, kConditionKey).value_or(1), kConditionItems);
    // Any number but 0 switches this on, -1 included; unreadable text does too, through the
    // default of 1.
    settings.WithoutHoliday = readInteger(ini, kWithoutHolidayKey).value_or(1) != 0;
    return settings;
}

std::optional<FileError> SaveSettings(const std::string& programDir, const Settings& settings) {
    // Under the folder's lock, on the file as it is now: only the three values change.
    return EditFileLocked(SettingsPath(programDir),
                          [&](Lines& lines) {
                              // The edits go to a copy, so the original lines remain for the
                              // comparison below. The numbers are written as they are; clamping
                              // happens on loading.
                              IniLines ini(lines);
                              ini.WriteString(SettingsSection, kModeKey,
                                              std::to_string(settings.Mode));
                              ini.WriteString(SettingsSection, kConditionKey,
                                              std::to_string(settings.Condition));
                              ini.WriteString(SettingsSection, kWithoutHolidayKey,
                                              settings.WithoutHoliday ? "1" : "0");
                              if (ini.lines() == lines)
                                  return false;
                              lines = ini.lines();
                              return true;
                          })
        .error;
}

std::string SettingsWriteErrorText(const FileError& error) {
    return "Unable to write to " + error.path;
}

}  // namespace trimelan
