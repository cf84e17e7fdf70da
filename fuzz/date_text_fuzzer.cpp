// The date and number readers on any bytes: no crash, and a date that the strict reader accepts
// is also a date to the lenient test (from 1583 on) and comes back unchanged through the writer.
#include "toolkit/date.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace trimelan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<CalDate> date = ParseDate(text);
    const bool lenient = IsDateText(text);
    (void)IsNumberText(text);
    if (date) {
        if (CheckDate(date->Year, date->Month, date->Day) != 0)
            std::abort();
        const DateText written = FormatDate(*date);
        if (!written.ok)
            std::abort();
        if (date->Year >= 1000 && date->Year <= 9999 && ParseDate(written.text) != date)
            std::abort();
        if (date->Year >= MinYear && date->Year <= 9999 && !lenient)
            std::abort();
    }
    return 0;
}
