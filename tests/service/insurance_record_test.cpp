// The insurance record of sick pay and the carried reading of totals, worked by hand from
// Federal Law 255-FZ art. 7 (the rates) and Order 585н п. 21 (whole calendar months count as
// months, the other days of all periods add up, 30 days make a month, 12 months a year), and
// against a day-by-day model of the same rule.
#include "service/insurance_record.h"

#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace trimelan;

namespace {

// One period of a test record, with both end dates included. The coefficient is a view, so it must
// point at text that outlives the record, as the literals here do. Left out, the period is an
// added one that counts once.
struct Period {
    CalDate start;
    CalDate end;
    std::string_view coefficient = "+1.0";
};

std::string dateText(CalDate date) {
    return FormatDate(date).text;
}

// Builds a protocol in free form: the header, then one line for each period, numbered from 1, with
// single spaces between the fields. The calculation puts such lines into columns itself, so
// nothing is padded here. The header takes two lines, which places period 1 at index 2.
Lines protocolOf(const std::vector<Period>& periods) {
    Lines protocol = ProtocolHeader();
    int number = 0;
    for (const Period& p : periods) {
        protocol.push_back(std::to_string(++number) + " " + dateText(p.start) + " " +
                           dateText(p.end) + " " + std::string(p.coefficient) + ":>");
    }
    return protocol;
}

// The lines after the result line.
Lines notesOf(const Lines& protocol) {
    for (std::size_t i = 0; i < protocol.size(); ++i) {
        // The protocol holds CP1251 bytes, so the word is converted before the search. The copy
        // starts one past the first match, which keeps the separator and the result line itself
        // out of the notes.
        if (protocol[i].find("РЕЗУЛЬТАТ"_cp) != std::string::npos)
            return Lines(protocol.begin() + static_cast<std::ptrdiff_t>(i) + 1, protocol.end());
    }
    return {};
}

}  // namespace

TEST(InsuranceRecord, HandWorkedRecordsAndRates) {
    struct Case {
        const char* why;
        std::vector<Period> periods;
        YmdSpan total;
        std::string_view note;
    };
    // Several cases sit on the two sides of a limit. In the 5-year pair the loose days are 12 + 10
    // + 8 = 30, which make the missing month; one day less leaves 59 months and 29 days. The
    // subtracted period takes 13 months from 108 and leaves 95, that is 7/11/0. The clause about
    // МРОТ appears only in the notes of spans under 6 months.
    const Case cases[] = {
        {"15.03.2017-14.03.2025: 17 days of March 2017, April 2017 to February 2025 (7 years 11 "
         "months), 14 days of March 2025; 31 days are a month and a day: 8 years, 100 % (art. 7 "
         "part 1 item 3)",
         {{{15, 3, 2017}, {14, 3, 2025}}},
         {8, 0, 1},
         "<---- Страховой стаж 8 лет 0 мес. 1 дн.: пособие 100 % среднего заработка"},
        {"5 years from three periods: 36 months; 12 + 23 months + 10 days; 8 days: 59 months and "
         "30 days are 5 years, 80 % (art. 7 part 1 item 2)",
         {{{1, 1, 2015}, {31, 12, 2017}},
          {{20, 3, 2018}, {10, 3, 2020}},
          {{1, 6, 2020}, {8, 6, 2020}}},
         {5, 0, 0},
         "<---- Страховой стаж 5 лет 0 мес. 0 дн.: пособие 80 % среднего заработка"},
        {"the same a day shorter: 59 months 29 days, under 5 years, 60 % (art. 7 part 1 item 1)",
         {{{1, 1, 2015}, {31, 12, 2017}},
          {{20, 3, 2018}, {10, 3, 2020}},
          {{1, 6, 2020}, {7, 6, 2020}}},
         {4, 11, 29},
         "<---- Страховой стаж 4 года 11 мес. 29 дн.: пособие 60 % среднего заработка"},
        {"February whole is a month, not 28 days; 2-28 February is 27 days",
         {{{1, 2, 2023}, {28, 2, 2023}}, {{2, 2, 2024}, {28, 2, 2024}}},
         {0, 1, 27},
         "<---- Страховой стаж 0 лет 1 мес. 27 дн.: пособие 60 % среднего заработка, но за "
         "полный календарный месяц не больше МРОТ (стаж менее 6 мес.)"},
        {"two periods of 15 days make one month",
         {{{1, 3, 2023}, {15, 3, 2023}}, {{16, 4, 2023}, {30, 4, 2023}}},
         {0, 1, 0},
         "<---- Страховой стаж 0 лет 1 мес. 0 дн.: пособие 60 % среднего заработка, но за "
         "полный календарный месяц не больше МРОТ (стаж менее 6 мес.)"},
        {"six whole months are no longer under 6 months (art. 7 part 6)",
         {{{1, 1, 2024}, {30, 6, 2024}}},
         {0, 6, 0},
         "<---- Страховой стаж 0 лет 6 мес. 0 дн.: пособие 60 % среднего заработка"},
        {"a subtracted period: 9 years less 1 year 1 month is 7 years 11 months, 80 %",
         {{{1, 1, 2015}, {31, 12, 2023}}, {{1, 3, 2016}, {31, 3, 2017}, "-1.0"}},
         {7, 11, 0},
         "<---- Страховой стаж 7 лет 11 мес. 0 дн.: пособие 80 % среднего заработка"},
        {"a year at 1.5 counts half a year again; 1 год in the singular",
         {{{1, 1, 2020}, {31, 12, 2020}, "+1.5"}},
         {1, 6, 0},
         "<---- Страховой стаж 1 год 6 мес. 0 дн.: пособие 60 % среднего заработка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = protocolOf(c.periods);
        // The call rewrites the protocol in place and appends the notes, so notesOf can only be
        // used after it. Options not named here keep their defaults.
        const ServiceTotals totals =
            CalculateServiceTotals(protocol, {.method = SpanMethod::Insurance});
        EXPECT_EQ(totals.totalSpan, c.total);
        // The whole list is compared, so one note too many fails as well. That matters for the
        // subtracted period, which lies inside an added one and must not bring a note of overlap.
        EXPECT_EQ(notesOf(protocol), Lines{Cp1251FromUtf8(c.note)});
    }

    // A line carries its own span: 2922 days (8 × 365 + 2 leap days) and 8/0/1.
    Lines protocol = protocolOf({{{15, 3, 2017}, {14, 3, 2025}}});
    CalculateServiceTotals(protocol, {.method = SpanMethod::Insurance});
    EXPECT_EQ(protocol[2], "    1  15.03.2017  14.03.2025   +1.0:>   2922     8/ 0/ 1");
}

// Totals of the other two methods that hold 30 days or 12 months get their carried reading.
TEST(InsuranceRecord, TotalsThatHoldThirtyDaysOrTwelveMonthsAreReadOut) {
    struct Case {
        const char* why;
        SpanMethod method;
        std::vector<Period> periods;
        std::string_view total;
        Lines notes;
    };
    // Sums carry only above 30 days and above 12 months, which is why 0/0/30 and 4/12/0 can stand
    // as totals and need a reading. In the fourth case 0/6/20 and 0/4/20 give 10 months 40 days,
    // carried to 0/11/10; that is within both limits, so the note of the overlap stands alone.
    const Case cases[] = {
        {"4/11/0 and 0/1/0 by whole months are 4/12/0, that is 5 years",
         SpanMethod::Calendar,
         {{{1, 1, 2019}, {30, 11, 2023}}, {{1, 3, 2024}, {31, 3, 2024}}},
         "   4/12/ 0",
         {std::string("<---- то есть 5 лет 0 мес. 0 дн."_cp)}},
        {"two 15-day periods are 0/0/30, that is a month",
         SpanMethod::ThirtyDays,
         {{{1, 3, 2023}, {15, 3, 2023}}, {{16, 4, 2023}, {30, 4, 2023}}},
         "   0/ 0/30",
         {std::string("<---- то есть 0 лет 1 мес. 0 дн."_cp)}},
        {"a total that reads right gets no note",
         SpanMethod::ThirtyDays,
         {{{1, 1, 2000}, {31, 12, 2000}}},
         "   1/ 0/ 1",
         {}},
        {"the reading comes before the notes of overlaps",
         SpanMethod::ThirtyDays,
         {{{1, 1, 2000}, {20, 7, 2000}}, {{1, 7, 2000}, {20, 11, 2000}}},
         "   0/11/10",
         {std::string("<---- Пересечение периодов 1 и 2: 01.07.2000–20.07.2000, 20 дн."_cp)}},
        {"0/6/20 and 0/5/20 are 0/12/10, that is 1 year 10 days, then the overlap",
         SpanMethod::ThirtyDays,
         {{{1, 1, 2000}, {20, 7, 2000}}, {{1, 1, 2000}, {20, 6, 2000}}},
         "   0/12/10",
         {std::string("<---- то есть 1 год 0 мес. 10 дн."_cp),
          std::string("<---- Пересечение периодов 1 и 2: 01.01.2000–20.06.2000, 172 дн."_cp)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Lines protocol = protocolOf(c.periods);
        const ServiceTotals totals = CalculateServiceTotals(protocol, {.method = c.method});
        EXPECT_EQ(totals.ymdText, c.total);
        EXPECT_EQ(notesOf(protocol), c.notes);
        // Copied before the second run, because that run changes the same lines. Notes that were
        // added again instead of replaced would make the two lists differ.
        const Lines once = protocol;
        CalculateServiceTotals(protocol, {.method = c.method});
        EXPECT_EQ(protocol, once) << "a second run replaces the notes";
    }
}

TEST(InsuranceRecord, SpanWordsAndCarrying) {
    struct Case {
        YmdSpan span;
        std::string_view words;
    };
    // Days carry before months: in 0/12/30 the 30 days make a 13th month, and 13 months are 1 year
    // 1 month. The word for years follows the number: 1 and 21 take one form, 2 and 24 another, 0,
    // 11 and 14 the third. Below zero only the years have a sign.
    const Case cases[] = {
        {{0, 12, 30}, "1 год 1 мес. 0 дн."},     {{2, 0, 0}, "2 года 0 мес. 0 дн."},
        {{11, 0, 0}, "11 лет 0 мес. 0 дн."},     {{21, 0, 0}, "21 год 0 мес. 0 дн."},
        {{14, 0, 0}, "14 лет 0 мес. 0 дн."},     {{24, 0, 0}, "24 года 0 мес. 0 дн."},
        {{-1, 10, 29}, "-1 год 10 мес. 29 дн."}, {{0, 0, 61}, "0 лет 2 мес. 1 дн."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpanWords(c.span), Cp1251FromUtf8(c.words)) << c.words;
}

// Random records against a model that walks every day: a month whose days are all inside a
// period counts as a month, the days of the other months add up over all periods.
TEST(InsuranceRecord, RandomRecordsMatchADayByDayModel) {
    // The fixed seed repeats the same records on each run with the same standard library, so a
    // round number in a failure can be found again.
    std::mt19937 random(585);
    std::uniform_int_distribution<std::int32_t> startDay(0, 365 * 40);
    // Days added to the start, so 0 gives a period of one day and 1500 one of 1501 days.
    std::uniform_int_distribution<std::int32_t> length(0, 1500);
    std::uniform_int_distribution<int> count(1, 6);
    for (int round = 0; round < 400; ++round) {
        std::vector<Period> periods;
        std::int64_t months = 0;
        std::int64_t days = 0;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            const CalDate start = *AddDays({1, 1, 1990}, startDay(random));
            const CalDate end = *AddDays(start, length(random));
            periods.push_back({start, end});
            int inMonth = 0;
            // The loop has no condition of its own: it leaves at the bottom, after the last day
            // has been counted, because both ends belong to the period.
            for (CalDate d = start;; d = *AddDays(d, 1)) {
                ++inMonth;
                const bool monthEnds = d.Day == MonthLength(d.Year, d.Month);
                if (d == end || monthEnds) {
                    // A stretch closes at the end of a month or of the period, and it is a month
                    // only if it holds every day of that month. The count starts afresh for each
                    // period, so 1-15 and 16-31 January in two periods give 31 loose days, one
                    // month and a day, not one whole month.
                    if (inMonth == MonthLength(d.Year, d.Month))
                        ++months;
                    else
                        days += inMonth;
                    inMonth = 0;
                }
                if (d == end)
                    break;
            }
        }
        // The loose days are carried once, after the last period: 61 days add 2 months and leave 1
        // day. The variable days keeps its full sum, since the remainder is taken from it below.
        months += days / 30;
        const YmdSpan model{static_cast<std::int32_t>(months / 12),
                            static_cast<std::int32_t>(months % 12),
                            static_cast<std::int32_t>(days % 30)};
        Lines protocol = protocolOf(periods);
        const ServiceTotals totals =
            CalculateServiceTotals(protocol, {.method = SpanMethod::Insurance});
        ASSERT_EQ(totals.totalSpan, model) << "round " << round;
        // Only whole years decide the rate, so 7/11/29 still gives 80.
        const int percent = model.years >= 8 ? 100 : model.years >= 5 ? 80 : 60;
        const SickPayRate rate = SickPayRateFor(totals.totalSpan);
        ASSERT_EQ(rate.percent, percent) << "round " << round;
        // The months already include those made from loose days, so six months put together from
        // 180 such days are not under the limit.
        ASSERT_EQ(rate.underSixMonths, months < 6) << "round " << round;
    }
}
