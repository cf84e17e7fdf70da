// The sweep over every injected file fault of an operation (toolkit/file_io.h's fault seam),
// for every suite of GoogleTest that shows what a failed save or import leaves behind (a Qt Test
// suite runs the plans of fault_plans.h itself).
#pragma once

#include "tests/support/fault_plans.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>

namespace test_support {

// One faulty run of an operation: the plan and whether the operation reported a failure.
struct FaultRun {
    trimelan::IoFaultPlan plan;
    bool failed = false;
};

// Runs `save` once without faults to count its file operations, then once per plan of
// FaultPlans. `prepare` restores the starting state before every run; `save` returns whether it
// reported a failure; `check` looks at the outcome with the plan removed.
inline void ForEveryFault(const std::function<void()>& prepare, const std::function<bool()>& save,
                          const std::function<void(const FaultRun&)>& check,
                          int errorNumber = EIO) {
    prepare();
    trimelan::SetIoFaultPlan({});
    EXPECT_FALSE(save()) << "the save fails without any fault";
    const std::int64_t operations = trimelan::IoOperationCount();
    EXPECT_GT(operations, 3) << "the save passes the file seam";
    for (const trimelan::IoFaultPlan& plan : FaultPlans(operations, errorNumber)) {
        SCOPED_TRACE(::testing::Message()
                     << "operation " << plan.failAt << (plan.failOnward ? " onward" : ""));
        prepare();
        FaultRun run{plan, false};
        trimelan::SetIoFaultPlan(run.plan);
        run.failed = save();
        trimelan::SetIoFaultPlan({});
        check(run);
    }
}

}  // namespace test_support
