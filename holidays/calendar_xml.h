// The reader of production calendars in the open XML exchange format of HR and payroll tools:
//
//     <calendar year="2024" date="2023.09.30" country="ru" ...>
//       <holidays><holiday id="1" title="..."/> ...</holidays>
//       <days><day d="01.01" t="1" h="1"/> <day d="04.29" t="1" f="04.27"/> ...</days>
//     </calendar>
//
// d is MM.DD (month first) of the calendar's year; t is 1 for a day off, 2 for a shortened
// working day, 3 for a working Saturday or Sunday; h names the statutory holiday of a day off;
// f is the day MM.DD a day off was moved from. The calendar's date (YYYY.MM.DD, the day it was
// issued) and country are kept when given; a date that is no real day is left out. Attributes come
// in any order; other elements and attributes are left alone. The bytes are parsed by expat (UTF-8,
// UTF-16 or any encoding expat knows by itself, with or without a byte order mark); no external
// entity is ever read.
//
// The reader is strict where a wrong day would do harm: anything it cannot take as a whole,
// valid calendar is an error value saying what and where, and no partial result is given.
#pragma once

#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

enum class CalendarDayType : std::uint8_t {
    DayOff = 1,     // t="1"
    Shortened = 2,  // t="2"
    Worked = 3,     // t="3"
};

struct CalendarDay {
    std::uint16_t month = 0;  // 1..12
    std::uint16_t day = 0;    // a day that exists in the month of the calendar's year
    CalendarDayType type = CalendarDayType::DayOff;
    bool statutory = false;  // h is given: a statutory holiday
    // f: the day a day off was moved from; 0, 0 when not given.
    std::uint16_t fromMonth = 0;
    std::uint16_t fromDay = 0;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// The days in the order the file lists them; no day appears twice.
struct ProductionCalendar {
    std::uint16_t year = 0;  // 1583..65535
    std::vector<CalendarDay> days;
    std::string country;            // the country attribute, trimmed; empty when not given
    std::optional<CalDate> issued;  // the date attribute, when it is a real day
};

enum class CalendarXmlProblem {
    TooLarge,        // more bytes than any calendar needs
    NotXml,          // expat's own verdict: not well-formed, cut short, unknown encoding...
    NotCalendar,     // the root element is not <calendar>
    NoYear,          // <calendar> without year
    BadYear,         // year is not a number
    YearOutOfRange,  // year outside 1583..65535
    NoDays,          // no <days> element, or no <day> in it
    NoDate,          // <day> without d
    BadDate,         // d is not MM.DD
    NoSuchDay,       // d names a day the month does not have in that year
    DuplicateDay,    // a second <day> for the same date
    NoType,          // <day> without t
    UnknownType,     // t other than 1, 2, 3
    BadFrom,         // f is not MM.DD of a possible day
};

struct CalendarXmlError {
    CalendarXmlProblem problem = CalendarXmlProblem::NotXml;
    std::uint64_t line = 0;  // 1-based line of the file; 0 when it is about the whole file
    std::string value;       // the attribute's text as the file has it (UTF-8)
    int xmlError = 0;        // expat's error code for NotXml
};

struct CalendarXmlRead {
    std::optional<ProductionCalendar> calendar;
    CalendarXmlError error;  // when calendar is empty
};

// The largest file the reader takes (a real calendar is a few kilobytes).
inline constexpr std::size_t MaxCalendarXmlBytes = 1 << 20;

CalendarXmlRead ReadCalendarXml(std::string_view bytes);

// What is wrong, in Russian (code page 1251), with the line when known, e.g.
// "строка 14: дня 31.04 в 2024 году нет".
std::string CalendarXmlErrorText(const CalendarXmlError& error);

}  // namespace trimelan
