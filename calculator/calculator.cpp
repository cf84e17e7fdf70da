/*
 * Runs one calculation on the page's text fields and puts the outcome back where the user sees it.
 * The mode's answer field is reset first, then the texts are parsed, CalculateBy finds the answer,
 * and this is written to the fields or its message goes to the host. The three entry points differ
 * in how they choose the counting path and meet in calculateFields. Result also carries the state
 * between steps: it still reads "?" after a failed calculation, which RunCalculation checks before
 * it gives a notice.
 */
#include "calculator/calculator.h"

#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <string>
#include <utility>

namespace trimelan {

namespace {

constexpr std::string_view kUnknown = "?";

std::string countText(std::int32_t value) {
    return std::to_string(value);
}

// The count preparation of the two date modes: a count that is not a number, or is negative,
// becomes 0 in the field; N is the field's value afterwards (a text such as 1.5 stays as typed
// and reads as 0).
std::int32_t prepareCount(CalculatorFields& fields) {
    if (!IsNumberText(fields.Count))
        fields.Count = "0";
    // CalculationCase requires a count that is not negative, so "-3" becomes "0" in the field and
    // in N alike.
    if (CountValue(fields.Count) < 0)
        fields.Count = "0";
    return CountValue(fields.Count);
}

// The page's case: the mode's answer field shows "?" (a count 0) until it is found, and a date
// mode's count is prepared; the dates are read as the fields hold them then. False for no mode
// selected.
bool prepareCase(CalculatorFields& fields) {
    // Reset before the mode is looked at, so an old result does not outlive a call without a mode.
    fields.Result = kUnknown;
    if (!fields.CalcMode)
        return false;
    switch (*fields.CalcMode) {
        case CalcMode::FindDate2:
            fields.Date2 = kUnknown;
            break;
        case CalcMode::FindCount:
            fields.Count = "0";
            break;
        case CalcMode::FindDate1:
            fields.Date1 = kUnknown;
            break;
    }
    return true;
}

// The calculation of the page's fields one way of counting: the answer goes back into them, a
// failure to the host.
void calculateFields(CalculatorFields& fields, CountingPath path, HolidayCalendar* calendar,
                     CalculatorHost& host) {
    if (!prepareCase(fields))
        return;
    const CalcMode mode = *fields.CalcMode;
    // In FindCount the count is the answer, and prepareCase has already set it to "0".
    const std::int32_t n = mode == CalcMode::FindCount ? 0 : prepareCount(fields);
    const std::optional<CalDate> date1 = ParseDate(fields.Date1);
    const std::optional<CalDate> date2 = ParseDate(fields.Date2);
    // The case points into date1 and date2 and views the texts in the fields, so none of them may
    // change until CalculateBy has returned.
    const CalculationCase c{mode,
                            date1 ? &*date1 : nullptr,
                            n,
                            date2 ? &*date2 : nullptr,
                            fields.Date1,
                            fields.Date2,
                            fields.CountRule,
                            fields.SkipHolidays};
    const CalculationOutcome out = CalculateBy(path, c, calendar);
    if (out.message.fileError) {
        host.ShowFileError(*out.message.fileError);
        return;
    }
    if (!out.message.text.empty()) {
        host.ShowError(out.message.text);
        return;
    }
    if (mode == CalcMode::FindCount) {
        fields.Count = countText(out.count);
        fields.Result = fields.Count;
        return;
    }
    // With no message and a date mode the core has set a date. This holds only because no caller
    // passes CountingPath::None, which returns neither a message nor a date.
    DateText text = FormatDate(*out.date);
    if (!text.ok) {
        // Number 5 is left to the plain path seeking Date1; the counted path reports 2 in both
        // directions.
        const bool second = path == CountingPath::Counted || mode == CalcMode::FindDate2;
        host.ShowError(StrangeErrorMessage(second ? 2 : 5));
        return;
    }
    (mode == CalcMode::FindDate2 ? fields.Date2 : fields.Date1) = text.text;
    // The text is moved away here, so the date field has to take its copy first.
    fields.Result = std::move(text.text);
}

}  // namespace

void RunCalculation(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host) {
    host.SetBusy(true);
    // Queued events run before the rule and the texts are read, so a change they make to the
    // fields still enters this calculation.
    host.ProcessPendingEvents();
    const CountingPath path = CountingPathOf(fields.CountRule, fields.SkipHolidays);
    if (path != CountingPath::None)
        calculateFields(fields, path, &calendar, host);
    host.SetBusy(false);
    if (fields.Result != kUnknown)
        ReportYearsWithoutHolidays(fields, calendar, host);
}

std::string NoHolidaysNotice(std::vector<YearSpan> years) {
    if (years.empty())
        return {};
    std::sort(years.begin(), years.end(),
              [](const YearSpan& a, const YearSpan& b) { return a.first < b.first; });
    std::vector<YearSpan> joined;
    for (const YearSpan& span : years) {
        // Sorting by first year lets each span be compared with the last joined one alone. After
        // 2028-2029, 2030 passes the test 2030 <= 2029 + 1 and gives 2028-2030; the maximum keeps
        // the later end when a span lies inside the one before it.
        if (!joined.empty() && span.first <= joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, span.last);
        else
            joined.push_back(span);
    }
    std::string list;
    for (const YearSpan& span : joined) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(span.first);
        // Two years are listed as "2028, 2029", three or more as "2028-2030".
        if (span.last > span.first)
            list += (span.last == span.first + 1 ? ", " : "-") + std::to_string(span.last);
    }
    const bool one = joined.size() == 1 && joined[0].first == joined[0].last;
    const std::string_view noun = one ? " года"_cp : " годов"_cp;
    return std::string("Для "_cp) + list + std::string(noun) +
           std::string(" праздники не заданы"_cp);
}

void ReportYearsWithoutHolidays(const CalculatorFields& fields, const HolidayCalendar& calendar,
                                CalculatorHost& host) {
    if (!fields.SkipHolidays || calendar.YearsWithoutHolidays().empty())
        return;
    host.ShowNotice(NoHolidaysNotice(calendar.YearsWithoutHolidays()));
}

void CalculatePlain(CalculatorFields& fields, CalculatorHost& host) {
    // A null calendar is enough, since the core answers an uncounted case before it would use one.
    calculateFields(fields, CountingPath::Plain, nullptr, host);
}

void CalculateCounted(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host) {
    calculateFields(fields, CountingPath::Counted, &calendar, host);
}

AnswerField ModeAnswerField(std::optional<CalcMode> mode) {
    if (!mode)
        return AnswerField::None;
    switch (*mode) {
        case CalcMode::FindDate2:
            return AnswerField::Date2;
        case CalcMode::FindCount:
            return AnswerField::Count;
        case CalcMode::FindDate1:
            return AnswerField::Date1;
    }
    return AnswerField::None;
}

void ApplyToday(CalculatorFields& fields, std::string_view todayText) {
    if (!fields.CalcMode)
        return;
    switch (*fields.CalcMode) {
        case CalcMode::FindDate2:
            fields.Date1 = todayText;
            break;
        case CalcMode::FindCount:
            // Both dates are input here, so a readable one is kept and today fills only the
            // others.
            if (!IsDateText(fields.Date1))
                fields.Date1 = todayText;
            if (!IsDateText(fields.Date2))
                fields.Date2 = todayText;
            break;
        case CalcMode::FindDate1:
            fields.Date2 = todayText;
            break;
    }
}

void SwapDates(CalculatorFields& fields) {
    std::swap(fields.Date1, fields.Date2);
}

std::string WeekdayLabel(std::string_view dateText) {
    const std::optional<CalDate> date = ParseDate(dateText);
    if (!date)
        return {};
    return std::string(WeekdayName(true, date->Day, date->Month, date->Year));
}

std::int32_t CountValue(std::string_view countText) {
    // A refused text and a typed zero both give 0; prepareCount therefore tests the text with
    // IsNumberText first.
    return ReadInt32(TrimmedBlanks(countText)).value_or(0);
}

}  // namespace trimelan
