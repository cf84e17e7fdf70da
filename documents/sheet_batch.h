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
// N as a number, and the row's messages in an error column after the last used column («Ошибка»
// in the header row). Every other cell keeps its value.
#pragma once

#include "calculator/calculator.h"
#include "documents/sheet.h"
#include "toolkit/file_io.h"

#include <optional>
#include <string>

namespace trimelan {
class nvCalendar;
}

namespace trimelan::documents {

struct SheetBatchOutcome {
    std::optional<DocumentError> error;  // set: the sheet is unchanged
    Lines table;                         // the batch's text table (code page 1251), for printing
    std::size_t errorColumn = 0;
};

// fileName goes into the error's text. The calculator's messages go to host as the text batch
// sends them, and into the error column.
SheetBatchOutcome CalculateSheet(Sheet& sheet, const std::string& fileName,
                                 CalculatorFields& fields, nvCalendar& calendar,
                                 CalculatorHost& host);

}  // namespace trimelan::documents
