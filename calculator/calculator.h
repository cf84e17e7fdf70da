// The date calculator of the Calculations page, without a display: the page's adapter of the
// calculation core (calculation.h).
//
// The page's fields live in one record (CalculatorFields) that the widgets bind to and that the
// batch and the command-line tool fill themselves. RunCalculation finds the missing one of Date1,
// the count and Date2 through the core and writes the answer back into the fields; wrong input
// is reported through the host, which also owns the busy cursor and the handling of pending
// window events. Every failure leaves "?" in the answer field (0 for a count) and one message;
// texts are code page 1251.
#pragma once

#include "calculator/calculation.h"
#include "holidays/counting_walks.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

class HolidayCalendar;

// The Calculations page's fields; the defaults are the page's state before any setting is read.
struct CalculatorFields {
    std::string Date1;
    std::string Count = "0";
    std::string Date2;
    std::string Result;
    std::optional<trimelan::CalcMode> CalcMode = trimelan::CalcMode::FindDate2;
    std::optional<trimelan::CountRule> CountRule = trimelan::CountRule::NoSundays;
    bool SkipHolidays = true;
};

// What a calculation needs of the window that shows it.
class CalculatorHost {
public:
    virtual ~CalculatorHost() = default;
    // A modal error box captioned "Error" with the code page 1251 text and one OK button.
    virtual void ShowError(std::string_view message) = 0;
    // A holiday file could not be read during a walk; the calculation has failed.
    virtual void ShowFileError(const FileError& error) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets the window handle the events already queued, once.
    virtual void ProcessPendingEvents() = 0;
    // A remark on a result that stands: the status line of the window, a warning on stderr.
    // A host with nowhere to show it may leave it.
    virtual void ShowNotice(std::string_view /*message*/) {}
};

// The Calculate command's work on the page's fields: the busy cursor, then the plain path for
// "all days" without skipped holidays and the counted path otherwise. No rule selected: nothing.
// A counted answer with holidays skipped whose walk met years with no holidays set at all
// (neither a year file nor a shipped calendar) comes with one notice naming them.
void RunCalculation(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host);
// Every calendar day counts, whatever the rule.
void CalculatePlain(CalculatorFields& fields, CalculatorHost& host);
// Days are counted by the rule and the holiday switch through the walks, even over all days.
void CalculateCounted(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host);

// The field that holds the answer of a mode: read-only and yellow on the page.
enum class AnswerField { None, Date1, Count, Date2 };
AnswerField ModeAnswerField(std::optional<CalcMode> mode);

// The page's "Сегодня" button: today into the field(s) the mode reads.
void ApplyToday(CalculatorFields& fields, std::string_view todayText);
// Exchanges the texts of Date1 and Date2 as they stand.
void SwapDates(CalculatorFields& fields);
// The label under a date field: the long weekday name of a readable date ("???" before 1583),
// empty otherwise.
std::string WeekdayLabel(std::string_view dateText);

// The count field's value: the text read as a whole number, 0 when it is not one.
std::int32_t CountValue(std::string_view countText);

// "Для 2031 года праздники не заданы", for several years "Для 2028-2030, 2035 годов ..." with
// the spans sorted and joined where they meet; empty for none.
std::string NoHolidaysNotice(std::vector<YearSpan> years);
// The notice for the years the calendar's last walks met without holidays, when holidays are
// skipped and there are such years.
void ReportYearsWithoutHolidays(const CalculatorFields& fields, const HolidayCalendar& calendar,
                                CalculatorHost& host);

}  // namespace trimelan
