// The official production calendars of 2024 and 2025 (and January 2026) for the labour tests:
// a day-by-day reference of the counting rules, and the same days as yearly holiday files.
//
// Statutory holidays (art. 112): 1–8 January, 23 February, 8 March, 1 and 9 May, 12 June,
// 4 November. Transferred days off: 2024 — 29 and 30 April (for 27.04 and 02.11), 10 May, 30 and
// 31 December; 2025 — 2 and 8 May, 13 June, 3 November, 31 December; 2026 — 9 January. Worked
// Saturdays: 27.04.2024, 02.11.2024, 28.12.2024, 01.11.2025. Shortened days (the days before a
// holiday, art. 95): 22.02, 07.03, 08.05, 11.06, 02.11.2024; 07.03, 30.04, 11.06, 01.11.2025.
#pragma once

#include "holidays/day_masks.h"
#include "labour/work_calendar.h"
#include "toolkit/date.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace trimelan::testing {

struct YearFile {
    std::uint16_t year;
    // month lines: MM:> all days off, MM:T> transferred, MM:W> worked, MM:S> shortened
    std::vector<std::string> lines;
};

inline std::vector<YearFile> ProductionCalendarFiles() {
    return {
        {2024,
         {"01:> 1 2 3 4 5 6 7 8", "02:> 23", "02:S> 22", "03:> 8", "03:S> 7", "04:> 29 30",
          "04:T> 29 30", "04:W> 27", "05:> 1 9 10", "05:T> 10", "05:S> 8", "06:> 12", "06:S> 11",
          "11:> 4", "11:W> 2", "11:S> 2", "12:> 30 31", "12:T> 30 31", "12:W> 28"}},
        {2025,
         {"01:> 1 2 3 4 5 6 7 8", "02:> 23", "03:> 8", "03:S> 7", "04:S> 30", "05:> 1 2 8 9",
          "05:T> 2 8", "06:> 12 13", "06:T> 13", "06:S> 11", "11:> 3 4", "11:T> 3", "11:W> 1",
          "11:S> 1", "12:> 31", "12:T> 31"}},
        {2026, {"01:> 1 2 3 4 5 6 7 8 9", "01:T> 9"}},
    };
}

// Counts day by day by the rules of the production calendar: with SkipHolidays, the five-day
// week (SkipSaturdays and SkipSundays) skips every day off and works the worked Saturdays; any
// other rule skips only the statutory holidays. Without SkipHolidays only the weekdays decide.
class ReferenceCalendar final : public WorkCalendar {
public:
    ReferenceCalendar() {
        for (const YearFile& file : ProductionCalendarFiles()) {
            for (const std::string& line : file.lines) {
                const int month = std::stoi(line.substr(0, 2));
                const char kind = line[2] == ':' ? (line[3] == '>' ? 'O' : line[3]) : '?';
                std::size_t pos = line.find('>') + 1;
                while (pos < line.size()) {
                    std::size_t end = line.find(' ', pos + 1);
                    if (end == std::string::npos)
                        end = line.size();
                    const CalDate day{
                        static_cast<std::uint16_t>(std::stoi(line.substr(pos, end - pos))),
                        static_cast<std::uint16_t>(month), file.year};
                    (kind == 'O'   ? m_off
                     : kind == 'T' ? m_transferred
                     : kind == 'W' ? m_worked
                                   : m_shortened)
                        .insert(key(day));
                    pos = end;
                }
            }
        }
    }

    WalkResult CountedDay(DaySkips skips, CalDate start, std::int32_t n) override {
        if (n == 0)
            return {true, start, std::nullopt};
        CalDate day = start;
        for (std::int32_t counted = 0;; day = *AddDays(day, 1)) {
            if (counts(skips, day) && ++counted == n)
                return {true, day, std::nullopt};
        }
    }

    WalkResult CountedDayBefore(DaySkips skips, CalDate start, std::int32_t n) override {
        if (n == 0)
            return {true, start, std::nullopt};
        CalDate day = start;
        for (std::int32_t counted = 0;; day = *SubtractDays(day, 1)) {
            if (counts(skips, day) && ++counted == n)
                return {true, day, std::nullopt};
        }
    }

    // The weekdays, the days off among them, the worked Saturdays and Sundays and the shortened
    // working days, day by day.
    RangeCounts CountSpan(CalDate from, CalDate to) override {
        RangeCounts range;
        for (CalDate day = from; DateKey(day) <= DateKey(to); day = *AddDays(day, 1)) {
            const bool weekend = WeekdayIso(day.Day, day.Month, day.Year) >= 6;
            const bool off = m_off.contains(key(day));
            const bool worked = weekend && !off && m_worked.contains(key(day));
            range.counts.Weekdays += weekend ? 0 : 1;
            range.counts.HolidaysOnWeekdays += !weekend && off ? 1 : 0;
            range.counts.Worked += worked ? 1 : 0;
            range.counts.Shortened +=
                (worked || (!weekend && !off)) && m_shortened.contains(key(day)) ? 1 : 0;
        }
        return range;
    }

private:
    static std::tuple<int, int, int> key(CalDate d) { return {d.Year, d.Month, d.Day}; }

    bool counts(DaySkips skips, CalDate day) const {
        const int weekday = WeekdayIso(day.Day, day.Month, day.Year);
        const bool weekdayCounts =
            !(weekday == 6 && (skips & SkipSaturdays)) && !(weekday == 7 && (skips & SkipSundays));
        if (!(skips & SkipHolidays))
            return weekdayCounts;
        const bool off = m_off.contains(key(day));
        if ((skips & SkipSaturdays) && (skips & SkipSundays))
            return !off && (weekdayCounts || m_worked.contains(key(day)));
        const bool statutory = off && !m_transferred.contains(key(day));
        return !statutory && weekdayCounts;
    }

    std::set<std::tuple<int, int, int>> m_off, m_transferred, m_worked, m_shortened;
};

}  // namespace trimelan::testing
