// The plans of a sweep over every injected file fault of an operation (toolkit/file_io.h's fault
// seam), without a test framework: fault_sweep.h runs them for GoogleTest.
#pragma once

#include "toolkit/file_io.h"

#include <cstdint>
#include <vector>

namespace test_support {

// The plans of a sweep over an operation that passes the file seam `operations` times: each
// operation failing alone with `errorNumber`, then failing with every one after it, from the
// first to one past the last (which fails nothing).
inline std::vector<trimelan::IoFaultPlan> FaultPlans(std::int64_t operations, int errorNumber) {
    std::vector<trimelan::IoFaultPlan> plans;
    for (const bool onward : {false, true}) {
        for (std::int64_t n = 1; n <= operations + 1; ++n)
            plans.push_back({n, onward, errorNumber});
    }
    return plans;
}

}  // namespace test_support
