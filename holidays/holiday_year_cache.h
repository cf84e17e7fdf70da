// Parsed yearly holiday files kept between walks, so that a repeated walk reads no file.
//
// An entry holds a year's marked days and the size and modification time its file had when it
// was read (or when the control saved it). A walk checks each file it needs once, at its first
// use in the walk: a file changed, created or removed by someone else since then is read again.
// The control's own loads and saves update the entries. The number of entries is bounded.
#pragma once

#include "holidays/holiday_file.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace trimelan {

class HolidayYearCache {
public:
    struct YearLookup {
        YearHolidays holidays{};
        std::optional<FileError> error;  // the file exists but could not be read
    };

    // Starts a new walk: every entry is checked against its file again at its next use.
    void beginWalk() { ++m_walk; }
    // The holidays of the year whose file is at path; reads the file unless the entry is known
    // to match it in this walk. A missing file is a year without holidays.
    YearLookup year(const std::string& path, std::uint16_t year);
    // Records what the control itself has just read from or written to the file.
    void remember(const std::string& path, const FileStamp& stamp, const YearHolidays& holidays);

    std::size_t size() const { return m_entries.size(); }

    // Enough for a walk of several thousand years; beyond it the cache starts afresh.
    static constexpr std::size_t MaxEntries = 8192;

private:
    struct Entry {
        FileStamp stamp;
        YearHolidays holidays{};
        std::uint64_t checkedInWalk = 0;  // the walk in which the stamp was last found current
    };
    Entry& store(const std::string& path);

    std::unordered_map<std::string, Entry> m_entries;
    std::uint64_t m_walk = 1;
};

}  // namespace trimelan
