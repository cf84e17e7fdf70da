// The yearly holiday file on any bytes: load, mark or unmark a day, save, load again. The second
// load gives the holidays of the first with only that day changed, every line the control does
// not own comes back byte for byte and in its place, and saving again changes nothing.
//
// Input: two bytes of year, a byte of month, a byte of action (day 0..63, bit 6 unmarks), then
// the file's bytes.
#include "fuzz/fuzz_support.h"
#include "holidays/holiday_file.h"
#include "holidays/nv_calendar.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

using namespace trimelan;
using fuzz_support::Check;
using fuzz_support::FileBytes;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::PrivateDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const auto year = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const auto month = static_cast<std::uint16_t>(data[2] % 12 + 1);
    const auto day = static_cast<std::uint16_t>(data[3] & 0x3F);
    const bool unmark = (data[3] & 0x40) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

    const std::string& dir = fuzz_support::PrivateDir();
    const std::string path = dir + HolidayFileNameFor(year, "");
    Check(!WriteBytesAtomic(path, bytes), "the input file is written");
    const Lines original = SplitLines(bytes);
    const YearHolidays before = ReadYearHolidays(original, year);

    std::string saved;
    std::uint32_t expected = before[month - 1];
    {
        nvCalendar calendar({1, month, year});
        calendar.setHolidayNameDirDays(dir);
        Check(!calendar.UnreadableYearError(), "the file loads");
        Check(calendar.HolidayLines() == original, "the loaded lines are the file's lines");
        Check(calendar.HolidaySet() == expected, "the loaded month is the file's month");

        const bool valid = day >= 1 && day <= MonthLength(year, month);
        const std::uint32_t bit = valid ? std::uint32_t{1} << day : 0;
        const bool changed = unmark ? calendar.UnmarkHoliday(day) : calendar.MarkHoliday(day);
        Check(changed == (valid && ((expected & bit) != 0) == unmark), "a mark changes a day");
        if (changed)
            expected ^= bit;
        Check(calendar.HolidaySet() == expected, "the marked month");
        Check(!calendar.SaveHolidays(), "the file saves");

        // Only the first line of the month is the control's; a month without one gets it at the
        // end. Every other line keeps its bytes and its place.
        saved = FileBytes(path);
        Check(saved == JoinLines(calendar.HolidayLines()), "the file holds the lines, CR LF");
        const Lines after = SplitLines(saved);
        std::optional<std::size_t> own;
        for (std::size_t i = 0; i < original.size() && !own; ++i) {
            if (MonthLineKey(original[i]) == month)
                own = i;
        }
        const std::size_t ownIndex = own.value_or(original.size());
        Check(after.size() == (own ? original.size() : original.size() + 1), "one line a month");
        for (std::size_t i = 0; i < original.size(); ++i) {
            if (i != ownIndex)
                Check(after[i] == original[i], "a foreign line comes back byte for byte");
        }
        Check(after[ownIndex] == MonthLine(month, expected), "the month line as written");
        // Leaving the control saves the same lines again.
    }
    Check(FileBytes(path) == saved, "saving again changes nothing");

    // Load every month again through the control, as the Holidays page does.
    YearHolidays wanted = before;
    wanted[month - 1] = expected;
    {
        nvCalendar calendar({1, 1, year});
        calendar.setHolidayYesAutoSaveToFile(false);
        calendar.setHolidayNameDirDays(dir);
        for (std::uint16_t m = 1; m <= 12; ++m) {
            calendar.setMonth(m);
            Check(calendar.HolidaySet() == wanted[m - 1], "the second load gives the same days");
        }
    }
    Check(FileBytes(path) == saved, "a control without autosave writes nothing");
    std::remove(path.c_str());
    return 0;
}
