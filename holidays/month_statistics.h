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
// Sundays, in the order of the page's fields.
std::array<StatisticsRow, 7> MonthStatistics(const DayCounts& counts);
// "Январь".."Декабрь"; "???" for any other month number.
std::string_view MonthName(std::uint16_t month);
// The day without leading zero, ", ", the month's name, ", ", the year: "5, Март, 2001".
std::string ShownDateText(CalDate date);

}  // namespace trimelan
