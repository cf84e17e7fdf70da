#include "service/overlaps.h"

#include <algorithm>
#include <compare>
#include <optional>
#include <queue>
#include <tuple>
#include <utility>

namespace trimelan {

namespace {

// The periods by their first days (ties in the input's order): each first day with the period's
// place in the input.
struct Start {
    std::int32_t first = 0;
    std::uint32_t period = 0;
    friend auto operator<=>(const Start&, const Start&) = default;
};

std::vector<Start> byFirstDay(std::span<const DayRun> periods) {
    std::vector<Start> order(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i)
        order[i] = {periods[i].first, static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end());
    return order;
}

std::vector<std::int32_t> sortedLastDays(std::span<const DayRun> periods) {
    std::vector<std::int32_t> lastDays(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i)
        lastDays[i] = periods[i].last;
    std::sort(lastDays.begin(), lastDays.end());
    return lastDays;
}

}  // namespace

OverlapList FindOverlaps(std::span<const DayRun> periods, std::size_t limit) {
    OverlapList list;
    const std::vector<Start> order = byFirstDay(periods);
    // Every period that began before the current one overlaps it unless it ended before the
    // current one's first day; those that did have their last days below it, so they are
    // counted among all the last days.
    {
        const std::vector<std::int32_t> lastDays = sortedLastDays(periods);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::int32_t first = order[i].first;
            const auto ended = std::lower_bound(lastDays.begin(), lastDays.end(), first);
            list.total += static_cast<std::int64_t>(i) - (ended - lastDays.begin());
        }
    }

    // The pairs to list: a heap of the periods begun so far that have not ended before the
    // current one's first day, the one ending first on top, kept only until the list is full.
    const auto endsLater = [&](std::uint32_t a, std::uint32_t b) {
        return periods[a].last > periods[b].last;
    };
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < order.size() && list.pairs.size() < limit; ++i) {
        const std::size_t current = order[i].period;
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
        open.push_back(order[i].period);
        std::push_heap(open.begin(), open.end(), endsLater);
    }
    std::sort(list.pairs.begin(), list.pairs.end(),
              [](const PeriodOverlap& a, const PeriodOverlap& b) {
                  return std::tie(a.earlier, a.later) < std::tie(b.earlier, b.later);
              });
    return list;
}

void CountDaysOnce(std::span<const DayRun> periods, std::span<const int> ranks,
                   const std::function<void(std::size_t period, DayRun run)>& kept) {
    if (periods.empty())
        return;
    // The set of covering periods may change only on a first day or on the day after a last
    // one: the bounds come in order from the periods sorted by first day and the sorted last
    // days, merged as the sweep goes.
    const std::vector<Start> order = byFirstDay(periods);
    const std::vector<std::int32_t> lastDays = sortedLastDays(periods);
    std::size_t nextStart = 0;  // in order: the next period to begin
    std::size_t nextEnd = 0;    // in lastDays: the next period to end
    const auto nextBound = [&]() -> std::optional<std::int64_t> {
        std::optional<std::int64_t> bound;
        if (nextStart < order.size())
            bound = order[nextStart].first;
        if (nextEnd < lastDays.size()) {
            const std::int64_t afterEnd = std::int64_t{lastDays[nextEnd]} + 1;
            bound = bound ? std::min(*bound, afterEnd) : afterEnd;
        }
        return bound;
    };

    // The covering period that wins on top; periods that have ended leave it when they reach it.
    const auto losesTo = [&](std::uint32_t a, std::uint32_t b) {
        return ranks[a] != ranks[b] ? ranks[a] < ranks[b] : a > b;
    };
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, decltype(losesTo)> covering(
        losesTo);
    // The last run handed out may still grow: a run of one period goes on across a bound only
    // from one piece of the sweep to the very next.
    std::optional<std::pair<std::uint32_t, DayRun>> pending;
    std::int64_t from = *nextBound();
    for (;;) {
        while (nextStart < order.size() && order[nextStart].first == from)
            covering.push(order[nextStart++].period);
        while (nextEnd < lastDays.size() && std::int64_t{lastDays[nextEnd]} + 1 == from)
            ++nextEnd;
        while (!covering.empty() && periods[covering.top()].last < from)
            covering.pop();
        const std::optional<std::int64_t> to = nextBound();
        if (!to)
            break;
        if (!covering.empty()) {
            // No period begins or ends inside [from, to), so the winner holds it all.
            const std::uint32_t winner = covering.top();
            const DayRun run{static_cast<std::int32_t>(from), static_cast<std::int32_t>(*to - 1)};
            if (pending && pending->first == winner &&
                std::int64_t{pending->second.last} + 1 == run.first) {
                pending->second.last = run.last;
            } else {
                if (pending)
                    kept(pending->first, pending->second);
                pending.emplace(winner, run);
            }
        }
        from = *to;
    }
    if (pending)
        kept(pending->first, pending->second);
}

}  // namespace trimelan
