/*
 * Turns a month's day counts into the captions and values of the statistics rows, and formats
 * hours, month names and dates as text. Hours stay whole numbers of tenths or hundredths until the
 * last step, so no floating-point rounding reaches the shown text. Both row builders take working
 * days from WorkingDays, and the production calendar rows then pass them through HoursNormTenths
 * and HoursText. The functions keep no state and can be called in any order.
 */
#include "holidays/month_statistics.h"

#include "toolkit/cp1251.h"

#include <algorithm>

namespace trimelan {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Январь"_cp, "Февраль"_cp, "Март"_cp,     "Апрель"_cp,  "Май"_cp,    "Июнь"_cp,
    "Июль"_cp,   "Август"_cp,  "Сентябрь"_cp, "Октябрь"_cp, "Ноябрь"_cp, "Декабрь"_cp};

}  // namespace

// The transferred days are subtracted only for the holiday rows, while WorkingDays takes off the
// full marked count. With 22 weekdays, 3 marked of which 1 is transferred, and 1 worked weekend
// day, the rows show 20 working days and 2 holidays on weekdays.
std::array<StatisticsRow, 7> MonthStatistics(const DayCounts& counts) {
    const std::int32_t onWeekdays = counts.HolidaysOnWeekdays - counts.TransferredOnWeekdays;
    const std::int32_t onSaturdays = counts.HolidaysOnSaturdays - counts.TransferredOnSaturdays;
    const std::int32_t onSundays = counts.HolidaysOnSundays - counts.TransferredOnSundays;
    return {{
        {"Рабочих дней = "_cp, WorkingDays(counts)},
        {"Суббот = "_cp, counts.Saturdays},
        {"Воскресений ="_cp, counts.Sundays},
        {"Праздников = "_cp, onWeekdays + onSaturdays + onSundays},
        {"Праздников поверх рабочих дней ="_cp, onWeekdays},
        {"Праздников поверх суббот ="_cp, onSaturdays},
        {"Праздников поверх воскресений ="_cp, onSundays},
    }};
}

std::array<StatisticsTextRow, 6> ProductionCalendarStatistics(const DayCounts& counts) {
    const std::int32_t working = WorkingDays(counts);
    // The index picks the weekly hours from NormWeeklyHours, so the captions below must keep that
    // array's order.
    const auto norm = [&](std::size_t index) {
        return HoursText(HoursNormTenths(NormWeeklyHours[index], working, counts.Shortened));
    };
    return {{
        {"Рабочих суббот и воскресений = "_cp, std::to_string(counts.Worked)},
        {"Перенесенных и нерабочих дней = "_cp,
         std::to_string(counts.TransferredOnWeekdays + counts.TransferredOnSaturdays +
                        counts.TransferredOnSundays)},
        {"Сокращенных дней = "_cp, std::to_string(counts.Shortened)},
        {"Норма часов (40 ч/нед) = "_cp, norm(0)},
        {"Норма часов (36 ч/нед) = "_cp, norm(1)},
        {"Норма часов (24 ч/нед) = "_cp, norm(2)},
    }};
}

std::int32_t WorkingDays(const DayCounts& counts) {
    return counts.Weekdays - counts.HolidaysOnWeekdays + counts.Worked;
}

// For 36 hours, 21 working days and no shortened day: 36 * 2 * 21 = 1512 tenths, shown as "151,2".
std::int64_t HoursNormTenths(std::int32_t weeklyHours, std::int64_t workingDays,
                             std::int64_t shortenedDays) {
    return std::int64_t{weeklyHours} * 2 * workingDays - 10 * shortenedDays;
}

std::string HoursText(std::int64_t tenths) {
    const bool negative = tenths < 0;
    // Negating after the cast to unsigned keeps the smallest int64 value from overflowing. The
    // sign is written separately because -4 tenths has a whole part of 0, which would lose it.
    const std::uint64_t size =
        negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    std::string text = negative ? "-" : "";
    text += std::to_string(size / 10);
    if (size % 10 != 0) {
        text += ',';
        text += static_cast<char>('0' + size % 10);
    }
    return text;
}

std::int64_t HoursNormHundredths(std::int32_t weeklyTenths, std::int64_t workingDays,
                                 std::int64_t shortenedDays) {
    // A day of less than an hour (a week under 5 hours) cannot be shortened by a whole hour: it
    // loses at most its own length, so the norm never goes below zero.
    const std::int64_t dayHundredths = std::int64_t{weeklyTenths} * 2;
    // A 38,5-hour week gives 770 hundredths a day, so 21 days give 16170. With a 4-hour week the
    // day is 80 hundredths, and a shortened day takes off 80, not 100.
    return dayHundredths * workingDays - std::min<std::int64_t>(100, dayHundredths) * shortenedDays;
}

std::string HundredthsHoursText(std::int64_t hundredths) {
    // Only a nonzero last digit needs two decimals: 775 becomes "7,75" and 705 keeps its inner
    // zero as "7,05". Otherwise the value is a whole number of tenths, so 16170 goes on to
    // HoursText as 1617.
    if (hundredths % 10 != 0) {
        const bool negative = hundredths < 0;
        const std::uint64_t size = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                            : static_cast<std::uint64_t>(hundredths);
        std::string text = negative ? "-" : "";
        text += std::to_string(size / 100);
        text += ',';
        text += static_cast<char>('0' + size / 10 % 10);
        text += static_cast<char>('0' + size % 10);
        return text;
    }
    return HoursText(hundredths / 10);
}

std::string WeeklyHoursText(std::int32_t weeklyTenths) {
    return HoursText(weeklyTenths);
}

std::string_view MonthName(std::uint16_t month) {
    // Months count from 1 and the table from 0, so this check also keeps month 0 from indexing
    // before the table.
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
