// Shared by the robustness suites: a temporary directory, file access that bypasses the core's
// file seam (so that the checks themselves are never failed or counted), and the sweep over
// every injected file fault of a save (tests/support/fault_sweep.h).
#pragma once

#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace robustness {

namespace fs = std::filesystem;

using test_support::TempDir;

using test_support::PutBytes;
using test_support::ReadBytes;

using test_support::FaultRun;
using test_support::ForEveryFault;

}  // namespace robustness
