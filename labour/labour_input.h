// The clerk's texts for the term and leave calculations, read the way the other pages read
// theirs, with the messages for what does not read. Texts and messages are code page 1251.
#pragma once

#include "labour/absences.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

struct DateReading {
    std::optional<CalDate> date;
    std::string message;  // when date is empty
};

// A date as the other pages take it: blanks trimmed, dd.mm.yyyy or dd.mm.yy (a two-digit year in
// the window of currentYear, see ShortFormYear), from 1583 on.
DateReading ReadLabourDate(std::string_view text, std::uint16_t currentYear = CurrentYear());

struct CountReading {
    std::optional<std::int32_t> count;
    std::string message;  // when count is empty
};

inline constexpr std::int32_t MaxLabourCount = std::numeric_limits<std::int32_t>::max();

// A whole number min..max written in decimal digits alone, blanks trimmed: no sign, no point,
// no exponent, since a count of days is never anything else.
CountReading ReadLabourCount(std::string_view text, std::int32_t min, std::int32_t max);

struct PeriodsReading {
    std::optional<std::vector<DatePeriod>> periods;
    std::string message;  // when periods is empty
};

// Periods of absence as the window takes them: "ДАТА-ДАТА", several separated by ";" or ",",
// each date as ReadLabourDate reads it; a blank text is no period at all. The order and overlaps
// are the rules' to judge.
PeriodsReading ReadLabourPeriods(std::string_view text, std::uint16_t currentYear = CurrentYear());

// Hours a week, 1 to 40, with at most one decimal (a comma or a point: "38,5"), blanks trimmed;
// the value in tenths of an hour.
CountReading ReadWeeklyHours(std::string_view text);

inline constexpr std::string_view SwappedDatesMessage =
    "Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!"_cp;

}  // namespace trimelan
