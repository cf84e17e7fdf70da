// Overlaps of the periods of a length-of-service record: which pairs of periods share days, and
// which days each period keeps when shared days count once.
//
// Periods are runs of whole days given by day numbers, both ends counted in. Both functions are
// sweeps over the periods sorted by their first day, so their cost grows with n log n and not
// with the number of pairs: a protocol of a million overlapping lines lists a bounded number of
// pairs and still counts all of them. Their memory is a few 32-bit numbers per period, so they
// take at most MaxSweptPeriods periods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

namespace trimelan {

struct DayRun {
    std::int32_t first = 0;
    std::int32_t last = 0;  // not before first

    std::int32_t length() const { return last - first + 1; }
    friend bool operator==(const DayRun&, const DayRun&) = default;
};

struct PeriodOverlap {
    std::size_t earlier = 0;  // the two periods by their place in the input, earlier < later
    std::size_t later = 0;
    DayRun days;  // the days they share
};

struct OverlapList {
    // At most the `limit` pairs met first in the order of their start days, listed in the order
    // of the input (by the earlier period, then the later one).
    std::vector<PeriodOverlap> pairs;
    std::int64_t total = 0;  // every overlapping pair; periods that only touch do not overlap
};

inline constexpr std::size_t MaxSweptPeriods = std::numeric_limits<std::int32_t>::max();

OverlapList FindOverlaps(std::span<const DayRun> periods, std::size_t limit);

// The days each period keeps when every day counts once, for the period of the highest rank
// that covers it and, among equal ranks, the one first in the input. `kept` is called with each
// run of days a period keeps, in the order of the days, runs of one period never touching (a
// period covered all over gets none), and holds nothing but what the sweep needs.
void CountDaysOnce(std::span<const DayRun> periods, std::span<const int> ranks,
                   const std::function<void(std::size_t period, DayRun run)>& kept);

}  // namespace trimelan
