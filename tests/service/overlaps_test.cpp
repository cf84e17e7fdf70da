/*
 * Checks the two period sweeps against answers worked out the slow way. Random runs go to
 * FindOverlaps, whose pairs must match a double loop over the runs. The same runs with random
 * ranks go to CountDaysOnce, whose pieces must give each day to the one period that a day-by-day
 * search picks. A second test covers runs that only touch and a list cut at its limit.
 */
#include "service/overlaps.h"

#include <gtest/gtest.h>

#include <random>

using namespace trimelan;

namespace {

// Random periods over a short stretch of days, so that they nest, touch and overlap often.
std::vector<DayRun> randomRuns(std::mt19937& random, std::size_t count) {
    // Both ends of a run are inclusive, so a start of 10 with a length of 1 gives {10, 10}. The
    // last possible day is 60 + 25 - 1 = 84.
    std::uniform_int_distribution<std::int32_t> first(0, 60);
    std::uniform_int_distribution<std::int32_t> length(1, 25);
    std::vector<DayRun> runs;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t f = first(random);
        runs.push_back({f, f + length(random) - 1});
    }
    return runs;
}

}  // namespace

// The sweeps against the plain day-by-day and pair-by-pair answers.
TEST(Overlaps, SweepsAgreeWithDayByDay) {
    std::mt19937 random(14);
    // Three ranks among up to nine runs make ties frequent, which exercises the rule for equals.
    std::uniform_int_distribution<int> rank(0, 2);
    for (int round = 0; round < 300; ++round) {
        const std::vector<DayRun> runs = randomRuns(random, 1 + round % 9);
        std::vector<int> ranks;
        for (std::size_t i = 0; i < runs.size(); ++i)
            ranks.push_back(rank(random));

        std::vector<PeriodOverlap> pairs;
        for (std::size_t a = 0; a < runs.size(); ++a) {
            for (std::size_t b = a + 1; b < runs.size(); ++b) {
                const DayRun shared{std::max(runs[a].first, runs[b].first),
                                    std::min(runs[a].last, runs[b].last)};
                if (shared.first <= shared.last)
                    pairs.push_back({a, b, shared});
            }
        }
        // Nine runs give at most 36 pairs, so the limit of 1000 cuts nothing. Comparing by index
        // also fixes the order: by the earlier run, then by the later.
        const OverlapList found = FindOverlaps(runs, 1000);
        ASSERT_EQ(found.total, static_cast<std::int64_t>(pairs.size()));
        ASSERT_EQ(found.pairs.size(), pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(found.pairs[i].earlier, pairs[i].earlier);
            EXPECT_EQ(found.pairs[i].later, pairs[i].later);
            EXPECT_EQ(found.pairs[i].days, pairs[i].days);
        }

        // Each day belongs to the covering period of the highest rank, the first of equals.
        std::vector<std::vector<DayRun>> kept(runs.size());
        std::int32_t lastHandedOut = -1;
        CountDaysOnce(runs, ranks, [&](std::size_t period, DayRun run) {
            ASSERT_LT(period, runs.size());
            EXPECT_GT(run.first, lastHandedOut);  // in the order of the days
            lastHandedOut = run.last;
            kept[period].push_back(run);
        });
        for (std::int32_t day = 0; day < 90; ++day) {
            std::optional<std::size_t> owner;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (runs[i].first <= day && day <= runs[i].last &&
                    (!owner || ranks[i] > ranks[*owner]))
                    owner = i;
            }
            for (std::size_t i = 0; i < runs.size(); ++i) {
                bool holds = false;
                for (const DayRun& run : kept[i])
                    holds = holds || (run.first <= day && day <= run.last);
                // An uncovered day leaves owner empty, which equals no index, so no period may
                // hold it.
                EXPECT_EQ(holds, owner == i) << "round " << round << " day " << day;
            }
        }
        // Runs come in order and apart: adjacent pieces of one period are joined.
        for (const std::vector<DayRun>& own : kept) {
            // At least one free day must lie between two pieces: {0, 4} and {5, 9} would fail,
            // since 5 < 5 is false.
            for (std::size_t i = 1; i < own.size(); ++i)
                EXPECT_LT(own[i - 1].last + 1, own[i].first);
        }
    }
}

TEST(Overlaps, TouchingIsNoOverlapAndTheListIsBounded) {
    const std::vector<DayRun> touching = {{0, 9}, {10, 19}, {20, 29}};
    EXPECT_EQ(FindOverlaps(touching, 10).total, 0);

    const std::vector<DayRun> same(50, DayRun{5, 7});
    const OverlapList bounded = FindOverlaps(same, 10);
    EXPECT_EQ(bounded.total, 50 * 49 / 2);
    EXPECT_EQ(bounded.pairs.size(), 10u);
}
