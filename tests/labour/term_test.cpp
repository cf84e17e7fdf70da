/*
 * Checks the end of a term counted from or before a date, in calendar or working days. Successful
 * cases run against ReferenceCalendar and compare the last day and the day it was moved from.
 * Refusals run against a calendar that fails the test when called, which proves the request was
 * rejected before any day was counted. A third calendar reports failures of its own, to show how
 * they reach the caller.
 */
#include "labour/term.h"

#include "labour_cases.h"
#include "production_calendar.h"

#include <gtest/gtest.h>

#include <limits>

using namespace trimelan;
using namespace trimelan::testing;

TEST(Term, CasesOverTheProductionCalendar) {
    ReferenceCalendar calendar;
    for (const TermCase& c : TermCases()) {
        SCOPED_TRACE(c.why);
        const TermOutcome outcome = FindTermEnd(c.request, calendar);
        ASSERT_TRUE(outcome.end) << outcome.error.message;
        EXPECT_EQ(outcome.end->last, c.last);
        // An empty movedFrom is checked too, so an unexpected move fails the case even if the last
        // day happens to match.
        EXPECT_EQ(outcome.end->movedFrom, c.movedFrom);
    }
}

// A calendar that must not be asked: the failures come before any walk.
class UnusedCalendar final : public WorkCalendar {
public:
    WalkResult CountedDay(DaySkips, CalDate, std::int32_t) override { return asked(); }
    WalkResult CountedDayBefore(DaySkips, CalDate, std::int32_t) override { return asked(); }
    RangeCounts CountSpan(CalDate, CalDate) override {
        // The result is dropped because this method returns another type; the call is made only to
        // record the failure.
        asked();
        return {};
    }

private:
    static WalkResult asked() {
        // ADD_FAILURE marks the test as failed without stopping it, so the code under test still
        // gets a default result and the remaining cases run.
        ADD_FAILURE() << "the calendar was asked";
        return {};
    }
};

// A calendar whose walks fail: no day in range, or a year file that cannot be read.
class FailingCalendar final : public WorkCalendar {
public:
    // Empty means the walk found no day in range; a value means a year file could not be read.
    explicit FailingCalendar(std::optional<FileError> error) : m_error(std::move(error)) {}
    WalkResult CountedDay(DaySkips, CalDate, std::int32_t) override { return {false, {}, m_error}; }
    WalkResult CountedDayBefore(DaySkips, CalDate, std::int32_t) override {
        return {false, {}, m_error};
    }
    RangeCounts CountSpan(CalDate, CalDate) override { return {{}, m_error}; }

private:
    std::optional<FileError> m_error;
};

TEST(Term, Failures) {
    using enum TermUnit;
    struct Case {
        const char* why;
        TermRequest request;
        std::string_view message;
    };
    // Built by hand, because the combination of working days with weeks is the very thing to be
    // refused.
    TermRequest weeksWorking = Term(D(1, 1, 2025), 1, Weeks);
    weeksWorking.workingDays = true;
    // Several cases sit on the edges of the range. The largest 32-bit count of weeks is
    // 15032385529 days, beyond 32 bits, and 2025 + 63600 = 65625 passes the last year, 65535.
    // Counting backwards, even zero days before 01.01.1583 is refused, and a year before
    // 01.06.1583 falls in 1582.
    const Case cases[] = {
        {"a negative count", Term(D(1, 1, 2025), -1, Days),
         "Количество не может быть отрицательным !"_cp},
        {"working weeks do not exist", weeksWorking,
         "Рабочими могут быть только дни, не недели, месяцы или годы !"_cp},
        {"no weekday before 1583", Term(D(1, 1, 1500), 1, Days),
         "Дата события должна быть не раньше 01.01.1583 !"_cp},
        {"an invalid event", Term(D(30, 2, 2025), 1, Days),
         "Дата события должна быть не раньше 01.01.1583 !"_cp},
        {"one day past 31.12.65535", Term(D(31, 12, 65535), 1, Days), PastLastDayMessage},
        {"weeks whose days overflow 32 bits",
         Term(D(1, 1, 2025), std::numeric_limits<std::int32_t>::max(), Weeks), PastLastDayMessage},
        {"years past 65535", Term(D(1, 1, 2025), 63600, Years), PastLastDayMessage},
        {"months past 65535", Term(D(1, 1, 2025), std::numeric_limits<std::int32_t>::max(), Months),
         PastLastDayMessage},
        {"a term from its first day lasts a day at least", FromStart(Term(D(1, 1, 2025), 0, Days)),
         "Срок от первого дня должен быть не короче одного дня, недели или месяца !"_cp},
        {"working days do not run before a date", Before(WorkingDays(D(1, 1, 2025), 3)),
         "Срок до даты считается в календарных днях, неделях или месяцах !"_cp},
        {"a deadline before 1583", Before(Term(D(1, 1, 1583), 0, Days)), BeforeFirstDayMessage},
        {"a year before 1583", Before(Term(D(1, 6, 1583), 1, Years)), BeforeFirstDayMessage},
        {"no first day before 1583", FromStart(Term(D(1, 1, 1500), 1, Days)),
         "Первый день срока должен быть не раньше 01.01.1583 !"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UnusedCalendar calendar;
        const TermOutcome outcome = FindTermEnd(Unmoved(c.request), calendar);
        EXPECT_FALSE(outcome.end);
        EXPECT_EQ(outcome.error.message, c.message);
    }

    // The calendar's failures: no working day left, a year file that does not read.
    FailingCalendar noDay{std::nullopt};
    // The date and count are valid, so the message can only come from the calendar's failure. With
    // no file error attached, it is reported as running past the last day.
    TermOutcome outcome = FindTermEnd(Term(D(1, 1, 2025), 1, Days), noDay);
    EXPECT_FALSE(outcome.end);
    EXPECT_EQ(outcome.error.message, PastLastDayMessage);
    const FileError unreadable{"/data/YE2025.cnv", 13};
    FailingCalendar badFile{unreadable};
    outcome = FindTermEnd(WorkingDays(D(1, 1, 2025), 3), badFile);
    EXPECT_FALSE(outcome.end);
    // The file error travels through to the outcome, so the caller can name the file; the check is
    // fatal because the next line dereferences it.
    ASSERT_TRUE(outcome.error.file);
    EXPECT_EQ(outcome.error.file->path, unreadable.path);
}
