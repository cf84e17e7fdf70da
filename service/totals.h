// Totals of the length-of-service protocol: the day count and the span in years, months and days
// of every period line, and their sums.
//
// Spans follow the convention of 30-day months and 12-month years. A period that counts one and
// a half times gets half its span again, worked out field by field. The totals command rewrites
// the protocol in place: it drops its earlier separator and result lines, recomputes every
// period line from its input part, marks the period lines it cannot read, and appends a fresh
// separator and result line. It keeps nothing between runs.
//
// Under the result line it notes every pair of adding periods that share days, as lines
// beginning with "<----", which the next run removes like its other results. Two options change
// the figures, and only when asked for: overlapping days may count once, and spans may be
// reckoned by whole calendar months instead of 30-day months, or by the insurance record of sick
// pay (service/insurance_record.h), whose totals are always carried and end with the rate.
#pragma once

#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

struct YmdSpan {
    std::int32_t years = 0;
    std::int32_t months = 0;
    std::int32_t days = 0;

    friend bool operator==(const YmdSpan&, const YmdSpan&) = default;
};

// The span of a period, both ends counted in: days 1..30, months 0..11, years as they come.
YmdSpan SpanBetween(CalDate start, CalDate end);
// The span by the calendar method: the whole months from the start day (toolkit/month_steps.h:
// from day d to the day before day d of a later month, or to that month's last day when it has
// no day d) as years and months, and the days after them up to the end, both counted, as days
// (0..30). So 01.02.2002–28.02.2002 is 0/1/0 and 15.03.2001–14.03.2002 is 1/0/0.
YmdSpan CalendarSpanBetween(CalDate start, CalDate end);
// Half the plain span again when |k| is above 1.01, else zero.
YmdSpan HalfBonus(YmdSpan plain, double k);

// Sums and differences carry only above 30 days and above 12 months, so a result may hold 30
// days or 12 months; a difference may have negative years. Results outside the 32-bit range
// wrap; the checked forms tell them apart with nullopt.
YmdSpan AddSpans(YmdSpan a, YmdSpan b);
YmdSpan SubtractSpan(YmdSpan a, YmdSpan b);
std::optional<YmdSpan> CheckedAddSpans(YmdSpan a, YmdSpan b);
std::optional<YmdSpan> CheckedSubtractSpan(YmdSpan a, YmdSpan b);

// Years in 4, "/", months in 2, "/", days in 2, each filled with blanks on the left.
std::string SpanText(YmdSpan span);

// A line that the totals remove before they recompute: its upper-case copy holds "РЕЗУЛЬТАТ"
// or "<----". Earlier separator and result lines are such lines, and so is any remark in which
// the clerk typed the word in any letter case.
bool IsEarlierResultLine(std::string_view line);

inline constexpr std::string_view SeparatorLine =
    "<--------------------------------------------------------->";

enum class SpanMethod {
    ThirtyDays,  // SpanBetween
    Calendar,    // CalendarSpanBetween
    Insurance,   // InsuranceSpanBetween; every span and the total carried
};

// One row per method: what the command line calls it, and what a printed protocol adds to its
// title «Расчёт стажа» (code page 1251).
struct SpanMethodName {
    SpanMethod method;
    std::string_view cliName;
    std::string_view printedTitle;
};
inline constexpr SpanMethodName SpanMethodNames[] = {
    {SpanMethod::ThirtyDays, "30-days", "Расчёт стажа"_cp},
    {SpanMethod::Calendar, "calendar", "Расчёт стажа, календарный метод"_cp},
    {SpanMethod::Insurance, "insurance", "Расчёт стажа, страховой стаж для пособия"_cp},
};
// The row of a method.
constexpr const SpanMethodName& SpanMethodRow(SpanMethod method) {
    for (const SpanMethodName& row : SpanMethodNames) {
        if (row.method == method)
            return row;
    }
    return SpanMethodNames[0];
}

struct ServiceOptions {
    // Days that several adding periods share count once, for the period with the larger
    // coefficient (the line first in the protocol among equal ones): each other period's line
    // counts only its own days, its span is the sum of the spans of its runs of own days, and it
    // says how many days it gave up: " :-(без N дн. пересечения)". Subtracted periods subtract
    // all their days as always.
    bool mergeOverlaps = false;
    SpanMethod method = SpanMethod::ThirtyDays;
};

// The notes of overlaps: at most this many pairs, then one line with the count of all pairs.
inline constexpr std::size_t MaxOverlapNotes = 100;

struct ServiceTotals {
    std::int32_t totalDays = 0;
    YmdSpan totalSpan;
    std::string daysText;  // EditCDays: the day count in plain decimal
    std::string ymdText;   // EditYMD: SpanText of the total span
};

// Rewrites the protocol and returns the totals. Any lines of any bytes are accepted; a period
// line whose figures would carry a total outside the 32-bit range is marked wrong.
//
// After the result line comes, under the insurance method, the rate of sick pay
// ("<---- Страховой стаж 8 лет 0 мес. 1 дн.: пособие 100 % среднего заработка"), and under the
// other methods, when the total holds 30 days or 12 months, its carried reading
// ("<---- то есть 5 лет 0 мес. 0 дн."). Then comes a note for each pair of valid adding periods
// (coefficient above 0) from 1583 on that share at least one day, in the order of their lines:
// "<---- Пересечение периодов 4 и 5: 01.03.2001–30.06.2001, 122 дн." with the lines' sequence
// numbers and the shared days. Periods that only touch do not overlap. Subtracted periods are
// meant to lie inside added ones and are not compared.
ServiceTotals CalculateServiceTotals(Lines& protocol, const ServiceOptions& options = {});

// The totals of a protocol given line by line, as trimelan-cli streams a file: the lines and
// the totals of CalculateServiceTotals, holding a few numbers per period and never a line's
// text. When overlapping days count once, the days a period keeps depend on the periods after
// it, so every line is first given to Survey and then, in the same order, to Line; a period
// Survey did not see counts all its days.
class ServiceTotalsStream {
public:
    explicit ServiceTotalsStream(const ServiceOptions& options = {});
    ~ServiceTotalsStream();
    ServiceTotalsStream(const ServiceTotalsStream&) = delete;
    ServiceTotalsStream& operator=(const ServiceTotalsStream&) = delete;

    // Notes the period of a line for the merge of overlaps; nothing without the merge, nor once
    // Line has been called.
    void Survey(std::string_view line);
    // Dropped: an earlier result line, which the protocol loses. Wrong: a period line marked
    // "Error". Kept: any other line, rewritten in place.
    enum class LineFate { Dropped, Kept, Wrong };
    LineFate Line(std::string& line);
    // The lines that end the protocol: the separator, the result line and the notes of
    // overlaps; none when no line came at all.
    Lines Finish();
    ServiceTotals Totals() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace trimelan
