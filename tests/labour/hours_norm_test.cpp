/*
 * Checks the working-hours norm of a period: its working days and shortened days, the hours they
 * make, and the hours left after absences. Each request goes through FindHoursNorm over the
 * reference calendar, and the outcome holds either a norm or an error message. Weekly hours go in
 * as tenths and results come out as hundredths, compared as printed text. The last test covers the
 * step before that, reading the weekly hours a user typed into the same tenths.
 */
#include "labour/hours_norm.h"

#include "holidays/month_statistics.h"
#include "labour/labour_input.h"
#include "labour_cases.h"
#include "production_calendar.h"

#include <gtest/gtest.h>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

// weeklyTenths is 385 for 38,5 h a week. Nothing is checked here, so the refusal cases can build
// their bad requests with it too.
NormRequest Norm(DatePeriod period, std::int32_t weeklyTenths,
                 std::vector<DatePeriod> absences = {}) {
    return {period, weeklyTenths, std::move(absences)};
}

}  // namespace

// The norm by the production calendar: weekly hours / 5 per working day of the five-day week,
// less an hour for each shortened day before a holiday (art. 95), less the absences' own norm.
TEST(HoursNorm, CasesOverTheProductionCalendar) {
    struct Case {
        const char* why;
        NormRequest request;
        // Counted over the whole period and not lowered by absences: Q1 2025 with two sick leaves
        // still has 58.
        std::int32_t workingDays;
        std::int32_t shortenedDays;
        const char* hours;
        // The hours less each absence's own norm, found by the same rules as the period's: 463 -
        // 40 - 23 = 400.
        const char* hoursLeft;
    };
    const DatePeriod q1{D(1, 1, 2025), D(31, 3, 2025)};
    // A day is a fifth of the week, so tenths a week always give whole hundredths a day: 385 makes
    // 770, and Q1 is 58 x 770 - 100 = 44560, or 445,6. A shortened day loses an hour but no more
    // than its own length: at 40 tenths a day is 80, and March is 21 x 80 - 80 = 1600. The two
    // sick leaves are listed March first, so the order of absences must not matter.
    const Case cases[] = {
        {"Q1 2025 at 40 h: January 17 days (1-8 holidays), February 20, March 21 with the "
         "shortened 07.03: 58 x 8 - 1",
         Norm(q1, 400), 58, 1, "463", "463"},
        {"Q1 2025 at 36 h: 58 x 7,2 - 1", Norm(q1, 360), 58, 1, "416,6", "416,6"},
        {"Q1 2025 at 38,5 h: 58 x 7,7 - 1", Norm(q1, 385), 58, 1, "445,6", "445,6"},
        {"Q1 2025 at 40 h less sick leave 03-09.02 (5 days, 40 h) and 06-10.03 (06, the "
         "shortened 07, 10: 23 h)",
         Norm(q1, 400, {{D(6, 3, 2025), D(10, 3, 2025)}, {D(3, 2, 2025), D(9, 2, 2025)}}), 58, 1,
         "463", "400"},
        {"November 2024 at 20 h: 20 weekdays without 04.11, the worked and shortened Saturday "
         "02.11: 21 x 4 - 1",
         Norm({D(1, 11, 2024), D(30, 11, 2024)}, 200), 21, 1, "83", "83"},
        {"23.12.2024-12.01.2025 at 38,5 h across the New Year: 23-27.12, the worked 28.12 "
         "(30-31.12 "
         "transferred), 09-10.01: 8 x 7,7",
         Norm({D(23, 12, 2024), D(12, 1, 2025)}, 385), 8, 0, "61,6", "61,6"},
        {"a shortened day at 4 h a week: the 0,8-hour day cannot lose a whole hour (art. 95 "
         "part 1 shortens the day itself), so March 2025 is 21 x 0,8 - 0,8, not 21 x 0,8 - 1",
         Norm({D(1, 3, 2025), D(31, 3, 2025)}, 40), 21, 1, "16", "16"},
        {"the shortened 07.03.2025 alone at 1 h a week: 0, never a negative norm",
         Norm({D(7, 3, 2025), D(7, 3, 2025)}, 10), 1, 1, "0", "0"},
        {"a single holiday: 0 hours", Norm({D(8, 3, 2025), D(8, 3, 2025)}, 400), 0, 0, "0", "0"},
        {"a whole period absent at 38,5 h: nothing left",
         Norm({D(3, 2, 2025), D(7, 2, 2025)}, 385, {{D(3, 2, 2025), D(7, 2, 2025)}}), 5, 0, "38,5",
         "0"},
    };
    ReferenceCalendar calendar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const NormOutcome outcome = FindHoursNorm(c.request, calendar);
        // The checks below read outcome.norm, which is empty after an error, so the test has to
        // stop here.
        ASSERT_TRUE(outcome.norm) << outcome.error.message;
        EXPECT_EQ(outcome.norm->period.workingDays, c.workingDays);
        EXPECT_EQ(outcome.norm->period.shortenedDays, c.shortenedDays);
        // The text drops trailing zeros: 46300 is 463 and 41660 is 416,6.
        EXPECT_EQ(HundredthsHoursText(outcome.norm->period.hundredths), c.hours);
        EXPECT_EQ(HundredthsHoursText(outcome.norm->hundredthsLeft), c.hoursLeft);
    }
}

TEST(HoursNorm, RefusalsNameTheValue) {
    const DatePeriod q1{D(1, 1, 2025), D(31, 3, 2025)};
    struct Case {
        const char* why;
        NormRequest request;
        std::string_view message;
    };
    // Weekly hours are named in hours, not in the tenths passed: 410 reads 41 and 5 reads 0,5. An
    // absence that runs only two days past the period is refused, not cut to fit. Both ends belong
    // to an absence, so the shared 09.02 is already an overlap.
    const Case cases[] = {
        {"over 40 hours (art. 91)", Norm(q1, 410),
         "Часов в неделю 41: нужно от 1 до 40 (ст. 91 ТК РФ) !"_cp},
        {"under an hour", Norm(q1, 5), "Часов в неделю 0,5: нужно от 1 до 40 (ст. 91 ТК РФ) !"_cp},
        {"a period that ends before it begins", Norm({D(31, 3, 2025), D(1, 1, 2025)}, 400),
         SwappedDatesMessage},
        {"an absence outside the period", Norm(q1, 400, {{D(25, 3, 2025), D(2, 4, 2025)}}),
         "Отсутствие 25.03.2025-02.04.2025 выходит за период 01.01.2025-31.03.2025 !"_cp},
        {"overlapping absences",
         Norm(q1, 400, {{D(3, 2, 2025), D(9, 2, 2025)}, {D(9, 2, 2025), D(10, 2, 2025)}}),
         "Отсутствия 03.02.2025-09.02.2025 и 09.02.2025-10.02.2025 пересекаются !"_cp},
    };
    ReferenceCalendar calendar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const NormOutcome outcome = FindHoursNorm(c.request, calendar);
        EXPECT_FALSE(outcome.norm);
        EXPECT_EQ(outcome.error.message, c.message);
    }
}

TEST(HoursNorm, WeeklyHoursAreRead) {
    // Comma and point both separate the tenths, and outer spaces are ignored but inner ones are
    // not. The separator needs digits on both sides and a single digit after it. 0,9 and 40,1 are
    // well formed but fall outside 1 to 40.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"40", 400},           {" 38,5 ", 385},
        {"38.5", 385},         {"1", 10},
        {"0,9", std::nullopt}, {"40,1", std::nullopt},
        {"41", std::nullopt},  {"38,", std::nullopt},
        {",5", std::nullopt},  {"38,25", std::nullopt},
        {"3 8", std::nullopt}, {"", std::nullopt},
        {"-5", std::nullopt},
    };
    for (const auto& [text, tenths] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadWeeklyHours(text).count, tenths);
    }
    // The message must quote the text as it was typed.
    EXPECT_EQ(ReadWeeklyHours("41").message,
              "Бестолочь! Это=\"41\" НЕ корректное количество часов в неделю (от 1 до 40, можно с "
              "десятыми: 38,5) !"_cp);
}
