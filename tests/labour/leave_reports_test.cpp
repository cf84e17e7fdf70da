// The clerk's list of periods, one a line, as the Отпуска page reads it.
#include "labour/leave_reports.h"

#include "labour_cases.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::testing;

TEST(LeaveReports, PeriodListsReadOneALine) {
    // One text mixes CRLF and LF, a blank line, indentation, a two-digit year and three
    // separators: hyphen, en dash and comma. Here the comma joins the two dates of a period, while
    // ReadLabourPeriods takes it as the end of one.
    const DatePeriodList list = ReadDatePeriodList(
        Cp1251FromUtf8("01.03.2021-20.03.2021\r\n\n  05.04.21 – 06.04.21 \n01.05.2021,02.05.2021"));
    EXPECT_EQ(list.message, "");
    ASSERT_EQ(list.periods.size(), 3u);
    EXPECT_EQ(list.periods[0].first, D(1, 3, 2021));
    EXPECT_EQ(list.periods[0].last, D(20, 3, 2021));
    EXPECT_EQ(list.periods[1].first, D(5, 4, 2021));
    EXPECT_EQ(list.periods[2].last, D(2, 5, 2021));

    EXPECT_TRUE(ReadDatePeriodList("").periods.empty());
    EXPECT_EQ(ReadDatePeriodList("01.03.2021").message,
              Cp1251FromUtf8("Бестолочь! Это=\"01.03.2021\" НЕ период ДД.ММ.ГГГГ-ДД.ММ.ГГГГ !"));
    // One bad line discards the whole list, including the valid period read before it.
    const DatePeriodList bad = ReadDatePeriodList("01.03.2021-20.03.2021\n01.03.2021-31.02.2021");
    EXPECT_TRUE(bad.periods.empty());
    EXPECT_EQ(bad.message, Cp1251FromUtf8("Бестолочь! Это=\"31.02.2021\" НЕ корректная Дата !"));
}
