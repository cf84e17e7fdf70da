/*
 * Turns two typed dates into a numbered line of fixed columns, and resets or recovers the
 * numbering. Entry makes its checks before it touches the caller's protocol and counter, so a
 * refused period leaves both as they were. The counter is separate state: clearing sets it to 0
 * along with the header, while HighestPeriodNumber reads a value back from the lines, which it
 * knows by the marker PeriodLine ends them with.
 */
#include "service/protocol.h"

#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace trimelan {

namespace {

std::string invalidDateMessage(std::string_view trimmedText) {
    std::string message(R"(Бестолочь! Это=")"_cp);
    message.append(trimmedText);
    message.append(R"(" НЕ корректная Дата !)"_cp);
    return message;
}

// A typed date: the lenient test guards the strict reading, as everywhere on the page.
std::optional<CalDate> readTypedDate(std::string_view trimmedText, std::uint16_t currentYear) {
    if (!IsDateText(trimmedText, currentYear))
        return std::nullopt;
    return ParseDate(trimmedText, currentYear);
}

// The short form only where the two-digit window brings it back; any other year written short
// would be read back a century off.
std::string nextStartText(CalDate end, std::uint16_t currentYear) {
    // Typed dates have four-digit years, so the day after the end always exists.
    const CalDate next = AddDays(end, 1).value_or(end);
    const DateText shortForm = FormatDateShort(next);
    // A short text that fails to parse gives an empty optional, which equals no date, so it too
    // leads to the long form.
    if (ParseDate(shortForm.text, currentYear) == next)
        return shortForm.text;
    return FormatDate(next).text;
}

EnterPeriodResult failure(std::string message, PeriodFocus focus) {
    EnterPeriodResult result;
    result.message = std::move(message);
    result.focus = focus;
    return result;
}

}  // namespace

std::string CoefficientText(bool subtract, bool yearAndHalf) {
    std::string text = subtract ? "-1." : "+1.";
    text.push_back(yearAndHalf ? '5' : '0');
    return text;
}

Lines ProtocolHeader() {
    return {std::string(HeaderLine), std::string(RuleLine)};
}

// For a number up to 9999 and ten-character dates the parts before the marker take
// 1+4+2+10+2+10+1+6 = 36 characters, which puts its colon under the plus after the coefficient
// column of RuleLine.
std::string PeriodLine(std::int32_t number, const ServicePeriod& period) {
    std::string coefficient = CoefficientText(period.subtract, period.yearAndHalf);
    Pad(coefficient, ' ', 6, false);
    std::string line = " ";
    line += IntToPadded(number, 4, ' ');
    line += "  ";
    line += FormatDate(period.start).text;
    line += "  ";
    line += FormatDate(period.end).text;
    line += ' ';
    line += coefficient;
    line += InputEndMarker;
    return line;
}

EnterPeriodResult EnterPeriod(std::string_view startText, std::string_view endText, bool subtract,
                              bool yearAndHalf, Lines& protocol, std::int32_t& periodCounter,
                              std::uint16_t currentYear) {
    const std::string_view start = TrimmedBlanks(startText);
    const std::optional<CalDate> startDate = readTypedDate(start, currentYear);
    if (!startDate)
        return failure(invalidDateMessage(start), PeriodFocus::EditDate1);

    const std::string_view end = TrimmedBlanks(endText);
    const std::optional<CalDate> endDate = readTypedDate(end, currentYear);
    if (!endDate)
        return failure(invalidDateMessage(end), PeriodFocus::EditDate2);

    // Equal dates pass, as a period of one day.
    if (DateKey(*endDate) < DateKey(*startDate)) {
        return failure(
            std::string("Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!"_cp),
            PeriodFocus::EditDate1);
    }
    // Two thousand million periods cannot be typed, but the counter belongs to the caller.
    if (periodCounter == std::numeric_limits<std::int32_t>::max()) {
        // Raising the counter past this value would be signed overflow, which is undefined
        // behaviour.
        return failure(
            std::string("Бестолочь! Номер периода достиг предела, очистите протокол !"_cp),
            PeriodFocus::EditDate1);
    }

    ++periodCounter;
    protocol.push_back(PeriodLine(periodCounter, {*startDate, *endDate, subtract, yearAndHalf}));

    EnterPeriodResult result;
    result.ok = true;
    result.nextStartText = nextStartText(*endDate, currentYear);
    return result;
}

bool ClearProtocol(Lines& protocol, std::int32_t& periodCounter,
                   const std::function<bool(std::string_view question)>& confirm) {
    // The header counts as content, so a protocol that was just cleared brings up the question
    // again.
    if (protocol.empty())
        return false;
    // A missing callback counts as a refusal; calling an empty std::function would throw.
    if (!confirm || !confirm(ClearQuestion))
        return false;
    protocol = ProtocolHeader();
    periodCounter = 0;
    return true;
}

std::int32_t HighestPeriodNumber(const Lines& protocol) {
    static const CharSet delimiters(" :>|");
    // Lines may be edited or out of order, so the maximum is taken and not the last number.
    // Starting at 0 also keeps negative numbers out.
    std::int32_t highest = 0;
    for (const std::string& line : protocol) {
        if (line.find(InputEndMarker) == std::string::npos)
            continue;
        const std::vector<std::string_view> fields = SplitFields(delimiters, line, 1);
        if (fields.empty())
            continue;
        // The totals' result line carries the marker as well, but its first field is a word, so it
        // gives no number here.
        if (const std::optional<std::int32_t> number = ReadInt32(fields.front()))
            highest = std::max(highest, *number);
    }
    return highest;
}

}  // namespace trimelan
