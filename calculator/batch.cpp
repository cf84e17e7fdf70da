#include "calculator/batch.h"

#include "calculator/calculator.h"
#include "holidays/nv_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace trimelan {

namespace {

constexpr std::string_view kFrame = "================================";
constexpr std::string_view kErrorMark = " -> Error";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUnknown = "?";
constexpr std::size_t kNumberWidth = 4;
// Blocks smaller than this (some 30,000 lines) are calculated on one thread: below it, starting
// the threads costs more than they save.
constexpr std::size_t kParallelBytes = std::size_t{1} << 20;

constexpr bool isFieldDelimiter(char c) {
    return c == ' ' || c == '\t';
}

// A data line's fields: four, then the text after them, less the mark of an earlier run.
struct LineFields {
    BatchCase fields;
    std::string_view rest;
};

LineFields splitDataLine(std::string_view line) {
    std::size_t pos = 0;
    const auto skipDelimiters = [&] {
        while (pos < line.size() && isFieldDelimiter(line[pos]))
            ++pos;
    };
    const auto nextField = [&] {
        skipDelimiters();
        const std::size_t begin = pos;
        while (pos < line.size() && !isFieldDelimiter(line[pos]))
            ++pos;
        return line.substr(begin, pos - begin);
    };
    LineFields split;
    split.fields.row = nextField();
    split.fields.date1 = nextField();
    split.fields.count = nextField();
    split.fields.date2 = nextField();
    skipDelimiters();
    std::string_view rest = line.substr(pos);
    constexpr std::string_view mark = kErrorMark.substr(1);
    if (rest.starts_with(mark) &&
        (rest.size() == mark.size() || isFieldDelimiter(rest[mark.size()]))) {
        rest.remove_prefix(mark.size());
        while (!rest.empty() && isFieldDelimiter(rest.front()))
            rest.remove_prefix(1);
    }
    while (!rest.empty() && isFieldDelimiter(rest.back()))
        rest.remove_suffix(1);
    split.rest = rest;
    return split;
}

// The row number: the number that the field's leading digits form, in decimal. Kept as text,
// so a row number of any length passes without overflow; leading zeros go, as they would from
// a number.
std::string_view rowDigits(std::string_view field) {
    std::size_t end = 0;
    while (end < field.size() && IsDigit(field[end]))
        ++end;
    std::size_t begin = 0;
    while (begin + 1 < end && field[begin] == '0')
        ++begin;
    return field.substr(begin, end - begin);
}

// N: the absolute value of a whole number, 0 for anything else (and for -2147483648, whose
// absolute value has no 32-bit form).
std::int32_t countField(std::string_view field) {
    const std::optional<std::int32_t> n = ReadInt32(field);
    if (!n || *n == std::numeric_limits<std::int32_t>::min())
        return 0;
    return *n < 0 ? -*n : *n;
}

// A date field read once: the lenient test that classifies the line (IsDateText) and the strict
// reading that the calculation takes (ParseDate). The usual dd.mm.yyyy of digits is read here
// directly, with the results both readers give it; every other text goes through them.
struct DateField {
    bool isDate = false;
    std::optional<CalDate> date;
};

DateField readDateField(std::string_view text) {
    const std::string_view t = TrimmedBlanks(text);
    if (t.size() == 10) {
        const auto digit = [&](std::size_t i) { return static_cast<unsigned>(t[i] - '0'); };
        bool digits = true;
        for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && digit(i) <= 9;
        if (digits) {
            const auto day = static_cast<std::uint16_t>(digit(0) * 10 + digit(1));
            const auto month = static_cast<std::uint16_t>(digit(3) * 10 + digit(4));
            const auto year = static_cast<std::uint16_t>(digit(6) * 1000 + digit(7) * 100 +
                                                         digit(8) * 10 + digit(9));
            DateField field;
            if (month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month)) {
                field.date = CalDate{day, month, year};
                field.isDate = year >= MinYear;
            }
            return field;
        }
    }
    return {IsDateText(t), ParseDate(t)};
}

enum class LineCase { Date2, Count, Date1, Failure };

}  // namespace

// A case's answer before it is written: the date texts as they stand afterwards, except the
// one the calculation writes (then `answer` says which and `date` holds it, or "?" is shown).
struct BatchCalculator::Answer {
    std::string_view date1;
    std::string_view date2;
    std::int32_t count = 0;
    bool unclassified = false;
    int mode = -1;            // the mode the line asks for, -1 when unclassified
    bool calculated = false;  // the calculator ran (a counting rule was selected)
    enum class Written { None, Date1, Date2 } written = Written::None;
    std::optional<CalDate> date;  // the written date; nullopt shows "?"
};

BatchCalculator::BatchCalculator(int countRule, bool skipHolidays, nvCalendar& calendar)
    : m_countRule(countRule), m_skipHolidays(skipHolidays), m_calendar(calendar) {}

BatchCalculator::Answer BatchCalculator::calculate(const BatchCase& fields, BatchMessage& message) {
    Answer a;
    a.date1 = fields.date1;
    a.date2 = fields.date2;
    const std::int32_t n = countField(fields.count);
    a.count = n;
    const DateField date1 = readDateField(fields.date1);
    const DateField date2 = readDateField(fields.date2);

    // Which mode the line asks for, by which of its values are given. Two of the failures copy
    // the one valid date into the other date field, so that the saved line can be calculated
    // again.
    LineCase lineCase = LineCase::Failure;
    if (date1.isDate) {
        if (n > 0)
            lineCase = LineCase::Date2;
        else if (date2.isDate)
            lineCase = LineCase::Count;
        else
            a.date2 = a.date1;
    } else if (date2.isDate) {
        if (n > 0)
            lineCase = LineCase::Date1;
        else
            a.date1 = a.date2;
    }
    if (lineCase == LineCase::Failure) {
        a.unclassified = true;
        return a;
    }

    const bool forward = lineCase == LineCase::Date2;
    a.mode = lineCase == LineCase::Count ? FindCount : forward ? FindDate2 : FindDate1;
    // The calculator's two paths: every day counts, or the walks count by the rule.
    const bool counted = m_countRule == AllDays
                             ? m_skipHolidays
                             : m_countRule >= NoSundays && m_countRule <= NoWeekends;
    if (m_countRule != AllDays && !counted)
        return a;  // no rule selected: the calculator does nothing
    a.calculated = true;
    const DaySkips skips = CountRuleSkips(m_countRule, m_skipHolidays);

    if (lineCase == LineCase::Count) {
        a.count = 0;
        if (!date1.date) {
            message.text = Date1ErrorMessage(fields.date1);
            return a;
        }
        if (!date2.date) {
            message.text = Date2ErrorMessage(fields.date2);
            return a;
        }
        const CalDate from = *date1.date;
        const CalDate to = *date2.date;
        if (DateKey(to) < DateKey(from)) {
            message.text = Date2BeforeDate1Message();
            return a;
        }
        if (!counted) {
            const std::optional<std::int32_t> between = DaysBetween(from, to);
            if (!between) {
                message.text = StrangeErrorMessage(3);
                return a;
            }
            // Both end dates count; the difference of two day numbers is below 2^25.
            a.count = *between + 1;
            return a;
        }
        const RangeCounts range = m_calendar.CountRangeDays(
            from.Year, from.Month, from.Day, to.Year, to.Month, to.Day, m_skipHolidays);
        if (range.error) {
            message.fileError = range.error;
            return a;
        }
        a.count = CountedDaysInRange(range.counts, skips);
        return a;
    }

    // The two date modes mirror each other: FindDate2 reads Date1 and steps forward into Date2,
    // FindDate1 reads Date2 and steps backward into Date1. The answer shows "?" until found.
    a.written = forward ? Answer::Written::Date2 : Answer::Written::Date1;
    const std::optional<CalDate>& known = forward ? date1.date : date2.date;
    if (!known) {
        message.text = forward ? Date1ErrorMessage(fields.date1) : Date2ErrorMessage(fields.date2);
        return a;
    }
    if (!counted) {
        // The known date is the first of the N days.
        const std::int32_t steps = n - 1;
        a.date = forward ? AddDays(*known, steps) : SubtractDays(*known, steps);
        if (!a.date)
            message.text = StrangeErrorMessage(forward ? 1 : 4);
        return a;
    }
    // The walk takes the known date as its first candidate, so N is passed as it is.
    const CalDate d = *known;
    const WalkResult walk = forward
                                ? m_calendar.AddCountedDays(skips, d.Year, d.Month, d.Day, n)
                                : m_calendar.SubtractCountedDays(skips, d.Year, d.Month, d.Day, n);
    if (!walk.ok) {
        if (walk.error)
            message.fileError = walk.error;
        else
            message.text = StrangeErrorMessage(1);
        return a;
    }
    a.date = walk.date;
    return a;
}

namespace {

void appendNumber(std::string& out, std::uint32_t value, std::size_t width) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    const auto size = static_cast<std::size_t>(end - digits);
    if (size < width)
        out.append(width - size, Blank);
    out.append(digits, size);
}

void appendCount(std::string& out, std::int32_t value) {
    // A count is never negative, except that a counted range may in principle take more
    // holidays off than it has days; the sign is written as the number's text would have it.
    if (value < 0) {
        const std::string text = std::to_string(value);
        if (text.size() < kNumberWidth)
            out.append(kNumberWidth - text.size(), Blank);
        out += text;
        return;
    }
    appendNumber(out, static_cast<std::uint32_t>(value), kNumberWidth);
}

// dd.mm.yyyy of a valid date, as FormatDate writes it.
void appendDate(std::string& out, CalDate date) {
    const char text[5] = {
        static_cast<char>('0' + date.Day / 10), static_cast<char>('0' + date.Day % 10), '.',
        static_cast<char>('0' + date.Month / 10), static_cast<char>('0' + date.Month % 10)};
    out.append(text, 5);
    out += '.';
    appendNumber(out, date.Year, 0);
}

}  // namespace

namespace {

// The table line of a calculated data line.
void appendTableLine(const LineFields& split, const BatchCalculator::Answer& a,
                     std::string& table) {
    const std::string_view row = rowDigits(split.fields.row);
    if (row.size() < kNumberWidth)
        table.append(kNumberWidth - row.size(), Blank);
    table += row;
    table += Blank;
    using Written = BatchCalculator::Answer::Written;
    const auto appendDateColumn = [&](std::string_view text, Written which) {
        if (a.written != which)
            table += text;
        else if (a.date)
            appendDate(table, *a.date);
        else
            table += kUnknown;
    };
    appendDateColumn(a.date1, Written::Date1);
    table += Blank;
    appendCount(table, a.count);
    table += Blank;
    appendDateColumn(a.date2, Written::Date2);
    if (a.unclassified)
        table += kErrorMark;
    if (!split.rest.empty()) {
        table += Blank;
        table += split.rest;
    }
}

}  // namespace

bool BatchCalculator::AppendDataLine(std::string_view line, std::string& table,
                                     BatchMessage& message) {
    const LineFields split = splitDataLine(line);
    const Answer a = calculate(split.fields, message);
    appendTableLine(split, a, table);
    return !a.unclassified && message.empty();
}

std::string BatchCalculator::dateText(const Answer& a, bool date1) {
    const Answer::Written which = date1 ? Answer::Written::Date1 : Answer::Written::Date2;
    if (a.written != which)
        return std::string(date1 ? a.date1 : a.date2);
    if (!a.date)
        return std::string(kUnknown);
    std::string text;
    appendDate(text, *a.date);
    return text;
}

void BatchCalculator::leaveFields(const Answer& a, const BatchMessage& message,
                                  CalculatorFields& fields) {
    fields.Date1 = dateText(a, true);
    fields.Count = std::to_string(a.count);
    fields.Date2 = dateText(a, false);
    if (a.mode >= 0)
        fields.CalcMode = a.mode;
    if (!a.calculated)
        return;
    if (!message.empty())
        fields.Result = kUnknown;
    else if (a.mode == FindCount)
        fields.Result = fields.Count;
    else
        fields.Result = a.mode == FindDate1 ? fields.Date1 : fields.Date2;
}

BatchRow BatchCalculator::Row(const BatchCase& fields) {
    BatchRow row;
    const Answer a = calculate(fields, row.message);
    row.row = rowDigits(fields.row);
    row.date1 = dateText(a, true);
    row.count = a.count;
    row.date2 = dateText(a, false);
    row.unclassified = a.unclassified;
    return row;
}

std::array<std::string_view, 3> BatchHeading() {
    return {kFrame, "Nп/п|  Дата1   |Дней|  Дата2   |"_cp, "----+----------+----+-----------"};
}

std::string_view BatchClosingLine() {
    return kFrame;
}

bool IsBatchFrameLine(std::string_view line) {
    return !line.empty() && line.front() == '=';
}

bool IsBatchDataLine(std::string_view line) {
    const std::string_view t = TrimmedBlanks(line);
    return !t.empty() && IsDigit(t.front());
}

bool ProcessBatchLines(Lines& lines, CalculatorFields& fields, nvCalendar& calendar,
                       CalculatorHost& host, const BatchProgress& progress) {
    if (lines.empty())
        return true;
    if (!IsBatchFrameLine(lines.front())) {
        const std::array<std::string_view, 3> heading = BatchHeading();
        lines.insert(lines.begin(), heading.begin(), heading.end());
    }
    // One batch is one command of the clerk: its lines see the year files as they were when the
    // batch first needed each of them, checked on disk once rather than at every walk.
    const HolidayFileSnapshot files(calendar);
    BatchCalculator calculator(fields.CountRule, fields.SkipHolidays, calendar);
    fields.CalcMode = FindDate2;
    std::string table;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (progress && i % BatchProgressLines == 0 && i > 0 && !progress(i, lines.size()))
            return false;
        std::string& line = lines[i];
        if (!IsBatchDataLine(line))
            continue;
        BatchMessage message;
        const LineFields split = splitDataLine(line);
        const BatchCalculator::Answer a = calculator.calculate(split.fields, message);
        table.clear();
        appendTableLine(split, a, table);
        if (!message.text.empty())
            host.ShowError(message.text);
        else if (message.fileError)
            host.ShowFileError(*message.fileError);
        calculator.leaveFields(a, message, fields);
        line.swap(table);
    }
    // Once for the whole batch: the snapshot's round spans every line.
    ReportYearsWithoutHolidays(fields, calendar, host);
    if (!IsBatchFrameLine(lines.back()))
        lines.emplace_back(BatchClosingLine());
    return true;
}

namespace {

// One thread's share of a block: its lines' table bytes and the messages of its failing lines.
struct BatchPart {
    std::string table;
    std::uint64_t lines = 0;
    struct Failure {
        std::uint64_t lineNumber;
        BatchMessage message;
    };
    std::vector<Failure> failures;
};

// A run over one file: the block's lines are shared out between the threads, each with its
// own calendar and calculator, and their parts are written in order.
class BatchRun {
public:
    BatchRun(const BatchRunOptions& options, const BatchRunSinks& sinks)
        : m_options(options), m_sinks(sinks) {
        m_threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
        m_threads = std::max(1u, m_threads);
    }

    // False when the table could not be written.
    bool block(std::string_view bytes) {
        if (!m_started)
            bytes = start(bytes);
        if (bytes.empty())
            return true;
        if (m_result.lines == 0 && !IsBatchFrameLine(bytes.substr(0, lineEnd(bytes, 0)))) {
            std::string heading;
            for (const std::string_view line : BatchHeading())
                appendLine(heading, line);
            if (!m_sinks.write(heading))
                return false;
        }
        m_lastIsFrame = IsBatchFrameLine(lastLine(bytes));

        // Each thread takes a share of the bytes, cut at line ends, and splits it itself.
        const std::size_t parts =
            bytes.size() >= kParallelBytes ? std::max(1u, m_threads) : std::size_t{1};
        if (m_parts.size() < parts)
            m_parts.resize(parts);
        std::vector<std::string_view> shares(parts);
        std::size_t begin = 0;
        for (std::size_t part = 0; part < parts; ++part) {
            std::size_t end = part + 1 == parts ? bytes.size() : bytes.size() / parts * (part + 1);
            end = std::max(end, begin);
            if (end < bytes.size())
                end = nextLineStart(bytes, end);
            shares[part] = bytes.substr(begin, end - begin);
            begin = end;
        }
        const auto run = [&](std::size_t part) { calculate(part, shares[part]); };
        if (parts == 1) {
            run(0);
        } else {
            prepareCalculators(parts);
            std::vector<std::thread> threads;
            threads.reserve(parts - 1);
            for (std::size_t part = 1; part < parts; ++part)
                threads.emplace_back(run, part);
            run(0);
            for (std::thread& thread : threads)
                thread.join();
        }
        for (std::size_t part = 0; part < parts; ++part) {
            BatchPart& p = m_parts[part];
            for (const BatchPart::Failure& failure : p.failures)
                m_sinks.message(m_result.lines + failure.lineNumber, failure.message);
            m_result.failedLines += p.failures.size();
            m_result.lines += p.lines;
            if (!m_sinks.write(p.table))
                return false;
        }
        return true;
    }

    // The closing line, once the file has ended.
    bool finish() {
        if (m_result.lines == 0 || m_lastIsFrame)
            return true;
        std::string closing;
        appendLine(closing, BatchClosingLine());
        return m_sinks.write(closing);
    }

    BatchRunResult& result() { return m_result; }

    // The years some line met with no holidays set, from every thread's round.
    std::vector<YearSpan> yearsWithoutHolidays() const {
        std::vector<YearSpan> years;
        if (!m_options.skipHolidays)
            return years;
        for (const std::unique_ptr<nvCalendar>& calendar : m_calendars) {
            const std::vector<YearSpan>& met = calendar->YearsWithoutHolidays();
            years.insert(years.end(), met.begin(), met.end());
        }
        return years;
    }

private:
    // The first bytes of the file: a UTF-8 byte order mark decides the encoding and is written
    // back in front of a UTF-8 table.
    std::string_view start(std::string_view bytes) {
        m_started = true;
        const bool marked = bytes.starts_with(Utf8ByteOrderMark);
        const BatchText input =
            m_options.input.value_or(marked ? BatchText::Utf8 : BatchText::Cp1251);
        const BatchText output = m_options.output.value_or(input);
        m_result.input = input;
        m_utf8In = input == BatchText::Utf8;
        m_utf8Out = output == BatchText::Utf8;
        if (m_utf8In && marked) {
            bytes.remove_prefix(Utf8ByteOrderMark.size());
            m_pendingMark = m_utf8Out;
        }
        return bytes;
    }

    // Code page 1251 text that the batch wrote, in the table's encoding.
    void appendWritten(std::string& out, std::string_view cp1251) const {
        if (m_utf8Out)
            out += Utf8FromCp1251(cp1251);
        else
            out += cp1251;
    }

    // A line of the file that is no data, in the table's encoding.
    void appendOther(std::string& out, std::string_view bytes) const {
        if (m_utf8In == m_utf8Out)
            out += bytes;
        else if (m_utf8In)
            out += Cp1251FromUtf8(bytes);
        else
            out += Utf8FromCp1251(bytes);
    }

    // A frame line, with its line end.
    void appendLine(std::string& out, std::string_view cp1251) {
        if (m_pendingMark) {
            out += Utf8ByteOrderMark;
            m_pendingMark = false;
        }
        appendWritten(out, cp1251);
        out += kLineEnd;
    }

    void prepareCalculators(std::size_t count) {
        while (m_calendars.size() < count) {
            m_calendars.push_back(m_sinks.calendar());
            m_snapshots.push_back(std::make_unique<HolidayFileSnapshot>(*m_calendars.back()));
            m_calculators.push_back(std::make_unique<BatchCalculator>(
                m_options.countRule, m_options.skipHolidays, *m_calendars.back()));
        }
    }

    // One share of a block; its failures are numbered from 1 within the share.
    void calculate(std::size_t part, std::string_view bytes) {
        if (part == 0)
            prepareCalculators(1);
        BatchPart& p = m_parts[part];
        p.table.clear();
        p.failures.clear();
        p.lines = 0;
        BatchCalculator& calculator = *m_calculators[part];
        std::string converted;
        std::string line;
        for (std::size_t at = 0; at < bytes.size(); at = nextLineStart(bytes, at)) {
            const std::string_view text = bytes.substr(at, lineEnd(bytes, at) - at);
            ++p.lines;
            if (part == 0 && at == 0 && m_pendingMark) {  // the file's first line
                p.table += Utf8ByteOrderMark;
                m_pendingMark = false;
            }
            if (!IsBatchDataLine(text)) {
                appendOther(p.table, text);
                p.table += kLineEnd;
                continue;
            }
            BatchMessage message;
            bool ok = false;
            if (m_utf8In || m_utf8Out) {
                if (m_utf8In)
                    converted = Cp1251FromUtf8(text);
                line.clear();
                ok = calculator.AppendDataLine(m_utf8In ? std::string_view(converted) : text, line,
                                               message);
                appendWritten(p.table, line);
            } else {
                ok = calculator.AppendDataLine(text, p.table, message);
            }
            p.table += kLineEnd;
            if (!ok)
                p.failures.push_back({p.lines, std::move(message)});
        }
    }

    // Where the line that starts at `at` ends (at its CR or LF, or the end of the bytes), and
    // where the next one starts.
    static std::size_t lineEnd(std::string_view bytes, std::size_t at) {
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
            ++at;
        return at;
    }
    static std::size_t nextLineStart(std::string_view bytes, std::size_t at) {
        at = lineEnd(bytes, at);
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() &&
            bytes[at + 1] == '\n')
            ++at;
        return std::min(at + 1, bytes.size());
    }
    // The last line of bytes that are not empty: a final line end ends it.
    static std::string_view lastLine(std::string_view bytes) {
        if (bytes.ends_with("\r\n"))
            bytes.remove_suffix(2);
        else if (bytes.back() == '\r' || bytes.back() == '\n')
            bytes.remove_suffix(1);
        const std::size_t end = bytes.find_last_of("\r\n");
        return end == std::string_view::npos ? bytes : bytes.substr(end + 1);
    }

    const BatchRunOptions& m_options;
    const BatchRunSinks& m_sinks;
    unsigned m_threads = 1;
    bool m_started = false;
    bool m_utf8In = false;
    bool m_utf8Out = false;
    bool m_pendingMark = false;
    bool m_lastIsFrame = false;
    std::vector<BatchPart> m_parts;
    std::vector<std::unique_ptr<nvCalendar>> m_calendars;
    std::vector<std::unique_ptr<HolidayFileSnapshot>> m_snapshots;
    std::vector<std::unique_ptr<BatchCalculator>> m_calculators;
    BatchRunResult m_result;
};

}  // namespace

BatchRunResult RunBatch(int fd, const BatchRunOptions& options, const BatchRunSinks& sinks) {
    BatchRun run(options, sinks);
    bool written = true;
    const std::optional<int> readError =
        ReadLineBlocks(fd, options.blockBytes, [&](std::string_view bytes) {
            written = run.block(bytes);
            return written;
        });
    BatchRunResult& result = run.result();
    result.readError = readError;
    if (!readError && written)
        written = run.finish();
    result.writeFailed = !written;
    result.yearsWithoutHolidays = run.yearsWithoutHolidays();
    return std::move(result);
}

}  // namespace trimelan
