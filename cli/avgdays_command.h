// The "avgdays" command of trimelan-cli: the days that average pay is divided by (Regulation 922).
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command AvgDaysCommand();

}  // namespace trimelan::cli
