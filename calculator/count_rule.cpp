/*
 * Finds and lists the rules' command-line names by walking the CountRules table, so a row added
 * there is accepted and listed with no change here.
 */
#include "calculator/count_rule.h"

namespace trimelan {

std::optional<CountRule> CountRuleNamed(std::string_view cliName) {
    for (const CountRuleRow& row : CountRules) {
        if (row.cliName == cliName)
            return row.rule;
    }
    return std::nullopt;
}

std::string CountRuleNames(std::string_view separator) {
    std::string names;
    for (const CountRuleRow& row : CountRules) {
        if (!names.empty())
            names += separator;
        names += row.cliName;
    }
    return names;
}

}  // namespace trimelan
