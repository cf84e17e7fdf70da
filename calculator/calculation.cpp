#include "calculator/calculation.h"

#include "holidays/holiday_calendar.h"
#include "toolkit/cp1251.h"

#include <string>
#include <utility>

namespace trimelan {

namespace {

void countDays(const CalculationCase& c, bool counted, DaySkips skips, HolidayCalendar* calendar,
               CalculationOutcome& out) {
    if (!c.date1) {
        out.message.text = Date1ErrorMessage(c.date1Text);
        return;
    }
    if (!c.date2) {
        out.message.text = Date2ErrorMessage(c.date2Text);
        return;
    }
    if (DateKey(*c.date2) < DateKey(*c.date1)) {
        out.message.text = Date2BeforeDate1Message();
        return;
    }
    if (!counted) {
        const std::optional<std::int32_t> between = DaysBetween(*c.date1, *c.date2);
        if (!between) {
            out.message.text = StrangeErrorMessage(3);
            return;
        }
        // Both end dates count; the difference of two day numbers is below 2^25.
        out.count = *between + 1;
        return;
    }
    HolidayCalendar::RuleCount range = calendar->CountRuleDays(skips, *c.date1, *c.date2);
    if (range.error) {
        out.message.fileError = std::move(range.error);
        return;
    }
    out.count = range.count;
}

// The two date modes mirror each other: FindDate2 reads Date1 and steps forward to the date
// sought, FindDate1 reads Date2 and steps backward.
void findDate(const CalculationCase& c, bool counted, DaySkips skips, HolidayCalendar* calendar,
              CalculationOutcome& out) {
    const bool forward = c.mode == CalcMode::FindDate2;
    const CalDate* known = forward ? c.date1 : c.date2;
    if (!known) {
        out.message.text =
            forward ? Date1ErrorMessage(c.date1Text) : Date2ErrorMessage(c.date2Text);
        return;
    }
    if (!counted) {
        // The known date is the first of the N days, so N = 1 and N = 0 both give it back.
        const std::int32_t steps = c.count > 0 ? c.count - 1 : 0;
        out.date = forward ? AddDays(*known, steps) : SubtractDays(*known, steps);
        if (!out.date)
            out.message.text = StrangeErrorMessage(forward ? 1 : 4);
        return;
    }
    // The walk takes the known date as its first candidate, so N is passed as it is.
    const WalkResult walk = forward ? calendar->AddCountedDays(skips, *known, c.count)
                                    : calendar->SubtractCountedDays(skips, *known, c.count);
    if (walk.ok)
        out.date = walk.date;
    else if (walk.error)
        out.message.fileError = walk.error;
    else
        out.message.text = StrangeErrorMessage(1);
}

}  // namespace

CountingPath CountingPathOf(std::optional<CountRule> rule, bool skipHolidays) {
    if (!rule)
        return CountingPath::None;
    return RowOf(*rule).skips == 0 && !skipHolidays ? CountingPath::Plain : CountingPath::Counted;
}

CalculationOutcome Calculate(const CalculationCase& c, HolidayCalendar& calendar) {
    return CalculateBy(CountingPathOf(c.countRule, c.skipHolidays), c, &calendar);
}

CalculationOutcome CalculateBy(CountingPath path, const CalculationCase& c,
                               HolidayCalendar* calendar) {
    CalculationOutcome out;
    if (path == CountingPath::None)
        return out;
    out.calculated = true;
    const bool counted = path == CountingPath::Counted;
    // A way of counting given without a rule skips no kind of day.
    const DaySkips skips = CountRuleSkips(c.countRule.value_or(CountRule::AllDays), c.skipHolidays);
    if (c.mode == CalcMode::FindCount)
        countDays(c, counted, skips, calendar, out);
    else if (c.mode == CalcMode::FindDate2 || c.mode == CalcMode::FindDate1)
        findDate(c, counted, skips, calendar, out);
    return out;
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
