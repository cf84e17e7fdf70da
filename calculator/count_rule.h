// The counting rules: which days a calculation counts. One table says everything that varies by
// rule: its name on the command line, its caption in the window and the days it skips. The
// options, the help texts, the window's choices, the settings' range and the fuzz targets all
// take it from here, so a rule is added by adding its row (and, for a kind of day the walks do
// not know yet, teaching them in day_masks.h).
#pragma once

#include "holidays/day_masks.h"
#include "toolkit/cp1251.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

enum class CountRule { AllDays, NoSundays, NoSaturdays, NoWeekends };

struct CountRuleRow {
    CountRule rule;
    std::string_view cliName;  // the value of --rule
    std::string_view caption;  // the window's choice, code page 1251
    DaySkips skips;            // the days it skips, the holidays apart
};

// In the order of the window's choices; a rule's index here is its number in the settings file.
inline constexpr std::array<CountRuleRow, 4> CountRules = {{
    {CountRule::AllDays, "all", "Все дни"_cp, 0},
    {CountRule::NoSundays, "no-sundays", "Без воскресений"_cp, SkipSundays},
    {CountRule::NoSaturdays, "no-saturdays", "Без суббот"_cp, SkipSaturdays},
    {CountRule::NoWeekends, "no-weekends", "Без суббот и воскресений"_cp,
     SkipSaturdays | SkipSundays},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < CountRules.size(); ++i) {
            if (static_cast<std::size_t>(CountRules[i].rule) != i)
                return false;
        }
        return true;
    }(),
    "a rule's row is found by its number");

constexpr const CountRuleRow& RowOf(CountRule rule) {
    return CountRules[static_cast<std::size_t>(rule)];
}

// The rule of an index (of the window's choices, or the settings file); nullopt for none.
constexpr std::optional<CountRule> CountRuleAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= CountRules.size())
        return std::nullopt;
    return CountRules[static_cast<std::size_t>(index)].rule;
}
// The index of a rule; -1 for none selected.
constexpr int IndexOf(std::optional<CountRule> rule) {
    return rule ? static_cast<int>(*rule) : -1;
}

// The rule named `cliName` on the command line.
std::optional<CountRule> CountRuleNamed(std::string_view cliName);
// The command-line names in the table's order, joined by `separator`: "all|no-sundays|...".
std::string CountRuleNames(std::string_view separator);

// The walks' rule for a counting rule and the holiday switch; here, so that the batch's lines
// inline it.
constexpr DaySkips CountRuleSkips(CountRule rule, bool skipHolidays) {
    return static_cast<DaySkips>(RowOf(rule).skips | (skipHolidays ? SkipHolidays : 0));
}

}  // namespace trimelan
