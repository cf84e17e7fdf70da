// A data line's fields calculated as a case given field by field (BatchCalculator::Row: the
// general readers of dates and numbers, then the calculation core), composed into the line the
// text batch would write for it. The text batch reads every field with its own fast readers and
// writes straight into its table; tests and the batch fuzz target hold it to this, line by line
// and message by message. Header-only, no test framework.
#pragma once

#include "calculator/batch.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <string>
#include <string_view>
#include <vector>

namespace trimelan::testing {

// The table line of a data line with at most four fields; `message` gets what it said.
inline std::string CaseFieldsLine(std::string_view line, BatchCalculator& calculator,
                                  BatchMessage& message) {
    static const CharSet delimiters(" \t");
    const std::vector<std::string_view> parts = SplitFields(delimiters, line, 4);
    const auto field = [&](std::size_t i) {
        return i < parts.size() ? parts[i] : std::string_view{};
    };
    BatchRow row = calculator.Row({field(0), field(1), field(2), field(3)});
    message = std::move(row.message);
    // The row number's digits as a number would have them: no leading zeros.
    std::string number;
    for (const char c : field(0)) {
        if (c < '0' || c > '9')
            break;
        if (number == "0")
            number.clear();
        number += c;
    }
    return std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + ' ' + row.date1 +
           ' ' + IntToPadded(row.count, 4, ' ') + ' ' + row.date2 +
           (row.unclassified ? " -> Error" : "");
}

}  // namespace trimelan::testing
