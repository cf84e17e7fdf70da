// The length-of-service protocol: entering one continuous period as a line of the protocol, the
// protocol's header, and clearing it.
//
// The protocol is a list of code page 1251 lines that the clerk sees and may edit; the period
// counter beside it numbers the periods entered and is not derived from the lines. Nothing here
// shows a window: a failed entry returns its message and the input that takes the focus, and the
// clear command asks its question through a callback that the caller answers.
#pragma once

#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trimelan {

using ServiceProtocol = Lines;

// One period as the clerk gives it; both ends count in, end not before start.
struct ServicePeriod {
    CalDate start;
    CalDate end;
    bool subtract = false;     // "Вычесть": the period is taken off the service
    bool yearAndHalf = false;  // "Год за полтора": the period counts one and a half times
};

// "+1.0", "+1.5", "-1.0" or "-1.5".
std::string CoefficientText(bool subtract, bool yearAndHalf);

inline constexpr std::string_view HeaderLine =
    "|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней"_cp;
inline constexpr std::string_view RuleLine =
    "|----+-----------+-----------+------+--------+-------------";
// Ends the input part of every period line; the totals write their columns after it.
inline constexpr std::string_view InputEndMarker = ":>";

// The header line and the rule line: the protocol at start and after clearing.
Lines ProtocolHeader();

// The entered form of a period line: blank, number in 4, two blanks, start dd.mm.yyyy, two
// blanks, end dd.mm.yyyy, blank, coefficient in 6, ":>". Wider numbers widen the line.
std::string PeriodLine(std::int32_t number, const ServicePeriod& period);

enum class PeriodFocus { EditDate1, EditDate2 };

struct EnterPeriodResult {
    bool ok = false;
    std::string message;  // on failure: the message, code page 1251
    PeriodFocus focus = PeriodFocus::EditDate1;
    std::string nextStartText;  // on success: the new text of EditDate1 (EditDate2 is emptied)
};

// Checks the two texts, appends the period's line and raises the counter. On failure nothing
// changes. The next start is the day after the end in the short form dd.mm.yy when that text
// reads back as the same date, otherwise in the long form dd.mm.yyyy. Two-digit years, typed or
// written, are read in the window of currentYear (see ShortFormYear).
EnterPeriodResult EnterPeriod(std::string_view startText, std::string_view endText, bool subtract,
                              bool yearAndHalf, Lines& protocol, std::int32_t& periodCounter,
                              std::uint16_t currentYear = CurrentYear());

// The highest sequence number among the period lines (lines holding the marker whose first field
// is a whole number); 0 when there is none. A protocol opened from a file continues from it.
std::int32_t HighestPeriodNumber(const Lines& protocol);

inline constexpr std::string_view ClearQuestion = "Вы действительно желаете очистить протокол ?"_cp;

// Asks ClearQuestion unless the protocol is empty; when confirm answers true the protocol becomes
// the header and the counter 0. True when cleared.
bool ClearProtocol(Lines& protocol, std::int32_t& periodCounter,
                   const std::function<bool(std::string_view question)>& confirm);

}  // namespace trimelan
