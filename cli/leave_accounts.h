// The leave accounts of `trimelan-cli leave`: the working years and the balance (--balance) and
// the compensation on dismissal (--compensation), with options of their own.
#pragma once

#include "cli/command_line.h"

#include <span>
#include <string>

namespace trimelan::cli {

// Whether the arguments ask for one of the accounts: --balance or --compensation before "--".
bool IsLeaveAccount(std::span<const std::string> args);

// Runs the account the arguments ask for; the exit status.
int RunLeaveAccount(const CommandContext& context, std::span<const std::string> args);

}  // namespace trimelan::cli
