// The counting walks over year files of about fifteen holidays a year. A walk's cost should grow
// with the years it crosses (one file check each, or none inside a snapshot), not with the days
// it counts, and a repeated walk should read no file: "file_ops" counts the file operations of
// one walk. Three states of the files: warm (parsed years kept, each file checked on disk at
// every walk), cold (a fresh calendar: every file read) and snapshot (as a batch runs: each file
// checked once for all the walks).
#include "holidays/holiday_calendar.h"

#include "holidays/holiday_file.h"
#include "toolkit/file_io.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace trimelan;

namespace {

constexpr DaySkips kAll = SkipSaturdays | SkipSundays | SkipHolidays;
constexpr std::uint16_t kFirstYear = 1995;
constexpr std::uint16_t kLastYear = 6100;  // a million counted days from 2000 end near 6000

// One directory of year files for the whole run, removed at exit.
class YearFiles {
public:
    YearFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trimelan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_dir = pattern + "/";
        for (std::uint16_t year = kFirstYear; year <= kLastYear; ++year) {
            // Fifteen holidays: the first week of January, one shifting day, and seven fixed.
            const std::uint32_t shifting = std::uint32_t{1} << (1 + year % 28);
            Lines lines = {"; holidays of " + std::to_string(year)};
            for (std::uint16_t month = 1; month <= 12; ++month) {
                std::uint32_t days = 0;
                if (month == 1)
                    days = 0x1FEu;  // 1..8
                if (month == 2)
                    days = 1u << 23;
                if (month == 3)
                    days = 1u << 8;
                if (month == 5)
                    days = (1u << 1) | (1u << 9);
                if (month == 6)
                    days = 1u << 12;
                if (month == 9)
                    days = shifting;
                if (month == 11)
                    days = (1u << 4) | (1u << 7);
                lines.push_back(MonthLine(month, days));
            }
            const std::string name = m_dir + HolidayFileNameFor(year, "");
            if (WriteTextLinesAtomic(name, lines))
                std::abort();
        }
    }
    ~YearFiles() { std::filesystem::remove_all(m_dir); }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

const YearFiles& files() {
    static const YearFiles instance;
    return instance;
}

// A folder of 91 years (1990..2080) of the same holidays, as a batch's data folder often is.
class SmallFolder {
public:
    SmallFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trimelan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_dir = pattern + "/";
        for (std::uint16_t year = 1990; year <= 2080; ++year) {
            const Lines lines = {MonthLine(1, 0x1FEu),   MonthLine(2, 1u << 23),
                                 MonthLine(3, 1u << 8),  MonthLine(5, (1u << 1) | (1u << 9)),
                                 MonthLine(6, 1u << 12), MonthLine(11, 1u << 4)};
            if (WriteTextLinesAtomic(m_dir + HolidayFileNameFor(year, ""), lines))
                std::abort();
        }
    }
    ~SmallFolder() { std::filesystem::remove_all(m_dir); }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

std::unique_ptr<HolidayCalendar> openCalendar() {
    // The calendar holds no month of its own, so only the walks read.
    return std::make_unique<HolidayCalendar>(files().dir());
}

std::int64_t yearsCrossed(CalDate from, CalDate to) {
    return (to.Year > from.Year ? to.Year - from.Year : from.Year - to.Year) + 1;
}

void report(benchmark::State& state, std::int64_t years, std::int64_t fileOps) {
    state.counters["years"] = static_cast<double>(years);
    state.counters["file_ops"] =
        benchmark::Counter(static_cast<double>(fileOps), benchmark::Counter::kAvgIterations);
}

enum class Files { Warm, Cold, Snapshot };

template <bool Forward>
void walk(benchmark::State& state, DaySkips skips, Files files) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const CalDate start = Forward ? CalDate{3, 2, 2000} : CalDate{20, 11, kLastYear - 100};
    const auto run = [&](HolidayCalendar& c) {
        return Forward ? c.AddCountedDays(skips, start, n) : c.SubtractCountedDays(skips, start, n);
    };
    auto calendar = openCalendar();
    std::optional<HolidayFileSnapshot> snapshot;
    if (files == Files::Snapshot)
        snapshot.emplace(*calendar);
    const WalkResult first = run(*calendar);  // fills the cache for the warm runs
    if (!first.ok)
        state.SkipWithError("the walk failed");
    SetIoFaultPlan({});
    for (auto _ : state) {
        if (files == Files::Cold) {
            state.PauseTiming();
            calendar = openCalendar();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(run(*calendar));
    }
    report(state, yearsCrossed(start, first.date), IoOperationCount());
}

void BM_AddCountedDays(benchmark::State& state) {
    walk<true>(state, kAll, Files::Warm);
}
void BM_SubtractCountedDays(benchmark::State& state) {
    walk<false>(state, kAll, Files::Warm);
}
void BM_AddCountedDaysCold(benchmark::State& state) {
    walk<true>(state, kAll, Files::Cold);
}
void BM_AddCountedDaysSnapshot(benchmark::State& state) {
    walk<true>(state, kAll, Files::Snapshot);
}
void BM_SubtractCountedDaysSnapshot(benchmark::State& state) {
    walk<false>(state, kAll, Files::Snapshot);
}
void BM_AddCountedDaysWeekendsOnly(benchmark::State& state) {
    walk<true>(state, SkipSaturdays | SkipSundays, Files::Warm);
}

// Whole years, or (as most counts of a batch) from and to the middle of a month.
void range(benchmark::State& state, Files files, bool midMonth = false) {
    const auto years = static_cast<std::uint16_t>(state.range(0));
    const auto lastYear = static_cast<std::uint16_t>(2000 + years - 1);
    const CalDate from = midMonth ? CalDate{17, 3, 2000} : CalDate{1, 1, 2000};
    const CalDate to = midMonth ? CalDate{11, 9, lastYear} : CalDate{31, 12, lastYear};
    auto calendar = openCalendar();
    std::optional<HolidayFileSnapshot> snapshot;
    if (files == Files::Snapshot)
        snapshot.emplace(*calendar);
    const RangeCounts first = calendar->CountRangeDays(from, to);
    if (first.error)
        state.SkipWithError("the count failed");
    SetIoFaultPlan({});
    for (auto _ : state) {
        if (files == Files::Cold) {
            state.PauseTiming();
            calendar = openCalendar();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(calendar->CountRangeDays(from, to));
    }
    report(state, yearsCrossed(from, to), IoOperationCount());
}

void BM_CountRangeDays(benchmark::State& state) {
    range(state, Files::Warm);
}
void BM_CountRangeDaysCold(benchmark::State& state) {
    range(state, Files::Cold);
}
void BM_CountRangeDaysSnapshot(benchmark::State& state) {
    range(state, Files::Snapshot);
}
void BM_CountRangeDaysSnapshotMidMonth(benchmark::State& state) {
    range(state, Files::Snapshot, true);
}

}  // namespace

// The start of a batch over a small folder, on the one thread that all the others wait for:
// fresh shared years, N walks of up to a few years (the first 1,024 of a calendar walk and read
// the folder's years; those after them take the day index, which the first of them builds for
// its rule). N = 1024 against N = 1100 is the cost of the day index.
void BM_SharedYearsStart(benchmark::State& state) {
    static const SmallFolder folder;
    const auto walks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        HolidayCalendar calendar(folder.dir());
        const HolidayFileSnapshot shared(calendar, calendar.SharedYears());
        for (int i = 0; i < walks; ++i) {
            const CalDate start{static_cast<std::uint16_t>(1 + i % 28),
                                static_cast<std::uint16_t>(1 + i % 12),
                                static_cast<std::uint16_t>(1995 + i % 30)};
            benchmark::DoNotOptimize(calendar.SubtractCountedDays(kAll, start, 1 + i % 2000));
        }
    }
}

BENCHMARK(BM_SharedYearsStart)->Arg(1024)->Arg(1100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddCountedDays)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubtractCountedDays)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddCountedDaysCold)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddCountedDaysSnapshot)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubtractCountedDaysSnapshot)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddCountedDaysWeekendsOnly)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountRangeDays)->Arg(1)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountRangeDaysCold)->Arg(1)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountRangeDaysSnapshot)->Arg(1)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountRangeDaysSnapshotMidMonth)
    ->Arg(1)
    ->Arg(40)
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond);
