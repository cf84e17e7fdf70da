/*
 * Turns the clerk's texts into dates, counts, lists of periods and weekly hours. Each reader trims
 * blanks and returns either a value or a message that quotes the piece that did not read.
 * ReadLabourPeriods cuts its text into pieces and hands both dates of each to ReadLabourDate, so a
 * bad date gets the same message there as when it stands alone.
 */
#include "labour/labour_input.h"

#include "toolkit/str.h"

namespace trimelan {

namespace {

std::string quoted(std::string_view prefix, std::string_view text, std::string_view suffix) {
    std::string message(prefix);
    message += text;
    message += suffix;
    return message;
}

}  // namespace

DateReading ReadLabourDate(std::string_view text, std::uint16_t currentYear) {
    const std::string_view trimmed = TrimmedBlanks(text);
    if (IsDateText(trimmed, currentYear)) {
        if (const std::optional<CalDate> date = ParseDate(trimmed, currentYear))
            return {date, {}};
    }
    return {std::nullopt, quoted("Бестолочь! Это=\""_cp, trimmed, "\" НЕ корректная Дата !"_cp)};
}

CountReading ReadLabourCount(std::string_view text, std::int32_t min, std::int32_t max) {
    const std::string_view trimmed = TrimmedBlanks(text);
    std::int64_t value = 0;
    bool digits = !trimmed.empty();
    for (const char c : trimmed) {
        // Testing the value before adding a digit keeps it from overflowing on a long text. With
        // max 31, "3200" stops at the third character, when the value is already 32. A value that
        // passes max on its last digit is caught by the range test below.
        if (c < '0' || c > '9' || value > max) {
            digits = false;
            break;
        }
        value = value * 10 + (c - '0');  // at most 10 * 2^31 + 9 before the next test
    }
    if (digits && value >= min && value <= max)
        return {static_cast<std::int32_t>(value), {}};
    std::string range(std::string_view("(целое число от "_cp));
    range += std::to_string(min);
    range += " до "_cp;
    range += std::to_string(max);
    range += ") !";
    return {std::nullopt,
            quoted("Бестолочь! Это=\""_cp, trimmed, "\" НЕ корректное количество "_cp) + range};
}

PeriodsReading ReadLabourPeriods(std::string_view text, std::uint16_t currentYear) {
    std::vector<DatePeriod> periods;
    std::string_view rest = text;
    // A blank remainder ends the loop, so a separator after the last period is accepted. An empty
    // piece between two separators has no dash and is refused.
    while (!TrimmedBlanks(rest).empty()) {
        const std::size_t end = rest.find_first_of(";,");
        const std::string_view one = TrimmedBlanks(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t dash = one.find('-');
        if (dash == std::string_view::npos)
            return {std::nullopt, quoted("Бестолочь! Это=\""_cp, one,
                                         "\" НЕ период отсутствия (нужно ДАТА-ДАТА) !"_cp)};
        DatePeriod period;
        // Each half is paired with the field it fills, so both dates go through the same reading.
        for (const auto& [part, day] : {std::pair{one.substr(0, dash), &period.first},
                                        std::pair{one.substr(dash + 1), &period.last}}) {
            const DateReading reading = ReadLabourDate(part, currentYear);
            if (!reading.date)
                return {std::nullopt, reading.message};
            *day = *reading.date;
        }
        periods.push_back(period);
    }
    return {std::move(periods), {}};
}

CountReading ReadWeeklyHours(std::string_view text) {
    const std::string_view trimmed = TrimmedBlanks(text);
    std::int32_t tenths = 0;
    std::size_t digits = 0;  // before the separator
    std::size_t decimals = 0;
    bool separator = false;
    // Four characters are enough for the longest form, "38,5".
    bool ok = !trimmed.empty() && trimmed.size() <= 4;
    for (const char c : trimmed) {
        if (!ok)
            break;
        // A separator needs a digit before it and may come once, so ",5" is refused.
        if ((c == ',' || c == '.') && !separator && digits > 0) {
            separator = true;
        } else if (c >= '0' && c <= '9' && decimals == 0) {
            tenths = tenths * 10 + (c - '0');  // at most 4 characters: below 10^4
            (separator ? decimals : digits) += 1;
        } else {
            ok = false;
        }
    }
    // Refuses a separator with nothing after it, as in "38,".
    ok = ok && (!separator || decimals == 1);
    // Without a decimal the number is still in hours: "38" becomes 380, while "38,5" is already
    // 385.
    if (ok && !separator)
        tenths *= 10;
    if (ok && tenths >= 10 && tenths <= 400)
        return {tenths, {}};
    return {std::nullopt, quoted("Бестолочь! Это=\""_cp, trimmed,
                                 "\" НЕ корректное количество часов в неделю (от 1 до 40, "
                                 "можно с десятыми: 38,5) !"_cp)};
}

}  // namespace trimelan
