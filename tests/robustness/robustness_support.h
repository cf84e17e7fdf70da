// Shared by the robustness suites: a temporary directory, file access that bypasses the core's
// file seam (so that the checks themselves are never failed or counted), and the sweep over
// every injected file fault of a save.
#pragma once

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

// One faulty run of a save: the plan and what the save reported.
struct FaultRun {
    trimelan::IoFaultPlan plan;
    bool failed = false;
};

// Runs `save` once without faults to count its file operations, then once per plan: each
// operation failing alone, and failing with every one after it, from the first to one past the
// last (which fails nothing). `prepare` restores the starting state before every run; `save`
// returns whether it reported a failure; `check` looks at the outcome with the plan removed.
inline void ForEveryFault(const std::function<void()>& prepare, const std::function<bool()>& save,
                          const std::function<void(const FaultRun&)>& check) {
    prepare();
    trimelan::SetIoFaultPlan({});
    EXPECT_FALSE(save()) << "the save fails without any fault";
    const std::int64_t operations = trimelan::IoOperationCount();
    EXPECT_GT(operations, 3) << "the save passes the file seam";
    for (const bool onward : {false, true}) {
        for (std::int64_t n = 1; n <= operations + 1; ++n) {
            SCOPED_TRACE(::testing::Message() << "operation " << n << (onward ? " onward" : ""));
            prepare();
            FaultRun run{{n, onward, EIO}, false};
            trimelan::SetIoFaultPlan(run.plan);
            run.failed = save();
            trimelan::SetIoFaultPlan({});
            check(run);
        }
    }
}

}  // namespace robustness
