// The batch over a spreadsheet's first sheet: each row of cases (row number, Date1, N, Date2 in
// columns A..D) goes through the text batch's own rules and messages, and the sheet is completed
// in place.
//
// The first row may be a header: it is a header when its column A holds no row number. A row
// whose columns A..D are all empty is left alone. In columns B and D a date is a date cell or
// dd.mm.yyyy text; in column C a whole number; the missing value is an empty cell or «?». Any
// other content is an error naming the cell, and then nothing of the sheet is changed.
//
// The completed row gets its dates as date cells (a date that did not come out stays text, «?»),
// N as a number, and what its calculation said in an error column after the last used column
// («Ошибка» in the header row). Every other cell keeps its value.
#pragma once

#include "calculator/batch.h"
#include "documents/sheet.h"
#include "toolkit/file_io.h"

#include <functional>
#include <optional>
#include <string>

namespace trimelan {
class HolidayCalendar;
}

namespace trimelan::documents {

struct SheetBatchOutcome {
    std::optional<DocumentError> error;  // set: the sheet is unchanged
    Lines table;                         // the batch's text table (code page 1251), for printing
    std::size_t errorColumn = 0;
};

// Each failing row, by its index in the sheet (from 0), with what its calculation said (empty
// for a row that no mode fits), in the sheet's order.
using SheetRowFailure = std::function<void(std::size_t row, const BatchMessage& message)>;

// Calculates under the counting rule and the holiday switch over the calendar's walks, the whole
// sheet seeing each year file as it first found it. fileName goes into the error's text.
SheetBatchOutcome CalculateSheet(Sheet& sheet, const std::string& fileName,
                                 std::optional<CountRule> countRule, bool skipHolidays,
                                 HolidayCalendar& calendar, const SheetRowFailure& failure);

// The error column's text for what a row's calculation said.
std::string RowErrorText(const BatchMessage& message);

}  // namespace trimelan::documents
