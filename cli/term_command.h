// trimelan-cli term: the end of a term by article 14 of the Labour Code.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command TermCommand();

}  // namespace trimelan::cli
