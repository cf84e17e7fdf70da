// trimelan-cli probation: the last day of a probation by article 70 of the Labour Code.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command ProbationCommand();

}  // namespace trimelan::cli
