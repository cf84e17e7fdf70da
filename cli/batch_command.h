// The "batch" command of trimelan-cli: the batch over a text file, the table written to a file
// or to stdout in the file format.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command BatchCommand();

}  // namespace trimelan::cli
