// The texts of the leave accounts as the clerk reads and prints them, the same on the command
// line and in the window: the working years with the balance or the compensation, and the
// months of the days for average pay. Also the reading of a list of periods typed one a line.
// Texts are code page 1251, each line ending with "\n".
#pragma once

#include "labour/average_pay_days.h"
#include "labour/working_years.h"

#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

// "Рабочий год 2: 01.01.2021–06.01.2022, сдвиг 6 дн. (...); полный год; 28,00 дн." per year,
// then «Заработано», «Использовано» and «Остаток».
std::string LeaveBalanceReport(const WorkingYearsRequest& request, const LeaveBalance& balance);
// The same lines with the rule applied to each year, then «Компенсация».
std::string CompensationReport(const WorkingYearsRequest& request,
                               const Compensation& compensation);
// The settlement period, a table of its months and «Итого».
std::string AveragePayDaysReport(const AveragePayDays& days);

struct DatePeriodList {
    std::vector<DatePeriod> periods;
    std::string message;  // when a line does not read; empty otherwise
};

// One period a line, its two dates apart by "-", "–", "," or blanks ("01.03.2021-20.03.2021");
// empty lines are skipped. Dates read as the window's date fields read theirs.
DatePeriodList ReadDatePeriodList(std::string_view text);

}  // namespace trimelan
