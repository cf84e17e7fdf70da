// Totals of the length-of-service protocol: the day count and the span in years, months and days
// of every period line, and their sums.
//
// Spans follow the convention of 30-day months and 12-month years. A period that counts one and
// a half times gets half its span again, worked out field by field. The totals command rewrites
// the protocol in place: it drops its earlier separator and result lines, recomputes every
// period line from its input part, marks the period lines it cannot read, and appends a fresh
// separator and result line. It keeps nothing between runs.
#pragma once

#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <cstdint>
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

struct ServiceTotals {
    std::int32_t totalDays = 0;
    YmdSpan totalSpan;
    std::string daysText;  // EditCDays: the day count in plain decimal
    std::string ymdText;   // EditYMD: SpanText of the total span
};

// Rewrites the protocol and returns the totals. Any lines of any bytes are accepted; a period
// line whose figures would carry a total outside the 32-bit range is marked wrong.
ServiceTotals CalculateServiceTotals(Lines& protocol);

}  // namespace trimelan
