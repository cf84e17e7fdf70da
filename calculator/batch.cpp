#include "calculator/batch.h"

#include "calculator/calculator.h"
#include "holidays/nv_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <limits>
#include <string>
#include <vector>

namespace trimelan {

namespace {

constexpr std::string_view kFrame = "================================";
constexpr std::string_view kErrorMark = " -> Error";
constexpr std::int32_t kNumberWidth = 4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The row number: the number that the field's leading digits form, written back in decimal.
// Kept as text, so a row number of any length passes without overflow; leading zeros go, as
// they would from a number.
std::string rowNumberText(std::string_view field) {
    std::size_t end = 0;
    while (end < field.size() && isDigit(field[end]))
        ++end;
    std::size_t begin = 0;
    while (begin + 1 < end && field[begin] == '0')
        ++begin;
    std::string text(field.substr(begin, end - begin));
    if (text.size() < kNumberWidth)
        text.insert(0, kNumberWidth - text.size(), Blank);
    return text;
}

// N: the absolute value of a whole number, 0 for anything else (and for -2147483648, whose
// absolute value has no 32-bit form).
std::int32_t countField(std::string_view field) {
    const std::optional<std::int32_t> n = ReadInt32(field);
    if (!n || *n == std::numeric_limits<std::int32_t>::min())
        return 0;
    return *n < 0 ? -*n : *n;
}

enum class LineCase { Date2, Count, Date1, Failure };

// Which mode a line asks for, by which of its values are given. Two of the failures copy the
// one valid date into the other date field, so that the saved line can be calculated again.
LineCase classify(CalculatorFields& fields, std::int32_t n) {
    const bool date1 = IsDateText(fields.Date1);
    const bool date2 = IsDateText(fields.Date2);
    if (date1) {
        if (n > 0)
            return LineCase::Date2;
        if (date2)
            return LineCase::Count;
        fields.Date2 = fields.Date1;
        return LineCase::Failure;
    }
    if (!date2)
        return LineCase::Failure;
    if (n > 0)
        return LineCase::Date1;
    fields.Date1 = fields.Date2;
    return LineCase::Failure;
}

int modeOf(LineCase c) {
    switch (c) {
        case LineCase::Date2:
            return FindDate2;
        case LineCase::Count:
            return FindCount;
        default:
            return FindDate1;
    }
}

// Rewrites one data line in place through the calculator's fields.
void calculateLine(std::string& line, CalculatorFields& fields, nvCalendar& calendar,
                   CalculatorHost& host) {
    static const CharSet blanks(" ");
    const std::vector<std::string_view> parts = SplitFields(blanks, line, 4);
    const auto field = [&](std::size_t i) {
        return i < parts.size() ? parts[i] : std::string_view{};
    };
    const std::string row = rowNumberText(field(0));
    fields.Date1.assign(field(1));
    fields.Date2.assign(field(3));
    const std::int32_t n = countField(field(2));
    fields.Count = std::to_string(n);

    const LineCase lineCase = classify(fields, n);
    if (lineCase != LineCase::Failure) {
        fields.CalcMode = modeOf(lineCase);
        RunCalculationWithoutNotice(fields, calendar, host);
    }

    // The line's own buffer takes the result, grown at most once, rather than a new string
    // grown piece by piece: the batch may run over a million lines.
    const std::string count = IntToPadded(CountValue(fields.Count), kNumberWidth, Blank);
    const std::string_view mark = lineCase == LineCase::Failure ? kErrorMark : std::string_view{};
    line.clear();
    line.reserve(row.size() + fields.Date1.size() + count.size() + fields.Date2.size() +
                 mark.size() + 3);
    line += row;
    line += Blank;
    line += fields.Date1;
    line += Blank;
    line += count;
    line += Blank;
    line += fields.Date2;
    line += mark;
}

}  // namespace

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
    return !t.empty() && isDigit(t.front());
}

void ProcessBatchLines(Lines& lines, CalculatorFields& fields, nvCalendar& calendar,
                       CalculatorHost& host) {
    if (lines.empty())
        return;
    if (!IsBatchFrameLine(lines.front())) {
        const std::array<std::string_view, 3> heading = BatchHeading();
        lines.insert(lines.begin(), heading.begin(), heading.end());
    }
    // One batch is one command of the clerk: its lines see the year files as they were when the
    // batch first needed each of them, checked on disk once rather than at every walk.
    const HolidayFileSnapshot files(calendar);
    fields.CalcMode = FindDate2;
    for (std::string& line : lines) {
        if (IsBatchDataLine(line))
            calculateLine(line, fields, calendar, host);
        host.ProcessPendingEvents();
    }
    // Once for the whole batch: the snapshot's round spans every line.
    ReportYearsWithoutHolidays(fields, calendar, host);
    if (!IsBatchFrameLine(lines.back()))
        lines.emplace_back(BatchClosingLine());
}

}  // namespace trimelan
