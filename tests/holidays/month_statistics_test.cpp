/*
 * Checks how the day counts of a month turn into the rows a user reads: captions, values, month
 * names and hours norms. The first tests feed hand-made counts to the row builders and compare the
 * rows by position. The long test takes a second route: it works out each month's figures from the
 * days of a production calendar, while nvCalendar loads the same calendar from a year file and
 * counts it itself, and the two must agree. The file has to be written before the control is given
 * its folder, because that is when it loads.
 */
#include "holidays/month_statistics.h"

#include "holiday_test_support.h"
#include "holidays/nv_calendar.h"
#include "tests/support/production_calendars.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace trimelan;

TEST(MonthStatistics, RowsInThePagesOrderWithWorkingDays) {
    // Working days are the weekdays less the holidays that fall on them, 23 - 1 = 22; the other
    // six rows repeat their counts. The tests below pick rows by index, so the order is part of
    // the contract.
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

TEST(MonthStatistics, ProductionCalendarRowsAndHoursNorms) {
    // April 2024 as the official calendar has it: 22 weekdays, Monday 29 and Tuesday 30 days off
    // moved from Saturday 27 (worked) and from 2 November, no shortened day: 21 days, 168 hours.
    DayCounts april;
    april.Weekdays = 22;
    april.Saturdays = 4;
    april.Sundays = 4;
    april.Holidays = 2;
    april.HolidaysOnWeekdays = 2;
    // The transferred days are counted among the holidays too: row 3 takes them out, 2 - 2 = 0,
    // while working days lose both days off and gain the worked Saturday, 22 - 2 + 1 = 21.
    april.TransferredOnWeekdays = 2;
    april.Worked = 1;
    EXPECT_EQ(MonthStatistics(april)[0].value, 21);
    EXPECT_EQ(MonthStatistics(april)[3].value, 0) << "29 and 30 April are no holidays";
    // A norm is the working days times a fifth of the week's hours: 21 * 8 = 168, 21 * 7.2 =
    // 151.2, 21 * 4.8 = 100.8. Values are text here, with a decimal comma and no fraction when it
    // is zero.
    const std::array<StatisticsTextRow, 6> rows = ProductionCalendarStatistics(april);
    const std::pair<std::string_view, std::string> expected[] = {
        {"Рабочих суббот и воскресений = "_cp, "1"},
        {"Перенесенных и нерабочих дней = "_cp, "2"},
        {"Сокращенных дней = "_cp, "0"},
        {"Норма часов (40 ч/нед) = "_cp, "168"},
        {"Норма часов (36 ч/нед) = "_cp, "151,2"},
        {"Норма часов (24 ч/нед) = "_cp, "100,8"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].caption, expected[i].first);
        EXPECT_EQ(rows[i].value, expected[i].second);
    }

    // The norm in tenths, exactly: 2024 is 248 days with 5 shortened days.
    EXPECT_EQ(HoursNormTenths(40, 248, 5), 19790);
    // A day is 72 tenths at 36 hours a week, and a shortened day takes off one full hour whatever
    // the week: 248 * 72 - 5 * 10 = 17806. For 24 hours it is 48 - 10 = 38.
    EXPECT_EQ(HoursNormTenths(36, 248, 5), 17806);
    EXPECT_EQ(HoursNormTenths(24, 1, 1), 38);
    // -4 checks that the sign survives when the whole part is zero, as -4 / 10 in integers gives a
    // plain 0.
    const std::pair<std::int64_t, const char*> texts[] = {
        {0, "0"}, {1680, "168"}, {1512, "151,2"}, {17786, "1778,6"}, {5, "0,5"}, {-4, "-0,4"},
    };
    for (const auto& [tenths, text] : texts)
        EXPECT_EQ(HoursText(tenths), text) << tenths;
}

TEST(MonthStatistics, OfficialWorkingDaysAndHoursOfEveryMonth2013To2027) {
    // The figures straight from each calendar's days, day by day, against those of its year
    // file read by the control. The holidays are the days art. 112 part 1 of the Labour Code
    // names in the month (always days off); every other day off is a transferred or decreed one.
    constexpr int kArticle112Days[12] = {8, 1, 1, 0, 2, 1, 0, 0, 0, 0, 1, 0};
    for (std::uint16_t year = production_calendars::FirstCalendarYear;
         year <= production_calendars::LastCalendarYear; ++year) {
        SCOPED_TRACE(year);
        const std::optional<ProductionCalendar> calendar =
            production_calendars::LoadProductionCalendar(year);
        ASSERT_TRUE(calendar);
        holiday_test::TempDir files;
        WriteTextLinesAtomic(files.file(HolidayFileNameFor(year, "")),
                             production_calendars::LinesOfCalendar(*calendar));
        nvCalendar control(CalDate{1, 1, year});
        control.setHolidayYesAutoSaveToFile(false);
        control.setHolidayNameDirDays(files.dir());
        std::int32_t yearDays = 0;
        std::int64_t yearTenths = 0;
        for (std::uint16_t month = 1; month <= 12; ++month) {
            SCOPED_TRACE(month);
            std::int32_t working = 0;
            std::int32_t shortened = 0;
            std::int32_t daysOff = 0;
            for (std::uint16_t day = 1; day <= MonthLength(year, month); ++day) {
                const auto listed = std::find_if(
                    calendar->days.begin(), calendar->days.end(),
                    [&](const CalendarDay& d) { return d.month == month && d.day == day; });
                const bool weekday = WeekdayIso(day, month, year) <= 5;
                // A day that the calendar does not list follows the ordinary week; a listed one is
                // working unless its type is DayOff, so shortened days and worked weekends count
                // as working.
                const bool isWorking = listed == calendar->days.end()
                                           ? weekday
                                           : listed->type != CalendarDayType::DayOff;
                working += isWorking ? 1 : 0;
                // Ordinary weekends are not listed and stay out of this sum; what is left after
                // the article 112 days is the transferred row.
                daysOff += listed != calendar->days.end() && !isWorking;
                shortened +=
                    listed != calendar->days.end() && listed->type == CalendarDayType::Shortened;
            }
            control.setMonth(month);
            const DayCounts counts = control.CountMonthDays();
            EXPECT_EQ(MonthStatistics(counts)[0].value, working);
            EXPECT_EQ(MonthStatistics(counts)[3].value, kArticle112Days[month - 1]);
            const std::array<StatisticsTextRow, 6> rows = ProductionCalendarStatistics(counts);
            EXPECT_EQ(rows[1].value, std::to_string(daysOff - kArticle112Days[month - 1]));
            EXPECT_EQ(rows[2].value, std::to_string(shortened));
            // 80 tenths for a working day of 8 hours, less 10 for each shortened one.
            EXPECT_EQ(rows[3].value, HoursText(80 * working - 10 * shortened));
            yearDays += working;
            yearTenths += 80 * working - 10 * shortened;
        }
        if (year == 2024) {
            EXPECT_EQ(yearDays, 248);
            EXPECT_EQ(yearTenths, 19790);
        }
        // 247 * 80 - 4 * 10 = 19720, so 2025 has four shortened days.
        if (year == 2025) {
            EXPECT_EQ(yearDays, 247);
            EXPECT_EQ(yearTenths, 19720);
        }
    }
    // April 2024 as the official calendar has it.
    const std::optional<ProductionCalendar> calendar2024 =
        production_calendars::LoadProductionCalendar(2024);
    ASSERT_TRUE(calendar2024);
    const YearDays days = CalendarYearDays(*calendar2024);
    DayCounts april;
    // days[3] is April, as the array counts months from 0. This path needs no control and no year
    // file, yet must give the same 21 days.
    AddDayCounts(april, MonthMasksOf(2024, 4), days[3], DayRange(1, 30));
    EXPECT_EQ(WorkingDays(april), 21);
    EXPECT_EQ(ProductionCalendarStatistics(april)[3].value, "168");
}
