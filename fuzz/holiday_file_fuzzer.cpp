// The yearly holiday file on any bytes: load, mark a day with a kind or unmark it, save, load
// again. The kinds read agree with each other, the second load gives the days of the first with
// only that day changed, a save without a change writes nothing, every line the control does not
// own comes back byte for byte and in its order, and saving again changes nothing.
//
// Input: two bytes of year, a byte of month, a byte of action (day 0..31 in the low five bits,
// the kind of mark in the high three), then the file's bytes.
#include "fuzz/fuzz_support.h"
#include "holidays/holiday_file.h"
#include "holidays/nv_calendar.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace trimelan;
using fuzz_support::Check;
using fuzz_support::FileBytes;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::PrivateDir();
    return 0;
}

namespace {

using Mark = bool (nvCalendar::*)(std::uint16_t);
constexpr Mark kMarks[] = {&nvCalendar::MarkHoliday, &nvCalendar::UnmarkHoliday,
                           &nvCalendar::MarkTransferredDay, &nvCalendar::MarkWorkedDay,
                           &nvCalendar::MarkShortenedDay};

// The indexes of the lines the control owns for a month: its first month line and the first
// line of each kind.
std::vector<std::size_t> ownLines(const Lines& lines, std::uint16_t month) {
    std::vector<std::size_t> own;
    bool monthSeen = false;
    std::string kindsSeen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!monthSeen && MonthLineKey(lines[i]) == month) {
            monthSeen = true;
            own.push_back(i);
        }
        const std::optional<KindLineHead> head = KindLineKey(lines[i]);
        if (head && head->key == month &&
            kindsSeen.find(static_cast<char>(head->kind)) == std::string::npos) {
            kindsSeen += static_cast<char>(head->kind);
            own.push_back(i);
        }
    }
    return own;
}

Lines foreignLines(const Lines& lines, std::uint16_t month) {
    const std::vector<std::size_t> own = ownLines(lines, month);
    Lines foreign;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::find(own.begin(), own.end(), i) == own.end())
            foreign.push_back(lines[i]);
    }
    return foreign;
}

bool has(std::uint32_t days, std::uint16_t day) {
    return day <= 31 && ((days >> day) & 1u) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const auto year = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const auto month = static_cast<std::uint16_t>(data[2] % 12 + 1);
    const auto day = static_cast<std::uint16_t>(data[3] & 0x1F);
    const std::size_t action = static_cast<std::size_t>(data[3] >> 5) % std::size(kMarks);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

    const std::string& dir = fuzz_support::PrivateDir();
    const std::string path = dir + HolidayFileNameFor(year, "");
    Check(!WriteBytesAtomic(path, bytes), "the input file is written");
    const Lines original = SplitLines(bytes);
    const YearDays before = ReadYearDays(original, year);
    for (std::uint16_t m = 1; m <= 12; ++m) {
        Check(before[m - 1].off == ReadYearHolidays(original, year)[m - 1],
              "the marked days read as a reader of month lines reads them");
        Check(before[m - 1] == ReadMonthDays(original, year, m), "the year reads as its months");
        Check(NormalizeMonthDays(before[m - 1], year, m) == before[m - 1], "the kinds agree");
    }

    std::string saved;
    MonthDays expected = before[month - 1];
    {
        nvCalendar calendar({1, month, year}, false, dir);
        Check(!calendar.UnreadableYearError(), "the file loads");
        Check(calendar.HolidayLines() == original, "the loaded lines are the file's lines");
        Check(calendar.LoadedMonthDays() == expected, "the loaded month is the file's month");

        const bool changed = (calendar.*kMarks[action])(day);
        const MonthDays after = calendar.LoadedMonthDays();
        Check(changed == !(after == expected), "a change is reported");
        Check(NormalizeMonthDays(after, year, month) == after, "the kinds still agree");
        const std::uint32_t others = ~(day <= 31 ? std::uint32_t{1} << day : 0);
        Check((after.off & others) == (expected.off & others) &&
                  (after.transferred & others) == (expected.transferred & others) &&
                  (after.worked & others) == (expected.worked & others) &&
                  (after.shortened & others) == (expected.shortened & others),
              "only the day changes");
        const bool valid = day >= 1 && day <= MonthLength(year, month);
        Check(valid || !changed, "a day outside the month changes nothing");
        if (valid) {
            switch (action) {
                case 0:
                    Check(has(after.off, day) && !has(after.transferred, day), "a holiday");
                    break;
                case 1:
                    Check(!has(after.off | after.worked | after.shortened, day), "unmarked");
                    break;
                case 2:
                    Check(has(after.transferred, day), "a transferred day off");
                    break;
                case 3:
                    Check(has(after.worked, day) || !changed, "a worked day");
                    break;
                default:
                    Check(has(after.shortened, day) || !changed, "a shortened day");
                    break;
            }
        }
        expected = after;
        Check(!calendar.SaveHolidays(), "the file saves");
        saved = FileBytes(path);
        // Nothing to save leaves the file as it was, line ends and all.
        Check(changed || saved == bytes, "a save without a change writes nothing");
        if (changed) {
            // Only the month's own lines are the control's; every other line keeps its bytes
            // and its order.
            Check(saved == JoinLines(calendar.HolidayLines()), "the file holds the lines, CR LF");
            const Lines written = SplitLines(saved);
            Check(foreignLines(written, month) == foreignLines(original, month),
                  "a foreign line comes back byte for byte");
            for (std::size_t i : ownLines(written, month)) {
                const std::optional<KindLineHead> head = KindLineKey(written[i]);
                const std::uint32_t MonthDays::*field =
                    !head                                ? &MonthDays::off
                    : head->kind == DayKind::Transferred ? &MonthDays::transferred
                    : head->kind == DayKind::Worked      ? &MonthDays::worked
                                                         : &MonthDays::shortened;
                // A byte order mark in front of the line stays there.
                std::string_view line = written[i];
                if (line.starts_with("\xEF\xBB\xBF"))
                    line.remove_prefix(3);
                Check(line == (head ? KindLine(month, head->kind, expected.*field)
                                    : MonthLine(month, expected.*field)),
                      "the month's lines as written");
            }
            Check(ReadMonthDays(written, year, month) == expected, "the saved month reads back");
        }
        // Leaving the control has nothing more to save.
    }
    Check(FileBytes(path) == saved, "saving again changes nothing");

    // Load every month again through the control, as the Holidays page does.
    YearDays wanted = before;
    wanted[month - 1] = expected;
    {
        nvCalendar calendar({1, 1, year}, false, dir);
        calendar.setHolidayYesAutoSaveToFile(false);
        for (std::uint16_t m = 1; m <= 12; ++m) {
            calendar.setMonth(m);
            Check(calendar.LoadedMonthDays() == wanted[m - 1],
                  "the second load gives the same days");
        }
    }
    Check(FileBytes(path) == saved, "a control without autosave writes nothing");
    std::remove(path.c_str());
    return 0;
}
