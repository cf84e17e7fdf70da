// The counting walks over the holiday calendar: the date N counted days after or before a start
// date, and the days of every kind between two dates, under the weekend and holiday rules.
//
// The start date is the first candidate. A walk takes whole months at once from bit masks and
// steps day by day only inside the month where the answer falls, so its cost grows with the
// months crossed, not with the days. It asks its HolidaySource for the marked days of each
// month it needs, and only when the rule or the count depends on them; years before 1583 have
// no weekday, count nothing and are never asked for. Forward walks end after 31.12.65535 and
// backward walks before 01.01.1583.
#pragma once

#include "holidays/day_masks.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <optional>

namespace trimelan {

// ok=false: a negative N, no answer before 31.12.65535 (forward) or from 01.01.1583 on
// (backward), a month outside 1..12, or a year file that could not be read (then error is set).
struct WalkResult {
    bool ok = false;
    CalDate date;  // 0, 0, 0 unless ok
    std::optional<FileError> error;
};

// On an error the counts are all 0.
struct RangeCounts {
    DayCounts counts;
    std::optional<FileError> error;
};

// The marked days of a month, or why they could not be had.
struct MonthHolidays {
    std::uint32_t days = 0;
    std::optional<FileError> error;
};

// Where a walk takes the holidays of the months it visits (year 1583..65535, month 1..12).
class HolidaySource {
public:
    virtual ~HolidaySource() = default;
    virtual MonthHolidays holidays(std::uint16_t year, std::uint16_t month) = 0;
};

WalkResult WalkForward(HolidaySource& source, DaySkips skips, CalDate start, std::int32_t n);
WalkResult WalkBackward(HolidaySource& source, DaySkips skips, CalDate start, std::int32_t n);
// Both end dates count. With the second date before the first, an earlier month counts the
// first date's month from the first date to its end, the same month the second date alone.
RangeCounts CountRange(HolidaySource& source, CalDate from, CalDate to);

}  // namespace trimelan
