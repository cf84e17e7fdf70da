// Conversions of the toolkit: each should take a few nanoseconds, whatever the date.
#include "toolkit/date.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace trimelan;

namespace {

// 4096 valid dates: days stop at 28, so each exists in any month, and years stay within
// 1583..61582, which fits 16 bits. For i = 8 the year is 1583 + 63352 % 60000 = 4935, giving
// 09.09.4935.
std::vector<CalDate> sampleDates() {
    std::vector<CalDate> dates;
    for (std::uint32_t i = 0; i < 4096; ++i) {
        dates.push_back({static_cast<std::uint16_t>(1 + i % 28),
                         static_cast<std::uint16_t>(1 + i % 12),
                         static_cast<std::uint16_t>(1583 + (i * 7919) % 60000)});
    }
    return dates;
}

void BM_DayNumber(benchmark::State& state) {
    const std::vector<CalDate> dates = sampleDates();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division, which works because the sample count, 4096,
        // is a power of two.
        benchmark::DoNotOptimize(DayNumber(dates[i++ & 4095]));
    }
}
BENCHMARK(BM_DayNumber);

void BM_AddDays(benchmark::State& state) {
    const std::vector<CalDate> dates = sampleDates();
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AddDays(dates[i++ & 4095], count));
    }
}
// A million days is about 2738 years, so even a start in 61582 ends near 64320, still a 16-bit
// year.
BENCHMARK(BM_AddDays)->Arg(1)->Arg(10000)->Arg(1000000);

// One date over and over: the arithmetic alone, without the branch misses of random dates.
void BM_AddDaysSameDate(benchmark::State& state) {
    CalDate date{15, 6, 2001};
    for (auto _ : state) {
        // Makes the compiler treat the date as changed, so AddDays is neither folded to a constant
        // nor moved out of the loop.
        benchmark::DoNotOptimize(date);
        benchmark::DoNotOptimize(AddDays(date, 100));
    }
}
BENCHMARK(BM_AddDaysSameDate);

void BM_ParseDate(benchmark::State& state) {
    // Formatted before the loop, so that only the parsing is timed.
    std::vector<std::string> texts;
    for (const CalDate& d : sampleDates())
        texts.push_back(FormatDate(d).text);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseDate(texts[i++ & 4095]));
    }
}
BENCHMARK(BM_ParseDate);

}  // namespace
