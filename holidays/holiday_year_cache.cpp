#include "holidays/holiday_year_cache.h"

namespace trimelan {

HolidayYearCache::Entry& HolidayYearCache::store(const std::string& path) {
    // Walks visit years in order and keep the year they are on themselves, so starting afresh
    // costs at most one more read per year in a later walk.
    if (m_entries.size() >= MaxEntries && m_entries.find(path) == m_entries.end()) {
        m_entries.clear();
    }
    return m_entries[path];
}

HolidayYearCache::YearLookup HolidayYearCache::year(const std::string& path, std::uint16_t year) {
    const auto found = m_entries.find(path);
    if (found != m_entries.end() && found->second.checkedInWalk == m_walk) {
        return {found->second.holidays, std::nullopt};
    }
    // The stamp is taken before the read: a change in between leaves an older stamp with newer
    // lines, which the next walk reads again, never the other way round.
    const FileStamp stamp = StatFile(path);
    if (found != m_entries.end() && found->second.stamp == stamp) {
        found->second.checkedInWalk = m_walk;
        return {found->second.holidays, std::nullopt};
    }
    const ReadResult read = ReadTextLines(path);
    if (read.status == ReadStatus::Failed)
        return {{}, read.error};
    Entry& entry = store(path);
    entry.stamp = read.status == ReadStatus::Ok ? stamp : FileStamp{};
    entry.holidays =
        read.status == ReadStatus::Ok ? ReadYearHolidays(read.lines, year) : YearHolidays{};
    entry.checkedInWalk = m_walk;
    return {entry.holidays, std::nullopt};
}

void HolidayYearCache::remember(const std::string& path, const FileStamp& stamp,
                                const YearHolidays& holidays) {
    Entry& entry = store(path);
    entry.stamp = stamp;
    entry.holidays = holidays;
    entry.checkedInWalk = 0;
}

}  // namespace trimelan
