#include "calculator/batch.h"

#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"
#include "toolkit/usable_cores.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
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

// What a byte is to the split of a data line.
enum class ByteKind : unsigned char { Text, Delimiter, LineEnd };
constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds[' '] = kinds['\t'] = ByteKind::Delimiter;
    kinds['\r'] = kinds['\n'] = ByteKind::LineEnd;
    return kinds;
}();

// A data line's fields: four, then the text after them, less the mark of an earlier run.
struct LineFields {
    BatchCase fields;
    std::string_view rest;
};

// True when each of the eight bytes at `p` is above the blank, so none is a delimiter or a line
// end: a field's bytes are skipped eight at a time.
bool aboveBlank(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101;
    // Nonzero exactly when some byte is below '!' (a byte of 0x80 or more never counts).
    return ((word - ones * '!') & ~word & ones * 0x80) == 0;
}

// What a byte is to the split: with `stopAtLineEnd` a CR or LF ends the line, else it is text
// like any other.
template <bool stopAtLineEnd>
constexpr ByteKind kindOf(char c) {
    const ByteKind k = kByteKinds[static_cast<unsigned char>(c)];
    return !stopAtLineEnd && k == ByteKind::LineEnd ? ByteKind::Text : k;
}

// Splits the data line that starts at `pos` in `bytes`; returns where it ends. With
// `stopAtLineEnd` it ends at the first CR or LF, else at the end of the bytes. Inlined whole
// into the batch's loop: it is most of the work on a line's bytes.
template <bool stopAtLineEnd>
[[gnu::always_inline]] inline std::size_t splitFields(std::string_view bytes, std::size_t pos,
                                                      LineFields& split) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    const auto skipDelimiters = [&] {
        while (pos < size && kindOf<stopAtLineEnd>(data[pos]) == ByteKind::Delimiter)
            ++pos;
    };
    std::string_view* const fields[] = {&split.fields.row, &split.fields.date1, &split.fields.count,
                                        &split.fields.date2};
    for (std::string_view* field : fields) {
        skipDelimiters();
        const std::size_t begin = pos;
        while (pos + 8 <= size && aboveBlank(data + pos))
            pos += 8;
        while (pos < size && kindOf<stopAtLineEnd>(data[pos]) == ByteKind::Text)
            ++pos;
        *field = std::string_view(data + begin, pos - begin);
    }
    skipDelimiters();
    const std::size_t restBegin = pos;
    while (pos < size && kindOf<stopAtLineEnd>(data[pos]) != ByteKind::LineEnd)
        ++pos;
    std::string_view rest(data + restBegin, pos - restBegin);
    if (!rest.empty()) {
        const auto isDelimiter = [](char c) { return c == ' ' || c == '\t'; };
        constexpr std::string_view mark = kErrorMark.substr(1);
        if (rest.starts_with(mark) &&
            (rest.size() == mark.size() || isDelimiter(rest[mark.size()]))) {
            rest.remove_prefix(mark.size());
            while (!rest.empty() && isDelimiter(rest.front()))
                rest.remove_prefix(1);
        }
        while (!rest.empty() && isDelimiter(rest.back()))
            rest.remove_suffix(1);
    }
    split.rest = rest;
    return pos;
}

LineFields splitDataLine(std::string_view line) {
    LineFields split;
    splitFields<false>(line, 0, split);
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
// absolute value has no 32-bit form). Up to nine plain digits are read here, as ReadInt32
// reads them; everything else goes through it.
std::int32_t countField(std::string_view field) {
    if (!field.empty() && field.size() <= 9) {
        std::int32_t value = 0;
        bool digits = true;
        for (const char c : field) {
            const auto digit = static_cast<unsigned>(c - '0');
            digits = digits && digit <= 9;
            value = value * 10 + static_cast<std::int32_t>(digit & 15);
        }
        if (digits)
            return value;
    }
    const std::optional<std::int32_t> n = ReadInt32(field);
    if (!n || *n == std::numeric_limits<std::int32_t>::min())
        return 0;
    return *n < 0 ? -*n : *n;
}

// A date field read once: the lenient test that classifies the line (IsDateText) and the strict
// reading that the calculation takes (ParseDate). The usual dd.mm.yyyy of digits is read here
// directly, with the results both readers give it; every other text goes through them.
struct DateField {
    bool isDate = false;  // what IsDateText says
    bool read = false;    // ParseDate read `date`
    CalDate date{};
};

// Fills `field`, which starts empty, member by member: returned by value, the small struct was
// put together in memory and read back whole, a stall on every field.
void readDateField(std::string_view text, DateField& field) {
    // A field split from a line has no blanks around it; a spreadsheet's cell may have.
    const std::string_view t =
        !text.empty() && text.front() != Blank && text.back() != Blank ? text : TrimmedBlanks(text);
    if (t.size() == 10) {
        const auto digit = [&](std::size_t i) { return static_cast<unsigned>(t[i] - '0'); };
        const unsigned d0 = digit(0), d1 = digit(1), m0 = digit(3), m1 = digit(4);
        const unsigned y0 = digit(6), y1 = digit(7), y2 = digit(8), y3 = digit(9);
        const bool digits = (d0 <= 9) & (d1 <= 9) & (m0 <= 9) & (m1 <= 9) & (y0 <= 9) & (y1 <= 9) &
                            (y2 <= 9) & (y3 <= 9);
        if (digits) {
            const auto day = static_cast<std::uint16_t>(d0 * 10 + d1);
            const auto month = static_cast<std::uint16_t>(m0 * 10 + m1);
            const auto year = static_cast<std::uint16_t>(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
            if (month >= 1 && month <= 12 && day >= 1 &&
                (day <= 28 || day <= MonthLength(year, month))) {
                field.read = true;
                field.date = CalDate{day, month, year};
                field.isDate = year >= MinYear;
            }
            return;
        }
    }
    // Both readers refuse a text shorter than eight characters, such as "?", outright.
    if (t.size() < 8)
        return;
    field.isDate = IsDateText(t);
    if (const std::optional<CalDate> date = ParseDate(t)) {
        field.read = true;
        field.date = *date;
    }
}

enum class LineCase { Date2, Count, Date1, Failure };

}  // namespace

// The values of a case as read: both date fields, and N as the batch takes it.
struct BatchCalculator::Values {
    DateField date1;
    std::int32_t n = 0;
    DateField date2;
};

namespace {

BatchCalculator::Values fastValues(const BatchCase& fields) {
    BatchCalculator::Values values;
    values.n = countField(fields.count);
    readDateField(fields.date1, values.date1);
    readDateField(fields.date2, values.date2);
    return values;
}

DateField generalDateField(std::string_view text) {
    const std::string_view t = TrimmedBlanks(text);
    DateField field;
    field.isDate = IsDateText(t);
    if (const std::optional<CalDate> date = ParseDate(t)) {
        field.read = true;
        field.date = *date;
    }
    return field;
}

BatchCalculator::Values generalValues(const BatchCase& fields) {
    BatchCalculator::Values values;
    const std::optional<std::int32_t> n = ReadInt32(fields.count);
    values.n = !n || *n == std::numeric_limits<std::int32_t>::min() ? 0 : (*n < 0 ? -*n : *n);
    values.date1 = generalDateField(fields.date1);
    values.date2 = generalDateField(fields.date2);
    return values;
}

}  // namespace

// A case's answer before it is written: the date texts as they stand afterwards, except the
// one the calculation writes (then `answer` says which and `date` holds it, or "?" is shown).
struct BatchCalculator::Answer {
    std::string_view date1;
    std::string_view date2;
    std::int32_t count = 0;
    bool unclassified = false;
    std::optional<CalcMode> mode;  // the mode the line asks for; none when unclassified
    bool calculated = false;       // the calculator ran (a counting rule was selected)
    enum class Written { None, Date1, Date2 } written = Written::None;
    std::optional<CalDate> date;  // the written date; nullopt shows "?"
};

BatchCalculator::BatchCalculator(std::optional<CountRule> countRule, bool skipHolidays,
                                 HolidayCalendar& calendar)
    : m_countRule(countRule),
      m_skipHolidays(skipHolidays),
      m_path(CountingPathOf(countRule, skipHolidays)),
      m_calendar(calendar) {}

BatchCalculator::Answer BatchCalculator::calculate(const BatchCase& fields, const Values& values,
                                                   BatchMessage& message) {
    Answer a;
    a.date1 = fields.date1;
    a.date2 = fields.date2;
    const std::int32_t n = values.n;
    a.count = n;
    const DateField& date1 = values.date1;
    const DateField& date2 = values.date2;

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
    // Built from values in registers, not read back from `a`: a field just written is read
    // back whole only after a stall.
    const CalcMode mode = lineCase == LineCase::Count   ? CalcMode::FindCount
                          : lineCase == LineCase::Date2 ? CalcMode::FindDate2
                                                        : CalcMode::FindDate1;
    a.mode = mode;
    m_modes[static_cast<std::size_t>(IndexOf(mode))] = true;

    const auto dateOf = [](const DateField& field) { return field.read ? &field.date : nullptr; };
    const CalculationCase c{mode,         dateOf(date1), n,           dateOf(date2),
                            fields.date1, fields.date2,  m_countRule, m_skipHolidays};
    CalculationOutcome out = CalculateBy(m_path, c, &m_calendar);
    if (!out.calculated)
        return a;  // no rule selected: the calculator does nothing
    a.calculated = true;
    if (mode == CalcMode::FindCount) {
        a.count = out.count;
    } else {
        // The answer shows "?" until found.
        a.written = mode == CalcMode::FindDate2 ? Answer::Written::Date2 : Answer::Written::Date1;
        a.date = out.date;
    }
    if (!out.message.empty())
        message = std::move(out.message);
    return a;
}

namespace {

// The bytes of a short text, copied one by one: cheaper than a call for the few bytes of a
// field.
char* put(char* out, std::string_view text) {
    if (text.size() == 10) {  // a date: two moves
        std::memcpy(out, text.data(), 10);
        return out + 10;
    }
    if (text.size() > 16) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    for (const char c : text)
        *out++ = c;
    return out;
}

char* putBlanks(char* out, std::size_t count) {
    for (; count > 0; --count)
        *out++ = Blank;
    return out;
}

// "00" to "99": two digits written at once.
constexpr std::array<char, 200> kTwoDigits = [] {
    std::array<char, 200> digits{};
    for (std::size_t i = 0; i < 100; ++i) {
        digits[2 * i] = static_cast<char>('0' + i / 10);
        digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return digits;
}();

char* putTwoDigits(char* out, unsigned value) {
    std::memcpy(out, &kTwoDigits[2 * value], 2);
    return out + 2;
}

// The decimal digits of a number, right-aligned in `width` with blanks before them.
char* putNumber(char* out, std::uint32_t value, std::size_t width) {
    char digits[10];
    std::size_t size = 0;
    do {
        digits[size++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (size < width)
        out = putBlanks(out, width - size);
    while (size > 0)
        *out++ = digits[--size];
    return out;
}

char* putCount(char* out, std::int32_t value) {
    // Almost every count has four digits or fewer: the column's width, written at once.
    if (value >= 0 && value < 10000) {
        const auto v = static_cast<unsigned>(value);
        char column[4] = {Blank, Blank, Blank, Blank};
        putTwoDigits(column + 2, v % 100);
        if (v >= 100)
            putTwoDigits(column, v / 100);
        // The leading zeros of the column are blanks, all but the last digit's.
        for (std::size_t i = 0; i < 3 && (column[i] == '0' || column[i] == Blank); ++i)
            column[i] = Blank;
        std::memcpy(out, column, 4);
        return out + 4;
    }
    // A count is never negative, except that a counted range may in principle take more
    // holidays off than it has days; the sign is written as the number's text would have it.
    if (value < 0) {
        const std::string text = std::to_string(value);
        if (text.size() < kNumberWidth)
            out = putBlanks(out, kNumberWidth - text.size());
        return put(out, text);
    }
    return putNumber(out, static_cast<std::uint32_t>(value), kNumberWidth);
}

// dd.mm.yyyy of a valid date, as FormatDate writes it.
char* putDate(char* out, CalDate date) {
    if (date.Year >= 1000 && date.Year <= 9999) {
        char text[10];
        putTwoDigits(text, date.Day);
        text[2] = '.';
        putTwoDigits(text + 3, date.Month);
        text[5] = '.';
        putTwoDigits(text + 6, date.Year / 100u);
        putTwoDigits(text + 8, date.Year % 100u);
        std::memcpy(out, text, 10);
        return out + 10;
    }
    out = putTwoDigits(out, date.Day);
    *out++ = '.';
    out = putTwoDigits(out, date.Month);
    *out++ = '.';
    if (date.Year < 1000)
        return putNumber(out, date.Year, 0);
    // Five digits after 9999.
    *out++ = static_cast<char>('0' + date.Year / 10000);
    out = putTwoDigits(out, date.Year / 100u % 100u);
    return putTwoDigits(out, date.Year % 100u);
}

// The most bytes that the table line of a split line can take: either date column may show
// either date field's text (or a written date, or "?"), the count at most 11 characters.
std::size_t tableLineBound(const LineFields& split) {
    const std::size_t dates = split.fields.date1.size() + split.fields.date2.size();
    return split.fields.row.size() + 2 * dates + split.rest.size() + 64;
}

// The table line of a calculated data line, written at `out`; returns its end.
char* putTableLine(char* out, const LineFields& split, const BatchCalculator::Answer& a) {
    const std::string_view row = rowDigits(split.fields.row);
    if (row.size() < kNumberWidth)
        out = putBlanks(out, kNumberWidth - row.size());
    out = put(out, row);
    *out++ = Blank;
    using Written = BatchCalculator::Answer::Written;
    const auto putDateColumn = [&](std::string_view text, Written which) {
        if (a.written != which)
            out = put(out, text);
        else if (a.date)
            out = putDate(out, *a.date);
        else
            out = put(out, kUnknown);
    };
    putDateColumn(a.date1, Written::Date1);
    *out++ = Blank;
    out = putCount(out, a.count);
    *out++ = Blank;
    putDateColumn(a.date2, Written::Date2);
    if (a.unclassified)
        out = put(out, kErrorMark);
    if (!split.rest.empty()) {
        *out++ = Blank;
        out = put(out, split.rest);
    }
    return out;
}

void appendTableLine(const LineFields& split, const BatchCalculator::Answer& a,
                     std::string& table) {
    const std::size_t size = table.size();
    table.resize(size + tableLineBound(split));
    table.resize(
        static_cast<std::size_t>(putTableLine(table.data() + size, split, a) - table.data()));
}

// The table line written into `scratch`, which only grows, so that many lines are written
// without an allocation or a zero-fill each.
std::string_view tableLineIn(std::string& scratch, const LineFields& split,
                             const BatchCalculator::Answer& a) {
    const std::size_t bound = tableLineBound(split);
    if (scratch.size() < bound)
        scratch.resize(std::max(bound, std::size_t{256}));
    const char* end = putTableLine(scratch.data(), split, a);
    return {scratch.data(), static_cast<std::size_t>(end - scratch.data())};
}

}  // namespace

bool BatchCalculator::AppendDataLine(std::string_view line, std::string& table,
                                     BatchMessage& message) {
    const LineFields split = splitDataLine(line);
    const Answer a = calculate(split.fields, fastValues(split.fields), message);
    appendTableLine(split, a, table);
    return !a.unclassified && message.empty();
}

std::string BatchCalculator::dateText(const Answer& a, bool date1) {
    const Answer::Written which = date1 ? Answer::Written::Date1 : Answer::Written::Date2;
    if (a.written != which)
        return std::string(date1 ? a.date1 : a.date2);
    if (!a.date)
        return std::string(kUnknown);
    char text[16];
    return std::string(text, putDate(text, *a.date));
}

void BatchCalculator::leaveFields(const Answer& a, const BatchMessage& message,
                                  CalculatorFields& fields) {
    fields.Date1 = dateText(a, true);
    fields.Count = std::to_string(a.count);
    fields.Date2 = dateText(a, false);
    if (a.mode)
        fields.CalcMode = a.mode;
    if (!a.calculated)
        return;
    if (!message.empty())
        fields.Result = kUnknown;
    else if (a.mode == CalcMode::FindCount)
        fields.Result = fields.Count;
    else
        fields.Result = a.mode == CalcMode::FindDate1 ? fields.Date1 : fields.Date2;
}

BatchRow BatchCalculator::Row(const BatchCase& fields) {
    BatchRow row;
    const Answer a = calculate(fields, generalValues(fields), row.message);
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

BatchCase BatchLineFields(std::string_view line) {
    return splitDataLine(line).fields;
}

bool IsBatchDataLine(std::string_view line) {
    const std::string_view t = TrimmedBlanks(line);
    return !t.empty() && IsDigit(t.front());
}

namespace {

// Workers that take the queued jobs in turn; the calling thread queues the jobs and waits for
// each one to be done. A worker is started only while the jobs waiting outnumber the workers,
// so a short batch starts few. Each worker has a context of its own, made on the calling thread.
template <typename Job, typename Context>
class BatchPool {
public:
    // `run(job, context)` does a job on a worker; `prepare()` makes the context of each worker
    // before it starts.
    BatchPool(unsigned most, std::function<void(Job&, Context&)> run,
              std::function<std::unique_ptr<Context>()> prepare)
        : m_most(most), m_run(std::move(run)), m_prepare(std::move(prepare)) {}
    ~BatchPool() { stop(); }
    BatchPool(const BatchPool&) = delete;
    BatchPool& operator=(const BatchPool&) = delete;

    // `waiting`: the jobs queued and not yet collected, this one included.
    void queue(Job& job, std::size_t waiting) {
        {
            const std::lock_guard lock(m_mutex);
            job.done = false;
            m_queue.push_back(&job);
        }
        m_work.notify_one();
        if (m_workers.size() < m_most && m_workers.size() < waiting) {
            m_contexts.push_back(m_prepare());
            Context& context = *m_contexts.back();
            m_workers.emplace_back([this, &context] { work(context); });
        }
    }
    void wait(const Job& job) {
        std::unique_lock lock(m_mutex);
        m_awaited = &job;
        m_finished.wait(lock, [&] { return job.done; });
        m_awaited = nullptr;
    }
    // The jobs not yet begun are done without being run.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    // Ends the workers once the queue is empty.
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        m_workers.clear();
    }
    // The workers' contexts; to be read once the pool has stopped.
    std::vector<std::unique_ptr<Context>>& contexts() { return m_contexts; }

private:
    void work(Context& context) {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty())
                    return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            if (!m_cancelled.load(std::memory_order_relaxed))
                m_run(*job, context);
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                job->done = true;
                awaited = job == m_awaited;
            }
            // The calling thread sleeps for one job only: any other is collected in its turn.
            if (awaited)
                m_finished.notify_one();
        }
    }

    unsigned m_most;
    std::function<void(Job&, Context&)> m_run;
    std::function<std::unique_ptr<Context>()> m_prepare;
    std::vector<std::unique_ptr<Context>> m_contexts;
    std::mutex m_mutex;
    std::condition_variable m_work;      // a job is queued, or the workers are to stop
    std::condition_variable m_finished;  // a worker finished the awaited job
    const Job* m_awaited = nullptr;      // the job the calling thread waits for
    std::deque<Job*> m_queue;            // jobs queued and not yet taken
    bool m_stopping = false;
    std::atomic<bool> m_cancelled{false};
    std::vector<std::thread> m_workers;
};

// The cores the process may use, not the machine's: under an affinity mask or a CPU quota more
// workers than cores only wait for each other and each takes memory.
unsigned threadCount(unsigned threads) {
    return threads != 0 ? threads : UsableCores();
}

// A calculator with a calendar of its own, for one thread, whose snapshot reads the years that
// every thread of the batch shares: `years` is made from the first calendar when it is empty.
struct OwnCalculator {
    std::unique_ptr<HolidayCalendar> calendar;
    std::unique_ptr<HolidayFileSnapshot> snapshot;
    std::unique_ptr<BatchCalculator> calculator;

    OwnCalculator(std::unique_ptr<HolidayCalendar> c, std::shared_ptr<SharedHolidayYears>& years,
                  std::optional<CountRule> countRule, bool skipHolidays)
        : calendar(std::move(c)),
          snapshot(std::make_unique<HolidayFileSnapshot>(
              *calendar, years ? years : (years = calendar->SharedYears()))),
          calculator(std::make_unique<BatchCalculator>(countRule, skipHolidays, *calendar)) {}
};

// Lines of a batch in memory that one worker calculates: the table lines of its data lines, the
// messages to show, and the page's fields as its lines leave them.
struct LineSlice {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::string> table;  // per line; empty for a line that is no data
    std::vector<bool> data;
    std::vector<std::pair<std::size_t, BatchMessage>> messages;
    CalculatorFields fields;
    bool dataSeen = false;   // Date1, Count and Date2 are a data line's
    bool modeSet = false;    // CalcMode is a line's
    bool resultSet = false;  // Result is a line's
    bool done = false;       // guarded by the pool's lock
};

// Below this many lines the batch in memory stays on the calling thread: starting workers and
// their calendars would cost more than they save.
constexpr std::size_t kPooledLines = 8 * BatchProgressLines;

}  // namespace

// The calculator's own steps, for the runs of this file.
class BatchWork {
public:
    using Answer = BatchCalculator::Answer;
    static Answer calculate(BatchCalculator& calculator, const BatchCase& fields,
                            BatchMessage& message) {
        return calculator.calculate(fields, fastValues(fields), message);
    }
    static void leaveFields(const Answer& a, const BatchMessage& message,
                            CalculatorFields& fields) {
        BatchCalculator::leaveFields(a, message, fields);
    }
};

namespace {

void calculateSlice(BatchCalculator& calculator, LineSlice& slice, const Lines& lines) {
    std::string scratch;
    const std::size_t count = slice.end - slice.begin;
    slice.table.assign(count, std::string());
    slice.data.assign(count, false);
    slice.messages.clear();
    slice.dataSeen = slice.modeSet = slice.resultSet = false;
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
        if (!IsBatchDataLine(lines[i]))
            continue;
        BatchMessage message;
        const LineFields split = splitDataLine(lines[i]);
        const BatchWork::Answer a = BatchWork::calculate(calculator, split.fields, message);
        slice.table[i - slice.begin] = tableLineIn(scratch, split, a);
        slice.data[i - slice.begin] = true;
        BatchWork::leaveFields(a, message, slice.fields);
        slice.dataSeen = true;
        slice.modeSet = slice.modeSet || a.mode.has_value();
        slice.resultSet = slice.resultSet || a.calculated;
        if (!message.empty())
            slice.messages.emplace_back(i, std::move(message));
    }
}

void showMessage(CalculatorHost& host, const BatchMessage& message) {
    if (!message.text.empty())
        host.ShowError(message.text);
    else if (message.fileError)
        host.ShowFileError(*message.fileError);
}

// The slices of lines that workers calculate, taken into the lines in order: their table lines,
// messages and fields, with `progress` asked before each slice but the first.
bool processPooled(Lines& lines, CalculatorFields& fields, HolidayCalendar& calendar,
                   std::shared_ptr<SharedHolidayYears> shared, CalculatorHost& host,
                   const BatchProgress& progress, unsigned threads) {
    std::vector<LineSlice> slices((lines.size() + BatchProgressLines - 1) / BatchProgressLines);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        slices[k].begin = k * BatchProgressLines;
        slices[k].end = std::min(lines.size(), slices[k].begin + BatchProgressLines);
    }
    std::vector<YearSpan> years;
    {
        BatchPool<LineSlice, OwnCalculator> pool(
            static_cast<unsigned>(std::min<std::size_t>(threads, slices.size())),
            [&](LineSlice& slice, OwnCalculator& own) {
                calculateSlice(*own.calculator, slice, lines);
            },
            [&] {
                return std::make_unique<OwnCalculator>(calendar.WalkingCopy(), shared,
                                                       fields.CountRule, fields.SkipHolidays);
            });
        const std::size_t most = std::size_t{3} * std::min<std::size_t>(threads, slices.size());
        std::size_t queued = 0;
        for (std::size_t k = 0; k < slices.size(); ++k) {
            for (; queued < slices.size() && queued < k + most; ++queued)
                pool.queue(slices[queued], queued - k + 1);
            if (progress && k > 0 && !progress(slices[k].begin, lines.size())) {
                pool.cancel();
                return false;
            }
            LineSlice& slice = slices[k];
            pool.wait(slice);
            for (std::size_t i = slice.begin; i < slice.end; ++i) {
                if (slice.data[i - slice.begin])
                    lines[i].swap(slice.table[i - slice.begin]);
            }
            for (const auto& [line, message] : slice.messages)
                showMessage(host, message);
            if (slice.dataSeen) {
                fields.Date1 = std::move(slice.fields.Date1);
                fields.Count = std::move(slice.fields.Count);
                fields.Date2 = std::move(slice.fields.Date2);
            }
            if (slice.modeSet)
                fields.CalcMode = slice.fields.CalcMode;
            if (slice.resultSet)
                fields.Result = std::move(slice.fields.Result);
            slice = LineSlice{};
        }
        pool.stop();
        for (const std::unique_ptr<OwnCalculator>& own : pool.contexts()) {
            const std::vector<YearSpan>& met = own->calendar->YearsWithoutHolidays();
            years.insert(years.end(), met.begin(), met.end());
        }
    }
    const std::vector<YearSpan>& met = calendar.YearsWithoutHolidays();
    years.insert(years.end(), met.begin(), met.end());
    if (fields.SkipHolidays && !years.empty())
        host.ShowNotice(NoHolidaysNotice(years));
    return true;
}

}  // namespace

bool ProcessBatchLines(Lines& lines, CalculatorFields& fields, HolidayCalendar& calendar,
                       CalculatorHost& host, const BatchProgress& progress, unsigned threads) {
    if (lines.empty())
        return true;
    if (!IsBatchFrameLine(lines.front())) {
        const std::array<std::string_view, 3> heading = BatchHeading();
        lines.insert(lines.begin(), heading.begin(), heading.end());
    }
    // One batch is one command of the clerk: its lines see the year files as they were when the
    // batch first needed each of them, checked on disk once rather than at every walk.
    // The years are read once for the calling thread and every worker.
    const std::shared_ptr<SharedHolidayYears> years = calendar.SharedYears();
    const HolidayFileSnapshot files(calendar, years);
    fields.CalcMode = CalcMode::FindDate2;
    threads = threadCount(threads);
    if (threads > 1 && lines.size() >= kPooledLines) {
        if (!processPooled(lines, fields, calendar, years, host, progress, threads))
            return false;
    } else {
        BatchCalculator calculator(fields.CountRule, fields.SkipHolidays, calendar);
        std::string scratch;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (progress && i % BatchProgressLines == 0 && i > 0 && !progress(i, lines.size()))
                return false;
            std::string& line = lines[i];
            if (!IsBatchDataLine(line))
                continue;
            BatchMessage message;
            const LineFields split = splitDataLine(line);
            const BatchWork::Answer a = BatchWork::calculate(calculator, split.fields, message);
            const std::string_view table = tableLineIn(scratch, split, a);
            showMessage(host, message);
            BatchWork::leaveFields(a, message, fields);
            line.assign(table);
        }
        // Once for the whole batch: the snapshot's round spans every line.
        ReportYearsWithoutHolidays(fields, calendar, host);
    }
    if (!IsBatchFrameLine(lines.back()))
        lines.emplace_back(BatchClosingLine());
    return true;
}

namespace {

// Bytes written through a pointer at the end of a growing buffer, without the zero-filling of
// a string's resize.
class TableBytes {
public:
    // Room for `count` more bytes at the end; `commit` then says where the written ones end.
    char* room(std::size_t count) {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data.get() + m_size;
    }
    void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }
    void append(std::string_view bytes) { commit(put(room(bytes.size()), bytes)); }
    void clear() { m_size = 0; }
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    void grow(std::size_t count) {
        const std::size_t capacity = std::max({2 * m_capacity, m_size + count, kMinimum});
        std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }
    static constexpr std::size_t kMinimum = std::size_t{1} << 16;
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// A failing line of a block, numbered from 1 within the block, and what its calculation said.
struct BatchFailure {
    std::uint64_t lineNumber;
    BatchMessage message;
};

// A block of the file on its way through the run: read, calculated, written.
struct BatchChunk {
    std::string buffer;  // what the block was read into
    std::string_view bytes;
    bool fileStart = false;  // the file's first line is here and takes the byte order mark
    bool utf8In = false;     // the block is read as UTF-8
    // Read while the file's encoding was still to be guessed: its calculation finds its `kind`
    // and reads it as UTF-8 when it is UTF-8.
    bool guessing = false;
    TextBytes kind = TextBytes::Ascii;
    TableBytes table;
    std::uint64_t lines = 0;
    std::vector<BatchFailure> failures;
    BatchModes modes{};  // those its lines asked for
    bool done = false;   // calculated; guarded by the pool's lock
};

// Where the line that starts at `at` ends (at its CR or LF, or the end of the bytes), and
// where the next one starts.
std::size_t lineEnd(std::string_view bytes, std::size_t at) {
    while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
        ++at;
    return at;
}
std::size_t nextLineStart(std::string_view bytes, std::size_t at) {
    if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
        ++at;
    return std::min(at + 1, bytes.size());
}
// The last line of bytes that are not empty: a final line end ends it.
std::string_view lastLine(std::string_view bytes) {
    if (bytes.ends_with("\r\n"))
        bytes.remove_suffix(2);
    else if (bytes.back() == '\r' || bytes.back() == '\n')
        bytes.remove_suffix(1);
    const std::size_t end = bytes.find_last_of("\r\n");
    return end == std::string_view::npos ? bytes : bytes.substr(end + 1);
}

// The calculated blocks of a run emitted in the file's order on a thread of its own (their
// messages, their counts, their tables), so that writing a table (into a file, a copy into the
// page cache) goes on while the calling thread reads the next blocks. After a failed write the
// blocks still handed over are only given back.
class BlockWriter {
public:
    explicit BlockWriter(std::function<bool(const BatchChunk&)> emit)
        : m_emit(std::move(emit)), m_thread([this] { run(); }) {}
    ~BlockWriter() { finish(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void write(BatchChunk* chunk) {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.push_back(chunk);
        }
        m_changed.notify_all();
    }
    // A block emitted (or given back), to read into again; with `wait`, waits for one while any
    // is still to be emitted. nullptr when there is none.
    BatchChunk* take(bool wait) {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_changed.wait(lock,
                           [&] { return !m_done.empty() || (m_waiting.empty() && !m_emitting); });
        if (m_done.empty())
            return nullptr;
        BatchChunk* chunk = m_done.back();
        m_done.pop_back();
        return chunk;
    }
    bool failed() const { return m_failed.load(std::memory_order_acquire); }
    // Emits what is waiting and ends the thread.
    void finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return !m_waiting.empty() || m_stopping; });
            if (m_waiting.empty())
                return;
            BatchChunk* chunk = m_waiting.front();
            m_waiting.pop_front();
            m_emitting = true;
            lock.unlock();
            if (!failed() && !m_emit(*chunk))
                m_failed.store(true, std::memory_order_release);
            lock.lock();
            m_emitting = false;
            m_done.push_back(chunk);
            m_changed.notify_all();
        }
    }

    std::function<bool(const BatchChunk&)> m_emit;
    std::mutex m_mutex;
    std::condition_variable m_changed;  // a block handed over or emitted, or the end
    std::deque<BatchChunk*> m_waiting;  // in the file's order
    std::vector<BatchChunk*> m_done;
    bool m_emitting = false;  // a block taken from m_waiting is being emitted
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;  // last: started once the rest is made
};

// A run over one file. The calling thread reads the file in blocks and writes their tables in
// the file's order; with more than one thread, a pool of workers, each with its own calendar
// and calculator, calculates the blocks meanwhile, any worker taking the next block to do.
class BatchRun {
public:
    BatchRun(const BatchRunOptions& options, const BatchRunSinks& sinks)
        : m_options(options), m_sinks(sinks), m_threads(threadCount(options.threads)) {}
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    void run(int fd) {
        // A file read in one block is one job: a worker would only add its start to it.
        struct stat file {};
        if (m_options.threads == 0 && m_threads > 1 && fstat(fd, &file) == 0 &&
            S_ISREG(file.st_mode) &&
            static_cast<std::uint64_t>(file.st_size) <= m_options.blockBytes)
            m_threads = 1;
        LineBlockReader reader(fd, m_options.blockBytes);
        bool written = m_threads == 1 ? runAlone(reader) : runPooled(reader);
        if (written && !m_result.readError)
            written = finish();
        m_result.writeFailed = !written;
    }

    BatchRunResult& result() { return m_result; }

    // The years some line met with no holidays set, from every calendar's round.
    std::vector<YearSpan> yearsWithoutHolidays() const {
        std::vector<YearSpan> years;
        if (!m_options.skipHolidays)
            return years;
        for (const std::unique_ptr<OwnCalculator>& own : m_own) {
            const std::vector<YearSpan>& met = own->calendar->YearsWithoutHolidays();
            years.insert(years.end(), met.begin(), met.end());
        }
        return years;
    }

private:
    // One block after another on this thread.
    bool runAlone(LineBlockReader& reader) {
        BatchChunk chunk;
        for (;;) {
            bool written = true;
            if (!read(reader, chunk, written))
                return written;
            if (m_own.empty())
                m_own.push_back(std::make_unique<OwnCalculator>(
                    m_sinks.calendar(), m_years, m_options.countRule, m_options.skipHolidays));
            calculate(*m_own.front()->calculator, chunk);
            settle(chunk, *m_own.front()->calculator);
            if (!emit(chunk))
                return false;
        }
    }

    // The workers calculate the blocks in flight while this thread reads ahead and writes the
    // finished blocks in order. After a read error the blocks already read are still written,
    // as they would be one by one; after a failed write the rest is not calculated.
    bool runPooled(LineBlockReader& reader) {
        // Declared before the pool and the writer, so that they outlive their threads whatever
        // happens.
        std::vector<std::unique_ptr<BatchChunk>> chunks;
        std::vector<BatchChunk*> spare;
        BatchPool<BatchChunk, OwnCalculator> pool(
            m_threads,
            [&](BatchChunk& chunk, OwnCalculator& own) { calculate(*own.calculator, chunk); },
            [&] {
                return std::make_unique<OwnCalculator>(m_sinks.calendar(), m_years,
                                                       m_options.countRule, m_options.skipHolidays);
            });
        // The blocks in flight and those waiting to be written, together.
        const std::size_t most = std::max<std::size_t>(4, std::size_t{3} * m_threads);
        BlockWriter writer([this](const BatchChunk& chunk) { return emit(chunk); });
        std::deque<BatchChunk*> inFlight;  // in the file's order
        bool reading = true;
        bool written = true;
        // A chunk to read into: a spare one, a new one while there are fewer than `most`, or one
        // the writer is done with (waited for only when nothing is in flight to collect).
        const auto freeChunk = [&]() -> BatchChunk* {
            if (spare.empty()) {
                if (BatchChunk* done = writer.take(false))
                    spare.push_back(done);
                else if (chunks.size() < most)
                    spare.push_back(chunks.emplace_back(std::make_unique<BatchChunk>()).get());
                else if (BatchChunk* waited = inFlight.empty() ? writer.take(true) : nullptr)
                    spare.push_back(waited);
                else
                    return nullptr;
            }
            return spare.back();
        };
        while (reading || !inFlight.empty()) {
            while (reading && !writer.failed()) {
                BatchChunk* chunk = freeChunk();
                if (!chunk)
                    break;
                if (!read(reader, *chunk, written)) {
                    reading = false;
                    break;
                }
                spare.pop_back();
                inFlight.push_back(chunk);
                pool.queue(*chunk, inFlight.size());
            }
            if (writer.failed() && reading) {
                reading = false;
                pool.cancel();
            }
            if (inFlight.empty())
                break;
            BatchChunk* chunk = inFlight.front();
            inFlight.pop_front();
            pool.wait(*chunk);
            if (!written || writer.failed()) {
                spare.push_back(chunk);
                continue;
            }
            if (chunk->guessing)
                settle(*chunk, callingCalculator());
            writer.write(chunk);
        }
        pool.stop();
        writer.finish();
        for (std::unique_ptr<OwnCalculator>& own : pool.contexts())
            m_own.push_back(std::move(own));
        return written && !writer.failed();
    }

    // Reads the next block into the chunk: false at the end of the file, after a read error
    // (kept in the result), and when the heading could not be written (`written` false).
    bool read(LineBlockReader& reader, BatchChunk& chunk, bool& written) {
        for (;;) {
            const LineBlockReader::Block block = reader.Next(chunk.buffer);
            if (block.error)
                m_result.readError = block.error;
            if (block.error || block.bytes.empty())
                return false;
            std::string_view bytes = block.bytes;
            if (!m_started)
                bytes = start(bytes);
            if (bytes.empty())
                continue;
            if (!m_headed) {
                m_headed = true;
                if (!IsBatchFrameLine(bytes.substr(0, lineEnd(bytes, 0)))) {
                    std::string heading;
                    for (const std::string_view line : BatchHeading())
                        appendLine(heading, line);
                    if (!m_sinks.write(heading)) {
                        written = false;
                        return false;
                    }
                }
            }
            m_lastIsFrame = IsBatchFrameLine(lastLine(bytes));
            chunk.bytes = bytes;
            chunk.guessing = m_guessing;
            chunk.utf8In = m_utf8In;
            chunk.fileStart = m_pendingMark;
            m_pendingMark = false;
            chunk.done = false;
            return true;
        }
    }

    // The messages of a calculated block's failing lines, then its table.
    bool emit(const BatchChunk& chunk) {
        for (const BatchFailure& failure : chunk.failures)
            m_sinks.message(m_result.lines + failure.lineNumber, failure.message);
        m_result.failedLines += chunk.failures.size();
        m_result.lines += chunk.lines;
        for (std::size_t m = 0; m < chunk.modes.size(); ++m)
            m_result.modes[m] = m_result.modes[m] || chunk.modes[m];
        return m_sinks.write(chunk.table.view());
    }

    // The closing line, once the file has ended.
    bool finish() {
        if (m_result.lines == 0 || m_lastIsFrame)
            return true;
        std::string closing;
        appendLine(closing, BatchClosingLine());
        return m_sinks.write(closing);
    }

    // The first bytes of the file: without an encoding given, a UTF-8 byte order mark makes it
    // UTF-8 and is written back in front of a UTF-8 table; else guessInput decides.
    std::string_view start(std::string_view bytes) {
        m_started = true;
        const bool marked = bytes.starts_with(Utf8ByteOrderMark);
        const BatchText input =
            m_options.input.value_or(marked ? BatchText::Utf8 : BatchText::Cp1251);
        const BatchText output = m_options.output.value_or(input);
        m_guessing = !m_options.input && !marked;
        m_result.input = input;
        m_result.output = output;
        m_utf8In = input == BatchText::Utf8;
        m_utf8Out = output == BatchText::Utf8;
        if (m_utf8In && marked) {
            bytes.remove_prefix(Utf8ByteOrderMark.size());
            m_pendingMark = m_utf8Out;
        }
        return bytes;
    }

    // Without an encoding given or a byte order mark, the first block with more than ASCII
    // decides for the rest of the file: UTF-8 when it is UTF-8 (KindOfTextBytes), else code page
    // 1251. The blocks before it are ASCII, the same in both. Each block read before the
    // decision is looked at by its worker, which reads it as its own kind says; taken in the
    // file's order, the first block past ASCII decides, and a block read otherwise than the
    // decision says is calculated again (only blocks read before the decision was known, and of
    // those only one of mixed encodings, can be).
    void settle(BatchChunk& chunk, BatchCalculator& calculator) {
        if (!chunk.guessing || chunk.kind == TextBytes::Ascii)
            return;
        if (m_guessing) {
            m_guessing = false;
            m_utf8In = chunk.kind == TextBytes::Utf8;
            m_result.input = m_utf8In ? BatchText::Utf8 : BatchText::Cp1251;
        }
        if (chunk.utf8In != m_utf8In) {
            chunk.guessing = false;
            chunk.utf8In = m_utf8In;
            calculate(calculator, chunk);
        }
    }

    // The calculator of the calling thread, for the blocks it calculates again.
    BatchCalculator& callingCalculator() {
        if (!m_calling) {
            m_own.push_back(std::make_unique<OwnCalculator>(
                m_sinks.calendar(), m_years, m_options.countRule, m_options.skipHolidays));
            m_calling = m_own.back()->calculator.get();
        }
        return *m_calling;
    }

    // Code page 1251 text that the batch wrote, in the table's encoding.
    void appendWritten(std::string& out, std::string_view cp1251) const {
        if (m_utf8Out)
            out += Utf8FromCp1251(cp1251);
        else
            out += cp1251;
    }

    // A line of the file that is no data, in the table's encoding.
    void appendOther(TableBytes& out, std::string_view bytes, bool utf8In) const {
        if (utf8In == m_utf8Out)
            out.append(bytes);
        else if (utf8In)
            out.append(Cp1251FromUtf8(bytes));
        else
            out.append(Utf8FromCp1251(bytes));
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

    // A block's lines into its table; its failures are numbered from 1 within the block.
    void calculate(BatchCalculator& calculator, BatchChunk& chunk) const {
        chunk.table.clear();
        chunk.failures.clear();
        chunk.lines = 0;
        const std::string_view bytes = chunk.bytes;
        if (chunk.guessing) {
            chunk.kind = KindOfTextBytes(bytes);
            chunk.utf8In = chunk.kind == TextBytes::Utf8;
        }
        const bool utf8In = chunk.utf8In;
        const bool converted = utf8In || m_utf8Out;
        std::string decoded;
        std::string line;
        std::string written;
        // Empty again after each failing line has taken its message.
        BatchMessage message;
        for (std::size_t at = 0; at < bytes.size();) {
            ++chunk.lines;
            if (chunk.fileStart && at == 0)
                chunk.table.append(Utf8ByteOrderMark);
            // A data line's first character other than a blank is a digit.
            std::size_t first = at;
            while (first < bytes.size() && bytes[first] == Blank)
                ++first;
            std::size_t end;
            bool ok = true;
            if (first == bytes.size() || !IsDigit(bytes[first])) {
                end = lineEnd(bytes, first);
                appendOther(chunk.table, bytes.substr(at, end - at), utf8In);
                chunk.table.append(kLineEnd);
            } else {
                LineFields split;
                end = splitFields<true>(bytes, first, split);
                const std::string_view text = bytes.substr(first, end - first);
                // A line of ASCII alone reads and is written the same in both encodings.
                if (!converted || AsciiPrefix(text) == text.size()) {
                    const BatchWork::Answer a =
                        BatchWork::calculate(calculator, split.fields, message);
                    char* out = chunk.table.room(tableLineBound(split) + kLineEnd.size());
                    out = putTableLine(out, split, a);
                    chunk.table.commit(put(out, kLineEnd));
                    ok = !a.unclassified && message.empty();
                } else {
                    const std::string_view original = bytes.substr(at, end - at);
                    if (utf8In)
                        decoded = Cp1251FromUtf8(original);
                    line.clear();
                    ok = calculator.AppendDataLine(utf8In ? std::string_view(decoded) : original,
                                                   line, message);
                    written.clear();
                    appendWritten(written, line);
                    written += kLineEnd;
                    chunk.table.append(written);
                }
            }
            if (!ok) {
                chunk.failures.push_back({chunk.lines, std::move(message)});
                message = BatchMessage{};
            }
            at = nextLineStart(bytes, end);
        }
        chunk.modes = calculator.TakeModes();
    }

    const BatchRunOptions& m_options;
    const BatchRunSinks& m_sinks;
    unsigned m_threads;
    // The year files as every calendar of the run reads them, made with the first calendar.
    std::shared_ptr<SharedHolidayYears> m_years;
    bool m_started = false;
    bool m_headed = false;
    bool m_utf8In = false;  // read and written on the calling thread only
    bool m_guessing = false;
    bool m_utf8Out = false;
    bool m_pendingMark = false;
    bool m_lastIsFrame = false;
    // Every thread's calculator, kept for the years their calendars met without holidays.
    std::vector<std::unique_ptr<OwnCalculator>> m_own;
    BatchCalculator* m_calling = nullptr;  // the calling thread's, once it needs one
    BatchRunResult m_result;
};

}  // namespace

BatchRunResult RunBatch(int fd, const BatchRunOptions& options, const BatchRunSinks& sinks) {
    BatchRun run(options, sinks);
    run.run(fd);
    BatchRunResult& result = run.result();
    result.yearsWithoutHolidays = run.yearsWithoutHolidays();
    return std::move(result);
}

}  // namespace trimelan
