// The counting walks over the holiday calendar: the date N counted days after or before a start
// date, and the days of every kind between two dates, under the weekend and holiday rules.
//
// The start date is the first candidate. A walk steps over whole years with the counts of
// year_counts.h, finds the month of a year from the prefix sums of its months, and looks at
// single days only in the month where it starts and the one where the answer falls; a count
// looks at the days of its first and last month alone. Their cost grows with the years they
// cross, not with the days they count (in a snapshot of the files, not even with the years:
// see HolidayYearCache); a rule that skips no holidays asks for no file and steps over 400
// years at once. The holidays come from a
// HolidaySource, one year at a time and only when the rule or the count depends on them, except
// in the month the calendar holds, whose own marks count instead of its file's. Years before
// 1583 have no weekday, count nothing and are never asked for. Forward walks end after
// 31.12.65535 and backward walks before 01.01.1583.
#pragma once

#include "holidays/day_masks.h"
#include "holidays/year_counts.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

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

// Whole years taken at once: the first year not taken, and what the years taken hold.
struct YearRun {
    std::int32_t next = 0;
    std::int64_t counted = 0;  // the days the rule counts in them
};

// The years first..last, both included.
struct YearSpan {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    friend bool operator==(const YearSpan&, const YearSpan&) = default;
};

// Where a walk takes the holidays of the years it visits (1583..65535), as their files give
// them.
class HolidaySource {
public:
    virtual ~HolidaySource() = default;
    // The year's holidays, valid until the walk ends, or nullptr with the error that kept them
    // from being had.
    virtual const HolidayYear* year(std::uint16_t year, std::optional<FileError>& error) = 0;
    // Fast paths over the years whose holidays the source has at hand without any file
    // operation, with the same result as asking for each: from `from` on, forward up to `last`
    // or backward down to it, while the days a rule with SkipHolidays counts in them stay below
    // `left`; and all the days of every kind of the years from `from` up to `last`, added to
    // `counts` (the first year not taken is returned). They stop at the first year not at hand;
    // a source may take none.
    virtual YearRun stepOverYears(std::int32_t from, std::int32_t /*last*/, bool /*forward*/,
                                  DaySkips /*skips*/, std::int64_t /*left*/) {
        return {from, 0};
    }
    virtual std::int32_t addYears(std::int32_t from, std::int32_t /*last*/, DayCounts& /*counts*/) {
        return from;
    }
    // A walk counted the loaded month of a year that has no holidays set anywhere (see
    // LoadedMonthHolidays::withoutFile), without asking for the year.
    virtual void noteYearWithoutFile(std::uint16_t /*year*/) {}
};

// The month the calendar holds: its own days count instead of the file's. When its year's
// file could not be read, `unreadable` is that error, and a walk or count that needs the month's
// holidays fails with it rather than count the month as if it had none.
struct LoadedMonthHolidays {
    std::uint16_t year = 0;
    std::uint16_t month = 0;  // 0: none
    MonthDays days;
    const FileError* unreadable = nullptr;
    bool withoutFile = false;  // the year has neither a file nor a shipped calendar
};

WalkResult WalkForward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                       CalDate start, std::int32_t n);
WalkResult WalkBackward(HolidaySource& source, const LoadedMonthHolidays& loaded, DaySkips skips,
                        CalDate start, std::int32_t n);
// A source of years without any holiday, for counts that must not depend on the files.
HolidaySource& NoHolidays();

// Both end dates count. With the second date before the first, an earlier month counts the
// first date's month from the first date to its end, the same month the second date alone.
RangeCounts CountRange(HolidaySource& source, const LoadedMonthHolidays& loaded, CalDate from,
                       CalDate to);

}  // namespace trimelan
