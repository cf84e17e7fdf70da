/*
 * Turns the window's remembered state into text values of one settings section and back. Loading
 * starts from the defaults and replaces them with what it can read, so a failed read yields a
 * usable result instead of an error. Saving goes through a locked edit of the same file and hands
 * back the error, if there is one. Both directions share the key constants and the table of kind
 * names, so a change to either affects how existing files are read.
 */
#include "ui/window_settings.h"

#include "calculator/ini_file.h"
#include "calculator/settings.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <algorithm>
#include <array>

namespace trimelan {

namespace {

constexpr std::string_view kLeftKey = "Left";
constexpr std::string_view kTopKey = "Top";
constexpr std::string_view kWidthKey = "Width";
constexpr std::string_view kHeightKey = "Height";
constexpr std::string_view kMaximizedKey = "Maximized";
constexpr std::string_view kPageKey = "Page";
constexpr std::string_view kLastFolderKey = "LastFolder";
constexpr std::string_view kRecentKey = "Recent";

struct KindName {
    RecentKind kind;
    std::string_view name;
};
// Searched by name when loading and by kind when saving. A new kind needs a row here, or its
// entries are saved as empty slots.
constexpr std::array<KindName, 3> KindNames = {{{RecentKind::Batch, "batch"},
                                                {RecentKind::Sheet, "sheet"},
                                                {RecentKind::Protocol, "protocol"}}};

// A missing key gives nullopt rather than 0, which lets the caller tell an absent coordinate from
// a real zero.
std::optional<int> readInteger(const IniLines& ini, std::string_view key) {
    const std::optional<std::string> text = ini.ReadString(WindowSettingsSection, key);
    if (!text)
        return std::nullopt;
    return ReadProfileInteger(*text);
}

// Slots are numbered from one in the file: index 0 becomes "Recent1" and index 7 "Recent8".
std::string recentKey(std::size_t index) {
    return std::string(kRecentKey) + std::to_string(index + 1);
}

// "kind:path"; nullopt for a value of no known kind.
std::optional<RecentFile> readRecent(const std::string& value) {
    // Only the first colon separates, so a path may contain more: "batch:/a:b" gives the path
    // "/a:b".
    const std::size_t colon = value.find(':');
    // An empty slot left by a save has no colon and ends here.
    if (colon == std::string::npos || colon + 1 == value.size())
        return std::nullopt;
    const std::string_view name = std::string_view(value).substr(0, colon);
    for (const KindName& kind : KindNames)
        if (kind.name == name)
            return RecentFile{kind.kind, value.substr(colon + 1)};
    return std::nullopt;
}

// The path is not checked here; that relies on AddRecentFile having refused paths that do not fit
// on a line.
std::string recentValue(const RecentFile& file) {
    for (const KindName& kind : KindNames)
        if (kind.kind == file.kind)
            return std::string(kind.name) + ':' + file.path;
    return {};
}

bool fitsOnALine(const std::string& path) {
    if (path.empty() || path.front() == ' ' || path.back() == ' ' || path.front() == '\t' ||
        path.back() == '\t')
        return false;
    // The cast matters where char is signed: the UTF-8 byte 0xD0 would be -48, count as below 0x20
    // and rule out Cyrillic paths.
    return std::none_of(path.begin(), path.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

WindowSettings LoadWindowSettings(const std::string& settingsDir) {
    WindowSettings settings;
    const ReadResult file = ReadTextLines(SettingsPath(settingsDir), SizeLimit::SmallFile);
    if (file.status != ReadStatus::Ok)
        return settings;
    const IniLines ini(file.lines);
    const std::optional<int> left = readInteger(ini, kLeftKey);
    const std::optional<int> top = readInteger(ini, kTopKey);
    const std::optional<int> width = readInteger(ini, kWidthKey);
    const std::optional<int> height = readInteger(ini, kHeightKey);
    // The four numbers count only together; left and top may be negative.
    if (left && top && width && height && *width > 0 && *height > 0)
        settings.geometry = WindowGeometry{*left, *top, *width, *height};
    settings.maximized = readInteger(ini, kMaximizedKey).value_or(0) != 0;
    // Only negative pages are corrected; the upper bound is left to the caller, as the number of
    // pages is not known here.
    settings.page = std::max(0, readInteger(ini, kPageKey).value_or(0));
    settings.lastFolder = ini.ReadString(WindowSettingsSection, kLastFolderKey).value_or("");
    for (std::size_t index = 0; index < RecentFileLimit; ++index) {
        const std::optional<std::string> value =
            ini.ReadString(WindowSettingsSection, recentKey(index));
        if (!value)
            continue;
        // Unreadable slots and repeats are skipped, so the list closes up and the earlier, newer
        // entry keeps its place.
        if (const std::optional<RecentFile> recent = readRecent(*value))
            if (std::find(settings.recent.begin(), settings.recent.end(), *recent) ==
                settings.recent.end())
                settings.recent.push_back(*recent);
    }
    return settings;
}

std::optional<FileError> SaveWindowSettings(const std::string& settingsDir,
                                            const WindowSettings& settings) {
    return EditFileLocked(SettingsPath(settingsDir),
                          [&](Lines& lines) {
                              IniLines ini(lines);
                              const auto write = [&](std::string_view key, const std::string& v) {
                                  ini.WriteString(WindowSettingsSection, key, v);
                              };
                              // Without a geometry the four values already in the file stay as
                              // they are.
                              if (settings.geometry) {
                                  write(kLeftKey, std::to_string(settings.geometry->left));
                                  write(kTopKey, std::to_string(settings.geometry->top));
                                  write(kWidthKey, std::to_string(settings.geometry->width));
                                  write(kHeightKey, std::to_string(settings.geometry->height));
                              }
                              write(kMaximizedKey, settings.maximized ? "1" : "0");
                              write(kPageKey, std::to_string(settings.page));
                              write(kLastFolderKey, fitsOnALine(settings.lastFolder)
                                                        ? settings.lastFolder
                                                        : std::string());
                              // Every slot is written, so that a shorter list leaves no old
                              // name behind.
                              for (std::size_t index = 0; index < RecentFileLimit; ++index)
                                  write(recentKey(index), index < settings.recent.size()
                                                              ? recentValue(settings.recent[index])
                                                              : std::string());
                              // False reports that nothing changed, true that the new lines are to
                              // be kept.
                              if (ini.lines() == lines)
                                  return false;
                              lines = ini.lines();
                              return true;
                          })
        .error;
}

void AddRecentFile(std::vector<RecentFile>& recent, const RecentFile& file) {
    if (!fitsOnALine(file.path))
        return;
    // Equality covers kind and path, so one path may stand under two kinds. The file passed in
    // must not be an element of this list, because erasing shifts the elements before the
    // insertion copies it.
    std::erase(recent, file);
    recent.insert(recent.begin(), file);
    if (recent.size() > RecentFileLimit)
        recent.resize(RecentFileLimit);
}

}  // namespace trimelan
