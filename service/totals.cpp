#include "service/totals.h"

#include "service/insurance_record.h"
#include "service/overlaps.h"
#include "service/protocol.h"
#include "toolkit/cp1251.h"
#include "toolkit/month_steps.h"
#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace trimelan {

namespace {

// ---------------------------------------------------------------------------------------------
// Span arithmetic, done on 64-bit fields so that no sum of 32-bit fields can overflow.

struct WideSpan {
    std::int64_t years = 0;
    std::int64_t months = 0;
    std::int64_t days = 0;
};

WideSpan widened(YmdSpan s) {
    return {s.years, s.months, s.days};
}

// The carries subtract 12 months (30 days) while more than 12 (30) remain: the quotient form of
// that loop, so that no input makes it run long.
void carryMonths(WideSpan& s) {
    if (s.months <= 12)
        return;
    const std::int64_t carried = (s.months - 1) / 12;
    s.months -= 12 * carried;  // [1, 12]
    s.years += carried;
}

void carryDays(WideSpan& s) {
    if (s.days <= 30)
        return;
    const std::int64_t carried = (s.days - 1) / 30;
    s.days -= 30 * carried;  // [1, 30]
    s.months += carried;
}

WideSpan addWide(WideSpan a, WideSpan b) {
    WideSpan s{a.years + b.years, a.months + b.months, 0};
    carryMonths(s);
    s.days = a.days + b.days;
    carryDays(s);
    carryMonths(s);
    return s;
}

WideSpan subtractWide(WideSpan a, WideSpan b) {
    if (a.days < b.days) {
        a.days += 30;
        if (a.months <= 0) {
            a.months += 12;
            a.years -= 1;
        }
        a.months -= 1;
    }
    WideSpan s;
    s.days = a.days - b.days;
    if (b.months > a.months) {
        a.months += 12;
        a.years -= 1;
    }
    s.months = a.months - b.months;
    s.years = a.years - b.years;
    carryDays(s);
    carryMonths(s);
    return s;
}

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

std::optional<YmdSpan> checkedNarrow(WideSpan s) {
    if (!fitsInt32(s.years) || !fitsInt32(s.months) || !fitsInt32(s.days))
        return std::nullopt;
    return YmdSpan{static_cast<std::int32_t>(s.years), static_cast<std::int32_t>(s.months),
                   static_cast<std::int32_t>(s.days)};
}

// Conversion to a narrower signed type is modular since C++20: a defined wrap, never UB.
YmdSpan wrappedNarrow(WideSpan s) {
    return {static_cast<std::int32_t>(s.years), static_cast<std::int32_t>(s.months),
            static_cast<std::int32_t>(s.days)};
}

// ---------------------------------------------------------------------------------------------
// The coefficient, read exactly as the decimal number it is written as.
//
// A binary double cannot hold 1.01 or 1.005, so the band tests and the product with the day
// count are done on the decimal digits themselves: 1.01 and 0.99 are inside the factor-one band,
// 300 days at 1.005 are exactly 301.5 and go to the even 302, and 201 days at 1.005 are 202.005,
// which is no tie and gives 202.

struct Coefficient {
    bool negative = false;
    bool yearAndHalf = false;  // |k| within 0.01 of 1.5; otherwise within 0.01 of 1
    int units = 0;             // the digit before the point of |k|: 0 or 1
    std::string fraction;      // the digits after the point, without trailing zeros
};

// Compares the decimal fractions 0.a and 0.b.
int compareFraction(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char da = i < a.size() ? a[i] : '0';
        const char db = i < b.size() ? b[i] : '0';
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

// The text must already have passed ReadReal, whose grammar this walks again:
// sign, digits, optionally "." and digits, optionally "e"/"E", sign and digits.
std::optional<Coefficient> readCoefficient(std::string_view text) {
    Coefficient k;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        k.negative = text[pos] == '-';
        ++pos;
    }
    std::string digits;
    while (pos < text.size() && IsDigit(text[pos]))
        digits.push_back(text[pos++]);
    std::int64_t pointPos =
        static_cast<std::int64_t>(digits.size());  // the point's place in digits
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos]))
            digits.push_back(text[pos++]);
    }
    if (pos < text.size()) {  // the exponent
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        // Saturated far beyond any text length: a larger exponent cannot give a value near 1.
        constexpr std::int64_t cap = std::int64_t{1} << 50;
        std::int64_t exponent = 0;
        for (; pos < text.size(); ++pos) {
            exponent = std::min(cap, exponent * 10 + (text[pos] - '0'));
        }
        pointPos += negativeExponent ? -exponent : exponent;
    }

    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return std::nullopt;  // zero
    const std::size_t last = digits.find_last_not_of('0');
    pointPos -= static_cast<std::int64_t>(first);
    std::string_view significant = std::string_view(digits).substr(first, last - first + 1);

    // |k| is 0.ddd (pointPos 0) or d.ddd (pointPos 1); anything else is below 0.1 or 10 and up.
    if (pointPos == 1) {
        k.units = significant[0] - '0';
        significant.remove_prefix(1);
    } else if (pointPos != 0) {
        return std::nullopt;
    }
    k.fraction = std::string(significant);

    if (k.units == 1 && compareFraction(k.fraction, "01") <= 0)
        return k;  // [1, 1.01]
    if (k.units == 0 && compareFraction(k.fraction, "99") >= 0)
        return k;  // [0.99, 1)
    if (k.units == 1 && compareFraction(k.fraction, "49") >= 0 &&
        compareFraction(k.fraction, "51") <= 0) {  // [1.49, 1.51]
        k.yearAndHalf = true;
        return k;
    }
    return std::nullopt;
}

// days * k rounded to the nearest whole number, an exact half to the even one. The fraction is
// multiplied digit by digit from its end, as on paper, keeping only what the rounding needs:
// the first digit after the point of the product and whether any later digit is not zero.
std::int64_t countedDays(std::int32_t days, const Coefficient& k) {
    std::int64_t carry = 0;
    int firstDigit = 0;
    bool restNonZero = false;
    for (std::size_t i = k.fraction.size(); i-- > 0;) {
        const std::int64_t t = std::int64_t{k.fraction[i] - '0'} * days + carry;
        const int digit = static_cast<int>(t % 10);
        carry = t / 10;  // [0, days)
        if (i == 0) {
            firstDigit = digit;
        } else if (digit != 0) {
            restNonZero = true;
        }
    }
    std::int64_t whole = std::int64_t{k.units} * days + carry;
    if (firstDigit > 5 || (firstDigit == 5 && (restNonZero || whole % 2 != 0)))
        ++whole;
    return k.negative ? -whole : whole;
}

// ---------------------------------------------------------------------------------------------
// One protocol line.

const CharSet& fieldDelimiters() {
    static const CharSet delimiters(" :>|");
    return delimiters;
}

// The long form as the period line carries it, dd.mm.yyyy. Years below 1000 get their leading
// zeros so that the text is read back as the same date by the next run; a year above 9999 has
// no such text and the line cannot be kept.
std::optional<std::string> lineDateText(CalDate date) {
    std::string text = FormatDate(date).text;
    if (date.Year < 1000)
        text.insert(6, 4 - std::to_string(date.Year).size(), '0');
    if (ParseDate(text) != date)
        return std::nullopt;
    return text;
}

struct PeriodInput {
    std::int32_t number = 0;
    CalDate start;
    CalDate end;
    std::string startText;
    std::string endText;
    std::string coefficientText;  // as the clerk wrote it
    double k = 0;
    Coefficient coefficient;
};

std::optional<PeriodInput> readPeriodInput(const std::vector<std::string_view>& fields) {
    PeriodInput p;
    const std::optional<std::int32_t> number = ReadInt32(fields[0]);
    if (!number)
        return std::nullopt;
    p.number = *number;
    if (fields.size() < 2)
        return std::nullopt;
    const std::optional<CalDate> start = ParseDate(fields[1]);
    if (!start)
        return std::nullopt;
    if (fields.size() < 3)
        return std::nullopt;
    const std::optional<CalDate> end = ParseDate(fields[2]);
    if (!end)
        return std::nullopt;
    if (fields.size() < 4)
        return std::nullopt;
    const std::optional<double> k = ReadReal(fields[3]);
    if (!k)
        return std::nullopt;
    const std::optional<Coefficient> coefficient = readCoefficient(fields[3]);
    if (!coefficient)
        return std::nullopt;
    if (DateKey(*end) < DateKey(*start))
        return std::nullopt;

    std::optional<std::string> startText = lineDateText(*start);
    std::optional<std::string> endText = lineDateText(*end);
    if (!startText || !endText)
        return std::nullopt;

    p.start = *start;
    p.end = *end;
    p.startText = std::move(*startText);
    p.endText = std::move(*endText);
    p.coefficientText = std::string(fields[3]);
    p.k = *k;
    p.coefficient = *coefficient;
    return p;
}

std::string plainSpanText(YmdSpan s) {
    return std::to_string(s.years) + '/' + std::to_string(s.months) + '/' + std::to_string(s.days);
}

std::string calculatedLine(const PeriodInput& p, std::int32_t dayCount, YmdSpan plain,
                           YmdSpan bonus, YmdSpan period, std::int32_t daysGivenUp) {
    std::string coefficient = p.coefficientText;
    Pad(coefficient, ' ', 6, false);
    std::string line = " ";
    line += IntToPadded(p.number, 4, ' ');
    line += "  ";
    line += p.startText;
    line += "  ";
    line += p.endText;
    line += ' ';
    line += coefficient;
    line += InputEndMarker;
    line += ' ';
    line += IntToPadded(dayCount, 6, ' ');
    line += "  ";
    line += SpanText(period);
    // The bonus exists exactly for the one-and-a-half band, so the band decides the explanation.
    if (p.coefficient.yearAndHalf) {
        line += " :=(";
        line += plainSpanText(plain);
        line += " + ";
        line += plainSpanText(bonus);
        line += ')';
    }
    if (daysGivenUp > 0) {
        line += " :-(без "_cp;
        line += std::to_string(daysGivenUp);
        line += " дн. пересечения)"_cp;
    }
    return line;
}

// The mend of a wrong line: the whole tail after the first marker goes, however long.
// False for a line without the input's end marker, which stays as it is.
bool markWrong(std::string& line) {
    const std::size_t marker = line.find(InputEndMarker);
    if (marker == std::string::npos)
        return false;
    line.erase(marker + InputEndMarker.size());
    line += "  Error";
    return true;
}

struct RunningTotals {
    std::int32_t days = 0;
    YmdSpan span;
    std::int64_t wrongLines = 0;  // period lines marked "Error"
};

// Day numbers from 01.01.1583, the first day that has one.
constexpr CalDate kFirstCountedDay{1, 1, MinYear};

std::optional<DayRun> dayRunOf(const PeriodInput& p) {
    if (p.start.Year < MinYear)  // the dates are valid and in order: only the year can fail
        return std::nullopt;
    const std::int32_t origin = DayNumber(kFirstCountedDay);
    return DayRun{DayNumber(p.start) - origin, DayNumber(p.end) - origin};
}

CalDate dateOfDayNumber(std::int32_t dayNumber) {
    return *AddDays(kFirstCountedDay, dayNumber);  // every run lies within 1583..9999
}

YmdSpan spanOf(CalDate start, CalDate end, SpanMethod method) {
    switch (method) {
        case SpanMethod::Calendar:
            return CalendarSpanBetween(start, end);
        case SpanMethod::Insurance:
            return InsuranceSpanBetween(start, end);
        case SpanMethod::ThirtyDays:
            break;
    }
    return SpanBetween(start, end);
}

// A valid adding period from 1583 on: what the notes and the merge compare.
struct AddingPeriod {
    std::size_t line = 0;  // its index in the protocol
    std::int32_t number = 0;
    DayRun days;
};

std::optional<AddingPeriod> addingPeriod(const PeriodInput& p, std::size_t line) {
    if (p.coefficient.negative)
        return std::nullopt;
    const std::optional<DayRun> days = dayRunOf(p);
    if (!days)
        return std::nullopt;
    return AddingPeriod{line, p.number, *days};
}

// The fields of a line; none for a line the totals leave alone.
std::vector<std::string_view> lineFields(std::string_view line) {
    const std::string_view trimmed = TrimmedBlanks(line);
    if (trimmed.empty())
        return {};
    return SplitFields(fieldDelimiters(), trimmed, 4);
}

// The days a period keeps when overlapping days count once: their count and the sum of the
// spans of their runs, in the order of the days. A million periods are held at once, so the sum
// is packed: runs lie within 1583..9999 and sums carry above 12 months and 30 days, so no field
// comes near its width.
class OwnDays {
public:
    std::int32_t days = 0;

    YmdSpan span() const {
        return {static_cast<std::int32_t>(m_years), static_cast<std::int32_t>(m_months),
                static_cast<std::int32_t>(m_days)};
    }
    void setSpan(YmdSpan span) {
        // A span's fields are never negative and fit their bits (years < 2^20, months < 12,
        // days < 31); the masks say so to the compiler.
        m_years = static_cast<std::uint32_t>(span.years) & 0xFFFFFu;
        m_months = static_cast<std::uint32_t>(span.months) & 0x1Fu;
        m_days = static_cast<std::uint32_t>(span.days) & 0x3Fu;
    }

private:
    std::uint32_t m_years : 20 = 0;
    std::uint32_t m_months : 5 = 0;
    std::uint32_t m_days : 6 = 0;
};
static_assert(sizeof(OwnDays) == 8);

// How one line counts: its own days when overlapping days count once, else all of it.
struct LineWork {
    SpanMethod method = SpanMethod::ThirtyDays;
    const OwnDays* ownDays = nullptr;
};

// The period a line holds, or nullopt for a line the totals leave alone or mark wrong (then
// `wrong` is set).
std::optional<PeriodInput> periodOfLine(std::string_view line, bool& wrong) {
    wrong = false;
    const std::vector<std::string_view> fields = lineFields(line);
    if (fields.empty())
        return std::nullopt;
    std::optional<PeriodInput> input = readPeriodInput(fields);
    wrong = !input && line.find(InputEndMarker) != std::string_view::npos;
    return input;
}

// Rewrites the line of a period; returns the period when it is a valid adding period from 1583
// on whose figures fit the totals.
std::optional<AddingPeriod> treatPeriod(std::string& line, const PeriodInput& input,
                                        std::size_t index, const LineWork& work,
                                        RunningTotals& totals) {
    // DaysBetween refuses years before 1583: such a period counts no days but keeps its span.
    // Its count is below 2^25 and |k| below 1.52, so the product always fits 32 bits.
    std::int64_t dayCount = 0;
    std::int32_t daysGivenUp = 0;
    YmdSpan plain;
    if (work.ownDays) {
        dayCount = countedDays(work.ownDays->days, input.coefficient);
        daysGivenUp = *DaysBetween(input.start, input.end) + 1 - work.ownDays->days;
        plain = work.ownDays->span();
    } else {
        if (const std::optional<std::int32_t> between = DaysBetween(input.start, input.end)) {
            dayCount = countedDays(*between + 1, input.coefficient);
        }
        plain = spanOf(input.start, input.end, work.method);
    }
    // The insurance record carries every 30 days into a month, in a line and in the total.
    const bool carried = work.method == SpanMethod::Insurance;
    if (carried)
        plain = CarriedSpan(plain);
    const YmdSpan bonus = HalfBonus(plain, input.k);
    const YmdSpan period = carried ? CarriedSpan(AddSpans(plain, bonus)) : AddSpans(plain, bonus);

    const std::int64_t days = std::int64_t{totals.days} + dayCount;
    std::optional<YmdSpan> span = input.coefficient.negative
                                      ? CheckedSubtractSpan(totals.span, period)
                                      : CheckedAddSpans(totals.span, period);
    if (span && carried)
        span = CarriedSpan(*span);
    if (!fitsInt32(days) || !span) {
        totals.wrongLines += markWrong(line) ? 1 : 0;
        return std::nullopt;
    }
    totals.days = static_cast<std::int32_t>(days);
    totals.span = *span;
    line = calculatedLine(input, static_cast<std::int32_t>(dayCount), plain, bonus, period,
                          daysGivenUp);
    return addingPeriod(input, index);
}

int compareCoefficients(const Coefficient& a, const Coefficient& b) {
    if (a.units != b.units)
        return a.units < b.units ? -1 : 1;
    return compareFraction(a.fraction, b.fraction);
}

struct CoefficientLess {
    bool operator()(const Coefficient& a, const Coefficient& b) const {
        return compareCoefficients(a, b) < 0;
    }
};

// What the merge of overlaps needs of every adding period before the first line is rewritten:
// its days and its coefficient, as the number of a distinct coefficient value (a protocol holds
// a handful of them, however long).
struct PeriodSurvey {
    std::vector<DayRun> days;
    std::vector<int> coefficients;  // the numbers of their values, then their ranks
    std::map<Coefficient, int, CoefficientLess> distinct;

    void add(DayRun run, const Coefficient& coefficient) {
        if (days.size() == MaxSweptPeriods)
            return;  // beyond it a period counts all its days
        const auto [at, added] =
            distinct.try_emplace(coefficient, static_cast<int>(distinct.size()));
        days.push_back(run);
        coefficients.push_back(at->second);
    }

    // The days each period keeps, in the order of the periods; the survey is used up.
    std::vector<OwnDays> ownDays(SpanMethod method) {
        // Ranks, in place of the numbers: the place of each coefficient among the distinct
        // ones, smallest first.
        std::vector<int> rankOf(distinct.size());
        int rank = 0;
        for (const auto& [coefficient, number] : distinct)
            rankOf[static_cast<std::size_t>(number)] = rank++;
        distinct.clear();
        for (int& number : coefficients)
            number = rankOf[static_cast<std::size_t>(number)];
        std::vector<OwnDays> own(days.size());
        CountDaysOnce(days, coefficients, [&](std::size_t period, DayRun run) {
            own[period].days += run.length();
            own[period].setSpan(
                AddSpans(own[period].span(),
                         spanOf(dateOfDayNumber(run.first), dateOfDayNumber(run.last), method)));
        });
        std::vector<int>().swap(coefficients);
        std::vector<DayRun>().swap(days);
        return own;
    }
};

// The valid adding periods from 1583 on in the order of their lines: what the notes compare.
struct NotedPeriods {
    std::vector<DayRun> days;
    std::vector<std::int32_t> numbers;

    void add(const AddingPeriod& period) {
        if (days.size() == MaxSweptPeriods)
            return;  // beyond it a period is not compared
        days.push_back(period.days);
        numbers.push_back(period.number);
    }
};

std::string overlapNote(std::int32_t earlier, std::int32_t later, DayRun days) {
    std::string note(std::string_view("<---- Пересечение периодов "_cp));
    note += std::to_string(earlier);
    note += " и "_cp;
    note += std::to_string(later);
    note += ": ";
    note += FormatDate(dateOfDayNumber(days.first)).text;
    note += "–"_cp;
    note += FormatDate(dateOfDayNumber(days.last)).text;
    note += ", ";
    note += std::to_string(days.length());
    note += " дн."_cp;
    return note;
}

void appendOverlapNotes(const NotedPeriods& periods, Lines& protocol) {
    const OverlapList overlaps = FindOverlaps(periods.days, MaxOverlapNotes);
    for (const PeriodOverlap& pair : overlaps.pairs) {
        protocol.push_back(
            overlapNote(periods.numbers[pair.earlier], periods.numbers[pair.later], pair.days));
    }
    if (overlaps.total > static_cast<std::int64_t>(overlaps.pairs.size())) {
        std::string line(std::string_view("<---- Показаны "_cp));
        line += std::to_string(overlaps.pairs.size());
        line += " пересечений из "_cp;
        line += std::to_string(overlaps.total);
        protocol.push_back(std::move(line));
    }
}

ServiceTotals totalsOf(const RunningTotals& totals) {
    ServiceTotals result;
    result.totalDays = totals.days;
    result.totalSpan = totals.span;
    result.daysText = std::to_string(totals.days);
    result.ymdText = SpanText(totals.span);
    return result;
}

std::string resultLine(const RunningTotals& totals) {
    std::string line(26, ' ');
    line += "РЕЗУЛЬТАТ :> "_cp;
    line += IntToPadded(totals.days, 6, ' ');
    line += "  ";
    line += SpanText(totals.span);
    return line;
}

}  // namespace

YmdSpan SpanBetween(CalDate start, CalDate end) {
    const std::int32_t d1 = start.Day, m1 = start.Month, y1 = start.Year;
    std::int32_t d2 = end.Day, m2 = end.Month, y2 = end.Year;
    if (d2 < d1) {
        d2 += 30;
        m2 -= 1;
    }
    YmdSpan s;
    s.days = d2 - d1;
    if (m2 < m1) {
        m2 += 12;
        y2 -= 1;
    }
    s.months = m2 - m1;
    s.years = y2 - y1;
    s.days += 1;  // the end day counts
    if (s.days > 30) {
        s.days -= 30;
        s.months += 1;
    }
    if (s.months >= 12) {  // twelve months make a year here, unlike in the sums
        s.months -= 12;
        s.years += 1;
    }
    return s;
}

YmdSpan CalendarSpanBetween(CalDate start, CalDate end) {
    const std::optional<WholeMonthCount> count = CountWholeMonths(start, end);
    if (!count)  // not two valid dates in order: nothing the totals would pass here
        return SpanBetween(start, end);
    return {static_cast<std::int32_t>(count->months / 12),
            static_cast<std::int32_t>(count->months % 12), count->days};
}

YmdSpan HalfBonus(YmdSpan plain, double k) {
    if (!(std::fabs(k) > 1.01))
        return {};
    YmdSpan bonus;
    bonus.years = plain.years / 2;
    bonus.months = plain.months / 2 + (plain.years % 2 != 0 ? 6 : 0);
    // Half the days rounded up: truncation already rounds a negative half up.
    bonus.days = plain.days / 2 + (plain.days % 2 == 1 ? 1 : 0) + (plain.months % 2 != 0 ? 15 : 0);
    return bonus;
}

YmdSpan AddSpans(YmdSpan a, YmdSpan b) {
    return wrappedNarrow(addWide(widened(a), widened(b)));
}

YmdSpan SubtractSpan(YmdSpan a, YmdSpan b) {
    return wrappedNarrow(subtractWide(widened(a), widened(b)));
}

std::optional<YmdSpan> CheckedAddSpans(YmdSpan a, YmdSpan b) {
    return checkedNarrow(addWide(widened(a), widened(b)));
}

std::optional<YmdSpan> CheckedSubtractSpan(YmdSpan a, YmdSpan b) {
    return checkedNarrow(subtractWide(widened(a), widened(b)));
}

bool IsEarlierResultLine(std::string_view line) {
    std::string upper(line);
    UpperString(upper);
    return upper.find("РЕЗУЛЬТАТ"_cp) != std::string::npos ||
           upper.find("<----") != std::string::npos;
}

std::string SpanText(YmdSpan span) {
    return IntToPadded(span.years, 4, ' ') + '/' + IntToPadded(span.months, 2, ' ') + '/' +
           IntToPadded(span.days, 2, ' ');
}

ServiceTotals CalculateServiceTotals(Lines& protocol, const ServiceOptions& options) {
    ServiceTotalsStream stream(options);
    if (options.mergeOverlaps) {
        for (const std::string& line : protocol)
            stream.Survey(line);
    }
    std::size_t kept = 0;
    for (std::string& line : protocol) {
        if (stream.Line(line) != ServiceTotalsStream::LineFate::Dropped)
            protocol[kept++].swap(line);
    }
    protocol.resize(kept);
    for (std::string& line : stream.Finish())
        protocol.push_back(std::move(line));
    return stream.Totals();
}

struct ServiceTotalsStream::State {
    ServiceOptions options;
    bool any = false;
    std::size_t kept = 0;
    RunningTotals totals;
    NotedPeriods periods;
    PeriodSurvey survey;
    bool surveyDone = false;
    std::vector<OwnDays> ownDays;  // by the adding period's place among the surveyed ones
    std::size_t nextOwn = 0;
};

ServiceTotalsStream::ServiceTotalsStream(const ServiceOptions& options)
    : m_state(std::make_unique<State>()) {
    m_state->options = options;
}

ServiceTotalsStream::~ServiceTotalsStream() = default;

void ServiceTotalsStream::Survey(std::string_view line) {
    if (!m_state->options.mergeOverlaps || m_state->surveyDone || IsEarlierResultLine(line))
        return;
    bool wrong = false;
    if (const std::optional<PeriodInput> input = periodOfLine(line, wrong)) {
        if (const std::optional<AddingPeriod> period = addingPeriod(*input, 0))
            m_state->survey.add(period->days, input->coefficient);
    }
}

ServiceTotalsStream::LineFate ServiceTotalsStream::Line(std::string& line) {
    State& state = *m_state;
    state.any = true;
    if (IsEarlierResultLine(line))
        return LineFate::Dropped;
    if (state.options.mergeOverlaps && !state.surveyDone) {
        state.ownDays = state.survey.ownDays(state.options.method);
        state.surveyDone = true;
        // The periods noted are those surveyed, less the few whose figures overflow: room for
        // all of them at once spares the slack of a growing vector.
        state.periods.days.reserve(state.ownDays.size());
        state.periods.numbers.reserve(state.ownDays.size());
    }
    const std::size_t index = state.kept++;
    bool wrong = false;
    const std::optional<PeriodInput> input = periodOfLine(line, wrong);
    if (!input) {
        if (wrong && markWrong(line)) {
            ++state.totals.wrongLines;
            return LineFate::Wrong;
        }
        return LineFate::Kept;
    }
    LineWork work{state.options.method, nullptr};
    if (state.options.mergeOverlaps && addingPeriod(*input, index) &&
        state.nextOwn < state.ownDays.size())
        work.ownDays = &state.ownDays[state.nextOwn++];
    const std::int64_t wrongBefore = state.totals.wrongLines;
    if (const std::optional<AddingPeriod> period =
            treatPeriod(line, *input, index, work, state.totals))
        state.periods.add(*period);
    return state.totals.wrongLines != wrongBefore ? LineFate::Wrong : LineFate::Kept;
}

Lines ServiceTotalsStream::Finish() {
    Lines tail;
    if (!m_state->any)
        return tail;
    // What the periods took is given back before the notes are worked out and afterwards, so
    // that whatever the caller does next (such as a PDF) does not come on top of it.
    std::vector<OwnDays>().swap(m_state->ownDays);
    const NotedPeriods periods = std::move(m_state->periods);
    m_state->periods = NotedPeriods();
    tail.emplace_back(SeparatorLine);
    tail.push_back(resultLine(m_state->totals));
    const YmdSpan total = m_state->totals.span;
    std::string note = m_state->options.method == SpanMethod::Insurance ? SickPayRateNote(total)
                                                                        : CarriedTotalNote(total);
    if (!note.empty())
        tail.push_back(std::move(note));
    appendOverlapNotes(periods, tail);
    return tail;
}

ServiceTotals ServiceTotalsStream::Totals() const {
    return totalsOf(m_state->totals);
}

}  // namespace trimelan
