// The counting rules over the official production calendars 2013-2027, against a reference that
// looks at every day: the library's walks and counts, the calculator's fields and the batch must
// give what counting day by day gives, under every rule with the holiday switch on and off.
#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "calculator_fixture.h"
#include "holidays/holiday_calendar.h"
#include "tests/support/counting_reference.h"
#include "tests/support/production_calendars.h"
#include "toolkit/date.h"
#include "toolkit/str.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace trimelan;
using test_support::TempDir;
using trimelan::testing::RecordingHost;

namespace {

// The days the reference knows, each with whether each rule counts it. The walks of the tests
// stay inside; years without a calendar have no holidays.
constexpr CalDate kFirstDay{1, 1, 1950};
constexpr CalDate kLastDay{31, 12, 2089};

// Each rule with the days it skips, as the rules say: without Sundays, Saturdays or both, and
// the holidays when the switch is on.
struct Rule {
    CountRule countRule;
    bool skipHolidays;
    DaySkips skips;
};
constexpr DaySkips kWeekend = SkipSaturdays | SkipSundays;
constexpr Rule kRules[] = {
    {CountRule::AllDays, false, 0},
    {CountRule::NoSundays, false, SkipSundays},
    {CountRule::NoSaturdays, false, SkipSaturdays},
    {CountRule::NoWeekends, false, kWeekend},
    {CountRule::AllDays, true, SkipHolidays},
    {CountRule::NoSundays, true, SkipSundays | SkipHolidays},
    {CountRule::NoSaturdays, true, SkipSaturdays | SkipHolidays},
    {CountRule::NoWeekends, true, kWeekend | SkipHolidays},
};
constexpr std::size_t kRuleCount = std::size(kRules);

class Reference {
public:
    explicit Reference(const std::map<std::uint16_t, YearDays>& years) {
        for (CalDate d = kFirstDay;; d = *AddDays(d, 1)) {
            m_dates.push_back(d);
            const auto year = years.find(d.Year);
            const MonthDays kinds = year == years.end() ? MonthDays{} : year->second[d.Month - 1];
            const std::int32_t weekday = WeekdayIso(d.Day, d.Month, d.Year);
            for (std::size_t r = 0; r < kRuleCount; ++r)
                m_counted[r].push_back(
                    trimelan::testing::CountsDay(kRules[r].skips, weekday, kinds, d.Day));
            if (d == kLastDay)
                break;
        }
    }

    std::size_t index(CalDate d) const {
        return static_cast<std::size_t>(DayNumber(d) - DayNumber(kFirstDay));
    }
    CalDate date(std::size_t i) const { return m_dates.at(i); }
    std::size_t size() const { return m_dates.size(); }

    // The n-th counted day from `start` on (start itself when n is 0), or nullopt past the days.
    std::optional<CalDate> forward(std::size_t r, CalDate start, std::int32_t n) const {
        std::size_t i = index(start);
        if (n == 0)
            return start;
        for (; i < size(); ++i) {
            if (m_counted[r][i] && --n == 0)
                return m_dates[i];
        }
        return std::nullopt;
    }
    std::optional<CalDate> backward(std::size_t r, CalDate start, std::int32_t n) const {
        if (n == 0)
            return start;
        for (std::size_t i = index(start) + 1; i-- > 0;) {
            if (m_counted[r][i] && --n == 0)
                return m_dates[i];
        }
        return std::nullopt;
    }
    std::int32_t count(std::size_t r, CalDate from, CalDate to) const {
        std::int32_t n = 0;
        for (std::size_t i = index(from); i <= index(to); ++i)
            n += m_counted[r][i] ? 1 : 0;
        return n;
    }

private:
    std::vector<CalDate> m_dates;
    std::array<std::vector<bool>, kRuleCount> m_counted;
};

std::string text(CalDate d) {
    return FormatDate(d).text;
}

// The year files of every calendar in a temporary directory, and the reference over them.
class ProductionCalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_files = new TempDir;
        std::map<std::uint16_t, YearDays> years;
        for (std::uint16_t year = production_calendars::FirstCalendarYear;
             year <= production_calendars::LastCalendarYear; ++year) {
            const std::optional<ProductionCalendar> calendar =
                production_calendars::LoadProductionCalendar(year);
            ASSERT_TRUE(calendar);
            years[year] = CalendarYearDays(*calendar);
            ASSERT_FALSE(WriteTextLinesAtomic(s_files->dir() + "YE" + std::to_string(year) + ".cnv",
                                              production_calendars::LinesOfCalendar(*calendar)));
        }
        s_reference = new Reference(years);
    }
    static void TearDownTestSuite() {
        delete s_reference;
        delete s_files;
    }

    // A calendar over the files that holds a month of 2024 with every kind of day, loaded from
    // its file, so that the walks count that month from the calendar's own days and the others
    // from the files; month 0 holds none.
    static std::unique_ptr<HolidayCalendar> holding(std::uint16_t month) {
        auto calendar = std::make_unique<HolidayCalendar>(s_files->dir());
        if (month != 0) {
            EXPECT_FALSE(calendar->LoadMonth(2024, month));
        }
        return calendar;
    }

    static TempDir* s_files;
    static Reference* s_reference;
};

TempDir* ProductionCalendarTest::s_files = nullptr;
Reference* ProductionCalendarTest::s_reference = nullptr;

// Random starts, mostly inside the calendars' years, and counts from a few days to 10^4 days.
struct RandomCase {
    CalDate start;
    std::int32_t n;
};
std::vector<RandomCase> randomCases(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<RandomCase> cases;
    for (std::size_t i = 0; i < count; ++i) {
        const bool inside = random() % 5 != 0;
        const CalDate first = inside ? CalDate{1, 1, 2013} : CalDate{1, 1, 1995};
        const std::int32_t span = inside ? 15 * 365 : 50 * 365;
        const CalDate start = *AddDays(first, static_cast<std::int32_t>(random() % span));
        const std::int32_t limits[] = {10, 60, 400, 3000, 10000};
        const std::int32_t n = static_cast<std::int32_t>(random() % (limits[i % 5] + 1));
        cases.push_back({start, n});
    }
    return cases;
}

}  // namespace

TEST_F(ProductionCalendarTest, WalksAndCountsAgreeWithCountingDayByDay) {
    const Reference& ref = *s_reference;
    std::unique_ptr<HolidayCalendar> parked = holding(0);
    std::unique_ptr<HolidayCalendar> shown = holding(11);
    for (HolidayCalendar* calendar : {parked.get(), shown.get()}) {
        for (const RandomCase& c : randomCases(400, 11)) {
            for (std::size_t r = 0; r < kRuleCount; ++r) {
                SCOPED_TRACE(text(c.start) + " n " + std::to_string(c.n) + " rule " +
                             std::to_string(r) + " held " + std::to_string(calendar->HeldYear()));
                const DaySkips skips = CountRuleSkips(kRules[r].countRule, kRules[r].skipHolidays);
                const CalDate s = c.start;
                const WalkResult forward = calendar->AddCountedDays(skips, s, c.n);
                ASSERT_TRUE(forward.ok);
                ASSERT_EQ(text(forward.date), text(*ref.forward(r, s, c.n)));
                const WalkResult backward = calendar->SubtractCountedDays(skips, s, c.n);
                ASSERT_TRUE(backward.ok);
                ASSERT_EQ(text(backward.date), text(*ref.backward(r, s, c.n)));
                // The count over what the forward walk spanned gives N back: the exact inverse.
                const CalDate end = forward.date;
                const RangeCounts range = calendar->CountRangeDays(s, end, kRules[r].skipHolidays);
                ASSERT_FALSE(range.error);
                const std::int32_t counted = CountedDaysInRange(range.counts, skips);
                ASSERT_EQ(counted, ref.count(r, s, end));
                ASSERT_EQ(counted, std::max(c.n, ref.count(r, s, s)));
            }
        }
    }
}

TEST_F(ProductionCalendarTest, CalculatorAndBatchAgreeWithCountingDayByDay) {
    const Reference& ref = *s_reference;
    std::unique_ptr<HolidayCalendar> calendar = holding(4);
    for (std::size_t r = 0; r < kRuleCount; ++r) {
        SCOPED_TRACE("rule " + std::to_string(r));
        Lines batch;
        std::vector<std::string> wanted;
        std::size_t row = 0;
        for (const RandomCase& c : randomCases(60, 23 + static_cast<std::uint32_t>(r))) {
            const std::int32_t n = std::max(c.n, 1);
            const CalDate end = *ref.forward(r, c.start, n);
            const CalDate begin = *ref.backward(r, c.start, n);
            const struct {
                std::optional<CalcMode> mode;
                std::string date1, count, date2, result;
            } modes[] = {
                {CalcMode::FindDate2, text(c.start), std::to_string(n), "", text(end)},
                {CalcMode::FindDate1, "", std::to_string(n), text(c.start), text(begin)},
                {CalcMode::FindCount, text(c.start), "", text(end), std::to_string(n)},
            };
            for (const auto& m : modes) {
                CalculatorFields fields;
                fields.CalcMode = m.mode;
                fields.CountRule = kRules[r].countRule;
                fields.SkipHolidays = kRules[r].skipHolidays;
                fields.Date1 = m.date1;
                fields.Count = m.count;
                fields.Date2 = m.date2;
                RecordingHost host;
                RunCalculation(fields, *calendar, host);
                ASSERT_TRUE(host.messages.empty() && host.fileErrors.empty());
                ASSERT_EQ(fields.Result, m.result) << m.mode << ' ' << m.date1 << ' ' << m.date2;

                const std::string number = std::to_string(++row);
                batch.push_back(number + ' ' + (m.date1.empty() ? "?" : m.date1) + ' ' +
                                (m.count.empty() ? "x" : m.count) + ' ' +
                                (m.date2.empty() ? "?" : m.date2));
                wanted.push_back(m.result);
            }
        }
        CalculatorFields fields;
        fields.CountRule = kRules[r].countRule;
        fields.SkipHolidays = kRules[r].skipHolidays;
        RecordingHost host;
        ProcessBatchLines(batch, fields, *calendar, host);
        ASSERT_TRUE(host.messages.empty() && host.fileErrors.empty());
        ASSERT_EQ(batch.size(), wanted.size() + 4);  // the heading and the closing line
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // "RRRR Date1 NNNN Date2": the answer is Date2, N or Date1 by the mode.
            const std::vector<std::string_view> f = SplitFields(CharSet(" "), batch[3 + i], 10);
            std::vector<std::string_view> words;
            for (std::string_view w : f) {
                if (!w.empty())
                    words.push_back(w);
            }
            ASSERT_EQ(words.size(), 4u) << batch[3 + i];
            const std::string_view answer = i % 3 == 0   ? words[3]
                                            : i % 3 == 1 ? words[1]
                                                         : words[2];
            EXPECT_EQ(answer, wanted[i]) << batch[3 + i];
        }
    }
}

TEST_F(ProductionCalendarTest, TheClerksCasesOf2024) {
    std::unique_ptr<HolidayCalendar> calendar = holding(0);
    const struct {
        const char* name;
        std::optional<CountRule> rule;
        const char* date1;
        std::int32_t n;
        const char* date2;
    } cases[] = {
        // Ten working days of the five-day week: the New Year holidays and the weekends skipped.
        {"tenWorkingDays", CountRule::NoWeekends, "01.01.2024", 10, "22.01.2024"},
        // Leave of 28 calendar days: only the statutory 1 and 9 May are skipped, not 10 May.
        {"leaveInMay", CountRule::AllDays, "01.05.2024", 28, "30.05.2024"},
        // April has 21 working days: Saturday 27 is worked and the last, 29 and 30 are days off.
        {"april", CountRule::NoWeekends, "01.04.2024", 21, "27.04.2024"},
        {"aprilSixDayWeek", CountRule::NoSundays, "01.04.2024", 26, "30.04.2024"},
    };
    for (const auto& c : cases) {
        CalculatorFields fields;
        fields.CalcMode = CalcMode::FindDate2;
        fields.CountRule = c.rule;
        fields.Date1 = c.date1;
        fields.Count = std::to_string(c.n);
        RecordingHost host;
        RunCalculation(fields, *calendar, host);
        EXPECT_EQ(fields.Date2, c.date2) << c.name;
    }
}
