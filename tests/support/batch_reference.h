// The batch's data line calculated the long way, as the calculator page itself would: the line
// split into text fields, the fields put into CalculatorFields, the mode chosen with the date
// texts' lenient reader, and RunCalculation on them. The batch reads every field once and writes
// straight into its table; tests and the batch fuzz target hold it to this reference, line by
// line and message by message. Header-only, no test framework.
#pragma once

#include "calculator/calculator.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::testing {

// The table line of a data line with at most four fields, and the messages it gives.
inline std::string ReferenceBatchLine(std::string_view line, int countRule, bool skipHolidays,
                                      HolidayCalendar& calendar, CalculatorHost& host) {
    static const CharSet delimiters(" \t");
    const std::vector<std::string_view> parts = SplitFields(delimiters, line, 4);
    const auto field = [&](std::size_t i) {
        return i < parts.size() ? parts[i] : std::string_view{};
    };
    std::string row;
    for (const char c : field(0)) {
        if (c < '0' || c > '9')
            break;
        if (row == "0")
            row.clear();
        row += c;
    }
    CalculatorFields fields;
    fields.CountRule = countRule;
    fields.SkipHolidays = skipHolidays;
    fields.Date1.assign(field(1));
    fields.Date2.assign(field(3));
    const std::optional<std::int32_t> read = ReadInt32(field(2));
    const std::int32_t n = !read || *read == std::numeric_limits<std::int32_t>::min()
                               ? 0
                               : (*read < 0 ? -*read : *read);
    fields.Count = std::to_string(n);

    const bool date1 = IsDateText(fields.Date1);
    const bool date2 = IsDateText(fields.Date2);
    bool failure = false;
    if (date1 && n > 0) {
        fields.CalcMode = FindDate2;
    } else if (date1 && date2) {
        fields.CalcMode = FindCount;
    } else if (date1) {
        fields.Date2 = fields.Date1;
        failure = true;
    } else if (date2 && n > 0) {
        fields.CalcMode = FindDate1;
    } else {
        if (date2)
            fields.Date1 = fields.Date2;
        failure = true;
    }
    if (!failure)
        RunCalculation(fields, calendar, host);
    return std::string(row.size() < 4 ? 4 - row.size() : 0, ' ') + row + ' ' + fields.Date1 + ' ' +
           IntToPadded(CountValue(fields.Count), 4, ' ') + ' ' + fields.Date2 +
           (failure ? " -> Error" : "");
}

}  // namespace trimelan::testing
