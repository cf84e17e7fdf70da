/*
 * Gives a period of absence as text and as a count of days, and checks a list of periods.
 * SortAbsences refuses a reversed period before it sorts the caller's list in place, then compares
 * neighbours.
 */
#include "labour/absences.h"

#include "toolkit/cp1251.h"

#include <algorithm>

namespace trimelan {

std::string PeriodText(const DatePeriod& period) {
    return FormatDate(period.first).text + "-" + FormatDate(period.last).text;
}

std::int32_t PeriodDays(const DatePeriod& period) {
    // A missing difference becomes -1 + 1 = 0 days.
    return DaysBetween(period.first, period.last).value_or(-1) + 1;
}

std::string SortAbsences(std::vector<DatePeriod>& absences) {
    for (const DatePeriod& absence : absences) {
        if (DateKey(absence.last) < DateKey(absence.first))
            return std::string("Отсутствие "_cp) + PeriodText(absence) +
                   std::string(" кончается раньше, чем начинается !"_cp);
    }
    std::sort(absences.begin(), absences.end(), [](const DatePeriod& a, const DatePeriod& b) {
        return DateKey(a.first) < DateKey(b.first);
    });
    for (std::size_t i = 1; i < absences.size(); ++i) {
        // A shared day is an overlap: 01–05 clashes with 05–07, not with 06–07. Neighbours suffice
        // because the list is sorted.
        if (DateKey(absences[i].first) <= DateKey(absences[i - 1].last))
            return std::string("Отсутствия "_cp) + PeriodText(absences[i - 1]) +
                   std::string(" и "_cp) + PeriodText(absences[i]) +
                   std::string(" пересекаются !"_cp);
    }
    return {};
}

}  // namespace trimelan
