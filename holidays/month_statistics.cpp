#include "holidays/month_statistics.h"

#include "toolkit/cp1251.h"

namespace trimelan {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Январь"_cp, "Февраль"_cp, "Март"_cp,     "Апрель"_cp,  "Май"_cp,    "Июнь"_cp,
    "Июль"_cp,   "Август"_cp,  "Сентябрь"_cp, "Октябрь"_cp, "Ноябрь"_cp, "Декабрь"_cp};

}  // namespace

std::array<StatisticsRow, 7> MonthStatistics(const DayCounts& counts) {
    return {{
        {"Рабочих дней = "_cp, counts.Weekdays - counts.HolidaysOnWeekdays},
        {"Суббот = "_cp, counts.Saturdays},
        {"Воскресений ="_cp, counts.Sundays},
        {"Праздников = "_cp, counts.Holidays},
        {"Праздников поверх рабочих дней ="_cp, counts.HolidaysOnWeekdays},
        {"Праздников поверх суббот ="_cp, counts.HolidaysOnSaturdays},
        {"Праздников поверх воскресений ="_cp, counts.HolidaysOnSundays},
    }};
}

std::string_view MonthName(std::uint16_t month) {
    if (month < 1 || month > 12)
        return "???";
    return kMonthNames[month - 1];
}

std::string ShownDateText(CalDate date) {
    std::string text = std::to_string(date.Day);
    text += ", ";
    text += MonthName(date.Month);
    text += ", ";
    text += std::to_string(date.Year);
    return text;
}

}  // namespace trimelan
