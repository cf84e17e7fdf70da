// trimelan-cli leave: the last day of a leave and the day back at work (article 120 of the Labour
// Code), or the days of leave earned by months worked.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command LeaveCommand();

}  // namespace trimelan::cli
