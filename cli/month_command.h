// The "month" command of trimelan-cli: the Holidays page's statistics of one month.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command MonthCommand();

}  // namespace trimelan::cli
