// Working years by art. 121 of the Labour Code, the balance and the compensation on dismissal
// (art. 127; п. 28 and 35 of the leave rules), worked by hand and against a day-by-day model.
#include "labour/working_years.h"

#include "labour_cases.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <random>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

// Fixes the annual leave at 28 days, which the expected figures of these tests rest on; a case
// that needs another number of annual days has to spell out the whole request.
WorkingYearsRequest request(CalDate hired, CalDate until, ServiceBreaks breaks = {},
                            std::int64_t used = 0) {
    return {hired, until, 28, std::move(breaks), used};
}

// Takes twelfths of a day, the unit the balance is kept in, so that a month's share of 28 / 12
// days stays a whole number. Rounding up happens only here: 5 months are 5 x 28 = 140 twelfths, or
// 11,666..., shown as "11,67".
std::string daysOf(std::int64_t twelfths) {
    return SignedHundredthsText(HundredthsUp(twelfths));
}

}  // namespace

TEST(WorkingYears, ShiftedByTheDaysThatDoNotCount) {
    struct Year {
        CalDate first;
        CalDate last;
        // Days by which the end of the year moves: the unpaid days beyond 14 and the days of
        // excluded periods together.
        std::int32_t shift;
    };
    struct Case {
        const char* why;
        CalDate hired;
        CalDate until;
        // The first list holds the unpaid leaves, the second the excluded periods. Both are plain
        // date pairs, so swapping them compiles and changes the result: 20 days move the end by 6
        // in the first list and by 20 in the second.
        ServiceBreaks breaks;
        // The last year is given with its full planned end even when `until` cuts it short: with
        // `until` on 01.03.2025 the second year of the 29.02 case still ends on 28.02.2026.
        std::vector<Year> years;
    };
    const Case cases[] = {
        {"no breaks: calendar years from 01.01",
         D(1, 1, 2020),
         D(31, 12, 2021),
         {},
         {{D(1, 1, 2020), D(31, 12, 2020), 0}, {D(1, 1, 2021), D(31, 12, 2021), 0}}},
        {"20 days without pay: the 6 beyond 14 move the end (art. 121 part 2)",
         D(1, 1, 2021),
         D(6, 1, 2022),
         {{{D(1, 3, 2021), D(20, 3, 2021)}}, {}},
         {{D(1, 1, 2021), D(6, 1, 2022), 6}}},
        {"exactly 14 days without pay move nothing",
         D(1, 1, 2021),
         D(31, 12, 2021),
         {{{D(1, 3, 2021), D(14, 3, 2021)}}, {}},
         {{D(1, 1, 2021), D(31, 12, 2021), 0}}},
        {"two unpaid leaves of 10 days in one year: 20, of which 6 beyond 14",
         D(1, 1, 2021),
         D(6, 1, 2022),
         {{{D(1, 3, 2021), D(10, 3, 2021)}, {D(1, 9, 2021), D(10, 9, 2021)}}, {}},
         {{D(1, 1, 2021), D(6, 1, 2022), 6}}},
        {"22 unpaid days over the turn of two working years: 12 and 10, none beyond 14",
         D(1, 1, 2021),
         D(31, 12, 2022),
         {{{D(20, 12, 2021), D(10, 1, 2022)}}, {}},
         {{D(1, 1, 2021), D(31, 12, 2021), 0}, {D(1, 1, 2022), D(31, 12, 2022), 0}}},
        {"a child-care leave of 183 days (June to November) moves the end by all of them: "
         "31.01.2021 + 183 days (art. 121 part 2)",
         D(1, 2, 2020),
         D(2, 8, 2021),
         {{}, {{D(1, 6, 2020), D(30, 11, 2020)}}},
         {{D(1, 2, 2020), D(2, 8, 2021), 183}}},
        {"the shifted end runs into an excluded period: 6 unpaid days beyond 14, then 01-02.01 "
         "count, 03-10.01 do not, 11-14.01 count: 14 days in all",
         D(1, 1, 2021),
         D(31, 1, 2022),
         {{{D(1, 3, 2021), D(20, 3, 2021)}}, {{D(3, 1, 2022), D(10, 1, 2022)}}},
         {{D(1, 1, 2021), D(14, 1, 2022), 14}, {D(15, 1, 2022), D(14, 1, 2023), 0}}},
        {"hired on 29.02: 28.02 ends the year, the next one starts on 01.03",
         D(29, 2, 2024),
         D(1, 3, 2025),
         {},
         {{D(29, 2, 2024), D(28, 2, 2025), 0}, {D(1, 3, 2025), D(28, 2, 2026), 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const WorkingYearsOutcome outcome = FindWorkingYears(request(c.hired, c.until, c.breaks));
        ASSERT_EQ(outcome.error, "");
        // The loop below indexes both lists by the same i, so a difference in length has to end
        // the test here.
        ASSERT_EQ(outcome.years.size(), c.years.size());
        for (std::size_t i = 0; i < c.years.size(); ++i) {
            EXPECT_EQ(outcome.years[i].first, c.years[i].first) << i;
            EXPECT_EQ(outcome.years[i].last, c.years[i].last) << i;
            EXPECT_EQ(outcome.years[i].shift(), c.years[i].shift) << i;
        }
    }
}

TEST(WorkingYears, Balance) {
    // Two whole years of 28 days, the second moved 6 days by 20 unpaid days; the third from
    // 07.01.2022 to 15.03.2022 is 2 months and 9 days, the rest dropped (п. 35): 2 x 28 / 12 =
    // 4,666..., in all 60,666..., less 50 used: 10,666..., up to 10,67.
    const LeaveBalanceOutcome outcome = FindLeaveBalance(
        request(D(1, 1, 2020), D(15, 3, 2022), {{{D(1, 3, 2021), D(20, 3, 2021)}}, {}}, 50));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(outcome.balance) << outcome.error;
    const LeaveBalance& b = *outcome.balance;
    ASSERT_EQ(b.years.size(), 3u);
    // The second year ends on 31.12.2021 + 6 = 06.01.2022, so the third can start no earlier than
    // the day after.
    EXPECT_EQ(b.years[2].first, D(7, 1, 2022));
    EXPECT_FALSE(b.years[2].complete);
    // Months run from the year's own first day: 07.01 to 06.03 makes two, and 07.03 to 15.03
    // leaves nine days, both ends counted.
    EXPECT_EQ(b.years[2].wholeMonths, 2);
    EXPECT_EQ(b.years[2].restDays, 9);
    EXPECT_EQ(daysOf(b.earnedTwelfths[2]), "4,67");
    // The sum is taken in twelfths and rounded once: 336 + 336 + 56 = 728 twelfths, and 728 / 12 =
    // 60,666....
    EXPECT_EQ(daysOf(b.totalTwelfths), "60,67");
    // Used days come off as whole days, 50 x 12 = 600 twelfths: 728 - 600 = 128, and 128 / 12 =
    // 10,666....
    EXPECT_EQ(daysOf(b.leftTwelfths), "10,67");

    // More used than earned: 5 months earn 11,666..., 14 used leave -2,333..., which rounds up
    // (towards the worker) to -2,33.
    const LeaveBalanceOutcome over =
        FindLeaveBalance(request(D(1, 1, 2025), D(31, 5, 2025), {}, 14));
    ASSERT_TRUE(over.balance);
    // The balance may go below zero: 140 earned less 168 used is -28 twelfths.
    EXPECT_EQ(daysOf(over.balance->leftTwelfths), "-2,33");
}

TEST(WorkingYears, CompensationOnDismissal) {
    struct Case {
        const char* why;
        CalDate hired;
        // The day of dismissal is itself a day of work: 01.01 to 14.06 gives 5 months and 14 days,
        // not 13.
        CalDate dismissed;
        DismissalReason reason;
        // The rule applied to the last working year. Earlier years are checked only through the
        // total.
        CompensationRule lastRule;
        std::string_view days;
        // Rounded up to a whole day from the twelfths: 23,333... days give 24.
        std::int64_t wholeDays;
    };
    constexpr DismissalReason general = DismissalReason::General;
    constexpr DismissalReason reduction = DismissalReason::Reduction;
    // Most thresholds are met from both sides by dates one day apart, such as 14.06 and 15.06 for
    // half a month, so a shift of one day in counting months changes the rule or the amount. The
    // 23-month rows keep the first-year rules from reaching a second year.
    const Case cases[] = {
        {"5 months 14 days: the rest under half a month is dropped (п. 35): 5 x 28 / 12",
         D(1, 1, 2025), D(14, 6, 2025), general, CompensationRule::RestDropped, "11,67", 12},
        {"5 months 14 days on staff reduction: under 5,5 months, no full days (п. 28)",
         D(1, 1, 2025), D(14, 6, 2025), reduction, CompensationRule::RestDropped, "11,67", 12},
        {"5 months 15 days: the rest of half a month is a month (п. 35): 6 x 28 / 12",
         D(1, 1, 2025), D(15, 6, 2025), general, CompensationRule::RestCounted, "14,00", 14},
        {"5 months 15 days on staff reduction: 5,5 months, the full 28 days (п. 28)", D(1, 1, 2025),
         D(15, 6, 2025), reduction, CompensationRule::FiveAndAHalf, "28,00", 28},
        {"11 months of a first working year: the full 28 days (п. 28, Rostrud)", D(1, 1, 2025),
         D(30, 11, 2025), general, CompensationRule::ElevenMonths, "28,00", 28},
        {"10 months 15 days round to 11 (п. 35): the full 28 days", D(1, 1, 2025), D(15, 11, 2025),
         general, CompensationRule::ElevenMonths, "28,00", 28},
        {"10 months 14 days: 10 x 28 / 12 = 23,333...", D(1, 1, 2025), D(14, 11, 2025), general,
         CompensationRule::RestDropped, "23,34", 24},
        {"23 months: a whole year and 11 months of the second, which earn 11 x 28 / 12 only: "
         "the 11-month rule is the first year's",
         D(1, 1, 2024), D(30, 11, 2025), general, CompensationRule::WholeMonths, "53,67", 54},
        {"23 months on staff reduction: the same, the 5,5-month rule is the first year's too",
         D(1, 1, 2024), D(30, 11, 2025), reduction, CompensationRule::WholeMonths, "53,67", 54},
        {"a whole working year", D(1, 1, 2025), D(31, 12, 2025), general,
         CompensationRule::WholeYear, "28,00", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CompensationOutcome outcome =
            FindCompensation(request(c.hired, c.dismissed), c.reason);
        ASSERT_TRUE(outcome.compensation) << outcome.error;
        const Compensation& comp = *outcome.compensation;
        EXPECT_EQ(comp.years.back().rule, c.lastRule);
        EXPECT_EQ(daysOf(comp.dueTwelfths), c.days);
        EXPECT_EQ(WholeDaysUp(comp.dueTwelfths), c.wholeDays);
    }

    // Used days come off; more than earned leaves nothing to pay and says how much more.
    const CompensationOutcome used =
        FindCompensation(request(D(1, 1, 2025), D(14, 6, 2025), {}, 14), DismissalReason::General);
    ASSERT_TRUE(used.compensation);
    // Unlike the balance, which turns negative, the amount due stops at zero and the excess goes
    // to a field of its own: 168 - 140 = 28 twelfths, or 2,333... days.
    EXPECT_EQ(used.compensation->dueTwelfths, 0);
    EXPECT_EQ(used.compensation->overdrawnTwelfths, 14 * 12 - 5 * 28);
}

TEST(WorkingYears, BadInputIsNamed) {
    struct Case {
        const char* why;
        WorkingYearsRequest request;
        // Written in UTF-8 like the source; the comparison below converts it, since the messages
        // come back in CP1251.
        std::string_view error;
    };
    // The limits are tried just outside the range, at 0 and 367. A break is refused even if only
    // part of it lies outside the employment, and since periods include both ends, sharing the
    // single day 10.03 is already an overlap. That message names the earlier period first,
    // whichever list it came from.
    const Case cases[] = {
        {"dismissed before hired", request(D(2, 2, 2021), D(1, 1, 2020)),
         "Дата 01.01.2020 раньше дня приёма 02.02.2021 !"},
        {"annual days 0",
         {D(1, 1, 2020), D(1, 1, 2021), 0, {}, 0},
         "Дней отпуска за год должно быть от 1 до 366, а не 0 !"},
        {"annual days 367",
         {D(1, 1, 2020), D(1, 1, 2021), 367, {}, 0},
         "Дней отпуска за год должно быть от 1 до 366, а не 367 !"},
        {"a break before the hiring",
         request(D(1, 2, 2020), D(1, 1, 2021), {{{D(20, 1, 2020), D(5, 2, 2020)}}, {}}),
         "Период 20.01.2020–05.02.2020 лежит вне работы с 01.02.2020 по 01.01.2021 !"},
        {"a break after the last day",
         request(D(1, 2, 2020), D(1, 1, 2021), {{}, {{D(31, 12, 2020), D(2, 1, 2021)}}}),
         "Период 31.12.2020–02.01.2021 лежит вне работы с 01.02.2020 по 01.01.2021 !"},
        {"a break that ends before it starts",
         request(D(1, 2, 2020), D(1, 1, 2021), {{{D(5, 3, 2020), D(1, 3, 2020)}}, {}}),
         "Период 05.03.2020–01.03.2020 кончается раньше, чем начинается !"},
        {"an unpaid leave inside a child-care leave",
         request(D(1, 2, 2020), D(1, 1, 2021),
                 {{{D(10, 3, 2020), D(20, 3, 2020)}}, {{D(1, 3, 2020), D(10, 3, 2020)}}}),
         "Периоды 01.03.2020–10.03.2020 и 10.03.2020–20.03.2020 пересекаются !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindWorkingYears(c.request).error, Cp1251FromUtf8(c.error));
        // The balance and the compensation must refuse the same input rather than compute from it.
        EXPECT_FALSE(FindLeaveBalance(c.request).balance);
        EXPECT_FALSE(FindCompensation(c.request, DismissalReason::General).compensation);
    }
}

// Random records against a model that walks every day of the employment: a day of an excluded
// period never counts, a day of unpaid leave counts while the working year has had 14 such days
// or fewer, and the year ends on the day its counted days reach those of the 12 months from its
// first day.
TEST(WorkingYears, RandomRecordsMatchADayByDayModel) {
    // A fixed seed, so that a failing round can be repeated with the same standard library.
    std::mt19937 random(121);
    std::uniform_int_distribution<std::int32_t> gap(0, 400);
    // Lengths on both sides of 14, so a single unpaid leave may or may not move the end.
    std::uniform_int_distribution<std::int32_t> breakLength(1, 40);
    // Up to 900 days, so one excluded period can outlast two calendar years and put the year's end
    // far beyond them.
    std::uniform_int_distribution<std::int32_t> longBreak(1, 900);
    std::uniform_int_distribution<int> kind(0, 3);
    const auto next = [](CalDate d) { return *AddDays(d, 1); };
    const auto before = [](CalDate a, CalDate b) { return DateKey(a) < DateKey(b); };
    // The 12 months from `first`: to the day before the same day a year later, or to 28.02 from
    // a 29.02.
    const auto yearDays = [](CalDate first) {
        const CalDate nextYear{first.Day, first.Month, static_cast<std::uint16_t>(first.Year + 1)};
        // The same day a year after 29.02 does not exist, so that date must not reach
        // SubtractDays; the end is set to 28.02 directly.
        const CalDate last = first.Month == 2 && first.Day == 29 ? CalDate{28, 2, nextYear.Year}
                                                                 : *SubtractDays(nextYear, 1);
        // Both ends count: 01.01.2021 to 31.12.2021 are 364 days apart and make 365.
        return *DaysBetween(first, last) + 1;
    };
    for (int round = 0; round < 300; ++round) {
        const CalDate hired = *AddDays({1, 1, 2000}, gap(random) * 10);
        ServiceBreaks breaks;
        // A gap of 0 starts the first break on the day of hiring.
        CalDate day = *AddDays(hired, gap(random));
        for (int i = 0; i < 8; ++i) {
            const int k = kind(random);
            // Kinds 0 and 1 are unpaid leaves, 2 a short excluded period and 3 a long one. The
            // last day is included, hence the -1: length 1 is a single day.
            const CalDate last = *AddDays(day, (k == 3 ? longBreak : breakLength)(random)-1);
            (k < 2 ? breaks.unpaid : breaks.excluded).push_back({day, last});
            // At least one day past the previous break, so periods may touch but never overlap,
            // which would be refused as bad input.
            day = *AddDays(last, 1 + gap(random));
        }
        // `day` already lies past the last break, so every break falls within the employment, as
        // the request demands.
        const CalDate until = *AddDays(day, gap(random));

        // The model: the days of the employment one by one.
        struct ModelYear {
            // `last` is meaningful only once the year is complete; until then it still holds the
            // first day.
            CalDate first, last;
            std::int32_t unpaid = 0, unpaidShift = 0, excluded = 0, counted = 0;
            bool complete = false;
        };
        std::vector<ModelYear> model;
        const auto inAny = [&](const std::vector<DatePeriod>& periods, CalDate d) {
            for (const DatePeriod& p : periods) {
                // Neither before the first day nor after the last: both ends belong to the period.
                if (!before(d, p.first) && !before(p.last, d))
                    return true;
            }
            return false;
        };
        ModelYear year{hired, hired};
        for (CalDate d = hired; !before(until, d); d = next(d)) {
            if (inAny(breaks.excluded, d)) {
                ++year.excluded;
            } else if (inAny(breaks.unpaid, d)) {
                ++year.unpaid;
                // The day is added before the test, so the 14th unpaid day still counts and the
                // 15th is the first to move the end.
                if (year.unpaid > 14)
                    ++year.unpaidShift;
                else
                    ++year.counted;
            } else {
                ++year.counted;
            }
            // Checked after each day, so the year closes on the very day that fills it, and an
            // excluded day right after belongs to the next year.
            if (year.counted == yearDays(year.first)) {
                year.last = d;
                year.complete = true;
                model.push_back(year);
                // Every counter starts from zero, so the allowance of 14 unpaid days is new in
                // each working year.
                year = ModelYear{next(d), next(d)};
            }
        }
        // A year completed exactly on `until` leaves the next one starting a day later, outside
        // the employment, and it is not added.
        if (!before(until, year.first))
            model.push_back(year);

        const WorkingYearsOutcome outcome = FindWorkingYears(request(hired, until, breaks));
        ASSERT_EQ(outcome.error, "") << "round " << round;
        ASSERT_EQ(outcome.years.size(), model.size()) << "round " << round;
        for (std::size_t i = 0; i < model.size(); ++i) {
            const WorkingYear& got = outcome.years[i];
            const ModelYear& want = model[i];
            SCOPED_TRACE(::testing::Message() << "round " << round << " year " << i);
            // ASSERT stops at the first difference, since a wrong boundary would make every later
            // year differ too.
            ASSERT_EQ(got.first, want.first);
            ASSERT_EQ(got.complete, want.complete);
            ASSERT_EQ(got.unpaidDays, want.unpaid);
            ASSERT_EQ(got.unpaidShift, want.unpaidShift);
            ASSERT_EQ(got.excludedDays, want.excluded);
            // For a year without breaks from 01.01.2021 cut on 31.01.2021, 31 days have counted,
            // so 365 - 31 = 334 remain, which leads from `until` to 31.12.2021.
            if (want.complete) {
                ASSERT_EQ(got.last, want.last);
            } else {
                // Cut short: it would end after as many more days as it still needs.
                ASSERT_EQ(*DaysBetween(until, got.last), yearDays(want.first) - want.counted);
            }
        }
    }
}
