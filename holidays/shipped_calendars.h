// The official calendars that come with the program: one year file per year, "YE<year>.cnv",
// in folders the caller names (the core never looks at the environment itself). The first
// folder that has a year's file gives it.
#pragma once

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

}  // namespace trimelan
