// The calculation core: one case (which value is sought, the known values as read, the counting
// rule and the holiday switch) and the holiday calendar give one outcome (a date, a count, or
// a message). The Calculations page, the text batch and the sheet batch read their cases their
// own way and write the outcome their own way; what is calculated, and which message a failure
// gives, is decided here alone.
//
// Both end dates count: Date1 + 1 day is Date1 itself. Over every calendar day the plain day
// arithmetic answers; when some days do not count (a rule other than "all days", or marked
// holidays skipped) the holiday calendar's counting walks do. Texts are code page 1251.
#pragma once

#include "calculator/count_rule.h"
#include "holidays/counting_walks.h"
#include "holidays/day_masks.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

class HolidayCalendar;

// Which of the three values is calculated, in the order of the window's choices (a mode's
// number in the settings file).
enum class CalcMode { FindDate2, FindCount, FindDate1 };
inline constexpr int CalcModeCount = 3;
// The mode of an index; nullopt for none selected.
constexpr std::optional<CalcMode> CalcModeAt(int index) {
    if (index < 0 || index >= CalcModeCount)
        return std::nullopt;
    return static_cast<CalcMode>(index);
}
// The index of a mode; -1 for none selected.
constexpr int IndexOf(std::optional<CalcMode> mode) {
    return mode ? static_cast<int>(*mode) : -1;
}

// How a rule and the holiday switch count: not at all (no rule selected), every calendar day
// with the plain arithmetic, or through the walks.
enum class CountingPath { None, Plain, Counted };
CountingPath CountingPathOf(std::optional<CountRule> rule, bool skipHolidays);

// A case. The dates are as the strict reader (ParseDate) read them, null for a text it refused;
// they point at the reader's own result, which a batch line writes member by member and which
// is not copied again. The texts are as given, for the messages. N is that of a date mode, not
// negative.
struct CalculationCase {
    std::optional<CalcMode> mode = CalcMode::FindDate2;
    const CalDate* date1 = nullptr;
    std::int32_t count = 0;
    const CalDate* date2 = nullptr;
    std::string_view date1Text;
    std::string_view date2Text;
    std::optional<CountRule> countRule = CountRule::NoSundays;
    bool skipHolidays = true;
};

// What a calculation said: nothing, a message, or a year file it could not read.
struct CalculationMessage {
    std::string text;  // code page 1251
    std::optional<FileError> fileError;
    bool empty() const { return text.empty() && !fileError; }
};

// The outcome: without a rule nothing is calculated; otherwise the date of a date mode or the
// count of FindCount, or, when there is none, the message why. Without a mode nothing is
// answered and nothing said.
struct CalculationOutcome {
    bool calculated = false;
    std::optional<CalDate> date;
    std::int32_t count = 0;
    CalculationMessage message;
};

// The case by its rule and switch.
CalculationOutcome Calculate(const CalculationCase& c, HolidayCalendar& calendar);
// The case counted one given way, whatever its rule; the plain way needs no calendar.
CalculationOutcome CalculateBy(CountingPath path, const CalculationCase& c,
                               HolidayCalendar* calendar);

// The calculator's messages, code page 1251.
std::string Date1ErrorMessage(std::string_view date1Text);
std::string Date2ErrorMessage(std::string_view date2Text);
std::string_view Date2BeforeDate1Message();
// "Странная ошибка-<number> (...)" for number 1..5.
std::string StrangeErrorMessage(int number);

}  // namespace trimelan
