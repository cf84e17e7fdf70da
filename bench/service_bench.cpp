// The totals of the length-of-service protocol: time grows in step with the number of lines and
// with their length, also when every other line is an earlier result to be removed.
#include "service/totals.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace trimelan;

namespace {

Lines periodLines(std::int64_t count) {
    Lines lines;
    for (std::int64_t i = 1; i <= count; ++i) {
        lines.push_back(std::to_string(i) + " 01.07.1995 10.07.2001 " + (i % 3 ? "+1.5" : "-1.0") +
                        ":>");
        lines.emplace_back(SeparatorLine);
    }
    return lines;
}

void BM_TotalsOverLines(benchmark::State& state) {
    const Lines input = periodLines(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Lines protocol = input;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CalculateServiceTotals(protocol));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TotalsOverLines)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

void BM_TotalsOfOneLongLine(benchmark::State& state) {
    const std::string line = "1 01.01.2000 31.12.2000 1." +
                             std::string(static_cast<std::size_t>(state.range(0)), '0') + ":>";
    for (auto _ : state) {
        state.PauseTiming();
        Lines protocol = {line};
        state.ResumeTiming();
        benchmark::DoNotOptimize(CalculateServiceTotals(protocol));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TotalsOfOneLongLine)
    ->RangeMultiplier(10)
    ->Range(1000, 10000000)
    ->Complexity(benchmark::oN);

}  // namespace
