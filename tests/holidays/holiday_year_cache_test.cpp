#include "holidays/holiday_year_cache.h"

#include "holiday_test_support.h"
#include "holidays/holiday_calendar.h"
#include "holidays/nv_calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace trimelan;
using holiday_test::TempDir;

namespace {

// A folder of year files with marks of every kind, years between and beyond them without a
// file, and a year whose file cannot be read.
class FolderIndexTest : public ::testing::Test {
protected:
    FolderIndexTest() : m_calendar(CalDate{1, 1, 1}, true) {
        // The years include both ends of the range, 1583 and 65535, two adjacent pairs and long
        // gaps. The transferred days 2 and 3 lie within the marked days of January, as they must
        // to count. The worked day counts only where 2 March falls on a weekend, as on the
        // Saturday in 2024.
        for (const int year : {1583, 1584, 1990, 1991, 2000, 2024, 2080, 2500, 65535})
            m_dir.put("YE" + std::to_string(year) + ".cnv",
                      "01:> 1 2 3 4 5 6 7 8\r\n01:T> 2 3\r\n03:W> 2\r\n05:> 1 9\r\n"
                      "05:S> 8\r\n12:> 31\r\n");
        m_dir.put("YE02001.cnv", "01:> 9\r\n");  // not the name of any year's file
        // A directory under the name of a year file exists but cannot be read as a file, which
        // differs from a year with no file.
        std::filesystem::create_directory(m_dir.file("YE3000.cnv"));
        m_calendar.setHolidayNameDirDays(m_dir.dir());
    }

    // Declared before the calendar, so it is destroyed after it and the folder outlasts the
    // calendar that points at it.
    TempDir m_dir;
    nvCalendar m_calendar;
};

}  // namespace

// A snapshot of the calendar's own, or one reading the years that a batch's calendars share:
// from the folder's index, or one by one as a large folder's are.
enum class Files { Own, SharedIndex, SharedOneByOne };
struct Snapshot {
    Snapshot(HolidayCalendar& calendar, Files files)
        : m_files(files == Files::Own
                      ? HolidayFileSnapshot(calendar)
                      : HolidayFileSnapshot(calendar, calendar.SharedYears(
                                                          files == Files::SharedIndex
                                                              ? SharedHolidayYears::IndexAtOnceYears
                                                              : 0))) {}
    HolidayFileSnapshot m_files;
};
constexpr Files kEveryView[] = {Files::Own, Files::SharedIndex, Files::SharedOneByOne};

// A calendar's first walks over shared years walk without the look-ups of the days, which are
// built only once a batch has shown it is long: past them, the walks that follow take them.
void PassTheFirstWalks(HolidayCalendar& calendar) {
    const HolidayFileSnapshot files(calendar, calendar.SharedYears());
    for (int i = 0; i < 1100; ++i)
        calendar.AddCountedDays(SkipHolidays, {1, 1, 2000}, 1);
}

// In a snapshot the walks and counts step over the years from prefix sums (or, over shared
// years, one by one while few); they give what the years one by one give outside it, across
// files, gaps, the cycle, the calendar's first and last years and an unreadable year.
TEST_F(FolderIndexTest, SnapshotStepsGiveTheAnswersOfYearByYear) {
    PassTheFirstWalks(m_calendar.Engine());
    const CalDate starts[] = {{1, 1, 1583}, {31, 12, 1583}, {15, 6, 1989},
                              {1, 1, 2000}, {29, 2, 2024},  {1, 3, 2081},
                              {1, 1, 2999}, {1, 1, 3001},   {31, 12, 65535}};
    const std::int32_t counts[] = {1, 250, 5000, 100000, 3000000, 10000000, 2147483647};
    const DaySkips rules[] = {SkipHolidays, SkipHolidays | SkipSundays,
                              SkipHolidays | SkipSaturdays,
                              SkipHolidays | SkipSaturdays | SkipSundays};
    for (const DaySkips skips : rules) {
        for (const CalDate& s : starts) {
            for (const std::int32_t n : counts) {
                SCOPED_TRACE(::testing::Message() << int{skips} << " " << s.Day << "." << s.Month
                                                  << "." << s.Year << " n=" << n);
                const WalkResult forward =
                    m_calendar.AddCountedDays(skips, s.Year, s.Month, s.Day, n);
                const WalkResult backward =
                    m_calendar.SubtractCountedDays(skips, s.Year, s.Month, s.Day, n);
                for (const Files files : kEveryView) {
                    SCOPED_TRACE(static_cast<int>(files));
                    const Snapshot snapshot(m_calendar.Engine(), files);
                    const WalkResult f =
                        m_calendar.AddCountedDays(skips, s.Year, s.Month, s.Day, n);
                    const WalkResult b =
                        m_calendar.SubtractCountedDays(skips, s.Year, s.Month, s.Day, n);
                    EXPECT_EQ(f.ok, forward.ok);
                    EXPECT_EQ(f.date, forward.date);
                    EXPECT_EQ(f.error.has_value(), forward.error.has_value());
                    EXPECT_EQ(b.ok, backward.ok);
                    EXPECT_EQ(b.date, backward.date);
                    EXPECT_EQ(b.error.has_value(), backward.error.has_value());
                }
            }
        }
    }
    for (const CalDate& from : starts) {
        for (const CalDate& to : starts) {
            SCOPED_TRACE(::testing::Message() << from.Year << " .. " << to.Year);
            const RangeCounts plain = m_calendar.CountRangeDays(from.Year, from.Month, from.Day,
                                                                to.Year, to.Month, to.Day);
            for (const Files files : kEveryView) {
                SCOPED_TRACE(static_cast<int>(files));
                const Snapshot snapshot(m_calendar.Engine(), files);
                const RangeCounts indexed = m_calendar.CountRangeDays(
                    from.Year, from.Month, from.Day, to.Year, to.Month, to.Day);
                EXPECT_EQ(indexed.counts, plain.counts);
                EXPECT_EQ(indexed.error.has_value(), plain.error.has_value());
            }
            const RangeCounts none = m_calendar.CountRangeDays(from.Year, from.Month, from.Day,
                                                               to.Year, to.Month, to.Day, false);
            DayCounts kinds = plain.counts;
            kinds.Holidays = kinds.HolidaysOnWeekdays = kinds.HolidaysOnSaturdays =
                kinds.HolidaysOnSundays = kinds.Worked = kinds.TransferredOnWeekdays =
                    kinds.TransferredOnSaturdays = kinds.TransferredOnSundays = kinds.Shortened = 0;
            EXPECT_FALSE(none.error);
            if (!plain.error) {
                EXPECT_EQ(none.counts, kinds);
            }
        }
    }
}

// In a snapshot a step searches the prefix sums from where the years' average puts its end:
// walks of every length, a few years to a few hundred, give what they give outside a snapshot,
// over runs of files, a gap without files (named as such) and an unreadable year.
TEST(FolderIndexSteps, WalksAcrossTheChangeToPrefixSumsGiveTheAnswersOfYearByYear) {
    TempDir dir;
    for (int year = 1990; year < 2100; ++year) {
        if (year < 2060 || year >= 2070)
            dir.put("YE" + std::to_string(year) + ".cnv",
                    "01:> 1 2 3 4 5 6 7 8\r\n01:T> 2 3\r\n03:W> 2\r\n05:> 1 9\r\n05:S> 8\r\n");
    }
    std::filesystem::create_directory(dir.file("YE2110.cnv"));
    nvCalendar calendar(CalDate{1, 1, 1}, true);
    calendar.setHolidayNameDirDays(dir.dir());
    PassTheFirstWalks(calendar.Engine());
    const CalDate starts[] = {{1, 1, 1995}, {1, 1, 2030}, {31, 12, 2099}};
    for (const DaySkips skips :
         {DaySkips(SkipHolidays | SkipSaturdays | SkipSundays), DaySkips(SkipHolidays)}) {
        for (const CalDate& s : starts) {
            // Shared by the walks of one start: the short ones step year by year, reading only
            // the years they cross, until a long one builds the index; or read whole at once,
            // with the look-ups of every day of the run of years 1990..2059.
            const std::shared_ptr<SharedHolidayYears> years = calendar.Engine().SharedYears(0);
            const std::shared_ptr<SharedHolidayYears> indexed = calendar.Engine().SharedYears();
            for (std::int32_t n = 1; n < 40000; n += 97) {
                SCOPED_TRACE(::testing::Message() << int{skips} << " " << s.Year << " n=" << n);
                const WalkResult forward =
                    calendar.AddCountedDays(skips, s.Year, s.Month, s.Day, n);
                const std::vector<YearSpan> forwardGaps = calendar.YearsWithoutHolidays();
                const WalkResult backward =
                    calendar.SubtractCountedDays(skips, s.Year, s.Month, s.Day, n);
                const std::vector<YearSpan> backwardGaps = calendar.YearsWithoutHolidays();
                {
                    const HolidayFileSnapshot snapshot(calendar.Engine());
                    const WalkResult f = calendar.AddCountedDays(skips, s.Year, s.Month, s.Day, n);
                    EXPECT_EQ(f.ok, forward.ok);
                    EXPECT_EQ(f.date, forward.date);
                    EXPECT_EQ(f.error.has_value(), forward.error.has_value());
                    EXPECT_EQ(calendar.YearsWithoutHolidays(), forwardGaps);
                }
                for (const std::shared_ptr<SharedHolidayYears>& shared : {years, indexed}) {
                    const HolidayFileSnapshot snapshot(calendar.Engine(), shared);
                    const WalkResult f = calendar.AddCountedDays(skips, s.Year, s.Month, s.Day, n);
                    EXPECT_EQ(f.date, forward.date);
                    EXPECT_EQ(f.error.has_value(), forward.error.has_value());
                    EXPECT_EQ(calendar.YearsWithoutHolidays(), forwardGaps);
                    const WalkResult b =
                        calendar.SubtractCountedDays(skips, s.Year, s.Month, s.Day, n);
                    EXPECT_EQ(b.date, backward.date);
                    EXPECT_EQ(b.error.has_value(), backward.error.has_value());
                }
                const HolidayFileSnapshot snapshot(calendar.Engine());
                const WalkResult b = calendar.SubtractCountedDays(skips, s.Year, s.Month, s.Day, n);
                EXPECT_EQ(b.ok, backward.ok);
                EXPECT_EQ(b.date, backward.date);
                EXPECT_EQ(b.error.has_value(), backward.error.has_value());
                EXPECT_EQ(calendar.YearsWithoutHolidays(), backwardGaps);
            }
        }
    }
}

// Calendars that share the years read each year once between them, and a short walk reads only
// the years it crosses, however many files the folder has.
TEST(SharedHolidayYears, ReadEachYearOnceAndOnlyThoseAWalkCrosses) {
    TempDir dir;
    for (std::size_t year = 1583; year < 1583 + 2 * SharedHolidayYears::IndexAtOnceYears; ++year)
        dir.put("YE" + std::to_string(year) + ".cnv", "01:> 1 2 3 4 5 6 7 8\r\n05:> 1 9\r\n");
    HolidayCalendar first(dir.dir());
    const std::shared_ptr<SharedHolidayYears> years = first.SharedYears();
    HolidayCalendar second(dir.dir());
    const DaySkips fiveDays = SkipHolidays | SkipSaturdays | SkipSundays;
    {
        const HolidayFileSnapshot a(first, years);
        const HolidayFileSnapshot b(second, years);
        EXPECT_EQ(first.AddCountedDays(fiveDays, {20, 12, 2024}, 10).date, (CalDate{10, 1, 2025}));
        EXPECT_EQ(years->yearsRead(), 2u);
        EXPECT_EQ(second.AddCountedDays(fiveDays, {20, 12, 2024}, 10).date, (CalDate{10, 1, 2025}));
        EXPECT_EQ(second.SubtractCountedDays(fiveDays, {10, 1, 2025}, 10).date,
                  (CalDate{20, 12, 2024}));
        EXPECT_EQ(years->yearsRead(), 2u);
    }
    // Another folder's calendar keeps reading its own files.
    TempDir other;
    HolidayCalendar elsewhere(other.dir());
    const HolidayFileSnapshot c(elsewhere, years);
    EXPECT_EQ(elsewhere.AddCountedDays(fiveDays, {20, 12, 2024}, 10).date, (CalDate{2, 1, 2025}));
    EXPECT_EQ(years->yearsRead(), 2u);
}

// The held month counts with its own marks, unsaved ones included, over shared years as well:
// the look-ups of the files' days give way to the walk there.
TEST(SharedHolidayYears, TheHeldMonthCountsWithItsOwnMarks) {
    TempDir dir;
    for (int year = 2020; year < 2030; ++year)
        dir.put("YE" + std::to_string(year) + ".cnv", "01:> 1 2 3 4 5 6 7 8\r\n");
    HolidayCalendar calendar(dir.dir());
    PassTheFirstWalks(calendar);
    const DaySkips fiveDays = SkipHolidays | SkipSaturdays | SkipSundays;
    const CalDate start{20, 12, 2024};
    {
        const HolidayFileSnapshot files(calendar, calendar.SharedYears());
        EXPECT_EQ(calendar.AddCountedDays(fiveDays, start, 8).date, (CalDate{31, 12, 2024}));
        EXPECT_EQ(calendar.SubtractCountedDays(fiveDays, {31, 12, 2024}, 8).date, start);
    }
    ASSERT_FALSE(calendar.LoadMonth(2024, 12));
    ASSERT_TRUE(calendar.MarkHoliday(23));
    const HolidayFileSnapshot files(calendar, calendar.SharedYears());
    EXPECT_EQ(calendar.AddCountedDays(fiveDays, start, 8).date, (CalDate{9, 1, 2025}));
    EXPECT_EQ(calendar.SubtractCountedDays(fiveDays, {9, 1, 2025}, 8).date, start);
}

// A year file edited by hand: kinds of day that conflict on Saturdays and Sundays (an off and
// worked Saturday, a transferred day that is not off, a worked weekday, a shortened day off and a
// shortened Sunday that is not worked).
constexpr const char* kConflictingKinds =
    "01:> 1 2 3 4 5 6 7 8\r\n01:T> 3 9\r\n01:W> 2 10 11\r\n01:S> 2 10 12 17\r\n02:S> 29\r\n"
    "03:W> 5 6\r\n03:S> 6\r\n05:> 1 9\r\n05:T> 9\r\n11:> 4 5\r\n11:W> 5\r\n12:> 31\r\n";

// Over shared years a count whose dates lie in the day index's years is a difference of two
// prefix sums of what each day alone counts; it must give what the walk gives for every rule
// and range: over hand-edited files whose kinds of day conflict on Saturdays and Sundays, a
// file with no marks, the held month with an unsaved mark, and ranges out of order, invalid or
// reaching a year without a file (which the walk must note) or one whose file cannot be read.
TEST(SharedHolidayYears, CountsFromTheDayIndexAreTheWalksCounts) {
    TempDir dir;
    for (int year = 2005; year < 2030; ++year) {
        if (year != 2010 && year != 2020)
            dir.put("YE" + std::to_string(year) + ".cnv", year == 2013 ? "" : kConflictingKinds);
    }
    std::filesystem::create_directory(dir.file("YE2020.cnv"));
    // The years before the one whose file cannot be read: those with a file, 2010 without one
    // and the years without holidays before them, down to the index's margin.
    constexpr int kEndIndexed = 2020;
    HolidayCalendar calendar(dir.dir());
    ASSERT_FALSE(calendar.LoadMonth(2015, 6));
    ASSERT_TRUE(calendar.MarkHoliday(10));  // a Wednesday, unsaved
    PassTheFirstWalks(calendar);

    std::mt19937 random(27);
    const auto dayOf = [&](int firstYear, int lastYear) {
        const auto year = static_cast<std::uint16_t>(
            std::uniform_int_distribution<int>(firstYear, lastYear)(random));
        const auto month =
            static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, 12)(random));
        const auto day = static_cast<std::uint16_t>(
            std::uniform_int_distribution<int>(1, MonthLength(year, month))(random));
        return CalDate{day, month, year};
    };
    std::vector<std::pair<CalDate, CalDate>> ranges = {
        {{1, 1, 2011}, {31, 12, kEndIndexed - 1}},
        {{1, 1, 1952}, {31, 12, kEndIndexed - 1}},
        {{31, 12, 1910}, {1, 1, 1911}},
        {{1, 3, 1908}, {1, 3, 1990}},
        {{31, 12, 2010}, {1, 1, 2011}},
        {{31, 12, 2019}, {1, 1, 2020}},
        {{1, 7, 2016}, {30, 6, 2016}},
        {{30, 2, 2016}, {1, 3, 2016}},
        {{1, 1, 2016}, {31, 12, 2016}},
    };
    for (int i = 0; i < 1500; ++i) {
        const CalDate from = dayOf(i % 3 == 0 ? 1905 : 2008, 2022);
        const int span = i % 2 == 0 ? 40 : 4000;
        const std::optional<CalDate> to =
            AddDays(from, std::uniform_int_distribution<int>(0, span)(random));
        ranges.emplace_back(from, to.value_or(from));
        ranges.emplace_back(dayOf(2008, 2022), dayOf(2008, 2022));
    }

    for (const std::size_t atOnce : {SharedHolidayYears::IndexAtOnceYears, std::size_t{0}}) {
        SCOPED_TRACE(atOnce == 0 ? "a large folder's index around the dates" : "a small folder's");
        // 100 years before the listed run 2011..2029 (listed whole: 2020 is listed too), or
        // 64 years before the dates of the first look-up.
        const int firstIndexed = atOnce == 0 ? 2016 - 64 : 2011 - 100;
        const std::shared_ptr<SharedHolidayYears> years = calendar.SharedYears(atOnce);
        // The look-up itself, so that the ranges it answers are known to be answered by it.
        HolidayYearCache lookUps;
        lookUps.setLocation(calendar.Folder(), calendar.Extension());
        ASSERT_TRUE(lookUps.share(years));
        lookUps.beginSnapshot();
        for (int i = 0; i < 1100; ++i)
            lookUps.indexedCount(SkipHolidays, {1, 1, 2016}, {1, 1, 2016}, 0);
        int answered = 0;
        for (int weekends = 0; weekends < 4; ++weekends) {
            for (const bool holidays : {true, false}) {
                const auto skips =
                    static_cast<DaySkips>(weekends << 1 | (holidays ? SkipHolidays : 0));
                for (const auto& [from, to] : ranges) {
                    SCOPED_TRACE(::testing::Message()
                                 << int{skips} << " " << from.Day << "." << from.Month << "."
                                 << from.Year << " .. " << to.Day << "." << to.Month << "."
                                 << to.Year);
                    const RangeCounts walked = calendar.CountRangeDays(from, to, holidays);
                    const std::int32_t expected = CountedDaysInRange(walked.counts, skips);
                    const std::vector<YearSpan> notedByWalk = calendar.YearsWithoutHolidays();
                    {
                        const HolidayFileSnapshot files(calendar, years);
                        const HolidayCalendar::RuleCount counted =
                            calendar.CountRuleDays(skips, from, to);
                        EXPECT_EQ(counted.count, walked.error ? 0 : expected);
                        EXPECT_EQ(counted.error.has_value(), walked.error.has_value());
                        EXPECT_EQ(calendar.YearsWithoutHolidays(), notedByWalk);
                    }
                    lookUps.endSnapshot();
                    lookUps.beginSnapshot();
                    const std::optional<std::int32_t> looked =
                        lookUps.indexedCount(skips, from, to,
                                             HolidayYearCache::HeldMonthNumber(
                                                 calendar.HeldYear(), calendar.HeldMonth()));
                    if (!looked)
                        continue;
                    ++answered;
                    EXPECT_TRUE(holidays);
                    EXPECT_GE(from.Year, firstIndexed);
                    EXPECT_LT(to.Year, kEndIndexed);
                    EXPECT_TRUE(DateKey(from) > DateKey({30, 6, 2015}) ||
                                DateKey(to) < DateKey({1, 6, 2015}));
                    EXPECT_EQ(*looked, expected);
                    EXPECT_EQ(lookUps.yearsWithoutFile(), notedByWalk);
                }
            }
        }
        EXPECT_GT(answered, 1000);
    }
}

// Over shared years a date walk whose start and answer lie in the day index's years is two
// look-ups; for every rule, both ways, it must give what the walk gives (the date, the error and
// the years noted without holidays), for the calendar and for a worker's copy of it: across a
// shipped year (which is a file), the years without holidays either side of the folder's, the
// held month with an unsaved mark (the look-up answers only when the walk's months miss it),
// and towards a year whose file cannot be read.
TEST(SharedHolidayYears, DatesFromTheDayIndexAreTheWalksDates) {
    TempDir dir;
    TempDir shipped;
    for (int year = 2005; year < 2030; ++year) {
        if (year != 2010 && year != 2020)
            dir.put("YE" + std::to_string(year) + ".cnv", year == 2013 ? "" : kConflictingKinds);
    }
    shipped.put("YE2010.cnv", kConflictingKinds);
    std::filesystem::create_directory(dir.file("YE2020.cnv"));
    HolidayCalendar calendar(dir.dir());
    calendar.setShippedCalendarDirs({shipped.dir()});
    HolidayCalendar filesOnly(dir.dir());
    filesOnly.setShippedCalendarDirs({shipped.dir()});
    ASSERT_FALSE(calendar.LoadMonth(2015, 6));
    ASSERT_TRUE(calendar.MarkHoliday(10));  // a Wednesday, unsaved
    const std::int32_t held = HolidayYearCache::HeldMonthNumber(2015, 6);
    const std::unique_ptr<HolidayCalendar> worker = calendar.WalkingCopy();
    PassTheFirstWalks(calendar);
    PassTheFirstWalks(*worker);

    // The unsaved mark moves a walk through June 2015 (1 June a Monday): 1..5, 8..12 without it.
    const DaySkips fiveDays = SkipHolidays | SkipSaturdays | SkipSundays;
    EXPECT_EQ(calendar.AddCountedDays(fiveDays, {1, 6, 2015}, 10).date, (CalDate{15, 6, 2015}));
    EXPECT_EQ(filesOnly.AddCountedDays(fiveDays, {1, 6, 2015}, 10).date, (CalDate{12, 6, 2015}));
    // 23 working days in July 2015, then 17 back from 30 June.
    EXPECT_EQ(calendar.SubtractCountedDays(fiveDays, {31, 7, 2015}, 40).date,
              (CalDate{5, 6, 2015}));
    EXPECT_EQ(filesOnly.SubtractCountedDays(fiveDays, {31, 7, 2015}, 40).date,
              (CalDate{8, 6, 2015}));

    struct Walk {
        CalDate start;
        std::int32_t n;
        bool forward;
    };
    std::vector<Walk> walks = {
        {{1, 6, 2015}, 10, true},     {{31, 7, 2015}, 40, false}, {{1, 7, 2015}, 10, true},
        {{31, 5, 2015}, 100, false},  {{1, 1, 2015}, 100, true},  {{31, 12, 2015}, 100, false},
        {{1, 1, 2011}, 20000, false}, {{31, 12, 2019}, 1, true},  {{31, 12, 2019}, 2, true},
        {{1, 1, 1911}, 1, true},      {{1, 1, 1911}, 1, false},   {{30, 2, 2016}, 5, true},
        {{15, 3, 1950}, 20000, true}, {{28, 12, 2009}, 30, true}, {{5, 1, 2011}, 30, false},
    };
    std::mt19937 random(2027);
    for (int i = 0; i < 600; ++i) {
        const auto year = static_cast<std::uint16_t>(
            std::uniform_int_distribution<int>(i % 4 == 0 ? 1900 : 2000, 2024)(random));
        const auto month =
            static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, 12)(random));
        const auto day = static_cast<std::uint16_t>(
            std::uniform_int_distribution<int>(1, MonthLength(year, month))(random));
        const int longest = i % 3 == 0 ? 40 : i % 3 == 1 ? 4000 : 40000;
        walks.push_back({{day, month, year},
                         std::uniform_int_distribution<int>(1, longest)(random),
                         i % 2 == 0});
    }

    for (const std::size_t atOnce : {SharedHolidayYears::IndexAtOnceYears, std::size_t{0}}) {
        SCOPED_TRACE(atOnce == 0 ? "a large folder's index around the dates" : "a small folder's");
        const std::shared_ptr<SharedHolidayYears> years = calendar.SharedYears(atOnce);
        HolidayYearCache lookUps;
        lookUps.setLocation(calendar.Folder(), calendar.Extension());
        lookUps.setShippedDirs(calendar.ShippedCalendarDirs());
        ASSERT_TRUE(lookUps.share(years));
        lookUps.beginSnapshot();
        for (int i = 0; i < 1100; ++i)
            lookUps.indexedWalk(SkipHolidays, {1, 1, 2016}, 1, true, -1);
        int answered = 0;
        int answeredNoting = 0;
        int answeredInTheHeldYear = 0;
        for (int weekends = 0; weekends < 4; ++weekends) {
            for (const bool holidays : {true, false}) {
                const auto skips =
                    static_cast<DaySkips>(weekends << 1 | (holidays ? SkipHolidays : 0));
                for (const Walk& w : walks) {
                    SCOPED_TRACE(::testing::Message()
                                 << int{skips} << " " << w.start.Day << "." << w.start.Month << "."
                                 << w.start.Year << (w.forward ? " + " : " - ") << w.n);
                    const auto walk = [&](HolidayCalendar& on) {
                        return w.forward ? on.AddCountedDays(skips, w.start, w.n)
                                         : on.SubtractCountedDays(skips, w.start, w.n);
                    };
                    const WalkResult walked = walk(calendar);
                    const std::vector<YearSpan> notedByWalk = calendar.YearsWithoutHolidays();
                    for (HolidayCalendar* on : {&calendar, worker.get()}) {
                        const HolidayFileSnapshot files(*on, years);
                        const WalkResult found = walk(*on);
                        EXPECT_EQ(found.ok, walked.ok);
                        EXPECT_EQ(found.date, walked.date);
                        EXPECT_EQ(found.error.has_value(), walked.error.has_value());
                        EXPECT_EQ(on->YearsWithoutHolidays(), notedByWalk);
                    }
                    lookUps.endSnapshot();
                    lookUps.beginSnapshot();
                    const std::optional<CalDate> looked =
                        lookUps.indexedWalk(skips, w.start, w.n, w.forward, held);
                    if (!looked)
                        continue;
                    ++answered;
                    const CalDate first = w.forward ? w.start : *looked;
                    const CalDate last = w.forward ? *looked : w.start;
                    answeredNoting += lookUps.yearsWithoutFile().empty() ? 0 : 1;
                    answeredInTheHeldYear += first.Year <= 2015 && last.Year >= 2015 ? 1 : 0;
                    EXPECT_TRUE(holidays);
                    EXPECT_TRUE(DateKey(first) > DateKey({30, 6, 2015}) ||
                                DateKey(last) < DateKey({1, 6, 2015}));
                    EXPECT_LT(last.Year, 2020);
                    EXPECT_TRUE(walked.ok);
                    EXPECT_EQ(*looked, walked.date);
                    EXPECT_EQ(lookUps.yearsWithoutFile(), notedByWalk);
                }
            }
        }
        EXPECT_GT(answered, 1000);
        EXPECT_GT(answeredNoting, 100);
        EXPECT_GT(answeredInTheHeldYear, 50);
    }
}

// The workers of a batch, each on its own copy of the calendar, reach the day index together:
// they read its years between them, each year once, build only the look-ups of the rules they
// walk by, and every walk gives what the walk outside the batch gives.
TEST(SharedHolidayYears, WorkersBuildTheDayIndexTogetherAndOnlyTheirRules) {
    TempDir dir;
    for (int year = 2000; year < 2040; ++year)
        dir.put("YE" + std::to_string(year) + ".cnv", kConflictingKinds);
    HolidayCalendar calendar(dir.dir());
    const DaySkips rules[] = {SkipHolidays | SkipSaturdays | SkipSundays, SkipHolidays};
    struct Walk {
        CalDate start;
        std::int32_t n;
        WalkResult walked[2];
    };
    std::vector<Walk> walks;
    std::mt19937 random(15);
    for (int i = 0; i < 3000; ++i) {
        const auto year =
            static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1950, 2090)(random));
        const CalDate start{static_cast<std::uint16_t>(1 + i % 28),
                            static_cast<std::uint16_t>(1 + i % 12), year};
        const std::int32_t n = std::uniform_int_distribution<int>(1, 6000)(random);
        walks.push_back({start,
                         n,
                         {calendar.AddCountedDays(rules[0], start, n),
                          calendar.AddCountedDays(rules[1], start, n)}});
    }

    const std::shared_ptr<SharedHolidayYears> years = calendar.SharedYears();
    std::vector<std::unique_ptr<HolidayCalendar>> workers;
    for (int t = 0; t < 8; ++t)
        workers.push_back(calendar.WalkingCopy());
    std::vector<int> wrong(workers.size(), 0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < workers.size(); ++t) {
            threads.emplace_back([&, t] {
                HolidayCalendar& worker = *workers[t];
                const HolidayFileSnapshot files(worker, years);
                // Half of them by one rule, half by the other.
                const std::size_t rule = t % 2;
                for (int pass = 0; pass < 2; ++pass) {
                    for (const Walk& w : walks) {
                        const WalkResult found = worker.AddCountedDays(rules[rule], w.start, w.n);
                        if (found.ok != w.walked[rule].ok || found.date != w.walked[rule].date)
                            ++wrong[t];
                    }
                }
            });
        }
    }
    EXPECT_EQ(wrong, std::vector<int>(workers.size(), 0));
    // The 40 listed years and 100 either side, each read once.
    EXPECT_EQ(years->yearsRead(), 240u);
    EXPECT_EQ(years->dayRulesBuilt(), 2u);
}
