// The "service" command of trimelan-cli: the length-of-service page without its window. A
// protocol from a file (or the empty protocol's header), periods entered as on the page, then
// the totals; the whole protocol is printed on stdout in the file format.
#pragma once

#include "cli/command_line.h"

namespace trimelan::cli {

Command ServiceCommand();

}  // namespace trimelan::cli
