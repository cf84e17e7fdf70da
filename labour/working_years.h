// Working years by article 121 of the Labour Code, the leave balance, and the compensation of
// unused leave on dismissal (art. 127; п. 28 and 35 of the leave rules still in force).
//
// A working year runs from the day of hiring for 12 whole months (toolkit/month_steps.h), and
// each following one from the day after the one before. Days that do not count move its end on
// by as many days: every day of an excluded period (child-care leave, truancy, suspension
// without pay) and every day of leave without pay beyond the first 14 of that working year. So a
// year with 20 days of unpaid leave ends 6 days later, one with a child-care leave by all of it.
//
// A complete working year earns the annual days. The year that the last day cuts short earns
// by its counted months: the whole months from its first day to the day its counted days reach,
// a rest of 15 days or more as one more month and a shorter rest dropped (п. 35), times the
// annual days / 12. On dismissal a first working year of at least 11 counted months earns the
// full annual days (п. 28, as Rostrud reads it), and so does one of 5,5 months or more for
// those dismissed for the reasons п. 28 lists (liquidation, staff reduction, call-up and the
// like).
//
// Days are kept exactly, in twelfths of a day; what is shown is rounded up to hundredths, in
// the worker's favour.
#pragma once

#include "labour/absences.h"
#include "toolkit/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trimelan {

struct ServiceBreaks {
    std::vector<DatePeriod> unpaid;    // leave without pay: what is beyond 14 days a year
    std::vector<DatePeriod> excluded;  // periods that do not count at all
};

struct WorkingYear {
    CalDate first;
    // The last day after the shift; for the year cut short, the day it would end on without
    // further breaks.
    CalDate last;
    std::int32_t unpaidDays = 0;    // days of leave without pay inside the year (up to the end)
    std::int32_t unpaidShift = 0;   // those of them beyond the first 14
    std::int32_t excludedDays = 0;  // days of excluded periods inside it
    bool complete = true;
    // For the year cut short: the whole months and the rest counted up to the end, and the
    // months that count (the rest of 15 days or more as one more).
    std::int64_t wholeMonths = 12;
    std::int32_t restDays = 0;
    std::int64_t months = 12;

    std::int32_t shift() const { return unpaidShift + excludedDays; }
};

struct WorkingYearsRequest {
    CalDate hired;
    CalDate until;  // the last day counted: the dismissal, or the day of the balance
    std::int32_t annualDays = 28;
    ServiceBreaks breaks;
    std::int64_t usedDays = 0;
};

// The working years from `hired` through `until`, or a message (code page 1251) naming what is
// wrong: `until` before `hired`, annual days outside 1..366, used days below 0, a break that
// ends before it starts or lies outside hired..until, or two breaks that share a day.
struct WorkingYearsOutcome {
    std::vector<WorkingYear> years;
    std::string error;  // empty on success
};
WorkingYearsOutcome FindWorkingYears(const WorkingYearsRequest& request);

struct LeaveBalance {
    std::vector<WorkingYear> years;
    std::vector<std::int64_t> earnedTwelfths;  // per year, in twelfths of a day
    std::int64_t totalTwelfths = 0;
    std::int64_t leftTwelfths = 0;  // earned less used; negative when more was used
};

struct LeaveBalanceOutcome {
    std::optional<LeaveBalance> balance;
    std::string error;
};
LeaveBalanceOutcome FindLeaveBalance(const WorkingYearsRequest& request);

enum class DismissalReason {
    General,
    Reduction,  // the reasons of п. 28: liquidation, staff reduction, call-up and the like
};

enum class CompensationRule {
    WholeYear,     // a complete working year
    WholeMonths,   // no days beyond the whole months
    RestCounted,   // a rest of 15 days or more counts as a month (п. 35)
    RestDropped,   // a shorter rest is dropped (п. 35)
    ElevenMonths,  // a first year of at least 11 counted months: the full days (п. 28)
    FiveAndAHalf,  // 5,5 months or more of a first year, dismissed for a reason of п. 28
};

struct YearCompensation {
    WorkingYear year;
    CompensationRule rule = CompensationRule::WholeYear;
    std::int64_t twelfths = 0;  // the days it earns, in twelfths of a day
};

struct Compensation {
    std::vector<YearCompensation> years;
    std::int64_t earnedTwelfths = 0;
    std::int64_t dueTwelfths = 0;        // earned less used, not below 0
    std::int64_t overdrawnTwelfths = 0;  // used beyond what was earned
};

struct CompensationOutcome {
    std::optional<Compensation> compensation;
    std::string error;
};
CompensationOutcome FindCompensation(const WorkingYearsRequest& request, DismissalReason reason);

// Twelfths of a day rounded up to hundredths (towards more days, also below zero).
std::int64_t HundredthsUp(std::int64_t twelfths);
// Twelfths of a day rounded up to whole days.
std::int64_t WholeDaysUp(std::int64_t twelfths);
// Hundredths with their sign: "-2,33", "11,67".
std::string SignedHundredthsText(std::int64_t hundredths);

}  // namespace trimelan
