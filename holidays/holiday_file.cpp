#include "holidays/holiday_file.h"

#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

namespace trimelan {

namespace {

// The day fields of a month line are separated by any run of these.
const CharSet& daySeparators() {
    static const CharSet separators(" ,;");
    return separators;
}

// Lines written by the control have at most 31 fields; hand-written ones are read this far.
constexpr std::size_t kMaxDayFields = 255;

}  // namespace

void NormalizeHolidayExt(std::string& ext) {
    TrimBlanks(ext);
    if (ext.size() > 3)
        ext.resize(3);
}

std::string HolidayFileNameFor(std::uint16_t year, std::string_view normalizedExt) {
    std::string name = "YE" + std::to_string(year);
    if (normalizedExt.empty())
        return name + ".cnv";
    name += '.';
    name += normalizedExt;
    return name;
}

std::optional<std::int32_t> MonthLineKey(std::string_view line) {
    const std::string_view trimmed = TrimmedBlanks(line);
    const std::size_t marker = trimmed.find(MonthMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    return ReadInt32(TrimmedBlanks(trimmed.substr(0, marker)));
}

std::uint32_t MonthLineDays(std::string_view line, std::int32_t monthLength) {
    const std::string_view trimmed = TrimmedBlanks(line);
    const std::size_t marker = trimmed.find(MonthMarker);
    if (marker == std::string_view::npos)
        return 0;
    const std::string_view rest = trimmed.substr(marker + MonthMarker.size());
    std::uint32_t days = 0;
    for (std::string_view field : SplitFields(daySeparators(), rest, kMaxDayFields)) {
        const std::optional<std::int32_t> day = ReadInt32(TrimmedBlanks(field));
        if (day && *day >= 1 && *day <= monthLength)
            days |= std::uint32_t{1} << *day;
    }
    return days;
}

std::uint32_t ReadMonthHolidays(const Lines& lines, std::uint16_t year, std::uint16_t month) {
    for (const std::string& line : lines) {
        if (MonthLineKey(line) == month)
            return MonthLineDays(line, MonthLength(year, month));
    }
    return 0;
}

YearHolidays ReadYearHolidays(const Lines& lines, std::uint16_t year) {
    YearHolidays holidays{};
    std::uint16_t seen = 0;  // bit m: the first line of month m has been read
    for (const std::string& line : lines) {
        const std::optional<std::int32_t> key = MonthLineKey(line);
        if (!key || *key < 1 || *key > 12 || (seen & (1u << *key)) != 0)
            continue;
        seen = static_cast<std::uint16_t>(seen | (1u << *key));
        const auto month = static_cast<std::uint16_t>(*key);
        holidays[month - 1] = MonthLineDays(line, MonthLength(year, month));
    }
    return holidays;
}

std::string MonthLine(std::uint16_t month, std::uint32_t days) {
    std::string line = IntToPadded(month, 2, '0');
    line += MonthMarker;
    for (int d = 1; d <= 31; ++d) {
        if ((days >> d) & 1u) {
            line += ' ';
            line += std::to_string(d);
        }
    }
    return line;
}

void StoreMonthLine(Lines& lines, std::uint16_t month, std::uint32_t days) {
    if (month < 1 || month > 12)
        return;
    std::string line = MonthLine(month, days);
    for (std::string& existing : lines) {
        if (MonthLineKey(existing) == month) {
            existing = std::move(line);
            return;
        }
    }
    lines.push_back(std::move(line));
}

}  // namespace trimelan
