// Shared pieces of the calculator suites: a host that records what the calculation reports, a
// temporary data directory with yearly holiday files, and a holiday calendar reading from it.
#pragma once

#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "tests/support/calculator_hosts.h"
#include "tests/support/temp_dir.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace trimelan {

// The rules and modes as the failure messages name them: by number, or that none is selected.
inline std::ostream& operator<<(std::ostream& os, std::optional<CountRule> rule) {
    return rule ? os << "rule " << IndexOf(rule) : os << "no rule";
}
inline std::ostream& operator<<(std::ostream& os, std::optional<CalcMode> mode) {
    return mode ? os << "mode " << IndexOf(mode) : os << "no mode";
}

}  // namespace trimelan

namespace trimelan::testing {

using test_support::PutBytes;
using test_support::ReadBytes;
using test_support::TempDir;

// A data directory with holiday files and a calendar reading from it, as the programs set it up:
// the calendar holds no month of its own, so every walk takes the files.
class CalendarTest : public ::testing::Test {
protected:
    // Writes the yearly file of `year` with the given lines, e.g. {"01:> 1 2 7"}.
    void holidays(int year, const Lines& lines) {
        PutBytes(m_data.path() / ("YE" + std::to_string(year) + ".cnv"), JoinLines(lines));
    }
    HolidayCalendar& calendar() {
        if (!m_calendar) {
            m_calendar = std::make_unique<HolidayCalendar>(m_data.dir());
        }
        return *m_calendar;
    }

    TempDir m_data;
    RecordingHost m_host;
    std::unique_ptr<HolidayCalendar> m_calendar;
};

}  // namespace trimelan::testing
