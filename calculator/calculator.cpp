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
    if (CountValue(fields.Count) < 0)
        fields.Count = "0";
    return CountValue(fields.Count);
}

// Writes a computed date into the answer field and the result, or reports the formatting error.
void writeDate(std::string& answer, CalDate date, std::string& result, CalculatorHost& host,
               int formatErrorNumber) {
    DateText text = FormatDate(date);
    if (!text.ok) {
        host.ShowError(StrangeErrorMessage(formatErrorNumber));
        return;
    }
    answer = text.text;
    result = std::move(text.text);
}

// Reads both dates of FindCount in order and checks their order; nullopt after a message.
struct DatePair {
    CalDate date1;
    CalDate date2;
};
std::optional<DatePair> readDatePair(const CalculatorFields& fields, CalculatorHost& host) {
    const std::optional<CalDate> date1 = ParseDate(fields.Date1);
    if (!date1) {
        host.ShowError(Date1ErrorMessage(fields.Date1));
        return std::nullopt;
    }
    const std::optional<CalDate> date2 = ParseDate(fields.Date2);
    if (!date2) {
        host.ShowError(Date2ErrorMessage(fields.Date2));
        return std::nullopt;
    }
    if (DateKey(*date2) < DateKey(*date1)) {
        host.ShowError(Date2BeforeDate1Message());
        return std::nullopt;
    }
    return DatePair{*date1, *date2};
}

// A walk that found no answer: a holiday file that could not be read, or a date the calendar
// cannot carry.
void reportWalkFailure(const WalkResult& walk, CalculatorHost& host) {
    if (walk.error)
        host.ShowFileError(*walk.error);
    else
        host.ShowError(StrangeErrorMessage(1));
}

// The two date modes mirror each other: FindDate2 reads Date1 and steps forward into Date2,
// FindDate1 reads Date2 and steps backward into Date1.
struct DateMode {
    std::string CalculatorFields::*known;
    std::string CalculatorFields::*answer;
    bool forward;
};
constexpr DateMode kFindDate2{&CalculatorFields::Date1, &CalculatorFields::Date2, true};
constexpr DateMode kFindDate1{&CalculatorFields::Date2, &CalculatorFields::Date1, false};

// The common start of a date mode: the answer shows "?", the count is prepared, the known date is
// read. The date and N, or nullopt after the message about the unreadable date.
struct DateModeStart {
    CalDate known;
    std::int32_t n;
};
std::optional<DateModeStart> startDateMode(CalculatorFields& fields, const DateMode& mode,
                                           CalculatorHost& host) {
    fields.*mode.answer = kUnknown;
    const std::int32_t n = prepareCount(fields);
    const std::optional<CalDate> known = ParseDate(fields.*mode.known);
    if (!known) {
        host.ShowError(mode.forward ? Date1ErrorMessage(fields.Date1)
                                    : Date2ErrorMessage(fields.Date2));
        return std::nullopt;
    }
    return DateModeStart{*known, n};
}

void plainDateMode(CalculatorFields& fields, const DateMode& mode, CalculatorHost& host) {
    const std::optional<DateModeStart> start = startDateMode(fields, mode, host);
    if (!start)
        return;
    // The known date is the first of the N days, so N = 1 and N = 0 both give it back.
    const std::int32_t steps = start->n > 0 ? start->n - 1 : 0;
    const std::optional<CalDate> date =
        mode.forward ? AddDays(start->known, steps) : SubtractDays(start->known, steps);
    if (!date) {
        host.ShowError(StrangeErrorMessage(mode.forward ? 1 : 4));
        return;
    }
    writeDate(fields.*mode.answer, *date, fields.Result, host, mode.forward ? 2 : 5);
}

void countedDateMode(CalculatorFields& fields, const DateMode& mode, DaySkips skips,
                     HolidayCalendar& calendar, CalculatorHost& host) {
    const std::optional<DateModeStart> start = startDateMode(fields, mode, host);
    if (!start)
        return;
    // The walk takes the known date as its first candidate, so N is passed as it is.
    const CalDate d = start->known;
    const WalkResult walk = mode.forward ? calendar.AddCountedDays(skips, d, start->n)
                                         : calendar.SubtractCountedDays(skips, d, start->n);
    if (!walk.ok) {
        reportWalkFailure(walk, host);
        return;
    }
    writeDate(fields.*mode.answer, walk.date, fields.Result, host, 2);
}

}  // namespace

void RunCalculation(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host) {
    host.SetBusy(true);
    host.ProcessPendingEvents();
    if (fields.CountRule == AllDays) {
        if (fields.SkipHolidays)
            CalculateCounted(fields, calendar, host);
        else
            CalculatePlain(fields, host);
    } else if (fields.CountRule >= NoSundays && fields.CountRule <= NoWeekends) {
        CalculateCounted(fields, calendar, host);
    }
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
    fields.Result = kUnknown;
    switch (fields.CalcMode) {
        case FindDate2:
            plainDateMode(fields, kFindDate2, host);
            return;
        case FindCount: {
            fields.Count = "0";
            const std::optional<DatePair> dates = readDatePair(fields, host);
            if (!dates)
                return;
            const std::optional<std::int32_t> between = DaysBetween(dates->date1, dates->date2);
            if (!between) {
                host.ShowError(StrangeErrorMessage(3));
                return;
            }
            // Both end dates count; the difference of two day numbers is below 2^25.
            fields.Count = countText(*between + 1);
            fields.Result = fields.Count;
            return;
        }
        case FindDate1:
            plainDateMode(fields, kFindDate1, host);
            return;
        default:
            return;
    }
}

void CalculateCounted(CalculatorFields& fields, HolidayCalendar& calendar, CalculatorHost& host) {
    fields.Result = kUnknown;
    const DaySkips skips = CountRuleSkips(fields.CountRule, fields.SkipHolidays);
    switch (fields.CalcMode) {
        case FindDate2:
            countedDateMode(fields, kFindDate2, skips, calendar, host);
            return;
        case FindCount: {
            fields.Count = "0";
            const std::optional<DatePair> dates = readDatePair(fields, host);
            if (!dates)
                return;
            const RangeCounts range =
                calendar.CountRangeDays(dates->date1, dates->date2, fields.SkipHolidays);
            if (range.error) {
                host.ShowFileError(*range.error);
                return;
            }
            fields.Count = countText(CountedDaysInRange(range.counts, skips));
            fields.Result = fields.Count;
            return;
        }
        case FindDate1:
            countedDateMode(fields, kFindDate1, skips, calendar, host);
            return;
        default:
            return;
    }
}

AnswerField ModeAnswerField(int calcMode) {
    switch (calcMode) {
        case FindDate2:
            return AnswerField::Date2;
        case FindCount:
            return AnswerField::Count;
        case FindDate1:
            return AnswerField::Date1;
        default:
            return AnswerField::None;
    }
}

void ApplyToday(CalculatorFields& fields, std::string_view todayText) {
    switch (fields.CalcMode) {
        case FindDate2:
            fields.Date1 = todayText;
            break;
        case FindCount:
            if (!IsDateText(fields.Date1))
                fields.Date1 = todayText;
            if (!IsDateText(fields.Date2))
                fields.Date2 = todayText;
            break;
        case FindDate1:
            fields.Date2 = todayText;
            break;
        default:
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
    return ReadInt32(TrimmedBlanks(countText)).value_or(0);
}

DaySkips CountRuleSkips(int countRule, bool skipHolidays) {
    DaySkips skips = skipHolidays ? SkipHolidays : DaySkips{0};
    if (countRule == NoSundays || countRule == NoWeekends)
        skips |= SkipSundays;
    if (countRule == NoSaturdays || countRule == NoWeekends)
        skips |= SkipSaturdays;
    return skips;
}

std::int32_t CountedDaysInRange(const DayCounts& counts, DaySkips skips) {
    const bool saturdays = (skips & SkipSaturdays) == 0;
    const bool sundays = (skips & SkipSundays) == 0;
    const bool holidays = (skips & SkipHolidays) != 0;
    if (holidays && !saturdays && !sundays)
        return counts.Weekdays - counts.HolidaysOnWeekdays + counts.Worked;
    std::int32_t days = counts.Weekdays;
    if (saturdays)
        days += counts.Saturdays;
    if (sundays)
        days += counts.Sundays;
    if (holidays) {
        days -= counts.HolidaysOnWeekdays - counts.TransferredOnWeekdays;
        if (saturdays)
            days -= counts.HolidaysOnSaturdays - counts.TransferredOnSaturdays;
        if (sundays)
            days -= counts.HolidaysOnSundays - counts.TransferredOnSundays;
    }
    return days;
}

std::string Date1ErrorMessage(std::string_view date1Text) {
    std::string message(R"(Бестолочь. "Дата1"=)"_cp);
    message += date1Text;
    message += " НЕ корректна !"_cp;
    return message;
}

std::string Date2ErrorMessage(std::string_view date2Text) {
    std::string message(R"(Бестолочь. "Дата2"=)"_cp);
    message += date2Text;
    message += " НЕ корректна !"_cp;
    return message;
}

std::string_view Date2BeforeDate1Message() {
    return R"(Бестолочь. "Дата2" меньше, чем "Дата1"  !!!)"_cp;
}

std::string StrangeErrorMessage(int number) {
    std::string message("Странная ошибка-"_cp);
    message += std::to_string(number);
    message += " (видимо программист попался бестолковый)"_cp;
    return message;
}

}  // namespace trimelan
