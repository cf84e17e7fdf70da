// The "calc" command of trimelan-cli: one calculation of the Calculations page on the field
// texts given as options, the result field printed on stdout.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command CalcCommand();

}  // namespace trimelan::cli
