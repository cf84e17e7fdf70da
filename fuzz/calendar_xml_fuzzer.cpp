// The production calendar reader on any bytes. It answers with a calendar or an error, never
// both, and never a part of a calendar: a calendar's year is in 1583..65535, it has days, each
// of them exists in its month and comes once. The calendar written out again in the plain form
// of the format reads back the same, and every error has a text.
#include "fuzz/fuzz_support.h"
#include "holidays/calendar_xml.h"
#include "toolkit/date.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

using namespace trimelan;
using fuzz_support::Check;

namespace {

std::string twoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

std::string written(const ProductionCalendar& calendar) {
    std::string xml = "<calendar year=\"" + std::to_string(calendar.year) + "\"><days>\n";
    for (const CalendarDay& day : calendar.days) {
        xml += "<day d=\"" + twoDigits(day.month) + "." + twoDigits(day.day) + "\" t=\"" +
               std::to_string(static_cast<int>(day.type)) + "\"";
        if (day.statutory)
            xml += " h=\"1\"";
        if (day.fromMonth != 0)
            xml += " f=\"" + twoDigits(day.fromMonth) + "." + twoDigits(day.fromDay) + "\"";
        xml += "/>\n";
    }
    return xml + "</days></calendar>\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CalendarXmlRead read = ReadCalendarXml(bytes);
    if (!read.calendar) {
        Check(!CalendarXmlErrorText(read.error).empty(), "an error has a text");
        return 0;
    }
    const ProductionCalendar& calendar = *read.calendar;
    Check(calendar.year >= MinYear, "the year is in range");
    Check(!calendar.days.empty(), "a calendar has days");
    std::set<std::pair<int, int>> seen;
    for (const CalendarDay& day : calendar.days) {
        Check(day.month >= 1 && day.month <= 12, "the month exists");
        Check(day.day >= 1 && day.day <= MonthLength(calendar.year, day.month), "the day exists");
        Check(seen.insert({day.month, day.day}).second, "a day comes once");
        const int type = static_cast<int>(day.type);
        Check(type >= 1 && type <= 3, "the type is known");
    }
    const CalendarXmlRead again = ReadCalendarXml(written(calendar));
    Check(again.calendar.has_value(), "the calendar written out reads again");
    Check(again.calendar->year == calendar.year && again.calendar->days == calendar.days,
          "the calendar written out reads back the same");
    return 0;
}
