// trimelan-cli norm: the hours norm of any period for any working week, less absences.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command NormCommand();

}  // namespace trimelan::cli
