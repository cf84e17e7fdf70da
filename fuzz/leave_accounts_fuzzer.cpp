// The leave accounts and the days for average pay on any texts: the fields of the Отпуска page
// ("HIRED|LAST|ANNUAL|UNPAID|EXCLUDED", the lists one period a line) never crash the readers or
// the rules, and what the rules give holds to them: working years follow each other day after
// day, a complete year counts its 12 months, and the days for average pay lie within 0..351,6.
#include "labour/average_pay_days.h"
#include "labour/labour_input.h"
#include "labour/leave_reports.h"
#include "labour/working_years.h"
#include "toolkit/month_steps.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace trimelan;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<std::string_view> parts(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar - start));
        if (bar == std::string_view::npos || fields.size() == 5)
            return fields;
        start = bar + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> fields = parts(text);
    fields.resize(5);
    const DateReading hired = ReadLabourDate(fields[0], 2026);
    const DateReading last = ReadLabourDate(fields[1], 2026);
    const CountReading annual = ReadLabourCount(fields[2], 1, 366);
    const DatePeriodList unpaid = ReadDatePeriodList(fields[3]);
    const DatePeriodList excluded = ReadDatePeriodList(fields[4]);
    require(unpaid.message.empty() || unpaid.periods.empty());

    if (last.date) {
        const AveragePayDaysOutcome average = FindAveragePayDays(*last.date, excluded.periods);
        if (average.days) {
            require(average.days->months.size() == 12);
            require(average.days->totalHundredths >= 0 && average.days->totalHundredths <= 35160);
            require(!AveragePayDaysReport(*average.days).empty());
        } else {
            require(!average.error.empty());
        }
    }
    if (!hired.date || !last.date || !annual.count)
        return 0;
    // Years apart only by a few decades, so that a run stays short.
    if (last.date->Year > hired.date->Year + 60)
        return 0;
    WorkingYearsRequest request{
        *hired.date, *last.date, *annual.count, {unpaid.periods, excluded.periods}, 0};
    const WorkingYearsOutcome years = FindWorkingYears(request);
    if (!years.error.empty()) {
        require(years.years.empty());
        return 0;
    }
    CalDate next = request.hired;
    for (const WorkingYear& year : years.years) {
        require(year.first == next);
        require(DateKey(year.last) >= DateKey(year.first));
        require(year.unpaidShift <= year.unpaidDays && year.unpaidDays - year.unpaidShift <= 14);
        if (year.complete) {
            // Its days less those that do not count are the days of its 12 whole months.
            const std::int32_t days = *DaysBetween(year.first, year.last) + 1 - year.shift();
            require(days == *DaysBetween(year.first, *WholeMonthsEnd(year.first, 12)) + 1);
        }
        next = *AddDays(year.last, 1);
    }
    const CompensationOutcome compensation = FindCompensation(request, DismissalReason::Reduction);
    require(compensation.compensation.has_value());
    require(compensation.compensation->dueTwelfths <=
            std::int64_t{12} * request.annualDays * static_cast<std::int64_t>(years.years.size()));
    require(!CompensationReport(request, *compensation.compensation).empty());
    return 0;
}
