// The batch at scale: 1,000,000 data lines under "Без суббот и воскресений" with the holidays
// skipped, N up to 10,000, over yearly holiday files of many years. It reports lines per second
// for the whole tool (trimelan-cli batch: text in, text out) and for the batch alone in the
// process, and the tool's peak memory against the size of the file.
#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "tests/support/calculator_hosts.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace trimelan;

constexpr std::size_t kLines = 1'000'000;
constexpr int kFirstHolidayYear = 1990;
constexpr int kLastHolidayYear = 2080;

// A data directory with a holiday file for every year and a batch file of kLines data lines:
// a third of each mode, dates from 2000 to 2030, N from 1 to 10,000 working days.
struct Workload {
    Workload() {
        std::string tmpl = (fs::temp_directory_path() / "trimelan-batch-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        data = root.string() + "/data/";
        fs::create_directory(data);
        for (int year = kFirstHolidayYear; year <= kLastHolidayYear; ++year) {
            const Lines holidays = {
                "01:> 1 2 3 4 5 6 7 8", "02:> 23", "03:> 8", "05:> 1 9", "06:> 12", "11:> 4"};
            WriteTextLinesAtomic(data + "YE" + std::to_string(year) + ".cnv", holidays);
        }
        std::mt19937 random(20240520);
        std::uniform_int_distribution<std::int32_t> day(0, 11322);  // 01.01.2000 .. 31.12.2030
        std::uniform_int_distribution<std::int32_t> count(1, 10000);
        lines.reserve(kLines + 1);
        lines.emplace_back("; generated: row, Date1, N, Date2");
        for (std::size_t i = 1; i <= kLines; ++i) {
            const std::int32_t a = day(random);
            const std::int32_t b = day(random);
            const std::string d1 = FormatDate(*AddDays({1, 1, 2000}, std::min(a, b))).text;
            const std::string d2 = FormatDate(*AddDays({1, 1, 2000}, std::max(a, b))).text;
            const std::string n = std::to_string(count(random));
            const std::string row = std::to_string(i);
            switch (i % 3) {
                case 0:
                    lines.push_back(row + " " + d1 + " " + n + " ?");
                    break;
                case 1:
                    lines.push_back(row + " ? " + n + " " + d2);
                    break;
                default:
                    lines.push_back(row + " " + d1 + " 0 " + d2);
                    break;
            }
        }
        input = root.string() + "/cases.txt";
        WriteTextLinesAtomic(input, lines);
        inputBytes = fs::file_size(input);
    }
    ~Workload() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::string data;
    std::string input;
    Lines lines;
    std::uintmax_t inputBytes = 0;
};

Workload& workload() {
    static Workload w;
    return w;
}

// Runs the tool once under the rule; its peak resident memory in bytes.
long runTool(const std::string& output, const char* rule, const char* holidays) {
    const Workload& w = workload();
    const std::string tool = TRIMELAN_CLI;
    const char* argv[] = {tool.c_str(), "batch",        w.input.c_str(), "--rule",
                          rule,         holidays,       "--data-dir",    w.data.c_str(),
                          "--output",   output.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot start " + tool);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("trimelan-cli batch failed");
    return usage.ru_maxrss * 1024L;
}

// The tool under "Без суббот и воскресений" with holidays skipped (the walks over the files),
// and under "Все дни" without holidays (plain day arithmetic: the cost of the batch and the
// text around it).
void BM_CliBatch(benchmark::State& state) {
    const Workload& w = workload();
    const std::string output = w.root.string() + "/table.txt";
    const bool walks = state.range(0) != 0;
    long peak = 0;
    for (auto _ : state) {
        peak = walks ? runTool(output, "no-weekends", "--skip-holidays")
                     : runTool(output, "all", "--no-skip-holidays");
    }
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["input_MB"] = static_cast<double>(w.inputBytes) / 1e6;
    state.counters["peak_RSS_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["RSS_per_input"] = static_cast<double>(peak) / static_cast<double>(w.inputBytes);
}
BENCHMARK(BM_CliBatch)
    ->ArgName("walks")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The batch alone: no process start, no reading or writing of the table; on one thread, and on
// one worker per core (threads 0), as the window runs it.
void BM_ProcessBatchLines(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    const Workload& w = workload();
    HolidayCalendar calendar;
    calendar.setFolder(w.data);
    trimelan::testing::QuietHost host;
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = w.lines;
        state.ResumeTiming();
        CalculatorFields fields;
        fields.CountRule = CountRule::NoWeekends;
        fields.SkipHolidays = true;
        ProcessBatchLines(lines, fields, calendar, host, {}, threads);
        benchmark::DoNotOptimize(lines.data());
    }
    if (host.failures != 0)
        state.SkipWithError("a line failed");
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessBatchLines)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
