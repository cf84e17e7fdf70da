/*
 * Parses a production calendar from memory through expat's element callbacks and puts any failure
 * into Russian words. ReadCalendarXml feeds the whole buffer in one call; onStart and onEnd
 * forward each tag to a Reader, which follows the nesting depth, takes the year from the root and
 * then collects the days. The root comes first in any document, so the year is known by the time a
 * day is checked against its month. The first error found is kept and stops the parse, and the
 * result then holds that error and no calendar. CalendarXmlErrorText works from the stored error
 * alone.
 */
#include "holidays/calendar_xml.h"

#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <expat.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace trimelan {

namespace {

// Blanks, tabs and line ends around an attribute's value are no part of it.
std::string_view trimmedValue(const char* value) {
    // The view points into expat's own memory, which lasts only as long as the callback; whatever
    // must outlive it has to be copied.
    std::string_view text(value);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A whole number of at most `maxDigits` decimal digits, nothing else.
std::optional<std::uint32_t> readNumber(std::string_view text, std::size_t maxDigits) {
    // The length limit also rules out overflow: the longest number asked for here has 9 digits,
    // and 999999999 fits in 32 bits.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character that is no digit, so "1a" is
    // refused only by the test of the end. Signs and inner blanks fail too.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct MonthDay {
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

// "MM.DD", each part one or two digits; the month 1..12 and the day 1..31, not yet checked
// against the month's length.
std::optional<MonthDay> readMonthDay(std::string_view text) {
    // The split is at the first dot. A second dot lands in the day part and fails there: "1.2.3"
    // leaves "2.3", which is longer than two characters.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::uint32_t> month = readNumber(text.substr(0, dot), 2);
    const std::optional<std::uint32_t> day = readNumber(text.substr(dot + 1), 2);
    if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return MonthDay{static_cast<std::uint16_t>(*month), static_cast<std::uint16_t>(*day)};
}

// Expat passes names and values in turn, ended by a null pointer, hence the step of two. An absent
// attribute gives nullptr, an empty one gives "", and callers treat the two differently.
const char* attribute(const XML_Char** attributes, const char* name) {
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    }
    return nullptr;
}

// The parse's state, handed to expat's callbacks.
class Reader {
public:
    // The parser is borrowed, not owned, and must outlive the reader.
    explicit Reader(XML_Parser parser) : m_parser(parser) {}

    void start(const XML_Char* name, const XML_Char** attributes) {
        // Every element counts, known or not, so that start and end stay in step and a <day>
        // nested anywhere else is not taken for a calendar day.
        ++m_depth;
        if (m_depth == 1) {
            if (std::strcmp(name, "calendar") != 0)
                return fail(CalendarXmlProblem::NotCalendar, name);
            return readYear(attributes);
        }
        // Only a <days> directly under the root opens the list, and only its direct <day> children
        // are read. Several <days> elements add to the same list.
        if (m_depth == 2 && std::strcmp(name, "days") == 0) {
            m_inDays = true;
        } else if (m_depth == 3 && m_inDays && std::strcmp(name, "day") == 0) {
            readDay(attributes);
        }
    }

    void end() {
        // Tested before the depth goes down: at depth 2 the element being closed is a direct child
        // of the root.
        if (m_depth == 2)
            m_inDays = false;
        --m_depth;
    }

    // After the whole document has been parsed without an error of its own.
    void finish() {
        if (!m_error && m_calendar.days.empty())
            fail(CalendarXmlProblem::NoDays, {}, 0);
    }

    bool failed() const { return m_error.has_value(); }
    // Call only when failed() is true; the optional is read without a check.
    const CalendarXmlError& error() const { return *m_error; }
    ProductionCalendar& calendar() { return m_calendar; }

    // For use after XML_Parse has returned: the line is then where expat stopped. It overwrites
    // any stored error, so the caller checks failed() first.
    void failXml(XML_Error code) {
        m_error = CalendarXmlError{CalendarXmlProblem::NotXml,
                                   XML_GetCurrentLineNumber(m_parser),
                                   {},
                                   static_cast<int>(code)};
    }

private:
    void readYear(const XML_Char** attributes) {
        const char* text = attribute(attributes, "year");
        if (!text)
            return fail(CalendarXmlProblem::NoYear, {});
        // Nine digits are accepted here so that a year such as 70000 is reported as out of range,
        // not as something other than a number.
        const std::optional<std::uint32_t> year = readNumber(trimmedValue(text), 9);
        if (!year)
            return fail(CalendarXmlProblem::BadYear, text);
        // The range has to be checked before the cast, which would cut 70000 down to 4464.
        if (*year < MinYear || *year > MaxYear)
            return fail(CalendarXmlProblem::YearOutOfRange, text);
        m_calendar.year = static_cast<std::uint16_t>(*year);
        if (const char* country = attribute(attributes, "country"))
            m_calendar.country = trimmedValue(country);
        if (const char* issued = attribute(attributes, "date"))
            m_calendar.issued = readIssued(trimmedValue(issued));
    }

    // "YYYY.MM.DD"; nullopt for anything else, since the date only says where the days came from.
    static std::optional<CalDate> readIssued(std::string_view text) {
        // The fixed length and dot positions put the parts at 0..3, 5..6 and 8..9, so "2023.9.30"
        // is not taken. A rejected date leaves the calendar itself valid.
        if (text.size() != 10 || text[4] != '.' || text[7] != '.')
            return std::nullopt;
        const std::optional<std::uint32_t> year = readNumber(text.substr(0, 4), 4);
        const std::optional<std::uint32_t> month = readNumber(text.substr(5, 2), 2);
        const std::optional<std::uint32_t> day = readNumber(text.substr(8, 2), 2);
        if (!year || !month || !day || *year < MinYear || *month < 1 || *month > 12 || *day < 1 ||
            static_cast<std::int32_t>(*day) >
                MonthLength(static_cast<std::uint16_t>(*year), static_cast<std::uint16_t>(*month)))
            return std::nullopt;
        return CalDate{static_cast<std::uint16_t>(*day), static_cast<std::uint16_t>(*month),
                       static_cast<std::uint16_t>(*year)};
    }

    // The checks run in a fixed order: the date, the type, then the day it was moved from. The day
    // is added only after all of them pass.
    void readDay(const XML_Char** attributes) {
        const char* dateText = attribute(attributes, "d");
        if (!dateText)
            return fail(CalendarXmlProblem::NoDate, {});
        const std::optional<MonthDay> date = readMonthDay(trimmedValue(dateText));
        if (!date)
            return fail(CalendarXmlProblem::BadDate, dateText);
        // The calendar's own year decides: 02.29 passes for 2024 and fails for 2023.
        if (date->day > MonthLength(m_calendar.year, date->month))
            return fail(CalendarXmlProblem::NoSuchDay, dateText);
        std::uint32_t& seen = m_seen[date->month - 1];
        // For 01.05 this is bit 5 (0x20) of m_seen[0]. Dates are compared as numbers, so "1.5"
        // after "01.05" is a duplicate.
        const std::uint32_t bit = std::uint32_t{1} << date->day;
        if ((seen & bit) != 0)
            return fail(CalendarXmlProblem::DuplicateDay, dateText);
        seen |= bit;

        const char* typeText = attribute(attributes, "t");
        if (!typeText)
            return fail(CalendarXmlProblem::NoType, {});
        const std::string_view type = trimmedValue(typeText);
        // This test is what makes the cast below valid: the text is one character, and '2' - '0'
        // gives 2, Shortened.
        if (type != "1" && type != "2" && type != "3")
            return fail(CalendarXmlProblem::UnknownType, typeText);

        CalendarDay day;
        day.month = date->month;
        day.day = date->day;
        day.type = static_cast<CalendarDayType>(type[0] - '0');
        const char* holiday = attribute(attributes, "h");
        // An h that is empty or only blanks counts as not given. Its value is not looked up among
        // the <holidays> elements.
        day.statutory = holiday && !trimmedValue(holiday).empty();
        if (const char* fromText = attribute(attributes, "f")) {
            // A day may be moved from the year before, so the day only has to exist in some year.
            const std::optional<MonthDay> from = readMonthDay(trimmedValue(fromText));
            // 2000 is a leap year, so 02.29 is accepted whatever the calendar's year, while 02.30
            // is not.
            if (!from || from->day > MonthLength(2000, from->month))
                return fail(CalendarXmlProblem::BadFrom, fromText);
            day.fromMonth = from->month;
            day.fromDay = from->day;
        }
        m_calendar.days.push_back(day);
    }

    void fail(CalendarXmlProblem problem, std::string_view value) {
        fail(problem, value, XML_GetCurrentLineNumber(m_parser));
    }
    // Takes the line explicitly, for errors that belong to no place in the file.
    void fail(CalendarXmlProblem problem, std::string_view value, std::uint64_t line) {
        // The first error wins. Expat may still deliver a callback after being stopped, such as
        // the end of an empty element, so a later call must not replace it.
        if (m_error)
            return;
        // The value is copied into a string because the view may point into expat's memory, which
        // is gone by the time the error is shown.
        m_error = CalendarXmlError{problem, line, std::string(value), 0};
        // XML_FALSE makes the stop final, not a pause; XML_Parse then returns an error status of
        // its own.
        XML_StopParser(m_parser, XML_FALSE);
    }

    XML_Parser m_parser;
    // 0 outside the root, 1 inside it, 2 inside one of its children.
    int m_depth = 0;
    bool m_inDays = false;
    std::uint32_t m_seen[12]{};  // bit d of month m: day d has been listed
    ProductionCalendar m_calendar;
    std::optional<CalendarXmlError> m_error;
};

// The data pointer is the Reader registered with XML_SetUserData; expat hands it back untyped.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Reader*>(data)->start(name, attributes);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    static_cast<Reader*>(data)->end();
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// What the value of an attribute looks like in a message: its printable ASCII, at most 20
// characters; anything else as "?".
std::string shownValue(std::string_view value) {
    std::string shown;
    for (const char c : value.substr(0, 20))
        shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (value.size() > 20)
        shown += "...";
    return shown;
}

std::string xmlErrorText(int code) {
    switch (static_cast<XML_Error>(code)) {
        case XML_ERROR_NO_ELEMENTS:
            return std::string("файл пуст или не XML"_cp);
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
        case XML_ERROR_PARTIAL_CHAR:
            return std::string("файл оборван"_cp);
        case XML_ERROR_TAG_MISMATCH:
            return std::string("закрывающий тег не совпадает с открывающим"_cp);
        case XML_ERROR_UNKNOWN_ENCODING:
            return std::string("кодировка файла не поддерживается (нужна UTF-8 или UTF-16)"_cp);
        case XML_ERROR_INCORRECT_ENCODING:
            return std::string("байты файла не соответствуют его кодировке"_cp);
        case XML_ERROR_INVALID_TOKEN:
            return std::string("недопустимый символ"_cp);
        case XML_ERROR_DUPLICATE_ATTRIBUTE:
            return std::string("атрибут повторяется"_cp);
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
            return std::string("лишний текст после конца календаря"_cp);
        case XML_ERROR_UNDEFINED_ENTITY:
            return std::string("неизвестная сущность"_cp);
        case XML_ERROR_NO_MEMORY:
        case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
            return std::string("файл раздувается при разборе сверх меры"_cp);
        default:
            // Codes without a wording of their own are given by number, so the cause can still be
            // looked up.
            return std::string("файл не является правильным XML (ошибка expat "_cp) +
                   std::to_string(code) + ")";
    }
}

}  // namespace

CalendarXmlRead ReadCalendarXml(std::string_view bytes) {
    // Checked before any parsing; the limit of 1048576 bytes also keeps the size within the int
    // that XML_Parse takes.
    if (bytes.size() > MaxCalendarXmlBytes)
        return {std::nullopt, {CalendarXmlProblem::TooLarge, 0, {}, 0}};
    // With no encoding given, expat works it out from the byte order mark or the XML declaration.
    // The parser is declared before the reader, so it is destroyed after it.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return {std::nullopt, {CalendarXmlProblem::NotXml, 0, {}, XML_ERROR_NO_MEMORY}};
    Reader reader(parser.get());
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    // XML_TRUE says that these are the last bytes, so a document cut short, or an empty one, is an
    // error of this very call.
    const XML_Status status =
        XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    // When the reader stopped the parse itself, the status is an error as well, but only for the
    // abort; the reader's own error must stay.
    if (!reader.failed() && status != XML_STATUS_OK)
        reader.failXml(XML_GetErrorCode(parser.get()));
    // Comes after failXml, so that broken XML without days is reported as broken XML.
    reader.finish();
    if (reader.failed())
        return {std::nullopt, reader.error()};
    // The error returned beside a calendar is just the default value and means nothing.
    return {std::move(reader.calendar()), {}};
}

std::string CalendarXmlErrorText(const CalendarXmlError& error) {
    const std::string value = '"' + shownValue(error.value) + '"';
    std::string text;
    switch (error.problem) {
        case CalendarXmlProblem::TooLarge:
            text = "файл слишком велик для производственного календаря"_cp;
            break;
        case CalendarXmlProblem::NotXml:
            text = xmlErrorText(error.xmlError);
            break;
        case CalendarXmlProblem::NotCalendar:
            text = "это не производственный календарь: корневой элемент <"_cp;
            // The element's name is shown in angle brackets, so the quoted value is not used here.
            text += shownValue(error.value);
            text += ">, а нужен <calendar>"_cp;
            break;
        case CalendarXmlProblem::NoYear:
            text = "у календаря не указан год (атрибут year)"_cp;
            break;
        case CalendarXmlProblem::BadYear:
            text = "год календаря "_cp;
            text += value + std::string(" не число"_cp);
            break;
        case CalendarXmlProblem::YearOutOfRange:
            text = "год календаря "_cp;
            text += value + std::string(" вне 1583..65535"_cp);
            break;
        case CalendarXmlProblem::NoDays:
            text = "в календаре нет ни одного дня (элементы <days> и <day>)"_cp;
            break;
        case CalendarXmlProblem::NoDate:
            text = "у дня не указана дата (атрибут d)"_cp;
            break;
        case CalendarXmlProblem::BadDate:
            text = "дата дня "_cp;
            text += value + std::string(" не в виде ММ.ДД"_cp);
            break;
        case CalendarXmlProblem::NoSuchDay:
            text = "дня "_cp;
            text += value + std::string(" в этом году нет"_cp);
            break;
        case CalendarXmlProblem::DuplicateDay:
            text = "день "_cp;
            text += value + std::string(" указан дважды"_cp);
            break;
        case CalendarXmlProblem::NoType:
            text = "у дня не указан тип (атрибут t)"_cp;
            break;
        case CalendarXmlProblem::UnknownType:
            text = "неизвестный тип дня "_cp;
            text += value + std::string(" (нужен 1, 2 или 3)"_cp);
            break;
        case CalendarXmlProblem::BadFrom:
            text = "день переноса "_cp;
            text += value + std::string(" не в виде ММ.ДД"_cp);
            break;
    }
    if (error.line == 0)
        return text;
    return std::string("строка "_cp) + std::to_string(error.line) + ": " + text;
}

}  // namespace trimelan
