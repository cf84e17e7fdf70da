// Shared by the holiday tests: a temporary directory of year files, byte-exact file access, and
// readable printing of the holiday types in failure messages.
#pragma once

#include "holidays/day_masks.h"
#include "holidays/holiday_file.h"
#include "tests/support/temp_dir.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"
#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace trimelan {

inline void PrintTo(const CalDate& d, std::ostream* os) {
    *os << d.Day << '.' << d.Month << '.' << d.Year;
}

inline void PrintTo(const DayCounts& c, std::ostream* os) {
    *os << "{W " << c.Weekdays << ", Sa " << c.Saturdays << ", Su " << c.Sundays << ", H "
        << c.Holidays << ", HW " << c.HolidaysOnWeekdays << ", HSa " << c.HolidaysOnSaturdays
        << ", HSu " << c.HolidaysOnSundays << "}";
}

// The days of each kind as lists of day numbers.
inline void PrintTo(const MonthDays& m, std::ostream* os) {
    const auto list = [os](const char* name, std::uint32_t mask) {
        *os << name;
        for (int d = 1; d <= 31; ++d) {
            if ((mask >> d) & 1u)
                *os << ' ' << d;
        }
    };
    list("{off", m.off);
    list("; T", m.transferred);
    list("; W", m.worked);
    list("; S", m.shortened);
    *os << "}";
}

}  // namespace trimelan

namespace holiday_test {

namespace fs = std::filesystem;

using test_support::TempDir;

// Bits of the listed days.
inline std::uint32_t days(std::initializer_list<int> list) {
    std::uint32_t mask = 0;
    for (int d : list)
        mask |= std::uint32_t{1} << d;
    return mask;
}

}  // namespace holiday_test
