// The "holiday" command of trimelan-cli: marks or unmarks one day in its year's holiday file.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command HolidayCommand();

}  // namespace trimelan::cli
