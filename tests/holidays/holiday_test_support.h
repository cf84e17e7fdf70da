// Shared by the holiday tests: a temporary directory of year files, byte-exact file access, and
// readable printing of the holiday types in failure messages.
#pragma once

#include "holidays/day_masks.h"
#include "holidays/holiday_file.h"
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

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "trimelan-holidays-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary directory";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory as the control's property takes it, with the trailing "/".
    std::string dir() const { return m_path.string() + "/"; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool has(const std::string& name) const { return fs::exists(m_path / name); }

    // Every file of the directory with its bytes, to show that nothing was written; the
    // folder's lock file, which saves take and leave empty, is none of them.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& e : fs::directory_iterator(m_path)) {
            const std::string name = e.path().filename().string();
            if (name == trimelan::LockFileName)
                continue;
            files[name] = e.is_regular_file() ? get(name) : std::string("<dir>");
        }
        return files;
    }

private:
    fs::path m_path;
};

// Bits of the listed days.
inline std::uint32_t days(std::initializer_list<int> list) {
    std::uint32_t mask = 0;
    for (int d : list)
        mask |= std::uint32_t{1} << d;
    return mask;
}

}  // namespace holiday_test
