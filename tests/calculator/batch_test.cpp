#include "calculator/batch.h"

#include "calculator/calculator.h"
#include "calculator_fixture.h"
#include "tests/support/case_fields_line.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

// The same line opens the heading and closes the table. With the titles and the rule the heading
// takes three lines, so the first case of an unframed input stands at index 3 of the output.
const std::string kFrame = "================================";
// The titles are compared as code page 1251 bytes, the form in which the batch holds its lines in
// memory.
const std::string kTitles = std::string("Nп/п|  Дата1   |Дней|  Дата2   |"_cp);
const std::string kRule = "----+----------+----+-----------";

class BatchTest : public CalendarTest {
protected:
    BatchTest() {
        m_fields.CountRule = CountRule::AllDays;
        m_fields.SkipHolidays = false;
    }
    Lines run(Lines lines) {
        ProcessBatchLines(lines, m_fields, calendar(), m_host);
        return lines;
    }
    CalculatorFields m_fields;
};

}  // namespace

TEST_F(BatchTest, TableOfCasesWithHeadingAndClosingLine) {
    const Lines out = run({
        "1 01.01.2000 10 ?",
        "2 ? 0 15.01.2000",
        "3 01.01.2000 -10 ?",
        "4 01.01.2000 x 31.01.2000",
        "5",
        "6 ? 10 15.01.2000",
        "7 01.01.2000 0 ?",
        "8 ? 3 ?",
    });
    EXPECT_EQ(out, (Lines{
                       kFrame,
                       kTitles,
                       kRule,
                       "   1 01.01.2000   10 10.01.2000",
                       "   2 15.01.2000    0 15.01.2000 -> Error",
                       "   3 01.01.2000   10 10.01.2000",
                       "   4 01.01.2000   31 31.01.2000",
                       "   5     0  -> Error",
                       "   6 06.01.2000   10 15.01.2000",
                       "   7 01.01.2000    0 01.01.2000 -> Error",
                       "   8 ?    3 ? -> Error",
                       kFrame,
                   }));
    EXPECT_TRUE(m_host.messages.empty());
    // The page is left with the last calculated line's mode and the last data line's case.
    EXPECT_EQ(m_fields.CalcMode, CalcMode::FindDate1);
    EXPECT_EQ(m_fields.Date1, "?");
    EXPECT_EQ(m_fields.Count, "3");
    EXPECT_EQ(m_fields.Date2, "?");
    // The batch may run off the window's thread: it asks the host for nothing but messages.
    EXPECT_TRUE(m_host.events.empty());
}

// Three heading lines, the row and the closing line make five.
TEST_F(BatchTest, OneDataLineBecomesFiveLines) {
    EXPECT_EQ(run({"1 01.01.2000 10 ?"}),
              (Lines{kFrame, kTitles, kRule, "   1 01.01.2000   10 10.01.2000", kFrame}));
    // An empty batch stays empty: no heading is put around nothing.
    EXPECT_EQ(run({}), Lines{});
}

TEST_F(BatchTest, OtherLinesKeepTheirBytesAndFramesAreNotRepeated) {
    // The first line is a frame in spite of its trailing blanks, and the last begins with equals
    // signs, so neither heading nor closing line is added and the eight lines stay eight. Blanks
    // before the number are allowed, as in the seventh line, but the tab that leads the sixth
    // keeps it from being a case.
    const Lines in = {
        kFrame + "  ",
        "; remark 1 01.01.2000 10",
        "* \xFF\xC0 raw bytes",
        "",
        "   ",
        "\t1 01.01.2000 10 ?",
        "  12\t01.01.2000 \t 5\t?\ttext after the fourth field \t",
        "=== closing ===",
    };
    const Lines out = run(in);
    Lines want = in;
    // Tabs separate fields as blanks do; the text after the fourth field stays after the
    // columns, trailing blanks and tabs trimmed.
    want[6] = "  12 01.01.2000    5 05.01.2000 text after the fourth field";
    EXPECT_EQ(out, want);
}

// A saved table is valid input: its frame is recognised, its rows are read as cases again, and a
// mark from the earlier run does not survive as text after the fourth field.
TEST_F(BatchTest, SavedTableIsCalculatedAgainAsItStands) {
    const Lines first = run({"1 01.01.2000 10 ?", "2 ? 0 15.01.2000"});
    const Lines second = run(first);
    // The failure line now has a valid Date1 (the copied text) and is counted.
    EXPECT_EQ(second, (Lines{kFrame, kTitles, kRule, "   1 01.01.2000   10 10.01.2000",
                             "   2 15.01.2000    1 15.01.2000", kFrame}));
    // From the second run on the table no longer changes, since every row now holds two dates and
    // the count that belongs to them.
    EXPECT_EQ(run(second), second);
}

// Covers both sides of the 32-bit limits, for the line number and for the count.
TEST_F(BatchTest, NumbersBeyond32BitsNeverOverflow) {
    const Lines out = run({
        "007x 01.01.2000 5 ?",
        "99999999999999999999 01.01.2000 2 ?",
        "1 01.01.2000 -2147483648 ?",
        "2 01.01.2000 2147483648 ?",
        "3 01.01.2000 -2147483647 ?",
        "4 01.01.2000 123456 ?",
    });
    // Only the leading digits of the number are used, so "007x" becomes 7, set right in a column
    // of four.
    EXPECT_EQ(out[3], "   7 01.01.2000    5 05.01.2000");
    // A number too large for 32 bits is kept as its digits and pushes the later columns to the
    // right instead of being cut.
    EXPECT_EQ(out[4], "99999999999999999999 01.01.2000    2 02.01.2000");
    // The sign cannot be dropped from -2147483648, because 2147483648 does not fit in 32 bits.
    // Both texts therefore count as 0, and a row with one date and no count gets the mark.
    EXPECT_EQ(out[5], "   1 01.01.2000    0 01.01.2000 -> Error");
    EXPECT_EQ(out[6], "   2 01.01.2000    0 01.01.2000 -> Error");
    // 2147483647 days lie beyond the year 65535: the calculator's own failure, no mark.
    EXPECT_EQ(out[7], "   3 01.01.2000 2147483647 ?");
    // The 338 years from 2000 through 2337 hold 338 * 365 + 82 = 123452 days, which leaves 4 of
    // the 123456 for January 2338. The six digits also widen the count column.
    EXPECT_EQ(out[8], "   4 01.01.2000 123456 04.01.2338");
    // Stops the test here if the message is absent, since the next line reads element 0.
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], "Странная ошибка-1 (видимо программист попался бестолковый)"_cp);
}

// The count's column is four wide, right-aligned, and widens for more digits; a written date
// is dd.mm.yyyy, with five digits after 9999.
TEST_F(BatchTest, CountsAndDatesAreWrittenInTheirColumns) {
    const Lines out = run({
        "1 01.01.2000 105 ?",
        "2 01.01.2000 1000 ?",
        "3 01.01.2000 9999 ?",
        "4 01.01.2000 10000 ?",
        "5 01.01.2000 0 31.12.2000",
        "6 ? 1000 26.09.2002",
        "7 31.12.9999 2 ?",
    });
    EXPECT_EQ(out, (Lines{kFrame, kTitles, kRule, "   1 01.01.2000  105 14.04.2000",
                          "   2 01.01.2000 1000 26.09.2002", "   3 01.01.2000 9999 17.05.2027",
                          "   4 01.01.2000 10000 18.05.2027", "   5 01.01.2000  366 31.12.2000",
                          "   6 01.01.2000 1000 26.09.2002", "   7 31.12.9999    2 01.01.10000",
                          kFrame}));
}

TEST_F(BatchTest, CalculationFailuresShowTheirMessageAndCarryNoMark) {
    const Lines out = run({
        "1 02.01.2000 0 01.01.2000",
        "2 01.01.2000x 3 ?",
        "3 01.01.00 3 ?",
    });
    // Two dates in the wrong order count as a classified case that failed: the count stays 0 and
    // the reason goes to the host, not into the row.
    EXPECT_EQ(out[3], "   1 02.01.2000    0 01.01.2000");
    EXPECT_EQ(out[4], "   2 01.01.2000x    3 ?");
    // The two-digit year is taken as 2000 for the calculation, while the column keeps the text as
    // it was typed.
    EXPECT_EQ(out[5], "   3 01.01.00    3 03.01.2000");
    EXPECT_EQ(m_host.messages,
              (std::vector<std::string>{
                  std::string(R"(Бестолочь. "Дата2" меньше, чем "Дата1"  !!!)"_cp),
                  std::string(R"(Бестолочь. "Дата1"=01.01.2000x НЕ корректна !)"_cp)}));
}

TEST_F(BatchTest, PageRuleAndHolidaySwitchApplyToEveryLine) {
    holidays(2001, {"01:> 1 2 7"});
    m_fields.CountRule = CountRule::NoWeekends;
    m_fields.SkipHolidays = true;
    m_fields.CalcMode = CalcMode::FindCount;
    const Lines out = run({
        "1 01.01.2001 5 ?",
        "2 01.01.2001 0 14.01.2001",
        "3 ? 5 12.01.2001",
    });
    EXPECT_EQ(out[3], "   1 01.01.2001    5 09.01.2001");
    EXPECT_EQ(out[4], "   2 01.01.2001    8 14.01.2001");
    EXPECT_EQ(out[5], "   3 08.01.2001    5 12.01.2001");
    EXPECT_EQ(m_fields.CountRule, CountRule::NoWeekends);
    EXPECT_TRUE(m_fields.SkipHolidays);
}

// One batch, one view of the year files: a file changed while the batch runs (here while the
// window shows a message, as another program might change it) is taken up by the next batch,
// never halfway through.
TEST_F(BatchTest, EveryLineSeesTheYearFilesAsTheBatchFoundThem) {
    class ChangingHost final : public RecordingHost {
    public:
        explicit ChangingHost(std::function<void()> change) : m_change(std::move(change)) {}
        void ShowError(std::string_view message) override {
            RecordingHost::ShowError(message);
            if (m_change)
                std::exchange(m_change, nullptr)();
        }

    private:
        std::function<void()> m_change;
    };
    holidays(2002, {"05:> 1"});
    m_fields.CountRule = CountRule::NoWeekends;
    m_fields.SkipHolidays = true;
    ChangingHost host([this] { holidays(2002, {"05:> 1 2 3"}); });
    Lines lines = {"1 01.05.2002 2 ?", "2 02.01.2002 0 01.01.2002", "3 01.05.2002 2 ?"};
    ProcessBatchLines(lines, m_fields, calendar(), host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(lines[3], "   1 01.05.2002    2 03.05.2002");
    EXPECT_EQ(lines[5], "   3 01.05.2002    2 03.05.2002");
    EXPECT_EQ(run({"1 01.05.2002 2 ?"})[3], "   1 01.05.2002    2 07.05.2002");
}

// Every data line of four fields or fewer gives the table line and message of its fields given
// apart, which the general readers read, on the tricky texts of each field, joined by blanks and
// tabs, under every rule.
TEST_F(BatchTest, EachLineAsItsFieldsGivenApartGiveIt) {
    holidays(2000, {"01:> 1 2 3 4 5 6 7", "05:> 1 9", "03:> 8"});
    holidays(2001, {"02:> 23", "12:> 31"});
    holidays(1583, {"01:> 3 4"});
    std::filesystem::create_directory(m_data.path() / "YE2003.cnv");  // a year that cannot be read
    const std::vector<std::string> dates = {
        "01.01.2000",  "29.02.2000",  "29.02.1900",  "31.04.2001",  "00.01.2000",
        "01.13.2000",  "01.01.1582",  "01.01.1583",  "31.12.9999",  "01.01.00",
        "31.12.99",    "01.01.15",    "1.1.2000",    "01.01.2000x", "01/01/2000",
        "+1.01.2000",  "1e.01.2000",  "01.01.1e10",  "?",           "",
        "01.01.20000", "01.01.0000",  "99.99.9999",  "01.01.-200",  " 1.01.2000",
        "01.1.2000",   "31.12.65535", "28.02.2001",  "01.05.2000",  "1.5.2000.",
        "09.05.2000",  "10.05.20.0",  "01.02.2001.x"};
    const std::vector<std::string> counts = {"0",          "1",           "10",     "-10", "x",
                                             "5.",         "007",         "1e3",    "366", "",
                                             "2147483647", "-2147483648", "123456", "+5"};
    std::uint64_t state = 20261220;
    const auto next = [&](std::size_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>((state >> 33) % bound);
    };
    const char* const separators[] = {" ", "\t", "  ", " \t "};
    for (int index = -1; index < static_cast<int>(CountRules.size()); ++index) {
        const std::optional<CountRule> rule = CountRuleAt(index);
        for (const bool skip : {false, true}) {
            m_fields.CountRule = rule;
            m_fields.SkipHolidays = skip;
            for (int i = 0; i < 300; ++i) {
                std::string line = std::to_string(next(20));
                const std::size_t fields = 1 + next(3);
                const auto separator = [&] { return separators[next(4)]; };
                line += separator() + dates[next(dates.size())];
                if (fields >= 2)
                    line += separator() + counts[next(counts.size())];
                if (fields >= 3)
                    line += separator() + dates[next(dates.size())];
                SCOPED_TRACE(line + " rule " + std::to_string(index) + (skip ? " skip" : ""));
                BatchCalculator apart(rule, skip, calendar());
                BatchMessage said;
                const std::string want = CaseFieldsLine(line, apart, said);
                m_host = RecordingHost();
                const Lines out = run({line});
                ASSERT_EQ(out.size(), 5u);
                EXPECT_EQ(out[3], want);
                EXPECT_EQ(m_host.messages, said.text.empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{said.text});
                EXPECT_EQ(m_host.fileErrors.size(), said.fileError ? 1u : 0u);
            }
        }
    }
}

namespace {

// What the sinks received from one RunBatch call. The table holds only the pieces whose write
// succeeded, so after a failed write it ends where the output would.
struct StreamedBatch {
    std::string table;
    std::vector<std::string> messages;  // "line: text"
    BatchRunResult result;
};

}  // namespace

class BatchRunTest : public BatchTest {
protected:
    void TearDown() override {
        SetIoFaultPlan({});
        SetIoOperationHook(nullptr);
    }
    // The batch of `bytes` as a file; the write numbered `failWrite` (from 1) fails.
    StreamedBatch stream(const std::string& bytes, BatchRunOptions options,
                         std::size_t failWrite = 0) {
        const std::filesystem::path input = m_data.path() / "cases.txt";
        PutBytes(input, bytes);
        const OpenedFile file = OpenForReading(input.string());
        EXPECT_FALSE(file.error);
        StreamedBatch out;
        BatchRunSinks sinks;
        std::size_t writes = 0;
        sinks.write = [&](std::string_view b) {
            if (++writes == failWrite)
                return false;
            out.table += b;
            return true;
        };
        sinks.message = [&](std::uint64_t line, const BatchMessage& message) {
            out.messages.push_back(std::to_string(line) + ": " + message.text +
                                   (message.fileError ? message.fileError->path : ""));
        };
        sinks.calendar = [this] {
            auto c = std::make_unique<HolidayCalendar>();
            c->setFolder(m_data.dir());
            return c;
        };
        out.result = RunBatch(file.fd, options, sinks);
        CloseFile(file.fd);
        return out;
    }
};

// A large file is shared out between threads and read in blocks: the table and the messages
// are those of one thread over the whole file, and those of the batch in memory.
TEST_F(BatchRunTest, ThreadsAndBlocksGiveTheTableOfOneThread) {
    holidays(2000, {"01:> 1 2 3 4 5 6 7", "05:> 1 9"});
    const char* const cases[] = {
        "%d 01.01.2000 %d ?",         "%d ? %d 31.12.2001", "%d 01.01.2000 0 %02d.03.2001",
        "%d 02.01.2000 0 01.01.2000", "; remark %d %d",     "%d ? 0 ?"};
    std::string bytes;
    Lines lines;
    for (int i = 0; i < 60000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, cases[i % 6], i, 1 + i % 28);
        lines.emplace_back(line);
        bytes += line;
        bytes += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    }
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);  // enough for the threads to share
    BatchRunOptions options;
    options.countRule = CountRule::NoWeekends;
    options.skipHolidays = true;
    options.threads = 1;
    const StreamedBatch one = stream(bytes, options);
    EXPECT_EQ(one.result.lines, 60000u);
    EXPECT_EQ(one.result.failedLines, 60000u / 3);
    ASSERT_EQ(one.messages.size(), 60000u / 3);
    EXPECT_EQ(one.messages[0], std::string("4: ") + std::string(Date2BeforeDate1Message()));
    EXPECT_EQ(one.messages[1], "6: ");

    m_fields.CountRule = CountRule::NoWeekends;
    m_fields.SkipHolidays = true;
    EXPECT_EQ(one.table, JoinLines(run(lines)));

    options.threads = 7;
    const StreamedBatch parallel = stream(bytes, options);
    EXPECT_EQ(parallel.table, one.table);
    EXPECT_EQ(parallel.messages, one.messages);
    options.blockBytes = 1001;  // blocks end at every kind of line end, CR LF never cut
    const StreamedBatch blocks = stream(bytes, options);
    EXPECT_EQ(blocks.table, one.table);
    EXPECT_EQ(blocks.messages, one.messages);
}

namespace {

std::vector<std::int64_t> t_reads;  // the numbers of the counted reads, as the seam counts them
// The hook receives no context, only the operation and its number, so the numbers go into a
// variable of the namespace, which must be cleared before each recording.
void recordReads(IoOperation operation, std::int64_t number) {
    if (operation == IoOperation::Read)
        t_reads.push_back(number);
}

}  // namespace

// A read error ends the run once the blocks read before it are written; a failed write ends it
// at once, the rest left uncalculated. Either way the part written is the start of the table,
// with no closing line, and the same whatever the number of threads.
TEST_F(BatchRunTest, ReadAndWriteFailuresEndTheRunTheSameOnEveryThreadCount) {
    // Every seventh line has its dates in the wrong order, so messages are spread over the whole
    // file and their order can be checked up to the point of failure.
    std::string bytes;
    for (int i = 1; i <= 20000; ++i)
        bytes += std::to_string(i) +
                 (i % 7 == 0 ? " 02.01.2000 0 01.01.2000\r\n" : " 01.01.2000 5 ?\r\n");
    BatchRunOptions options;
    options.blockBytes = 4096;
    options.threads = 1;
    const StreamedBatch whole = stream(bytes, options);
    ASSERT_FALSE(whole.result.readError);
    // Every table line ends with one LF, so counting them counts the lines.
    const auto linesOf = [](const std::string& table) {
        return static_cast<std::uint64_t>(std::count(table.begin(), table.end(), '\n'));
    };

    // Hold the outcome of the first thread count; the second pass of the loop is compared with
    // them.
    std::optional<StreamedBatch> readFailed;
    std::optional<StreamedBatch> writeFailed;
    for (const unsigned threads : {1u, 6u}) {
        SCOPED_TRACE(threads);
        options.threads = threads;
        t_reads.clear();
        SetIoFaultPlan({});
        // A first pass without faults records the numbers of the reads, since the plan names an
        // operation by its number and not every counted operation has to be a read.
        SetIoOperationHook(recordReads);
        stream(bytes, options);
        SetIoOperationHook(nullptr);
        // Keeps index 10 valid and leaves many blocks after the failing read, so the error falls
        // in the middle of the file.
        ASSERT_GT(t_reads.size(), 20u);
        SetIoFaultPlan({t_reads[10], false, EIO});
        const StreamedBatch failed = stream(bytes, options);
        SetIoFaultPlan({});
        EXPECT_EQ(failed.result.readError, EIO);
        EXPECT_FALSE(failed.result.writeFailed);
        ASSERT_LT(failed.table.size(), whole.table.size());
        EXPECT_TRUE(whole.table.starts_with(failed.table));
        // The lines average under 25 bytes, so ten blocks of 4096 bytes hold more than 40960 / 25
        // = 1638 of them.
        EXPECT_GT(failed.result.lines, 10 * 4096 / 25);  // the ten blocks read before the error
        // The result counts input lines. The table has the three heading lines besides, and no
        // closing line after an error.
        EXPECT_EQ(failed.result.lines, linesOf(failed.table) - 3);
        // Compares only as many messages as the failed run sent: they must be the first ones of
        // the whole run.
        EXPECT_TRUE(
            std::equal(failed.messages.begin(), failed.messages.end(), whole.messages.begin()));
        if (readFailed) {
            EXPECT_TRUE(failed.table == readFailed->table);
            EXPECT_EQ(failed.messages, readFailed->messages);
        }
        readFailed = failed;

        // Three writes succeed and the fourth is refused.
        const StreamedBatch stopped = stream(bytes, options, 4);
        EXPECT_TRUE(stopped.result.writeFailed);
        EXPECT_FALSE(stopped.result.readError);
        // Four blocks are 16384 bytes, and these first lines average over 20 bytes, so fewer than
        // 819 lines may be counted. A higher number would mean the run went on after the refusal.
        EXPECT_LT(stopped.result.lines, 4 * 4096 / 20);
        EXPECT_TRUE(whole.table.starts_with(stopped.table));
        if (writeFailed) {
            EXPECT_TRUE(stopped.table == writeFailed->table);
        }
        writeFailed = stopped;
    }
}

// A file that starts with a UTF-8 byte order mark is UTF-8 unless the encoding is fixed: its
// first case is calculated, and the mark leads a UTF-8 table.
TEST_F(BatchRunTest, ByteOrderMarkMakesTheFileUtf8) {
    const std::string mark = "\xEF\xBB\xBF";
    const auto utf8Lines = [](std::initializer_list<std::string_view> lines) {
        std::string bytes;
        for (const std::string_view line : lines)
            bytes += Utf8FromCp1251(line) + "\r\n";
        return bytes;
    };
    const std::string remark = "; отпуск";  // UTF-8 in this source
    BatchRunOptions options;
    options.countRule = CountRule::AllDays;
    options.skipHolidays = false;
    const StreamedBatch marked = stream(mark + "1 01.01.2000 10 ?\r\n" + remark + "\r\n", options);
    EXPECT_EQ(marked.result.input, BatchText::Utf8);
    EXPECT_EQ(marked.table, mark + utf8Lines({kFrame, kTitles, kRule}) +
                                "   1 01.01.2000   10 10.01.2000\r\n" + remark + "\r\n" +
                                utf8Lines({kFrame}));

    // A terminal in code page 1251: the remark is converted, the mark is not written.
    options.output = BatchText::Cp1251;
    const StreamedBatch converted = stream(mark + remark + "\r\n", options);
    EXPECT_EQ(converted.table, kFrame + "\r\n" + kTitles + "\r\n" + kRule + "\r\n" +
                                   Cp1251FromUtf8(remark) + "\r\n" + kFrame + "\r\n");

    options.output.reset();
    const std::string cpHeading = kFrame + "\r\n" + kTitles + "\r\n" + kRule + "\r\n";
    const StreamedBatch plain = stream("1 01.01.2000 10 ?\r\n", options);
    EXPECT_EQ(plain.result.input, BatchText::Cp1251);
    EXPECT_EQ(plain.table, cpHeading + "   1 01.01.2000   10 10.01.2000\r\n" + kFrame + "\r\n");

    // In code page 1251 the mark is three letters that keep the line from being data.
    options.input = BatchText::Cp1251;
    const StreamedBatch fixed = stream(mark + "1 01.01.2000 10 ?\r\n", options);
    EXPECT_EQ(fixed.table, cpHeading + mark + "1 01.01.2000 10 ?\r\n" + kFrame + "\r\n");
}

// Without a mark or an encoding given, the first block with more than ASCII decides how the file
// is read, even many blocks and threads into it: UTF-8 when that block is UTF-8, else code page
// 1251. The cases before it are the same either way; the table is in the encoding asked for.
TEST_F(BatchRunTest, FirstBlockPastAsciiDecidesTheEncoding) {
    std::string ascii;
    for (int i = 1; i <= 3000; ++i)
        ascii += std::to_string(i) + " 01.01.2000 10 ?\r\n";
    const std::string utf8Remark = "; отпуск";  // UTF-8 in this source
    const std::string cpRemark = Cp1251FromUtf8(utf8Remark);
    BatchRunOptions options;
    options.countRule = CountRule::AllDays;
    options.skipHolidays = false;
    options.blockBytes = 4096;
    options.threads = 4;
    struct Case {
        const char* name;
        std::string remark;
        BatchText read;
    };
    const Case cases[] = {{"Utf8", utf8Remark, BatchText::Utf8},
                          {"Cp1251", cpRemark, BatchText::Cp1251},
                          {"Ascii", "; leave", BatchText::Cp1251}};
    for (const Case& c : cases) {
        for (const BatchText out : {BatchText::Cp1251, BatchText::Utf8}) {
            options.output = out;
            const StreamedBatch run = stream(ascii + c.remark + "\r\n", options);
            EXPECT_EQ(run.result.input, c.read) << c.name;
            const std::string remark = c.remark == "; leave"    ? c.remark
                                       : out == BatchText::Utf8 ? utf8Remark
                                                                : cpRemark;
            EXPECT_NE(run.table.find("\r\n3000 01.01.2000   10 10.01.2000\r\n" + remark + "\r\n"),
                      std::string::npos)
                << c.name;
        }
    }
}

// The blocks read while the encoding is still being guessed are calculated as their own bytes
// suggest, before the first block past ASCII is known: a later one of the other encoding is read
// as the first one decided, exactly as when that encoding is given.
TEST_F(BatchRunTest, BlocksOfTheOtherEncodingFollowTheDecision) {
    std::string ascii;
    for (int i = 1; i <= 600; ++i)
        ascii += std::to_string(i) + " 01.01.2000 10 ?\r\n";
    const std::string utf8Remark = "1 01.01.2000 10 ? отпуск\r\n";  // UTF-8 in this source
    const std::string cpRemark = Cp1251FromUtf8(utf8Remark);
    BatchRunOptions options;
    options.countRule = CountRule::AllDays;
    options.skipHolidays = false;
    options.blockBytes = 4096;
    options.output = BatchText::Utf8;
    struct Case {
        const char* name;
        std::string file;
        BatchText decided;
    };
    const Case cases[] = {
        {"Utf8 first", ascii + utf8Remark + ascii + cpRemark + ascii, BatchText::Utf8},
        {"Cp1251 first", ascii + cpRemark + ascii + utf8Remark + ascii, BatchText::Cp1251}};
    for (const Case& c : cases) {
        BatchRunOptions given = options;
        given.input = c.decided;
        const StreamedBatch expected = stream(c.file, given);
        for (const unsigned threads : {1u, 4u}) {
            options.threads = threads;
            const StreamedBatch guessed = stream(c.file, options);
            EXPECT_EQ(guessed.result.input, c.decided) << c.name << ", threads " << threads;
            EXPECT_EQ(guessed.table, expected.table) << c.name << ", threads " << threads;
            EXPECT_EQ(guessed.result.modes, expected.result.modes) << c.name;
        }
    }
}

// A case given as separate fields, as a spreadsheet row gives it.
TEST_F(BatchTest, RowOfFieldsIsCompleted) {
    HolidayCalendar& c = calendar();
    BatchCalculator calculator(CountRule::AllDays, false, c);
    const BatchRow found = calculator.Row({"0012", "01.01.2000", "", "31.01.2000"});
    EXPECT_EQ(found.row, "12");
    EXPECT_EQ(found.date1, "01.01.2000");
    EXPECT_EQ(found.count, 31);
    EXPECT_EQ(found.date2, "31.01.2000");
    EXPECT_FALSE(found.unclassified);
    EXPECT_TRUE(found.message.empty());

    const BatchRow failed = calculator.Row({"1", "02.01.2000", "0", "01.01.2000"});
    EXPECT_EQ(failed.count, 0);
    EXPECT_EQ(failed.message.text, Date2BeforeDate1Message());

    const BatchRow unclassified = calculator.Row({"2", "", "0", "15.01.2000"});
    EXPECT_TRUE(unclassified.unclassified);
    EXPECT_EQ(unclassified.date1, "15.01.2000");
}

TEST_F(BatchTest, YearsWithoutHolidaysAreNamedOnceForTheWholeBatch) {
    holidays(2001, {"01:> 1"});
    m_fields.CountRule = CountRule::NoWeekends;
    m_fields.SkipHolidays = true;
    run({"1 01.01.2001 5 ?", "2 20.12.2001 10 ?", "3 01.03.2002 5 ?", "4 01.01.2003 0 03.01.2003"});
    EXPECT_EQ(m_host.notices,
              std::vector<std::string>{std::string("Для 2002, 2003 годов праздники не заданы"_cp)});

    m_host.notices.clear();
    m_fields.SkipHolidays = false;
    run({"1 01.03.2002 5 ?"});
    EXPECT_TRUE(m_host.notices.empty()) << "holidays do not count";
}

TEST_F(BatchRunTest, EveryThreadNamesTheYearsItMetWithoutHolidays) {
    holidays(2001, {"01:> 1"});
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += std::to_string(i) + (i == 19999 ? " 01.03.2005 5 ?\n" : " 01.01.2001 5 ?\n");
    BatchRunOptions options;
    options.countRule = CountRule::NoWeekends;
    options.threads = 4;
    const std::vector<YearSpan> years = stream(bytes, options).result.yearsWithoutHolidays;
    EXPECT_EQ(NoHolidaysNotice(years), std::string("Для 2005 года праздники не заданы"_cp));
    options.skipHolidays = false;
    EXPECT_TRUE(stream(bytes, options).result.yearsWithoutHolidays.empty());
}

// Many lines in memory go to workers, each with a copy of the calendar that walks as it does
// (here with an unsaved mark in its loaded month): lines, messages in order, the notice, the
// fields left by the last lines, and a stop by progress are those of one thread.
TEST_F(BatchTest, ManyLinesInMemoryGiveWhatOneThreadGives) {
    holidays(2000, {"01:> 1 2 3 4 5 6 7", "05:> 1 9"});
    std::filesystem::create_directory(m_data.path() / "YE2003.cnv");  // unreadable
    HolidayCalendar shown(m_data.dir());
    ASSERT_FALSE(shown.LoadMonth(2000, 5));
    ASSERT_TRUE(shown.MarkHoliday(15));
    const char* const cases[] = {"%d 10.05.2000 %d ?",
                                 "%d ? %d 31.05.2000",
                                 "%d 01.05.2000 0 %02d.05.2000",
                                 "%d 02.01.2000 0 01.01.2000",
                                 "; remark %d %d",
                                 "%d 01.03.2003 %d ?",
                                 "%d 01.03.2005 %d ?",
                                 "%d ? 0 ?"};
    Lines lines;
    for (int i = 0; i < 20000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, cases[i % 8], i, 1 + i % 28);
        lines.emplace_back(line);
    }
    struct Outcome {
        Lines lines;
        CalculatorFields fields;
        RecordingHost host;
        bool completed = false;
    };
    const auto batch = [&](unsigned threads, const BatchProgress& progress) {
        Outcome out;
        out.lines = lines;
        out.fields.CountRule = CountRule::NoWeekends;
        out.fields.SkipHolidays = true;
        out.completed =
            ProcessBatchLines(out.lines, out.fields, shown, out.host, progress, threads);
        return out;
    };
    const auto expectSame = [](const Outcome& pooled, const Outcome& one) {
        EXPECT_EQ(pooled.completed, one.completed);
        EXPECT_TRUE(pooled.lines == one.lines);
        EXPECT_EQ(pooled.host.events, one.host.events);
        EXPECT_EQ(pooled.host.messages, one.host.messages);
        EXPECT_EQ(pooled.host.notices, one.host.notices);
        EXPECT_EQ(pooled.host.fileErrors.size(), one.host.fileErrors.size());
        EXPECT_EQ(pooled.fields.Date1, one.fields.Date1);
        EXPECT_EQ(pooled.fields.Count, one.fields.Count);
        EXPECT_EQ(pooled.fields.Date2, one.fields.Date2);
        EXPECT_EQ(pooled.fields.CalcMode, one.fields.CalcMode);
        EXPECT_EQ(pooled.fields.Result, one.fields.Result);
    };
    const Outcome one = batch(1, {});
    EXPECT_EQ(one.lines[3], "   0 10.05.2000    1 10.05.2000");
    EXPECT_EQ(one.lines[3 + 8 * 10], "  80 10.05.2000   25 14.06.2000") << "15.05 is marked";
    EXPECT_EQ(one.host.notices,
              std::vector<std::string>{std::string("Для 2005 года праздники не заданы"_cp)});
    EXPECT_FALSE(one.host.fileErrors.empty());
    expectSame(batch(6, {}), one);

    const BatchProgress stop = [](std::size_t done, std::size_t) { return done < 4096; };
    const Outcome stoppedOne = batch(1, stop);
    EXPECT_FALSE(stoppedOne.completed);
    EXPECT_EQ(stoppedOne.lines[4096], lines[4096 - BatchHeading().size()]);
    expectSame(batch(6, stop), stoppedOne);
}

// The window follows a long batch through its progress and may stop it there.
TEST_F(BatchTest, ProgressIsToldBetweenLinesAndMayStopTheBatch) {
    Lines lines(3 * BatchProgressLines, "1 01.01.2000 10 ?");
    std::vector<std::size_t> told;
    Lines all = lines;
    EXPECT_TRUE(ProcessBatchLines(all, m_fields, calendar(), m_host,
                                  [&](std::size_t done, std::size_t total) {
                                      told.push_back(done);
                                      // Progress counts positions in the finished list, heading
                                      // included, so the total is three above the number of cases.
                                      EXPECT_EQ(total, lines.size() + BatchHeading().size());
                                      return true;
                                  }));
    // Told after each full step only. The three lines left over by the heading bring no report of
    // their own.
    EXPECT_EQ(told, (std::vector<std::size_t>{BatchProgressLines, 2 * BatchProgressLines,
                                              3 * BatchProgressLines}));
    EXPECT_EQ(all, run(lines));

    Lines stopped = lines;
    // The answer is asked for only at the steps, so the batch stops exactly at 2048 only while
    // that is a multiple of BatchProgressLines.
    EXPECT_FALSE(ProcessBatchLines(stopped, m_fields, calendar(), m_host,
                                   [](std::size_t done, std::size_t) { return done < 2048; }));
    EXPECT_EQ(stopped[2048], lines[2048 - BatchHeading().size()]);  // not calculated
}
