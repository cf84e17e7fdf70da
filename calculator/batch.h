// The batch: the calculator run over every case of a text file, leaving the completed table.
//
// A data line (first non-blank character a digit) holds the row number, Date1, N and Date2 as
// fields separated by blanks or tabs; its mode follows from which of them are given, and the
// line is rewritten as "RRRR Date1 NNNN Date2", with " -> Error" when it could not be
// classified, and then whatever text followed the fourth field (less an earlier " -> Error").
// Every other line passes with its bytes unchanged. A heading of three frame lines is put in
// front unless the first line begins with "=", a closing frame line at the end unless the last
// does, so a saved table can be calculated again as it stands.
//
// Each field is read once, straight into the values the calculation takes, and each table line
// is written straight into one output buffer. A file is calculated as a stream of blocks, so
// its size does not matter to memory: one thread reads them and writes their tables while a
// pool of threads, each with its own holiday calendar, calculates them. The table and the
// messages come out in the file's order, the same whatever the number of threads.
#pragma once

#include "calculator/calculation.h"
#include "holidays/counting_walks.h"
#include "toolkit/file_lines.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trimelan {

class HolidayCalendar;
class CalculatorHost;
class BatchWork;
struct CalculatorFields;

// The three heading lines and the closing line of the table, code page 1251.
std::array<std::string_view, 3> BatchHeading();
std::string_view BatchClosingLine();

// True for a line that begins with "=": as the first line it stands for the heading, as the last
// for the closing line.
bool IsBatchFrameLine(std::string_view line);
// True for a line that the batch calculates and rewrites.
bool IsBatchDataLine(std::string_view line);

// One case as its four fields give it, code page 1251; a missing field is empty.
struct BatchCase {
    std::string_view row;
    std::string_view date1;
    std::string_view count;
    std::string_view date2;
};
// The four fields of a data line as the batch reads them (blanks and tabs between them).
BatchCase BatchLineFields(std::string_view line);

// What the calculation of a case said: nothing, a message, or a year file it could not read.
using BatchMessage = CalculationMessage;

// A completed case: the columns of its table line and what the calculation said.
struct BatchRow {
    std::string row;  // the row number's digits, without leading zeros
    std::string date1;
    std::int32_t count = 0;
    std::string date2;
    bool unclassified = false;  // the " -> Error" mark: no mode fits the given values
    BatchMessage message;
};

// Told now and then, between lines, how many of the lines are done; false stops the batch.
using BatchProgress = std::function<bool(std::size_t done, std::size_t total)>;
// The lines between two reports of progress.
inline constexpr std::size_t BatchProgressLines = 1024;

// The batch's adapter of the calculation core under one counting rule and holiday switch, over
// one calendar's walks: it classifies a case by the values given, has the core calculate it and
// writes the table's columns. A line's fields are read by the batch's own fast readers, a case
// given field by field by the general ones (ParseDate, IsDateText, ReadInt32), which give the
// same values. Not safe to share between threads; each thread takes one of its own.
// Which of the calculation modes the lines asked for, by CalcMode's index.
using BatchModes = std::array<bool, CalcModeCount>;

class BatchCalculator {
public:
    BatchCalculator(std::optional<CountRule> countRule, bool skipHolidays,
                    HolidayCalendar& calendar);

    // One case given field by field, read by the general readers.
    BatchRow Row(const BatchCase& fields);
    // Appends the table line of a data line to `table` (without a line end); `message` gets what
    // the calculation said. False when the line failed: unclassified or with a message.
    bool AppendDataLine(std::string_view line, std::string& table, BatchMessage& message);
    // The modes the cases calculated so far asked for (the unclassified ones none).
    const BatchModes& Modes() const { return m_modes; }
    // The same, forgotten afterwards: the modes of the cases since the last call.
    BatchModes TakeModes() { return std::exchange(m_modes, BatchModes{}); }

    // The values of a case as read, and its answer before it is written (see batch.cpp).
    struct Values;
    struct Answer;

private:
    Answer calculate(const BatchCase& fields, const Values& values, BatchMessage& message);
    static std::string dateText(const Answer& a, bool date1);
    // The page's fields as the calculation of a line leaves them.
    static void leaveFields(const Answer& a, const BatchMessage& message, CalculatorFields& fields);

    std::optional<CountRule> m_countRule;
    bool m_skipHolidays;
    CountingPath m_path;  // the same for every case
    HolidayCalendar& m_calendar;
    BatchModes m_modes{};

    friend class BatchWork;
};

// The batch over lines in memory, as the window runs it: the lines become the table. The
// counting rule and the holiday switch are the fields'; messages of failing lines go to
// host.ShowError / ShowFileError in the lines' order, and nothing else is asked of the host.
// Afterwards the fields hold the last data line's case and the last calculated mode, as if the
// page had calculated each line in turn. The whole batch is one HolidayFileSnapshot. False when
// `progress` stopped it: the lines are then a table only in part. Years met without any
// holidays set give one notice at the end (see ReportYearsWithoutHolidays). Many lines are
// calculated by up to `threads` workers (0: one per core), each with a WalkingCopy of the
// calendar, and taken in order on the calling thread, which alone asks the host and `progress`.
bool ProcessBatchLines(Lines& lines, CalculatorFields& fields, HolidayCalendar& calendar,
                       CalculatorHost& host, const BatchProgress& progress = {},
                       unsigned threads = 0);

// The encodings of a batch file and of its table; the core's texts are code page 1251.
enum class BatchText { Cp1251, Utf8 };

struct BatchRunOptions {
    std::optional<CountRule> countRule = CountRule::NoSundays;
    bool skipHolidays = true;
    // The workers that calculate the blocks while the calling thread reads and writes them
    // (started as blocks wait, so a small file starts few); 0 is one per core, 1 calculates on
    // the calling thread alone.
    unsigned threads = 0;
    // The file's encoding; without one, UTF-8 when the file starts with a UTF-8 byte order mark,
    // else the first block that holds more than ASCII decides: UTF-8 when it is UTF-8 by
    // KindOfTextBytes, else code page 1251 (a file of UTF-8 and code page 1251 lines is read by
    // the first of them).
    std::optional<BatchText> input;
    // The table's encoding; without one, the encoding given for the file, else UTF-8 after a
    // byte order mark, else code page 1251. A character that it lacks becomes "?" in the lines
    // the batch writes; other lines keep their bytes when the two encodings agree.
    std::optional<BatchText> output;
    // The bytes read at once: the blocks are what the threads share out, small enough to keep
    // them all busy to the end of a file and few enough in flight to keep memory small.
    std::size_t blockBytes = std::size_t{128} << 10;
};

// Where the run puts its results, in the file's order. `write` takes the next bytes of the
// table and returns false when they could not be written, which ends the run. `message` takes
// each failing line's number in the file (from 1) and what its calculation said (empty for an
// unclassified line). `calendar` makes one holiday calendar per thread.
struct BatchRunSinks {
    std::function<bool(std::string_view bytes)> write;
    std::function<void(std::uint64_t lineNumber, const BatchMessage& message)> message;
    std::function<std::unique_ptr<HolidayCalendar>()> calendar;
};

struct BatchRunResult {
    std::optional<int> readError;  // errno of a failed read: the table is incomplete
    bool writeFailed = false;
    BatchText input = BatchText::Cp1251;   // how the file was read
    BatchText output = BatchText::Cp1251;  // how the table was written
    std::uint64_t lines = 0;
    std::uint64_t failedLines = 0;
    BatchModes modes{};  // the modes the file's data lines asked for
    // With holidays skipped, the years that lines met with no holidays set (neither a year file
    // nor a shipped calendar), in no order and maybe more than once (see NoHolidaysNotice).
    std::vector<YearSpan> yearsWithoutHolidays;
};

// Calculates the batch file that `fd` reads, to its end. Each thread's calendar is one
// HolidayFileSnapshot for the whole run. A file's UTF-8 byte order mark is written back in front
// of a UTF-8 table.
BatchRunResult RunBatch(int fd, const BatchRunOptions& options, const BatchRunSinks& sinks);

}  // namespace trimelan
