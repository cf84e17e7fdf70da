/*
 * Writes the leave balance, the compensation and the average pay days as text for the clerk, and
 * reads back a list of periods typed one to a line. Amounts of leave arrive as twelfths of a day
 * and are rounded only when they are put into text. Both leave reports describe their years
 * through yearLine; the compensation brings a rule with each year, while the balance has its rule
 * worked out by balanceRule. ReadDatePeriodList stands apart from the reports and gives up at the
 * first line that does not read.
 */
#include "labour/leave_reports.h"

#include "labour/labour_input.h"
#include "labour/leave.h"
#include "toolkit/cp1251.h"
#include "toolkit/str.h"

namespace trimelan {

namespace {

// The twelfths stay exact up to this point. Each amount is rounded by itself, so the years as
// shown need not add up exactly to the total as shown.
std::string daysText(std::int64_t twelfths) {
    std::string text = SignedHundredthsText(HundredthsUp(twelfths));
    text += " дн."_cp;
    return text;
}

// Gives the shift of a working year with its reasons in brackets. The unpaid days are printed next
// to the part of them that shifts the year, so 20 days with a shift of 6 show both numbers. When
// there are neither unpaid nor excluded days, the brackets are left out.
std::string shiftText(const WorkingYear& year) {
    std::string text("сдвиг "_cp);
    text += std::to_string(year.shift());
    text += " дн."_cp;
    std::string why;
    if (year.unpaidDays > 0) {
        why += "без сохранения зарплаты "_cp;
        why += std::to_string(year.unpaidDays);
        why += " дн., сверх 14: "_cp;
        why += std::to_string(year.unpaidShift);
        why += " дн."_cp;
    }
    if (year.excludedDays > 0) {
        if (!why.empty())
            why += "; ";
        why += "не входит в стаж "_cp;
        why += std::to_string(year.excludedDays);
        why += " дн."_cp;
    }
    if (!why.empty())
        text += " (" + why + ")";
    return text;
}

std::string_view ruleText(CompensationRule rule) {
    switch (rule) {
        case CompensationRule::WholeYear:
            return "полный год"_cp;
        case CompensationRule::WholeMonths:
            return "целые месяцы"_cp;
        case CompensationRule::RestCounted:
            return "остаток не меньше половины месяца считается месяцем (п. 35)"_cp;
        case CompensationRule::RestDropped:
            return "остаток меньше половины месяца отброшен (п. 35)"_cp;
        case CompensationRule::ElevenMonths:
            return "не меньше 11 мес. в первом рабочем году - полные дни (п. 28)"_cp;
        case CompensationRule::FiveAndAHalf:
            return "от 5,5 мес. при увольнении по причине из п. 28 - полные дни"_cp;
    }
    // Reached by a value that none of the cases names. With no default label, a compiler can warn
    // about an enumerator that has no text here.
    return {};
}

// Writes one year of either report. The date `until` and the months and days counted up to it
// appear only for an unfinished year, as a complete one earns by the whole year.
std::string yearLine(std::size_t number, const WorkingYear& year, CalDate until,
                     CompensationRule rule, std::int64_t twelfths) {
    std::string line("Рабочий год "_cp);
    line += std::to_string(number);
    line += ": ";
    line += FormatDate(year.first).text;
    line += "–"_cp;
    line += FormatDate(year.last).text;
    if (!year.complete)
        line += " (не завершён)"_cp;
    line += ", " + shiftText(year) + "; ";
    if (!year.complete) {
        line += "по "_cp;
        line += FormatDate(until).text;
        line += " засчитано "_cp;
        line += std::to_string(year.wholeMonths);
        line += " мес. "_cp;
        line += std::to_string(year.restDays);
        line += " дн.: "_cp;
    }
    line += ruleText(rule);
    // These two rules give the full days whatever the count of months, so a figure in months after
    // them would not explain the amount.
    if (!year.complete && rule != CompensationRule::ElevenMonths &&
        rule != CompensationRule::FiveAndAHalf) {
        line += " = ";
        line += std::to_string(year.months);
        line += " мес."_cp;
    }
    line += "; " + daysText(twelfths) + "\n";
    return line;
}

// The rule by which a year of the balance earns: the whole year or its counted months.
CompensationRule balanceRule(const WorkingYear& year) {
    if (year.complete)
        return CompensationRule::WholeYear;
    // An empty rest must be tested before the 15-day limit, or exact months would be reported as a
    // rest dropped. With 5 months, a rest of 0 gives WholeMonths, 14 gives RestDropped and 15
    // gives RestCounted.
    if (year.restDays == 0)
        return CompensationRule::WholeMonths;
    return year.restDays >= 15 ? CompensationRule::RestCounted : CompensationRule::RestDropped;
}

std::string totalLine(std::string_view caption, const std::string& value) {
    std::string line(caption);
    line += ": ";
    line += value;
    line += '\n';
    return line;
}

std::string usedLine(std::int64_t used) {
    return totalLine("Использовано"_cp, std::to_string(used) + std::string(" дн."_cp));
}

std::string periodText(const DatePeriod& p) {
    std::string text = FormatDate(p.first).text;
    text += "–"_cp;
    text += FormatDate(p.last).text;
    return text;
}

// Right-aligned in `width` characters (code page 1251: a byte is a character).
std::string column(std::string_view text, std::size_t width) {
    // The comparison guards an unsigned subtraction, which would wrap to a huge count for a text
    // longer than the width. Such a text is kept whole and pushes the line out.
    std::string padded(text.size() < width ? width - text.size() : 0, ' ');
    padded += text;
    return padded;
}

}  // namespace

std::string LeaveBalanceReport(const WorkingYearsRequest& request, const LeaveBalance& balance) {
    std::string text;
    for (std::size_t i = 0; i < balance.years.size(); ++i) {
        // The earned amounts are matched to the years by index, so earnedTwelfths must hold an
        // entry for each year.
        text += yearLine(i + 1, balance.years[i], request.until, balanceRule(balance.years[i]),
                         balance.earnedTwelfths[i]);
    }
    text += totalLine("Заработано"_cp, daysText(balance.totalTwelfths));
    text += usedLine(request.usedDays);
    text += totalLine("Остаток"_cp, daysText(balance.leftTwelfths));
    return text;
}

std::string CompensationReport(const WorkingYearsRequest& request,
                               const Compensation& compensation) {
    std::string text;
    for (std::size_t i = 0; i < compensation.years.size(); ++i) {
        const YearCompensation& year = compensation.years[i];
        text += yearLine(i + 1, year.year, request.until, year.rule, year.twelfths);
    }
    text += totalLine("Заработано"_cp, daysText(compensation.earnedTwelfths));
    text += usedLine(request.usedDays);
    std::string due = daysText(compensation.dueTwelfths);
    if (compensation.overdrawnTwelfths > 0) {
        // What was used beyond the earned days, rounded the worker's way: down.
        due += "; использовано сверх заработанного "_cp;
        // The two negations turn rounding up into rounding down: 5 twelfths show as 0,41, not
        // 0,42.
        due += SignedHundredthsText(-HundredthsUp(-compensation.overdrawnTwelfths));
        due += " дн."_cp;
    } else if (compensation.dueTwelfths % 12 != 0) {
        // The whole-day figure is added only when the due amount has a fraction: 140 twelfths are
        // 11 days and 8 twelfths, so 12 is shown, while 144 are exactly 12 and need no second
        // figure.
        due += ", с округлением в пользу работника "_cp;
        due += std::to_string(WholeDaysUp(compensation.dueTwelfths));
        due += " дн."_cp;
    }
    text += totalLine("Компенсация"_cp, due);
    return text;
}

std::string AveragePayDaysReport(const AveragePayDays& days) {
    std::string text;
    for (const DatePeriod& p : days.fullyExcluded) {
        text += "Период "_cp;
        text += periodText(p);
        text += ": исключены все дни, берутся 12 месяцев до него (п. 6 Положения)\n"_cp;
    }
    text += totalLine("Расчётный период"_cp, periodText(days.period));
    // This caption is 7 characters wide, the same as a month written "03.2025", which keeps the
    // headings over their columns.
    text += "Месяц  "_cp;
    text += column("Дней"_cp, 6);
    text += column("Исключено"_cp, 11);
    text += column("Дней для среднего"_cp, 19);
    text += '\n';
    for (const AveragePayMonth& m : days.months) {
        text += IntToPadded(m.month, 2, '0') + "." + std::to_string(m.year);
        text += column(std::to_string(m.calendarDays), 6);
        text += column(std::to_string(m.excludedDays), 11);
        text += column(HundredthsText(m.hundredths), 19);
        text += '\n';
    }
    text += "Итого  "_cp;
    // The width 36 is the sum of the three columns, 6 + 11 + 19, so the total ends under the last
    // of them. It comes from the exact sum and may differ from the shown months added up.
    text += column(HundredthsText(days.totalHundredths), 36);
    text += '\n';
    return text;
}

// Reads one period from each line that is not blank. A blank text gives an empty list with no
// message, so a caller tells failure by the message, not by the empty list. The order of the two
// dates and overlaps between periods are not checked here.
DatePeriodList ReadDatePeriodList(std::string_view text) {
    DatePeriodList list;
    static const CharSet separators(" \t,-\x96");  // 0x96 is "–" in code page 1251
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further line break the end becomes the text's size; start then passes it and
        // the loop ends after the last line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = TrimmedBlanks(text.substr(start, end - start));
        // Lines may end in a carriage return before the line break. The second trim takes off
        // blanks that stood in front of it.
        if (line.ends_with('\r'))
            line = TrimmedBlanks(line.substr(0, line.size() - 1));
        start = end + 1;
        if (line.empty())
            continue;
        // The limit is one more than the two fields needed, so that a line with extra fields is
        // not taken for a period.
        const std::vector<std::string_view> fields = SplitFields(separators, line, 3);
        if (fields.size() != 2) {
            list.message = "Бестолочь! Это=\""_cp;
            list.message += line;
            list.message += "\" НЕ период ДД.ММ.ГГГГ-ДД.ММ.ГГГГ !"_cp;
            // The periods read so far are dropped, so a failed list never comes back half filled.
            list.periods.clear();
            return list;
        }
        DatePeriod period;
        for (std::size_t i = 0; i < 2; ++i) {
            const DateReading reading = ReadLabourDate(fields[i]);
            if (!reading.date) {
                list.message = reading.message;
                list.periods.clear();
                return list;
            }
            (i == 0 ? period.first : period.last) = *reading.date;
        }
        list.periods.push_back(period);
    }
    return list;
}

}  // namespace trimelan
