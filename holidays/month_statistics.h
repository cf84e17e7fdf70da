// The texts of the Holidays page without a display: the statistics rows of the shown month,
// the month names and the shown date in words. Code page 1251; owns nothing.
#pragma once

#include "holidays/day_masks.h"
#include "toolkit/date.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trimelan {

struct StatisticsRow {
    std::string_view caption;  // exactly as the page shows it, e.g. "Рабочих дней = "
    std::int32_t value = 0;
};

// Working days, Saturdays, Sundays, holidays, and the holidays on weekdays, on Saturdays and on
// Sundays, in the order of the page's fields. The working days are those of the five-day week:
// the weekdays that are not marked and the worked Saturdays and Sundays. The holidays are the
// statutory ones: the marked days less the transferred and decreed days off, which have their
// own row below (a file without kind lines has none, so all its marked days count here).
std::array<StatisticsRow, 7> MonthStatistics(const DayCounts& counts);

// The production calendar's rows after them, each with its value as text: the worked Saturdays
// and Sundays, the transferred and decreed days off, the shortened days, and the hours norm of the
// 40-, 36- and 24-hour week.
struct StatisticsTextRow {
    std::string_view caption;  // e.g. "Сокращенных дней = "
    std::string value;
};
std::array<StatisticsTextRow, 6> ProductionCalendarStatistics(const DayCounts& counts);

// The working days of the five-day week among the counted days.
std::int32_t WorkingDays(const DayCounts& counts);
// The weekly hours of the norms, in the order of their rows.
inline constexpr std::array<std::int32_t, 3> NormWeeklyHours = {40, 36, 24};
// The hours norm in tenths of an hour: weekly hours / 5 for every working day, less an hour for
// every shortened day. Exact: a fifth of a whole number of hours is a whole number of tenths
// times two.
std::int64_t HoursNormTenths(std::int32_t weeklyHours, std::int64_t workingDays,
                             std::int64_t shortenedDays);
// Tenths of an hour with a decimal comma and no ",0": "168", "151,2", "-0,4".
std::string HoursText(std::int64_t tenths);
// The same norm for any week of 0,1..40 hours given in tenths of an hour (38,5 hours: 385), in
// hundredths of an hour: a fifth of the week for every working day (2 × the tenths, exactly),
// less an hour for every shortened day (at most the day's own hours when a day is under an hour).
std::int64_t HoursNormHundredths(std::int32_t weeklyTenths, std::int64_t workingDays,
                                 std::int64_t shortenedDays);
// Hundredths of an hour with a decimal comma and no trailing zeros: "168", "161,7", "7,75",
// "-0,05".
std::string HundredthsHoursText(std::int64_t hundredths);
// Tenths of an hour as the week's hours are written: "40", "38,5".
std::string WeeklyHoursText(std::int32_t weeklyTenths);
// "Январь".."Декабрь"; "???" for any other month number.
std::string_view MonthName(std::uint16_t month);
// The day without leading zero, ", ", the month's name, ", ", the year: "5, Март, 2001".
std::string ShownDateText(CalDate date);

}  // namespace trimelan
