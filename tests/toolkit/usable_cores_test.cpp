/*
 * Checks the core count against CPU quota texts and against the process's affinity mask.
 * CpuMaxCores takes the text itself, so its cases need no real quota. UsableCores is asked under
 * the saved mask and again under a mask of one CPU, after which the saved mask is restored.
 */
#include "toolkit/usable_cores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <string_view>

using namespace trimelan;

// Quota over period is rounded up: 150000 / 100000 gives 2.
TEST(UsableCores, QuotaTexts) {
    const struct {
        std::string_view name;
        std::string_view cpuMax;
        std::optional<unsigned> cores;
    } cases[] = {
        {"NoLimit", "max 100000", std::nullopt},  {"TwoCores", "200000 100000\n", 2u},
        {"PartOfACoreIsOne", "5000 100000", 1u},  {"APartRoundsUp", "150000 100000", 2u},
        {"ZeroPeriod", "100000 0", std::nullopt}, {"NegativeQuota", "-1 100000", std::nullopt},
        {"OneNumber", "100000", std::nullopt},    {"Empty", "", std::nullopt},
        {"Garbage", "12x 100000", std::nullopt},  {"Huge", "999999999999999999999 1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CpuMaxCores(c.cpuMax), c.cores);
    }
}

// Confined to one CPU, the process counts one core whatever the machine has.
TEST(UsableCores, FollowTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const unsigned all = UsableCores();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&saved)));
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // EXPECT lets a failed check still reach the restoring call.
    EXPECT_EQ(UsableCores(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
