#include "holidays/holiday_file.h"

#include "holidays/day_masks.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <array>

namespace trimelan {

namespace {

// The day fields of a month line are separated by any run of these.
const CharSet& daySeparators() {
    static const CharSet separators(" ,;");
    return separators;
}

// Lines written by the calendar have at most 31 fields; hand-written ones are read this far.
constexpr std::size_t kMaxDayFields = 255;

// The kinds in the order the writer puts their lines, with the field of each.
constexpr std::array<DayKind, 3> kKinds = {DayKind::Transferred, DayKind::Worked,
                                           DayKind::Shortened};
constexpr std::array<std::uint32_t MonthDays::*, 3> kKindFields = {
    &MonthDays::transferred, &MonthDays::worked, &MonthDays::shortened};
constexpr std::size_t kMonthLineIndex = kKinds.size();

// A line as the reader sees it: without a byte order mark (some editors start a file with one;
// it belongs to no line's text) and without blanks at either end.
std::string_view lineText(std::string_view line) {
    if (line.starts_with(Utf8ByteOrderMark))
        line.remove_prefix(Utf8ByteOrderMark.size());
    return TrimmedBlanks(line);
}

// Puts the writer's line in place of an old one, keeping the old one's byte order mark.
void replaceLine(std::string& old, std::string line) {
    if (old.starts_with(Utf8ByteOrderMark))
        line.insert(0, Utf8ByteOrderMark);
    old = std::move(line);
}

// The day fields after a marker, for a month of the given length.
std::uint32_t daysOfFields(std::string_view fields, std::int32_t monthLength) {
    std::uint32_t days = 0;
    for (std::string_view field : SplitFields(daySeparators(), fields, kMaxDayFields)) {
        const std::optional<std::int32_t> day = ReadInt32(TrimmedBlanks(field));
        if (day && *day >= 1 && *day <= monthLength)
            days |= std::uint32_t{1} << *day;
    }
    return days;
}

// Where the marker of a kind line ends, or npos when the trimmed line is not a kind line.
std::size_t kindMarkerEnd(std::string_view trimmed) {
    const std::size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos || colon + 2 >= trimmed.size() || trimmed[colon + 2] != '>')
        return std::string_view::npos;
    const char kind = trimmed[colon + 1];
    if (kind != 'T' && kind != 'W' && kind != 'S')
        return std::string_view::npos;
    return colon + 3;
}

std::size_t kindIndex(DayKind kind) {
    return kind == DayKind::Transferred ? 0 : kind == DayKind::Worked ? 1 : 2;
}

// Adds the days a line gives to the month it belongs to, unless that month already has a line
// of the same kind; `seen` has a bit per month and kind (bit 4 x month + kind index, the month
// line's index after the kinds'). With onlyMonth 1..12 the lines of other months are passed by.
void readLine(std::string_view line, std::uint16_t year, YearDays& days, std::uint64_t& seen,
              std::int32_t onlyMonth) {
    std::int32_t key = 0;
    std::size_t index = kMonthLineIndex;
    std::string_view fields;
    const std::string_view trimmed = lineText(line);
    if (const std::optional<std::int32_t> month = MonthLineKey(line)) {
        key = *month;
        fields = trimmed.substr(trimmed.find(MonthMarker) + MonthMarker.size());
    } else if (const std::optional<KindLineHead> head = KindLineKey(line)) {
        key = head->key;
        index = kindIndex(head->kind);
        fields = trimmed.substr(kindMarkerEnd(trimmed));
    } else {
        return;
    }
    if (key < 1 || key > 12 || (onlyMonth != 0 && key != onlyMonth))
        return;
    const std::uint64_t bit = std::uint64_t{1} << (4 * key + index);
    if ((seen & bit) != 0)
        return;
    seen |= bit;
    const auto month = static_cast<std::uint16_t>(key);
    const std::uint32_t marked = daysOfFields(fields, MonthLength(year, month));
    MonthDays& target = days[month - 1];
    if (index == kMonthLineIndex)
        target.off = marked;
    else
        target.*kKindFields[index] = marked;
}

// The index of the first line of a month's kind, or npos.
std::size_t firstKindLine(const Lines& lines, std::uint16_t month, DayKind kind) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<KindLineHead> head = KindLineKey(lines[i]);
        if (head && head->key == month && head->kind == kind)
            return i;
    }
    return std::string::npos;
}

std::string daysLine(std::uint16_t month, std::string_view marker, std::uint32_t days) {
    std::string line = IntToPadded(month, 2, '0');
    line += marker;
    for (int d = 1; d <= 31; ++d) {
        if ((days >> d) & 1u) {
            line += ' ';
            line += std::to_string(d);
        }
    }
    return line;
}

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
    const std::string_view trimmed = lineText(line);
    const std::size_t marker = trimmed.find(MonthMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    return ReadInt32(TrimmedBlanks(trimmed.substr(0, marker)));
}

std::uint32_t MonthLineDays(std::string_view line, std::int32_t monthLength) {
    const std::string_view trimmed = lineText(line);
    const std::size_t marker = trimmed.find(MonthMarker);
    if (marker == std::string_view::npos)
        return 0;
    return daysOfFields(trimmed.substr(marker + MonthMarker.size()), monthLength);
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
    return daysLine(month, MonthMarker, days);
}

void StoreMonthLine(Lines& lines, std::uint16_t month, std::uint32_t days) {
    if (month < 1 || month > 12)
        return;
    std::string line = MonthLine(month, days);
    for (std::string& existing : lines) {
        if (MonthLineKey(existing) == month) {
            replaceLine(existing, std::move(line));
            return;
        }
    }
    lines.push_back(std::move(line));
}

std::optional<KindLineHead> KindLineKey(std::string_view line) {
    const std::string_view trimmed = lineText(line);
    const std::size_t end = kindMarkerEnd(trimmed);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int32_t> key = ReadInt32(TrimmedBlanks(trimmed.substr(0, end - 3)));
    if (!key)
        return std::nullopt;
    return KindLineHead{*key, static_cast<DayKind>(trimmed[end - 2])};
}

MonthDays NormalizeMonthDays(const MonthDays& days, std::uint16_t year, std::uint16_t month) {
    const MonthMasks masks = MonthMasksOf(year, month);
    MonthDays normal;
    normal.off = days.off & masks.days;
    normal.transferred = days.transferred & normal.off;
    normal.worked = days.worked & (masks.saturdays | masks.sundays) & ~normal.off;
    normal.shortened = days.shortened & masks.days & ~normal.off;
    return normal;
}

MonthDays WithDaysOf(const MonthDays& base, const MonthDays& ours, std::uint32_t days) {
    const auto take = [days](std::uint32_t from, std::uint32_t to) {
        return (from & ~days) | (to & days);
    };
    return {take(base.off, ours.off), take(base.transferred, ours.transferred),
            take(base.worked, ours.worked), take(base.shortened, ours.shortened)};
}

MonthDays ReadMonthDays(const Lines& lines, std::uint16_t year, std::uint16_t month) {
    if (month < 1 || month > 12)
        return {};
    YearDays days{};
    std::uint64_t seen = 0;
    for (const std::string& line : lines)
        readLine(line, year, days, seen, month);
    return NormalizeMonthDays(days[month - 1], year, month);
}

YearDays ReadYearDays(const Lines& lines, std::uint16_t year) {
    YearDays days{};
    std::uint64_t seen = 0;
    for (const std::string& line : lines)
        readLine(line, year, days, seen, 0);
    for (std::uint16_t month = 1; month <= 12; ++month) {
        MonthDays& read = days[month - 1];
        // A month without kinds keeps only its own days, as NormalizeMonthDays would keep them,
        // without working out its weekdays.
        if ((read.transferred | read.worked | read.shortened) == 0)
            read.off &= DayRange(1, MonthLength(year, month));
        else
            read = NormalizeMonthDays(read, year, month);
    }
    return days;
}

std::string KindLine(std::uint16_t month, DayKind kind, std::uint32_t days) {
    const char marker[] = {':', static_cast<char>(kind), '>'};
    return daysLine(month, std::string_view(marker, sizeof marker), days);
}

void StoreMonthDays(Lines& lines, std::uint16_t month, const MonthDays& days) {
    if (month < 1 || month > 12)
        return;
    StoreMonthLine(lines, month, days.off);
    // New kind lines follow the month's own lines: the month line, then the kinds in order.
    std::size_t after = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (MonthLineKey(lines[i]) == month) {
            after = i;
            break;
        }
    }
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const DayKind kind = kKinds[k];
        const std::uint32_t marked = days.*kKindFields[k];
        const std::size_t existing = firstKindLine(lines, month, kind);
        if (existing != std::string::npos) {
            replaceLine(lines[existing], KindLine(month, kind, marked));
            after = std::max(after, existing);
        } else if (marked != 0) {
            ++after;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after),
                         KindLine(month, kind, marked));
        }
    }
}

namespace {

// The first calendar date line.
template <typename LinesT>
auto findCalendarDateLine(LinesT& lines) {
    return std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return lineText(line).starts_with(CalendarDateKey);
    });
}

}  // namespace

std::optional<CalDate> ReadCalendarDate(const Lines& lines) {
    const auto line = findCalendarDateLine(lines);
    if (line == lines.end())
        return std::nullopt;
    const std::string_view text = lineText(*line).substr(CalendarDateKey.size());
    // YYYY.MM.DD, read as the dd.mm.yyyy it stands for.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.')
        return std::nullopt;
    std::string dotted(text.substr(8, 2));
    dotted += '.';
    dotted += text.substr(5, 2);
    dotted += '.';
    dotted += text.substr(0, 4);
    if (!std::all_of(dotted.begin(), dotted.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    return ParseDate(dotted);
}

void StoreCalendarDate(Lines& lines, const std::optional<CalDate>& issued) {
    const auto line = findCalendarDateLine(lines);
    if (!issued) {
        if (line != lines.end())
            lines.erase(line);
        return;
    }
    const std::string dotted = FormatDate(*issued).text;  // dd.mm.yyyy
    std::string text(CalendarDateKey);
    text += dotted.substr(6, 4);
    text += '.';
    text += dotted.substr(3, 2);
    text += '.';
    text += dotted.substr(0, 2);
    if (line == lines.end()) {
        lines.push_back(std::move(text));
    } else {
        replaceLine(*line, std::move(text));
    }
}

}  // namespace trimelan
