// The "year" command of trimelan-cli: the production calendar of a year, month by month.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command YearCommand();

}  // namespace trimelan::cli
