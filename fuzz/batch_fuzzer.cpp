// The batch on any lines: no crash; the table has one line per input line plus the frames it
// adds; lines that are not data lines keep their bytes; and calculating the saved table again
// leaves alone every line whose case does not change with its own answer: lines that are no
// data, lines that found Date2 from Date1 and N, and failures with two dates that do not read.
// (A found Date1 or N, a failure that copied a date, and a line with missing fields become a
// different case when read back, and are calculated anew.) A data line of at most four fields
// gives the table line and the messages of the reference calculation, the calculator page's own.
// The same bytes streamed as a file, in small blocks on one thread and on three, give the table
// of the lines in memory and the same messages on both.
//
// Input: a byte of page state (counting rule -1..3, bit 3 skips holidays), then the file's
// bytes. The holiday calendar reads a few year files, the edge years among them.
#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "fuzz/fuzz_support.h"
#include "holidays/holiday_calendar.h"
#include "tests/support/calculator_hosts.h"
#include "tests/support/case_fields_line.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace trimelan;
using fuzz_support::Check;

namespace {

// Whether a data line's answer reads back as the same case, judged from its input fields.
bool isStableCase(std::string_view line) {
    static const CharSet delimiters(" \t");
    const std::vector<std::string_view> fields = SplitFields(delimiters, line, 4);
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? fields[i] : std::string_view{};
    };
    const std::optional<std::int32_t> n = ReadInt32(field(2));
    const bool counted = n && *n != 0 && *n != INT32_MIN;
    const bool date1 = IsDateText(field(1));
    const bool date2 = IsDateText(field(3));
    if (date1 && counted)
        return true;
    return !date1 && !date2 && fields.size() == 4;
}

HolidayCalendar& walkCalendar() {
    static const std::unique_ptr<HolidayCalendar> calendar = [] {
        const std::string& dir = fuzz_support::PrivateDir();
        const std::pair<const char*, const char*> years[] = {
            {"YE1583.cnv", "01:> 3 4\r\n12:> 30 31\r\n"},
            {"YE2000.cnv", "01:> 1 2 7\r\n05:> 1 9\r\n03:> 8\r\n"},
            {"YE2001.cnv", "5:>1,2;;3\r\n; remark\r\n11:> 7 8\r\n"},
            {"YE65535.cnv", "12:> 24 25 26 27 28 29 30 31\r\n"},
        };
        for (const auto& [name, bytes] : years)
            Check(!WriteBytesAtomic(dir + name, bytes), "the year files are written");
        auto c = std::make_unique<HolidayCalendar>();
        c->setFolder(dir);
        return c;
    }();
    return *calendar;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    walkCalendar();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    CalculatorFields fields;
    // Every rule of the table, and none.
    fields.CountRule = CountRuleAt(data[0] % static_cast<int>(CountRules.size() + 1) - 1);
    fields.SkipHolidays = (data[0] & 8) != 0;
    const Lines input =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    trimelan::testing::QuietHost host;
    HolidayCalendar& calendar = walkCalendar();

    Lines table = input;
    ProcessBatchLines(table, fields, calendar, host);
    const bool heading = !input.empty() && !IsBatchFrameLine(input.front());
    const bool closing = !input.empty() && !IsBatchFrameLine(input.back());
    const std::size_t offset = heading ? BatchHeading().size() : 0;
    Check(table.size() == input.size() + offset + (closing ? 1 : 0), "a line per line and frames");
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (IsBatchDataLine(input[i]))
            Check(IsBatchDataLine(table[offset + i]), "a data line stays a data line");
        else
            Check(table[offset + i] == input[i], "other lines keep their bytes");
    }

    for (std::size_t i = 0; i < input.size(); ++i) {
        static const CharSet delimiters(" \t");
        if (!IsBatchDataLine(input[i]) || SplitFields(delimiters, input[i], 5).size() > 4)
            continue;
        trimelan::testing::RecordingHost ours;
        BatchCalculator apart(fields.CountRule, fields.SkipHolidays, calendar);
        BatchMessage said;
        const std::string want = trimelan::testing::CaseFieldsLine(input[i], apart, said);
        Lines one = {input[i]};
        CalculatorFields page = fields;
        ProcessBatchLines(one, page, calendar, ours);
        Check(one[BatchHeading().size()] == want, "a line is calculated as its fields given apart");
        Check(ours.messages == (said.text.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{said.text}) &&
                  ours.fileErrors.size() == (said.fileError ? 1u : 0u),
              "a line gives the messages of its fields given apart");
    }

    // The file streamed in blocks, on one thread and on several: the same table as in memory,
    // and the same messages on every thread count.
    const int fd = ::memfd_create("batch", MFD_CLOEXEC);
    Check(fd >= 0, "a file for the stream");
    Check(::write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1), "the file is written");
    std::vector<std::string> streamed;
    for (const unsigned threads : {1u, 3u}) {
        Check(::lseek(fd, 0, SEEK_SET) == 0, "the file is read from its start");
        BatchRunOptions options;
        options.countRule = fields.CountRule;
        options.skipHolidays = fields.SkipHolidays;
        options.threads = threads;
        options.input = options.output = BatchText::Cp1251;
        options.blockBytes = 1 + data[0] % 64;
        std::string bytes;
        std::string messages;
        BatchRunSinks sinks;
        sinks.write = [&](std::string_view b) {
            bytes += b;
            return true;
        };
        sinks.message = [&](std::uint64_t line, const BatchMessage& message) {
            messages += std::to_string(line) + ":" + message.text + "\n";
        };
        sinks.calendar = [] {
            auto c = std::make_unique<HolidayCalendar>();
            c->setFolder(fuzz_support::PrivateDir());
            return c;
        };
        const BatchRunResult result = RunBatch(fd, options, sinks);
        Check(!result.readError && !result.writeFailed, "the stream runs to its end");
        Check(bytes == JoinLines(table), "the stream writes the table of the lines in memory");
        streamed.push_back(messages);
    }
    Check(streamed[0] == streamed[1], "every thread count gives the same messages");
    ::close(fd);

    Lines again = table;
    ProcessBatchLines(again, fields, calendar, host);
    Check(again.size() == table.size(), "a saved table gets no second frame");
    for (std::size_t i = 0; i < again.size(); ++i) {
        const bool fromInput = i >= offset && i - offset < input.size();
        if (!fromInput || !IsBatchDataLine(input[i - offset]) || isStableCase(input[i - offset]))
            Check(again[i] == table[i], "a saved table calculates to itself");
    }
    return 0;
}
