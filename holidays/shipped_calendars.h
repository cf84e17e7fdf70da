// The official calendars that come with the program: one year file per year, "YE<year>.cnv",
// in folders the caller names (the core never looks at the environment itself). The first
// folder that has a year's file gives it. And where a year's holidays come from: the data
// folder's file, which always wins, the shipped calendar, or nowhere.
#pragma once

#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trimelan {

// The shipped folders in the order they are looked in, each ending in "/".
using ShippedDirs = std::vector<std::string>;

// The name of a shipped year file, whatever extension the data folder's files have.
std::string ShippedYearFileName(std::uint16_t year);

// The year's file from the first folder that has one: Missing when none has it, Failed (with
// the error naming that file) when the first one found cannot be read.
ReadResult ReadShippedYear(const ShippedDirs& dirs, std::uint16_t year);

enum class YearSourceKind { DataFile, Shipped, None };

struct YearSource {
    YearSourceKind kind = YearSourceKind::None;
    std::optional<CalDate> issued;   // the date of the calendar the file was imported from
    std::optional<FileError> error;  // a file that exists but could not be read
};

// Where the holidays of `year` come from when its data-folder file is `yearFilePath`.
YearSource FindYearSource(const std::string& yearFilePath, const ShippedDirs& dirs,
                          std::uint16_t year);

}  // namespace trimelan
