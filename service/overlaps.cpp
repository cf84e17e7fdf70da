#include "service/overlaps.h"

#include <algorithm>
#include <queue>
#include <tuple>
#include <utility>

namespace trimelan {

namespace {

// The periods' places in the input, by their first days (ties in the input's order).
std::vector<std::size_t> byFirstDay(std::span<const DayRun> periods) {
    std::vector<std::pair<std::int32_t, std::size_t>> keyed(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i)
        keyed[i] = {periods[i].first, i};
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> order(periods.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

}  // namespace

OverlapList FindOverlaps(std::span<const DayRun> periods, std::size_t limit) {
    OverlapList list;
    const std::vector<std::size_t> order = byFirstDay(periods);
    // Every period that began before the current one overlaps it unless it ended before the
    // current one's first day; those that did have their last days below it, so they are
    // counted among all the last days.
    std::vector<std::int32_t> lastDays(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i)
        lastDays[i] = periods[i].last;
    std::sort(lastDays.begin(), lastDays.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t first = periods[order[i]].first;
        const auto ended = std::lower_bound(lastDays.begin(), lastDays.end(), first);
        list.total += static_cast<std::int64_t>(i) - (ended - lastDays.begin());
    }

    // The pairs to list: a heap of the periods begun so far that have not ended before the
    // current one's first day, the one ending first on top, kept only until the list is full.
    const auto endsLater = [&](std::size_t a, std::size_t b) {
        return periods[a].last > periods[b].last;
    };
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < order.size() && list.pairs.size() < limit; ++i) {
        const std::size_t current = order[i];
        const DayRun run = periods[current];
        while (!open.empty() && periods[open.front()].last < run.first) {
            std::pop_heap(open.begin(), open.end(), endsLater);
            open.pop_back();
        }
        for (const std::size_t other : open) {
            if (list.pairs.size() == limit)
                break;
            list.pairs.push_back({std::min(current, other),
                                  std::max(current, other),
                                  {run.first, std::min(run.last, periods[other].last)}});
        }
        open.push_back(current);
        std::push_heap(open.begin(), open.end(), endsLater);
    }
    std::sort(list.pairs.begin(), list.pairs.end(),
              [](const PeriodOverlap& a, const PeriodOverlap& b) {
                  return std::tie(a.earlier, a.later) < std::tie(b.earlier, b.later);
              });
    return list;
}

std::vector<std::vector<DayRun>> CountDaysOnce(std::span<const DayRun> periods,
                                               std::span<const int> ranks) {
    std::vector<std::vector<DayRun>> kept(periods.size());
    // Every day where the set of covering periods may change: a first day, or the day after a
    // last one.
    std::vector<std::int64_t> bounds;
    bounds.reserve(2 * periods.size());
    for (const DayRun& run : periods) {
        bounds.push_back(run.first);
        bounds.push_back(std::int64_t{run.last} + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // The covering period that wins on top; periods that have ended leave it when they reach it.
    const auto losesTo = [&](std::size_t a, std::size_t b) {
        return ranks[a] != ranks[b] ? ranks[a] < ranks[b] : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(losesTo)> covering(losesTo);
    const std::vector<std::size_t> order = byFirstDay(periods);
    std::size_t next = 0;  // in order: the next period to begin
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const std::int64_t from = bounds[b];
        while (next < order.size() && periods[order[next]].first == from)
            covering.push(order[next++]);
        while (!covering.empty() && periods[covering.top()].last < from)
            covering.pop();
        if (covering.empty())
            continue;
        // No period begins or ends inside [from, bounds[b + 1]), so the winner holds it all.
        const DayRun run{static_cast<std::int32_t>(from),
                         static_cast<std::int32_t>(bounds[b + 1] - 1)};
        std::vector<DayRun>& runs = kept[covering.top()];
        if (!runs.empty() && runs.back().last + 1 == run.first) {
            runs.back().last = run.last;
        } else {
            runs.push_back(run);
        }
    }
    return kept;
}

}  // namespace trimelan
