#include "holidays/month_statistics.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

using namespace trimelan;

TEST(MonthStatistics, RowsInThePagesOrderWithWorkingDays) {
    DayCounts counts;
    counts.Weekdays = 23;
    counts.Saturdays = 4;
    counts.Sundays = 4;
    counts.Holidays = 3;
    counts.HolidaysOnWeekdays = 1;
    counts.HolidaysOnSaturdays = 2;
    counts.HolidaysOnSundays = 0;
    const std::array<StatisticsRow, 7> rows = MonthStatistics(counts);
    const StatisticsRow expected[] = {
        {"Рабочих дней = "_cp, 22},
        {"Суббот = "_cp, 4},
        {"Воскресений ="_cp, 4},
        {"Праздников = "_cp, 3},
        {"Праздников поверх рабочих дней ="_cp, 1},
        {"Праздников поверх суббот ="_cp, 2},
        {"Праздников поверх воскресений ="_cp, 0},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].caption, expected[i].caption);
        EXPECT_EQ(rows[i].value, expected[i].value);
    }
}

TEST(MonthStatistics, MonthNamesAndTheShownDate) {
    EXPECT_EQ(MonthName(1), "Январь"_cp);
    EXPECT_EQ(MonthName(5), "Май"_cp);
    EXPECT_EQ(MonthName(12), "Декабрь"_cp);
    EXPECT_EQ(MonthName(0), "???");
    EXPECT_EQ(MonthName(13), "???");
    EXPECT_EQ(ShownDateText({5, 3, 2001}), "5, Март, 2001"_cp);
    EXPECT_EQ(ShownDateText({26, 5, 2001}), "26, Май, 2001"_cp);
}
