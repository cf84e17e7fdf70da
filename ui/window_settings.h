// What the window remembers of itself from one run to the next, in the settings file beside the
// calculator's choices but in a section of its own, "Window": where it stood and how large it was,
// whether it was maximised, the page last shown, the files last opened (batches, sheets,
// protocols; newest first) and the folder the last file dialog was in.
//
// Plain C++ over the settings file's lines: the reading rules are the profile rules of the
// calculator's settings, and a save is a read-modify-write under the folder's lock that changes
// only this section's values, so every other line of the file keeps its bytes.
#pragma once

#include "toolkit/file_lines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

inline constexpr std::string_view WindowSettingsSection = "Window";
inline constexpr std::size_t RecentFileLimit = 8;

struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

enum class RecentKind { Batch, Sheet, Protocol };

struct RecentFile {
    RecentKind kind = RecentKind::Batch;
    std::string path;  // native path bytes
    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

struct WindowSettings {
    std::optional<WindowGeometry> geometry;  // nullopt: the window's own size, centred
    bool maximized = false;
    int page = 0;
    std::vector<RecentFile> recent;  // newest first, at most RecentFileLimit
    std::string lastFolder;          // empty: the working folder
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The defaults when the file, the section or a value is missing or unreadable; a geometry
// without a positive width and height is none.
WindowSettings LoadWindowSettings(const std::string& settingsDir);
// Writes the section (created when missing); a file that exists but cannot be read is not
// overwritten and its read error is returned.
std::optional<FileError> SaveWindowSettings(const std::string& settingsDir,
                                            const WindowSettings& settings);

// Puts a file first in the list, once, and cuts the list to RecentFileLimit. A path that a
// settings line cannot carry whole (a control character, blanks at either end) or an empty one
// is not remembered.
void AddRecentFile(std::vector<RecentFile>& recent, const RecentFile& file);

}  // namespace trimelan
