// The size limits of the files, each run in a child process of its own so that its peak memory
// is its own: a batch file of up to 10,000,000 lines and a service protocol of up to 1,000,000
// lines go from file to result in time and memory that grow in step with the file, and a single
// line of 10 MB passes every reader (holiday file, settings, batch, service protocol) in time
// that grows in step with the line, not with its square.
//
// Counters: lines_per_s or bytes_per_s (equal across sizes when the cost is linear),
// peak_RSS_MB of the child, and RSS_per_input_byte (equal across sizes when memory is linear).
#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "calculator/settings.h"
#include "holidays/holiday_calendar.h"
#include "service/totals.h"
#include "tests/support/calculator_hosts.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace trimelan;

// A directory for the generated files, removed at exit.
const fs::path& benchDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "trimelan-limits-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(benchDir(), ignored);
        });
        return fs::path(pattern);
    }();
    return dir;
}

// Writes a file line by line from a generator, so that the parent never holds it whole.
std::uintmax_t writeFile(const fs::path& path, std::int64_t lines,
                         const std::function<std::string(std::int64_t)>& line) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (std::int64_t i = 1; i <= lines; ++i) {
        chunk += line(i);
        chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
    out.close();
    return fs::file_size(path);
}

struct ChildRun {
    double seconds = 0;
    double peakBytes = 0;
};

// Runs the work in a child; its own wall time and its peak resident memory.
ChildRun inChild(const std::function<void()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool written = ::write(pipeFds[1], &seconds, sizeof seconds) == sizeof seconds;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    ChildRun run;
    const bool read = ::read(pipeFds[0], &run.seconds, sizeof run.seconds) == sizeof run.seconds;
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !read || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child failed");
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    return run;
}

void report(benchmark::State& state, const ChildRun& run, double units, const char* rateName,
            std::uintmax_t inputBytes) {
    state.SetIterationTime(run.seconds);
    state.counters[rateName] =
        benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["input_MB"] = static_cast<double>(inputBytes) / 1e6;
    state.counters["peak_RSS_MB"] = run.peakBytes / 1e6;
    state.counters["RSS_per_input_byte"] = run.peakBytes / static_cast<double>(inputBytes);
}

// The holiday files of the years the batch lines reach.
const std::string& holidayDir() {
    static const std::string dir = [] {
        const std::string d = (benchDir() / "data").string() + "/";
        fs::create_directory(d);
        for (int year = 1999; year <= 2040; ++year) {
            WriteTextLinesAtomic(
                d + "YE" + std::to_string(year) + ".cnv",
                {"01:> 1 2 3 4 5 6 7 8", "02:> 23", "03:> 8", "05:> 1 9", "06:> 12", "11:> 4"});
        }
        return d;
    }();
    return dir;
}

// Read the file, calculate it as the batch does, write the table: the whole way of a batch.
void runBatchFile(const std::string& input, const std::string& output) {
    ReadResult file = ReadTextLines(input);
    if (file.status != ReadStatus::Ok)
        std::_Exit(2);
    CalculatorFields fields;  // "Без воскресений", holidays skipped: the walks
    HolidayCalendar calendar(holidayDir());
    trimelan::testing::QuietHost host;
    ProcessBatchLines(file.lines, fields, calendar, host);
    if (WriteTextLinesAtomic(output, file.lines))
        std::_Exit(3);
}

// A third of each mode, dates within 2000..2030, N up to 400, a remark every 100 lines.
std::string batchLine(std::int64_t i) {
    if (i % 100 == 0)
        return "; remark " + std::to_string(i);
    const CalDate a = *AddDays({1, 1, 2000}, static_cast<std::int32_t>(i * 7919 % 10950));
    const CalDate b = *AddDays(a, static_cast<std::int32_t>(i % 400));
    const std::string n = std::to_string(1 + i % 400);
    const std::string row = std::to_string(i);
    switch (i % 3) {
        case 0:
            return row + " " + FormatDate(a).text + " " + n + " ?";
        case 1:
            return row + " ? " + n + " " + FormatDate(b).text;
        default:
            return row + " " + FormatDate(a).text + " 0 " + FormatDate(b).text;
    }
}

void BM_BatchFile(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const std::string input = (benchDir() / "batch.txt").string();
    const std::string output = (benchDir() / "table.txt").string();
    const std::uintmax_t bytes = writeFile(input, lines, batchLine);
    holidayDir();
    ChildRun run;
    for (auto _ : state)
        run = inChild([&] { runBatchFile(input, output); });
    report(state, run, static_cast<double>(lines), "lines_per_s", bytes);
    fs::remove(input);
    fs::remove(output);
}
BENCHMARK(BM_BatchFile)
    ->ArgName("lines")
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Period lines of every kind with a remark and an old result line now and then.
std::string protocolLine(std::int64_t i) {
    if (i % 50 == 0)
        return "; remark";
    if (i % 50 == 1)
        return std::string(SeparatorLine);
    const CalDate start = *AddDays({1, 1, 1960}, static_cast<std::int32_t>(i % 9000));
    const CalDate end = *AddDays(start, static_cast<std::int32_t>(i % 3000));
    const char* k = i % 4 == 0 ? "-1.0" : i % 4 == 1 ? "+1.5" : "+1.0";
    return std::to_string(i % 9999) + "  " + FormatDate(start).text + "  " + FormatDate(end).text +
           "  " + k + ":>";
}

void BM_ServiceProtocol(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const std::string input = (benchDir() / "protocol.txt").string();
    const std::uintmax_t bytes = writeFile(input, lines, protocolLine);
    ChildRun run;
    for (auto _ : state) {
        run = inChild([&] {
            ReadResult file = ReadTextLines(input);
            benchmark::DoNotOptimize(CalculateServiceTotals(file.lines));
            benchmark::DoNotOptimize(JoinLines(file.lines));
        });
    }
    report(state, run, static_cast<double>(lines), "lines_per_s", bytes);
    fs::remove(input);
}
BENCHMARK(BM_ServiceProtocol)
    ->ArgName("lines")
    ->Arg(100'000)
    ->Arg(300'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One line of the given length in each reader, from its file and back to its file.
enum Reader { HolidayFile, Settings, BatchDataLine, BatchOtherLine, ServiceLine };

std::string longLine(Reader reader, std::size_t length) {
    switch (reader) {
        case HolidayFile: {
            std::string line = "05:>";
            while (line.size() < length)
                line += " 1,9;";
            return line;
        }
        case Settings:
            return "Mode=" + std::string(length, '1');
        case BatchDataLine:
            return "1 01.01.2000 " + std::string(length, '7') + " ?";
        case BatchOtherLine:
            return "; " + std::string(length, 'x');
        case ServiceLine:
            return "1 01.01.2000 31.12.2000 1." + std::string(length, '0') + ":>";
    }
    return {};
}

void BM_LongLine(benchmark::State& state) {
    const auto reader = static_cast<Reader>(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    const fs::path dir = benchDir() / "long";
    fs::create_directories(dir);
    const std::string name = reader == HolidayFile ? "YE2001.cnv"
                             : reader == Settings  ? "Trimelan.ini"
                                                   : "input.txt";
    const std::string path = (dir / name).string();
    const std::string line = longLine(reader, length);
    const std::uintmax_t bytes = writeFile(path, reader == Settings ? 2 : 1, [&](std::int64_t i) {
        return reader == Settings && i == 1 ? std::string("[ANY]") : line;
    });
    const std::string dirText = dir.string() + "/";

    ChildRun run;
    for (auto _ : state) {
        run = inChild([&] {
            switch (reader) {
                case HolidayFile: {
                    HolidayCalendar calendar(dirText);
                    calendar.LoadMonth(2001, 5);
                    calendar.MarkHoliday(3);
                    calendar.SaveMonth();
                    break;
                }
                case Settings:
                    SaveSettings(dirText, LoadSettings(dirText));
                    break;
                case BatchDataLine:
                case BatchOtherLine:
                    runBatchFile(path, (dir / "table.txt").string());
                    break;
                case ServiceLine: {
                    ReadResult file = ReadTextLines(path);
                    benchmark::DoNotOptimize(CalculateServiceTotals(file.lines));
                    break;
                }
            }
        });
    }
    report(state, run, static_cast<double>(length), "bytes_per_s", bytes);
    fs::remove_all(dir);
}
BENCHMARK(BM_LongLine)
    ->ArgNames({"reader", "bytes"})
    ->ArgsProduct({{HolidayFile, Settings, BatchDataLine, BatchOtherLine, ServiceLine},
                   {1'000'000, 10'000'000}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
