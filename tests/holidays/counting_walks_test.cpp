#include "holidays/nv_calendar.h"

#include "holiday_test_support.h"
#include "holidays/holiday_file.h"
#include "tests/support/counting_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

using namespace trimelan;
using holiday_test::days;
using holiday_test::TempDir;

namespace {

CalDate D(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    return {day, month, year};
}

constexpr DaySkips kWeekends = SkipSaturdays | SkipSundays;
constexpr DaySkips kAll = SkipSaturdays | SkipSundays | SkipHolidays;

enum class Walk { Add, Subtract };

WalkResult walk(nvCalendar& c, Walk w, DaySkips skips, CalDate start, std::int32_t n) {
    return w == Walk::Add ? c.AddCountedDays(skips, start.Year, start.Month, start.Day, n)
                          : c.SubtractCountedDays(skips, start.Year, start.Month, start.Day, n);
}
RangeCounts range(nvCalendar& c, CalDate from, CalDate to) {
    return c.CountRangeDays(from.Year, from.Month, from.Day, to.Year, to.Month, to.Day);
}

// A calendar on a month away from the dates the walks visit, its files in a temporary directory.
class WalkTest : public ::testing::Test {
protected:
    void TearDown() override { SetIoFaultPlan({}); }

    std::unique_ptr<nvCalendar> open(CalDate date) {
        auto calendar = std::make_unique<nvCalendar>(date);
        calendar->setHolidayNameDirDays(m_files.dir());
        calendar->OnChange = [this] { ++m_notifications; };
        calendar->BeforeUpDate = [this](nvCalendar&) { ++m_notifications; };
        calendar->OnRepaint = [this] { ++m_notifications; };
        calendar->OnFileError = [this](const FileError&, bool) { ++m_notifications; };
        m_notifications = 0;
        return calendar;
    }
    TempDir m_files;
    int m_notifications = 0;
};

// ---- The day-by-day definition, as plainly as it can be written ----

using Marks = std::map<std::pair<int, int>, std::uint32_t>;  // (year, month) -> marked days

// One day after another, with its weekday (WeekdayIso, below 1 before 1583) and its mark.
class DayCursor {
public:
    DayCursor(const Marks& marks, CalDate d) : m_marks(marks), m_date(d) { enterMonth(); }

    CalDate date() const { return m_date; }
    bool marked() const { return ((m_marked >> m_date.Day) & 1u) != 0; }
    std::int32_t weekday() const { return m_weekday; }
    // The marks are statutory holidays, none transferred and no day worked.
    bool counted(DaySkips skips) const {
        return trimelan::testing::CountsDay(skips, m_weekday, MonthDays{m_marked, 0, 0, 0},
                                            m_date.Day);
    }

    void next() {
        if (m_date.Day < m_length) {
            ++m_date.Day;
            m_weekday = m_weekday < 1 ? m_weekday : m_weekday % 7 + 1;
            return;
        }
        m_date = m_date.Month < 12 ? D(1, m_date.Month + 1, m_date.Year) : D(1, 1, m_date.Year + 1);
        enterMonth();
    }
    void previous() {
        if (m_date.Day > 1) {
            --m_date.Day;
            m_weekday = m_weekday < 1 ? m_weekday : (m_weekday + 5) % 7 + 1;
            return;
        }
        const auto month = static_cast<std::uint16_t>(m_date.Month > 1 ? m_date.Month - 1 : 12);
        const auto year =
            static_cast<std::uint16_t>(m_date.Month > 1 ? m_date.Year : m_date.Year - 1);
        m_date = D(static_cast<std::uint16_t>(MonthLength(year, month)), month, year);
        enterMonth();
    }

private:
    void enterMonth() {
        m_weekday = WeekdayIso(m_date.Day, m_date.Month, m_date.Year);
        m_length = MonthLength(m_date.Year, m_date.Month);
        const auto found = m_marks.find({m_date.Year, m_date.Month});
        m_marked = found == m_marks.end() ? 0 : found->second;
    }

    const Marks& m_marks;
    CalDate m_date;
    std::int32_t m_weekday = 0;
    std::int32_t m_length = 0;
    std::uint32_t m_marked = 0;
};

WalkResult referenceWalk(const Marks& marks, Walk w, DaySkips skips, CalDate d, std::int32_t n) {
    if (n < 0)
        return {};
    if (n == 0)
        return {true, d, std::nullopt};
    std::int32_t counted = 0;
    for (DayCursor day(marks, d);;) {
        if (day.counted(skips) && ++counted == n)
            return {true, day.date(), std::nullopt};
        if (w == Walk::Add) {
            if (day.date() == D(31, 12, MaxYear))
                return {};
            day.next();
        } else {
            if (day.date().Year < MinYear || day.date() == D(1, 1, MinYear))
                return {};
            day.previous();
        }
    }
}

// The counted days from..to (from not after to).
std::int32_t referenceCount(const Marks& marks, DaySkips skips, CalDate from, CalDate to) {
    std::int32_t counted = 0;
    for (DayCursor day(marks, from);; day.next()) {
        counted += day.counted(skips);
        if (day.date() == to)
            return counted;
    }
}

DayCounts referenceRange(const Marks& marks, CalDate from, CalDate to) {
    DayCounts c;
    for (DayCursor day(marks, from);; day.next()) {
        const std::int32_t w = day.weekday();
        const bool h = day.marked();
        if (w >= 1 && w <= 5) {
            ++c.Weekdays;
            c.HolidaysOnWeekdays += h;
        } else if (w == 6) {
            ++c.Saturdays;
            c.HolidaysOnSaturdays += h;
        } else if (w == 7) {
            ++c.Sundays;
            c.HolidaysOnSundays += h;
        }
        if (w >= 1)
            c.Holidays += h;
        if (day.date() == to)
            return c;
    }
}

}  // namespace

// ---- Worked values ----

namespace {

struct WalkCase {
    const char* name;
    Walk walk;
    DaySkips skips;
    CalDate start;
    std::int32_t n;
    bool ok;
    CalDate expected;
};

// The walk of a case, with more days skipped than the case's own.
void expectWalk(nvCalendar& calendar, const WalkCase& c, DaySkips more = 0) {
    SCOPED_TRACE(::testing::Message() << c.name << (more ? " skipping more" : ""));
    const WalkResult r = walk(calendar, c.walk, c.skips | more, c.start, c.n);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.date, c.expected);
    EXPECT_FALSE(r.error);
}

}  // namespace

TEST_F(WalkTest, WorkedValuesAndTheEndsOfTheCalendar) {
    const WalkCase cases[] = {
        {"fridayIsTheFirstCandidate", Walk::Add, kWeekends, D(5, 1, 2001), 1, true, D(5, 1, 2001)},
        {"weekendSkipped", Walk::Add, kWeekends, D(5, 1, 2001), 2, true, D(8, 1, 2001)},
        {"sundayStartSkipped", Walk::Add, SkipSundays, D(7, 1, 2001), 1, true, D(8, 1, 2001)},
        {"zeroGivesTheStart", Walk::Add, SkipSundays, D(7, 1, 2001), 0, true, D(7, 1, 2001)},
        {"backOverTheWeekend", Walk::Subtract, kWeekends, D(8, 1, 2001), 2, true, D(5, 1, 2001)},
        {"backOverTheYearEnd", Walk::Subtract, kWeekends, D(1, 1, 2001), 2, true, D(29, 12, 2000)},
        {"negativeCount", Walk::Add, 0, D(5, 1, 2001), -1, false, {}},
        {"negativeCountBack", Walk::Subtract, 0, D(5, 1, 2001), -1, false, {}},
        {"monthOutOfRange", Walk::Add, 0, D(5, 13, 2001), 1, false, {}},
        {"startDayLoweredToTheMonth", Walk::Add, 0, D(31, 4, 2001), 1, true, D(30, 4, 2001)},
        {"startDayZeroBackward", Walk::Subtract, 0, D(0, 5, 2001), 1, true, D(30, 4, 2001)},
        {"lastDayOfTheCalendar", Walk::Add, 0, D(1, 12, 65535), 31, true, D(31, 12, 65535)},
        {"pastTheLastDay", Walk::Add, 0, D(1, 12, 65535), 32, false, {}},
        {"hugeCountForward",
         Walk::Add,
         0,
         D(1, 1, 2001),
         std::numeric_limits<std::int32_t>::max(),
         false,
         {}},
        {"firstDayOfTheCalendar", Walk::Subtract, 0, D(1, 1, 1583), 1, true, D(1, 1, 1583)},
        {"beforeTheFirstDay", Walk::Subtract, 0, D(1, 1, 1583), 2, false, {}},
        {"firstDayIsASaturday", Walk::Subtract, SkipSaturdays, D(2, 1, 1583), 2, false, {}},
        {"hugeCountBackward",
         Walk::Subtract,
         0,
         D(31, 12, 65535),
         std::numeric_limits<std::int32_t>::max(),
         false,
         {}},
        {"backwardBefore1583", Walk::Subtract, 0, D(20, 6, 1500), 1, false, {}},
        {"forwardFrom1582PassesOn", Walk::Add, 0, D(15, 10, 1582), 1, true, D(1, 1, 1583)},
        {"forwardFromYearZero", Walk::Add, kWeekends, D(1, 1, 0), 1, true, D(3, 1, 1583)},
        // 400 years are 20871 weeks: the last day of such a span, and back from it.
        {"fourCenturies", Walk::Add, 0, D(1, 1, 2001), 146097, true, D(31, 12, 2400)},
        {"fourCenturiesBack", Walk::Subtract, 0, D(31, 12, 2400), 146097, true, D(1, 1, 2001)},
        {"fourCenturiesOfWeekdays", Walk::Add, kWeekends, D(1, 1, 2001), 104355, true,
         D(29, 12, 2400)},
        {"fourCenturiesOfWeekdaysBack", Walk::Subtract, kWeekends, D(29, 12, 2400), 104355, true,
         D(1, 1, 2001)},
    };
    auto calendar = open(D(15, 6, 2001));
    for (const WalkCase& c : cases)
        expectWalk(*calendar, c);
}

// The years from 5536 on are whole 400-year cycles up to the end of the calendar, and so are
// those from its start up to 1982: a walk steps over them to the very last day and fails one day
// further, however far it is asked to go, whether the holidays of the folder (none) are skipped
// or not.
TEST_F(WalkTest, WalksOverWholeCyclesStopAtTheEndsOfTheCalendar) {
    constexpr std::int32_t kFarthest = std::numeric_limits<std::int32_t>::max();
    const WalkCase cases[] = {
        {"toTheLastDay", Walk::Add, SkipSundays, D(1, 1, 5536), 18783900, true, D(31, 12, 65535)},
        {"oneDayPastTheLast", Walk::Add, SkipSundays, D(1, 1, 5536), 18783901, false, {}},
        {"farPastTheLast", Walk::Add, SkipSaturdays, D(31, 12, 5535), kFarthest, false, {}},
        {"farPastTheLastWeekdays", Walk::Add, kWeekends, D(31, 12, 5535), kFarthest, false, {}},
        {"backToTheFirstDay", Walk::Subtract, SkipSundays, D(31, 12, 1982), 125226, true,
         D(1, 1, 1583)},
        {"backOneDayPastTheFirst", Walk::Subtract, SkipSundays, D(31, 12, 1982), 125227, false, {}},
        {"backFarPastTheFirst", Walk::Subtract, kWeekends, D(31, 12, 1982), kFarthest, false, {}},
    };
    auto calendar = open(D(15, 6, 2001));
    for (const WalkCase& c : cases) {
        expectWalk(*calendar, c);
        expectWalk(*calendar, c, SkipHolidays);
    }
}

TEST_F(WalkTest, HolidaysOfTheLoadedMonthAndOfTheNextYearsFile) {
    auto calendar = open(D(15, 1, 2001));
    calendar->MarkHoliday(1);  // marked but not saved: the walk uses the control's own set
    calendar->MarkHoliday(2);
    EXPECT_EQ(walk(*calendar, Walk::Add, SkipHolidays, D(1, 1, 2001), 1).date, D(3, 1, 2001));
    EXPECT_EQ(walk(*calendar, Walk::Add, 0, D(1, 1, 2001), 1).date, D(1, 1, 2001));

    EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(31, 12, 2001), 2).date, D(1, 1, 2002));
    m_files.put("YE2002.cnv", "01:> 1 2\r\n");
    EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(31, 12, 2001), 2).date, D(3, 1, 2002));
    EXPECT_EQ(walk(*calendar, Walk::Subtract, kAll, D(3, 1, 2002), 2).date, D(31, 12, 2001));

    // A marked Saturday is not counted under SkipHolidays alone; an unmarked one is.
    calendar->MarkHoliday(6);
    EXPECT_EQ(walk(*calendar, Walk::Add, SkipHolidays, D(6, 1, 2001), 1).date, D(7, 1, 2001));
    EXPECT_EQ(walk(*calendar, Walk::Add, SkipHolidays, D(13, 1, 2001), 1).date, D(13, 1, 2001));
}

TEST_F(WalkTest, RangeCountsBothEndsAndEveryKind) {
    auto calendar = open(D(15, 6, 2001));
    EXPECT_EQ(range(*calendar, D(1, 1, 2001), D(31, 1, 2001)).counts,
              (DayCounts{23, 4, 4, 0, 0, 0, 0}));
    EXPECT_EQ(range(*calendar, D(30, 1, 2001), D(2, 2, 2001)).counts,
              (DayCounts{4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(range(*calendar, D(7, 1, 2001), D(7, 1, 2001)).counts,
              (DayCounts{0, 0, 1, 0, 0, 0, 0}));
    // A year of days, and nothing counted before 1583.
    const DayCounts year = range(*calendar, D(1, 1, 2001), D(31, 12, 2001)).counts;
    EXPECT_EQ(year.Weekdays + year.Saturdays + year.Sundays, 365);
    EXPECT_EQ(range(*calendar, D(1, 1, 1500), D(31, 12, 1583)).counts,
              range(*calendar, D(1, 1, 1583), D(31, 12, 1583)).counts);
    EXPECT_EQ(range(*calendar, D(1, 1, 1500), D(31, 12, 1582)).counts, DayCounts{});
    // A second date before the first: in an earlier month, the first date's month from the
    // first date on; in the same month, the second date alone.
    EXPECT_EQ(range(*calendar, D(29, 1, 2001), D(1, 12, 2000)).counts,
              (DayCounts{3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(range(*calendar, D(29, 1, 2001), D(7, 1, 2001)).counts,
              (DayCounts{0, 0, 1, 0, 0, 0, 0}));
    const DayCounts last = range(*calendar, D(31, 12, 65535), D(31, 12, 65535)).counts;
    EXPECT_EQ(last.Weekdays + last.Saturdays + last.Sundays, 1);

    m_files.put("YE2001.cnv", "01:> 6 8\r\n");
    EXPECT_EQ(range(*calendar, D(1, 1, 2001), D(14, 1, 2001)).counts,
              (DayCounts{10, 2, 2, 2, 1, 1, 0}));
}

// ---- Against the definition ----

namespace {

// Random walks and counts from starts in the given spans of years, each compared with the
// definition. Counts: half up to 60, most of the rest up to 3000, some up to maxN.
void compareWithTheDefinition(nvCalendar& calendar, const Marks& marks, std::mt19937& random,
                              int cases, const std::vector<std::pair<int, int>>& startYears,
                              std::int32_t maxN) {
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    const DaySkips rules[] = {0, 2, 4, 6, 8, 10, 12, 14};
    for (int i = 0; i < cases; ++i) {
        const auto [firstYear, lastYear] = startYears[uniform(0, startYears.size() - 1)];
        const auto year = static_cast<std::uint16_t>(uniform(firstYear, lastYear));
        const auto month = static_cast<std::uint16_t>(uniform(1, 12));
        const CalDate start =
            D(static_cast<std::uint16_t>(uniform(1, MonthLength(year, month))), month, year);
        const auto size = static_cast<int>(uniform(0, 99));
        auto n = static_cast<std::int32_t>(size < 50   ? uniform(0, 60)
                                           : size < 85 ? uniform(0, 3000)
                                                       : uniform(0, maxN));
        const DaySkips skips = rules[uniform(0, 7)];
        // 0 forward, 1 backward, 2 a range, 3 a walk of exactly the counted days up to the end
        // of a year or back to its start, so that the answer is the last counted day before it.
        const auto kind = static_cast<int>(uniform(0, 3));
        Walk w = kind == 1 ? Walk::Subtract : Walk::Add;
        if (kind == 3 && start.Year >= MinYear) {
            const auto years = static_cast<std::uint16_t>(uniform(0, 40));
            if (uniform(0, 1) == 0 && start.Year <= MaxYear - years) {
                n = referenceCount(marks, skips, start, D(31, 12, start.Year + years));
            } else if (start.Year >= MinYear + years) {
                w = Walk::Subtract;
                n = referenceCount(marks, skips, D(1, 1, start.Year - years), start);
            }
        }
        SCOPED_TRACE(::testing::Message()
                     << "case " << i << " from " << start.Day << '.' << start.Month << '.'
                     << start.Year << " n " << n << " skips " << int(skips));
        if (kind != 2) {
            const WalkResult expected = referenceWalk(marks, w, skips, start, n);
            const WalkResult got = walk(calendar, w, skips, start, n);
            ASSERT_EQ(got.ok, expected.ok);
            ASSERT_EQ(got.date, expected.date);
            ASSERT_FALSE(got.error);
        } else {
            // Days are added from 1583 on; a range from an earlier year ends as one from 1583.
            const CalDate from = start.Year < MinYear ? D(1, 1, MinYear) : start;
            const CalDate end = AddDays(from, n).value_or(D(31, 12, MaxYear));
            const RangeCounts got = range(calendar, start, end);
            ASSERT_FALSE(got.error);
            ASSERT_EQ(got.counts, referenceRange(marks, start, end));
        }
    }
}

// Writes the marks of a year as a year file, in every form the reader accepts, with comments,
// duplicates and damaged lines around them.
void writeYearFile(const TempDir& files, std::mt19937& random, int year, Marks& marks) {
    const auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    Lines lines = {"; year " + std::to_string(year)};
    std::vector<int> months = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::shuffle(months.begin(), months.end(), random);
    for (int month : months) {
        std::uint32_t written = 0;
        for (int k = uniform(0, 3); k > 0; --k)
            written |= std::uint32_t{1} << uniform(1, 31);
        const auto y = static_cast<std::uint16_t>(year);
        const auto m = static_cast<std::uint16_t>(month);
        marks[{year, month}] = written & DayRange(1, MonthLength(y, m));
        if (uniform(0, 1)) {
            lines.push_back(MonthLine(m, written));
        } else {
            std::string line = " " + std::to_string(month) + " :>";
            for (int d = 1; d <= 31; ++d) {
                if ((written >> d) & 1u)
                    line += (uniform(0, 1) ? ",;" : " ") + std::to_string(d);
            }
            lines.push_back(line + " ; ");
        }
        if (uniform(0, 4) == 0)
            lines.push_back(MonthLine(m, days({uniform(1, 28)})));  // ignored
        if (uniform(0, 6) == 0)
            lines.push_back("x" + std::to_string(month) + ":> 1 2 3");
    }
    files.put(HolidayFileNameFor(static_cast<std::uint16_t>(year), ""), JoinLines(lines));
}

// Makes the loaded month's marks differ from its file's: the first marked day unmarked, and the
// first Tuesday, Wednesday, Saturday and Sunday after the 10th marked.
void markOwnDays(nvCalendar& calendar) {
    for (std::uint16_t d = 1; d <= calendar.DaysInMonth(); ++d) {
        if (calendar.UnmarkHoliday(d))
            break;
    }
    for (const std::int32_t weekday : {2, 3, 6, 7}) {
        std::uint16_t d = 11;
        while (WeekdayIso(d, calendar.Month(), calendar.Year()) != weekday)
            ++d;
        calendar.MarkHoliday(d);
    }
}

}  // namespace

// Each case runs twice: walk by walk, every file checked at every walk, and then inside one
// snapshot, where the years already checked are taken at once.
TEST_F(WalkTest, RandomWalksAgreeWithTheDayByDayDefinition) {
    std::mt19937 random(20010105);
    // Year files for 1996..2008, some years without one, about fifteen holidays a year.
    Marks marks;
    for (int year = 1996; year <= 2008; ++year) {
        if (std::uniform_int_distribution<int>(0, 5)(random) != 0)
            writeYearFile(m_files, random, year, marks);
    }

    // The loaded month has marks of its own that are not saved.
    auto calendar = open(D(15, 6, 2003));
    markOwnDays(*calendar);
    marks[{2003, 6}] = calendar->HolidaySet();

    const CalDate shown = calendar->date();
    const std::uint32_t set = calendar->HolidaySet();
    const Lines lines = calendar->HolidayLines();
    const auto files = m_files.snapshot();
    m_notifications = 0;

    std::mt19937 cases(7);
    compareWithTheDefinition(*calendar, marks, cases, 400, {{1995, 2009}}, 100000);
    {
        const HolidayFileSnapshot snapshot(calendar->Engine());
        cases.seed(7);
        compareWithTheDefinition(*calendar, marks, cases, 400, {{1995, 2009}}, 100000);
    }

    // The walks left the control and the files exactly as they were.
    EXPECT_EQ(m_notifications, 0);
    EXPECT_FALSE(calendar->WalkInProgress());
    EXPECT_EQ(calendar->date(), shown);
    EXPECT_EQ(calendar->LoadedYear(), 2003);
    EXPECT_EQ(calendar->LoadedMonth(), 6);
    EXPECT_EQ(calendar->HolidaySet(), set);
    EXPECT_EQ(calendar->HolidayLines(), lines);
    EXPECT_EQ(m_files.snapshot(), files);
}

// Walks of thousands of years (400 years at once without holidays), across the first year with
// weekdays and up to the last year, with files only near both ends and in the middle, and the
// loaded month's own marks in 1584.
TEST_F(WalkTest, LongWalksToTheEndsOfTheCalendarAgreeWithTheDefinition) {
    std::mt19937 random(15830101);
    Marks marks;
    for (int year : {1583, 1584, 1586, 2000, 2001, 65531, 65533, 65534, 65535})
        writeYearFile(m_files, random, year, marks);
    auto calendar = open(D(10, 3, 1584));
    markOwnDays(*calendar);
    marks[{1584, 3}] = calendar->HolidaySet();

    const std::vector<std::pair<int, int>> starts = {{1500, 1590}, {1995, 2005}, {65520, 65535}};
    std::mt19937 cases(11);
    compareWithTheDefinition(*calendar, marks, cases, 200, starts, 2000000);
    const HolidayFileSnapshot snapshot(calendar->Engine());
    cases.seed(11);
    compareWithTheDefinition(*calendar, marks, cases, 200, starts, 2000000);
}

// ---- Against a count by formula, over the whole calendar ----

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
std::int64_t dayNumber(CalDate d) {
    const std::int64_t y = d.Year - (d.Month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (d.Month + (d.Month > 2 ? -3 : 9)) + 2) / 5 + d.Day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
CalDate dateOf(std::int64_t z) {
    z += 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return D(static_cast<std::uint16_t>(dayOfYear - (153 * mp + 2) / 5 + 1),
             static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The marked days of day numbers a..b, by weekday: [0] Monday..Friday, [1] Saturday, [2] Sunday.
std::array<std::int64_t, 3> markedByFormula(const Marks& marks, std::int64_t a, std::int64_t b) {
    std::array<std::int64_t, 3> found{};
    for (const auto& [yearMonth, days] : marks) {
        for (int day = 1; day <= 31; ++day) {
            if (((days >> day) & 1u) == 0)
                continue;
            const std::int64_t z = dayNumber(D(static_cast<std::uint16_t>(day),
                                               static_cast<std::uint16_t>(yearMonth.second),
                                               static_cast<std::uint16_t>(yearMonth.first)));
            const std::int64_t r = ((z % 7) + 7) % 7;
            if (z >= a && z <= b)
                ++found[r == 2 ? 1 : r == 3 ? 2 : 0];
        }
    }
    return found;
}

// The counted days of day numbers a..b under a rule, with the marked days skipped under
// SkipHolidays. Day 0 was a Thursday, so day z is a Saturday when z = 2 (mod 7) and a Sunday
// when z = 3 (mod 7).
std::int64_t countedByFormula(const Marks& marks, DaySkips skips, std::int64_t a, std::int64_t b) {
    const auto weekdays = [&](std::int64_t r) {
        return floorDiv(b - r, 7) - floorDiv(a - 1 - r, 7);
    };
    std::int64_t counted = b - a + 1 - ((skips & SkipSaturdays) ? weekdays(2) : 0) -
                           ((skips & SkipSundays) ? weekdays(3) : 0);
    if (skips & SkipHolidays) {
        const std::array<std::int64_t, 3> marked = markedByFormula(marks, a, b);
        counted -= marked[0] + ((skips & SkipSaturdays) ? 0 : marked[1]) +
                   ((skips & SkipSundays) ? 0 : marked[2]);
    }
    return counted;
}

// The walk by its definition: the nearest day from the start on (back, for a subtraction) with n
// counted days up to it, found by halving; none past the calendar's ends.
WalkResult walkByFormula(const Marks& marks, Walk w, DaySkips skips, CalDate start,
                         std::int32_t n) {
    if (n == 0)
        return {true, start, std::nullopt};
    const std::int64_t s = dayNumber(start);
    const std::int64_t end =
        w == Walk::Add ? dayNumber(D(31, 12, MaxYear)) : dayNumber(D(1, 1, MinYear));
    const auto counted = [&](std::int64_t d) {
        return w == Walk::Add ? countedByFormula(marks, skips, s, d)
                              : countedByFormula(marks, skips, d, s);
    };
    if (counted(end) < n)
        return {false, {}, std::nullopt};
    std::int64_t reached = end;                            // counted(reached) >= n
    std::int64_t short_ = w == Walk::Add ? s - 1 : s + 1;  // counted(short_) < n
    while (std::llabs(reached - short_) > 1) {
        const std::int64_t mid = short_ + (reached - short_) / 2;
        (counted(mid) >= n ? reached : short_) = mid;
    }
    return {true, dateOf(reached), std::nullopt};
}

}  // namespace

// Walks of any length from anywhere in the calendar, from the edges of whole 400-year cycles
// above all, and walks of exactly the days left to the calendar's end and one more, with and
// without the holidays of the files at those edges (in one snapshot, so that the folder is
// listed once); and the days by kind from each start to a later day.
TEST_F(WalkTest, WalksAnywhereAgreeWithACountByFormula) {
    EXPECT_EQ(dateOf(dayNumber(D(29, 2, 2000))), D(29, 2, 2000));
    EXPECT_EQ(dayNumber(D(1, 1, 1970)), 0);
    std::mt19937 random(65535);
    const int edgeYears[] = {1583, 1982, 1983, 2382, 2383, 5535, 5536, 65135, 65136, 65535};
    Marks marks;
    for (const int year : edgeYears) {
        if (year % 2 == 1)
            writeYearFile(m_files, random, year, marks);
    }
    auto calendar = open(D(15, 6, 2001));
    const HolidayFileSnapshot snapshot(calendar->Engine());
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    const std::int64_t first = dayNumber(D(1, 1, MinYear));
    const std::int64_t last = dayNumber(D(31, 12, MaxYear));
    const DaySkips rules[] = {0, SkipSaturdays, SkipSundays, kWeekends};
    for (int i = 0; i < 3000; ++i) {
        std::int64_t s = uniform(first, last);
        if (i % 2 == 0) {  // near the start or the end of a year at a cycle's edge
            const auto year = static_cast<std::uint16_t>(edgeYears[uniform(0, 9)]);
            s = std::clamp(
                dayNumber(D(1, 1, year)) + uniform(-3, 3) +
                    (uniform(0, 1) ? 0 : dayNumber(D(31, 12, year)) - dayNumber(D(1, 1, year))),
                first, last);
        }
        const CalDate start = dateOf(s);
        const Walk w = uniform(0, 1) ? Walk::Add : Walk::Subtract;
        const DaySkips skips = rules[uniform(0, 3)] | (uniform(0, 1) ? SkipHolidays : 0);
        const std::int64_t toTheEnd = w == Walk::Add ? countedByFormula(marks, skips, s, last)
                                                     : countedByFormula(marks, skips, first, s);
        const std::int64_t n64 = i % 3 == 0 ? toTheEnd + uniform(-1, 1)
                                            : uniform(0, std::numeric_limits<std::int32_t>::max());
        const auto n = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(n64, 0, std::numeric_limits<std::int32_t>::max()));
        SCOPED_TRACE(::testing::Message()
                     << (w == Walk::Add ? "add " : "subtract ") << n << " from " << start.Day << '.'
                     << start.Month << '.' << start.Year << " skips " << int(skips));
        const WalkResult expected = walkByFormula(marks, w, skips, start, n);
        const WalkResult got = walk(*calendar, w, skips, start, n);
        ASSERT_EQ(got.ok, expected.ok);
        ASSERT_EQ(got.date, expected.date);

        // The days from the start to any later day, by kind.
        const std::int64_t to = uniform(s, i % 5 == 0 ? last : std::min(last, s + 5000));
        DayCounts kinds;
        kinds.Weekdays = static_cast<std::int32_t>(countedByFormula({}, kWeekends, s, to));
        kinds.Saturdays =
            static_cast<std::int32_t>(countedByFormula({}, SkipSundays, s, to) - kinds.Weekdays);
        kinds.Sundays = static_cast<std::int32_t>(to - s + 1 - kinds.Weekdays - kinds.Saturdays);
        const std::array<std::int64_t, 3> marked = markedByFormula(marks, s, to);
        kinds.HolidaysOnWeekdays = static_cast<std::int32_t>(marked[0]);
        kinds.HolidaysOnSaturdays = static_cast<std::int32_t>(marked[1]);
        kinds.HolidaysOnSundays = static_cast<std::int32_t>(marked[2]);
        kinds.Holidays = static_cast<std::int32_t>(marked[0] + marked[1] + marked[2]);
        const RangeCounts counted = range(*calendar, start, dateOf(to));
        ASSERT_FALSE(counted.error);
        ASSERT_EQ(counted.counts, kinds);
    }
}

// ---- Files during walks ----

TEST_F(WalkTest, EachFileIsReadOnceAndRepeatedWalksReadNone) {
    m_files.put("YE2001.cnv", "01:> 1 2\r\n06:> 12\r\n");
    m_files.put("YE2002.cnv", "01:> 1 2\r\n05:> 1 9\r\n");
    m_files.put("YE2003.cnv", "01:> 1 2 7\r\n03:> 8\r\n");
    auto calendar = open(D(15, 6, 2001));

    // What reading the two other years' files costs once.
    SetIoFaultPlan({});
    ReadTextLines(m_files.file("YE2002.cnv"));
    ReadTextLines(m_files.file("YE2003.cnv"));
    const std::int64_t readingOnce = IoOperationCount();

    SetIoFaultPlan({});
    const WalkResult first = walk(*calendar, Walk::Add, kAll, D(1, 1, 2001), 600);
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(first.date.Year, 2003);
    // 2001 came with the control's load; 2002 and 2003 were read once for all their months.
    EXPECT_EQ(IoOperationCount(), readingOnce);

    SetIoFaultPlan({});
    EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(1, 1, 2001), 600).date, first.date);
    EXPECT_EQ(range(*calendar, D(1, 1, 2001), D(31, 12, 2003)).counts.Holidays, 11);
    EXPECT_EQ(IoOperationCount(), 0);

    // The control's own save keeps the cache true without a read.
    calendar->MarkHoliday(13);
    ASSERT_EQ(calendar->SaveHolidays(), std::nullopt);
    SetIoFaultPlan({});
    EXPECT_EQ(range(*calendar, D(1, 1, 2001), D(31, 12, 2003)).counts.Holidays, 12);
    EXPECT_EQ(IoOperationCount(), 0);
}

TEST_F(WalkTest, FilesChangedByOthersAreNoticedAtTheNextWalk) {
    m_files.put("YE2002.cnv", "05:> 1 9\r\n");
    auto calendar = open(D(15, 6, 2001));
    const auto holidays2002 = [&] { return range(*calendar, D(1, 1, 2002), D(31, 12, 2002)); };
    const auto fresh = [&] {
        nvCalendar other(D(15, 6, 2001));
        other.setHolidayNameDirDays(m_files.dir());
        other.setHolidayYesAutoSaveToFile(false);
        return other.CountRangeDays(2002, 1, 1, 2002, 12, 31).counts;
    };
    EXPECT_EQ(holidays2002().counts.Holidays, 2);

    m_files.put("YE2002.cnv", "05:> 1 9 10\r\n");  // another size
    EXPECT_EQ(holidays2002().counts.Holidays, 3);

    // The same size (10 May 2002 is a Friday, 11 May a Saturday): the modification time tells.
    m_files.put("YE2002.cnv", "05:> 1 9 11\r\n");
    const auto file = std::filesystem::path(m_files.file("YE2002.cnv"));
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(holidays2002().counts.HolidaysOnSaturdays, 1);
    EXPECT_EQ(holidays2002().counts, fresh());

    std::filesystem::remove(file);
    EXPECT_EQ(holidays2002().counts.Holidays, 0);
    m_files.put("YE2002.cnv", "12:> 25\r\n");
    EXPECT_EQ(holidays2002().counts.Holidays, 1);
}

TEST_F(WalkTest, AnUnreadableYearFailsTheWalkWithItsError) {
    std::filesystem::create_directory(m_files.file("YE2002.cnv"));  // exists, cannot be read
    auto calendar = open(D(15, 6, 2001));
    const CalDate shown = calendar->date();

    const WalkResult failed = walk(*calendar, Walk::Add, kAll, D(20, 12, 2001), 30);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.date, CalDate{});
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->path, m_files.file("YE2002.cnv"));
    EXPECT_EQ(failed.error->errorNumber, EISDIR);
    EXPECT_TRUE(walk(*calendar, Walk::Subtract, kAll, D(31, 1, 2003), 40).error);
    const RangeCounts counts = range(*calendar, D(1, 12, 2001), D(31, 1, 2002));
    EXPECT_TRUE(counts.error);
    EXPECT_EQ(counts.counts, DayCounts{});

    // A rule without holidays needs no file.
    EXPECT_TRUE(walk(*calendar, Walk::Add, kWeekends, D(20, 12, 2001), 30).ok);
    // Nor does a walk that ends before it reaches the year.
    EXPECT_TRUE(walk(*calendar, Walk::Add, kAll, D(20, 12, 2001), 3).ok);

    EXPECT_FALSE(calendar->WalkInProgress());
    EXPECT_EQ(calendar->date(), shown);
    EXPECT_EQ(m_notifications, 0);
}

TEST_F(WalkTest, AWalkNeedingTheLoadedMonthOfAnUnreadableYearFails) {
    std::filesystem::create_directory(m_files.file("YE2002.cnv"));  // exists, cannot be read
    auto calendar = open(D(15, 6, 2002));
    ASSERT_TRUE(calendar->UnreadableYearError());
    const FileError unreadable = *calendar->UnreadableYearError();
    // The file can be read again, but the control has not read June: its own empty set is not
    // the file's, and no answer may count June as if it had no holidays.
    std::filesystem::remove(m_files.file("YE2002.cnv"));
    m_files.put("YE2002.cnv", "05:> 9\r\n06:> 12\r\n");

    struct Case {
        const char* name;
        Walk walk;
        DaySkips skips;
        CalDate start;
        std::int32_t n;
        CalDate expected;  // 0.0.0: fails with the load's error
    };
    const Case cases[] = {
        {"inMayAlone", Walk::Add, kAll, D(8, 5, 2002), 2, D(10, 5, 2002)},
        {"intoJune", Walk::Add, kAll, D(30, 5, 2002), 3, {}},
        {"backIntoJune", Walk::Subtract, kAll, D(2, 7, 2002), 3, {}},
        {"overTheWholeYear", Walk::Add, kAll, D(1, 1, 2001), 600, {}},
        {"backOverTheWholeYear", Walk::Subtract, kAll, D(31, 12, 2003), 600, {}},
        {"juneWithoutHolidays", Walk::Add, kWeekends, D(30, 5, 2002), 3, D(3, 6, 2002)},
    };
    const auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const WalkResult r = walk(*calendar, c.walk, c.skips, c.start, c.n);
            EXPECT_EQ(r.date, c.expected);
            EXPECT_EQ(r.ok, c.expected != CalDate{});
            EXPECT_EQ(r.error.has_value(), !r.ok);
            if (r.error) {
                EXPECT_EQ(r.error->path, unreadable.path);
                EXPECT_EQ(r.error->errorNumber, unreadable.errorNumber);
            }
        }
        EXPECT_FALSE(range(*calendar, D(1, 5, 2002), D(31, 5, 2002)).error);
        EXPECT_TRUE(range(*calendar, D(1, 5, 2002), D(1, 6, 2002)).error);
        EXPECT_TRUE(range(*calendar, D(1, 1, 2001), D(31, 12, 2003)).error);
    };
    check();
    const HolidayFileSnapshot snapshot(calendar->Engine());
    check();
}

TEST_F(WalkTest, ASnapshotChecksEachFileOnceAndKeepsUpWithTheControlsOwnSaves) {
    m_files.put("YE2002.cnv", "05:> 1 9\r\n");
    auto calendar = open(D(15, 6, 2001));
    const auto holidaysIn = [&](std::uint16_t year) {
        return range(*calendar, D(1, 1, year), D(31, 12, year)).counts.Holidays;
    };
    {
        const HolidayFileSnapshot snapshot(calendar->Engine());
        EXPECT_EQ(holidaysIn(2002), 2);
        EXPECT_EQ(holidaysIn(2003), 0);
        // Files changed and created by someone else are not seen while the snapshot lasts, and
        // nothing is read again, also after an inner snapshot has ended.
        m_files.put("YE2002.cnv", "05:> 1 9 10\r\n");
        m_files.put("YE2003.cnv", "01:> 2\r\n");
        { const HolidayFileSnapshot inner(calendar->Engine()); }
        SetIoFaultPlan({});
        EXPECT_EQ(holidaysIn(2002), 2);
        EXPECT_EQ(holidaysIn(2003), 0);
        EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(9, 5, 2002), 2).date, D(13, 5, 2002));
        EXPECT_EQ(IoOperationCount(), 0);

        // The control's own mark counts at once, and its saves reach the walks without a read:
        // June 2001 is saved on leaving it for July, and then comes from the file.
        calendar->MarkHoliday(20);
        EXPECT_EQ(holidaysIn(2001), 1);
        calendar->setMonth(7);
        SetIoFaultPlan({});
        EXPECT_EQ(holidaysIn(2001), 1);
        EXPECT_EQ(IoOperationCount(), 0);
    }
    // After the snapshot the next walk notices the others' changes.
    EXPECT_EQ(holidaysIn(2002), 3);
    EXPECT_EQ(holidaysIn(2003), 1);
}

TEST_F(WalkTest, AYearTheControlCouldNotLoadIsNotTakenFromTheCache) {
    m_files.put("YE2002.cnv", "05:> 9\r\n");
    auto calendar = open(D(15, 6, 2001));
    {
        const HolidayFileSnapshot snapshot(calendar->Engine());
        EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(8, 5, 2002), 2).date, D(10, 5, 2002));
        SetIoFaultPlan({1, true});  // every file operation fails from here on
        calendar->setYear(2002);
        ASSERT_TRUE(calendar->UnreadableYearError());
        EXPECT_TRUE(walk(*calendar, Walk::Add, kAll, D(8, 5, 2002), 2).error);
        SetIoFaultPlan({});
    }
    EXPECT_EQ(walk(*calendar, Walk::Add, kAll, D(8, 5, 2002), 2).date, D(10, 5, 2002));
}

// ---- Every kind of day, in and out of a snapshot ----

namespace {

// The definition over the days 1980..2300 as prefix sums, from the kinds of each month: what
// every rule counts and every counter holds before each day.
class KindsReference {
public:
    static constexpr CalDate kFirst{1, 1, 1980};
    static constexpr CalDate kLast{31, 12, 2300};

    explicit KindsReference(const std::map<std::pair<int, int>, MonthDays>& kinds) {
        m_counted.fill({0});
        m_counts.push_back({});
        for (CalDate d = kFirst;; d = *AddDays(d, 1)) {
            m_dates.push_back(d);
            const auto found = kinds.find({d.Year, d.Month});
            const MonthDays k = found == kinds.end() ? MonthDays{} : found->second;
            const auto has = [&d](std::uint32_t mask) { return ((mask >> d.Day) & 1u) != 0; };
            const std::int32_t weekday = WeekdayIso(d.Day, d.Month, d.Year);
            const bool saturday = weekday == 6;
            const bool sunday = weekday == 7;
            const bool weekend = saturday || sunday;
            const bool off = has(k.off);
            const bool worked = weekend && has(k.worked) && !off;
            const bool working = (!weekend && !off) || worked;  // the five-day week's
            DayCounts c = m_counts.back();
            c.Weekdays += !weekend;
            c.Saturdays += saturday;
            c.Sundays += sunday;
            c.Holidays += off;
            c.HolidaysOnWeekdays += off && !weekend;
            c.HolidaysOnSaturdays += off && saturday;
            c.HolidaysOnSundays += off && sunday;
            c.Worked += worked;
            const bool transferred = off && has(k.transferred);
            c.TransferredOnWeekdays += transferred && !weekend;
            c.TransferredOnSaturdays += transferred && saturday;
            c.TransferredOnSundays += transferred && sunday;
            c.Shortened += has(k.shortened) && working;
            m_counts.push_back(c);
            for (DaySkips skips = 0; skips < 16; skips += 2) {
                const bool counted = trimelan::testing::CountsDay(skips, weekday, k, d.Day);
                std::vector<std::int32_t>& prefix = m_counted[skips / 2];
                prefix.push_back(prefix.back() + (counted ? 1 : 0));
            }
            if (d == kLast)
                break;
        }
    }

    std::size_t index(CalDate d) const {
        return static_cast<std::size_t>(DayNumber(d) - DayNumber(kFirst));
    }
    CalDate date(std::size_t i) const { return m_dates[i]; }
    // All the counters, or (without marks) the days of each kind alone.
    DayCounts counts(CalDate from, CalDate to, bool marks = true) const {
        DayCounts c = m_counts[index(to) + 1];
        c -= m_counts[index(from)];
        if (!marks)
            c = {c.Weekdays, c.Saturdays, c.Sundays};
        return c;
    }
    // The n-th counted day from `start` on, forward or backward (n >= 1); nullopt outside the
    // days known.
    std::optional<CalDate> walk(DaySkips skips, Walk w, CalDate start, std::int32_t n) const {
        const std::vector<std::int32_t>& c = m_counted[skips / 2];
        const std::size_t i = index(start);
        if (w == Walk::Add) {
            const auto p =
                std::lower_bound(c.begin() + static_cast<std::ptrdiff_t>(i) + 1, c.end(), c[i] + n);
            if (p == c.end())
                return std::nullopt;
            return m_dates[static_cast<std::size_t>(p - c.begin()) - 1];
        }
        if (c[i + 1] < n)
            return std::nullopt;
        const auto p = std::upper_bound(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        c[i + 1] - n);
        return m_dates[static_cast<std::size_t>(p - c.begin()) - 1];
    }

private:
    std::vector<CalDate> m_dates;
    std::vector<DayCounts> m_counts;
    std::array<std::vector<std::int32_t>, 8> m_counted;
};

// Random days of every kind in a month: a few marked, some of them transferred, worked
// Saturdays and Sundays, shortened days.
MonthDays randomKinds(std::mt19937& random, std::uint16_t year, std::uint16_t month) {
    const auto some = [&](int most) {
        std::uint32_t mask = 0;
        for (int k = std::uniform_int_distribution<int>(0, most)(random); k > 0; --k)
            mask |= std::uint32_t{1} << std::uniform_int_distribution<int>(1, 31)(random);
        return mask;
    };
    MonthDays kinds;
    kinds.off = some(4);
    kinds.transferred = kinds.off & some(20);
    kinds.worked = some(3);
    kinds.shortened = some(3);
    return NormalizeMonthDays(kinds, year, month);
}

}  // namespace

// Walks and counts over year files with every kind of day, gaps without a file and a year that
// cannot be read, in a calendar without a loaded month (as a batch runs) and in one whose
// loaded month has unsaved kinds of its own, each case outside a snapshot and in a fresh one:
// the same answer as day by day, the same failure, and the years without holidays named.
TEST(KindsWalkTest, WalksAndCountsOverEveryKindAgreeWithTheDayByDayDefinition) {
    TempDir files;
    std::mt19937 random(20260105);
    std::map<std::pair<int, int>, MonthDays> kinds;
    std::vector<int> withoutFile;
    for (int year = 1990; year <= 2030; ++year) {
        const auto y = static_cast<std::uint16_t>(year);
        if (year % 7 == 3 || (year >= 2016 && year <= 2019)) {
            withoutFile.push_back(year);
            continue;
        }
        Lines lines = {"; " + std::to_string(year)};
        for (std::uint16_t month = 1; month <= 12; ++month)
            StoreMonthDays(lines, month, randomKinds(random, y, month));
        files.put(HolidayFileNameFor(y, ""), JoinLines(lines));
        const YearDays read = ReadYearDays(lines, y);
        for (std::uint16_t month = 1; month <= 12; ++month)
            kinds[{year, month}] = read[month - 1];
    }
    constexpr int kUnreadable = 2040;
    std::filesystem::create_directory(files.file("YE2040.cnv"));

    // As a batch runs: no loaded month. Then a loaded month with unsaved kinds of its own, in a
    // year with a file and in one without.
    std::vector<std::unique_ptr<nvCalendar>> calendars;
    std::vector<KindsReference> references;
    calendars.push_back(std::make_unique<nvCalendar>(CalDate{1, 1, 1}, true));
    references.emplace_back(kinds);
    for (const std::uint16_t year : {std::uint16_t{2013}, std::uint16_t{2012}}) {
        auto shown = std::make_unique<nvCalendar>(CalDate{15, 3, year}, true);
        shown->setHolidayYesAutoSaveToFile(false);
        shown->setHolidayNameDirDays(files.dir());
        ASSERT_FALSE(shown->LoadHolidays());
        for (std::uint16_t d = 1; d <= 31 && !shown->UnmarkHoliday(d); ++d) {
        }
        shown->MarkTransferredDay(14);
        shown->MarkShortenedDay(15);
        shown->MarkHoliday(21);
        for (std::uint16_t d = 10; !shown->MarkWorkedDay(d); ++d) {
        }
        std::map<std::pair<int, int>, MonthDays> own = kinds;
        own[{year, 3}] = shown->LoadedMonthDays();
        references.emplace_back(own);
        calendars.push_back(std::move(shown));
    }
    calendars[0]->setHolidayNameDirDays(files.dir());

    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    for (std::size_t k = 0; k < calendars.size(); ++k) {
        nvCalendar& calendar = *calendars[k];
        const KindsReference& reference = references[k];
        for (const bool inSnapshot : {false, true}) {
            for (int i = 0; i < 400; ++i) {
                const CalDate start = reference.date(static_cast<std::size_t>(
                    uniform(reference.index({1, 1, 1988}), reference.index({31, 12, 2045}))));
                const int size = static_cast<int>(uniform(0, 9));
                const auto n = static_cast<std::int32_t>(uniform(1, size < 4   ? 40
                                                                    : size < 8 ? 12000
                                                                               : 60000));
                const auto skips = static_cast<DaySkips>(2 * uniform(0, 7));
                const bool holidays = (skips & SkipHolidays) != 0;
                SCOPED_TRACE(::testing::Message()
                             << (inSnapshot ? "snapshot, " : "") << "shown " << calendar.Year()
                             << ", case " << i << " from " << start.Day << '.' << start.Month << '.'
                             << start.Year << " n " << n << " skips " << int{skips});
                std::optional<HolidayFileSnapshot> snapshot;
                if (inSnapshot)
                    snapshot.emplace(calendar.Engine());
                // The years without a file that the walks and counts so far have named; in a
                // snapshot they add up.
                std::set<int> gaps;
                bool gapsKnown = true;
                for (const int op : {0, 1, 2}) {
                    if (!inSnapshot)
                        gaps.clear();
                    CalDate from = start;
                    CalDate to = start;
                    bool fails = false;
                    if (op < 2) {
                        const Walk w = op == 0 ? Walk::Add : Walk::Subtract;
                        const std::optional<CalDate> expected = reference.walk(skips, w, start, n);
                        if (!expected)
                            continue;
                        (w == Walk::Add ? to : from) = *expected;
                        fails = holidays && from.Year <= kUnreadable && to.Year >= kUnreadable;
                        const WalkResult got = walk(calendar, w, skips, start, n);
                        ASSERT_EQ(got.ok, !fails) << op;
                        ASSERT_EQ(got.error.has_value(), fails) << op;
                        if (!fails) {
                            ASSERT_EQ(got.date, *expected) << op;
                        }
                    } else {
                        to = reference.date(std::min(
                            reference.index(start) + static_cast<std::size_t>(uniform(0, n)),
                            reference.index(KindsReference::kLast)));
                        fails = holidays && from.Year <= kUnreadable && to.Year >= kUnreadable;
                        const RangeCounts got = calendar.CountRangeDays(
                            from.Year, from.Month, from.Day, to.Year, to.Month, to.Day, holidays);
                        ASSERT_EQ(got.error.has_value(), fails)
                            << to.Day << '.' << to.Month << '.' << to.Year;
                        if (!fails) {
                            ASSERT_EQ(got.counts, holidays ? reference.counts(from, to)
                                                           : reference.counts(from, to, false))
                                << to.Day << '.' << to.Month << '.' << to.Year;
                        }
                    }
                    if (!holidays)
                        continue;  // no file asked for: nothing named
                    if (fails) {
                        gapsKnown = false;  // the years before the failure are named, no more
                        continue;
                    }
                    for (int year = from.Year; year <= to.Year; ++year) {
                        if (year < 1990 || year > 2030 ||
                            std::binary_search(withoutFile.begin(), withoutFile.end(), year))
                            gaps.insert(year);
                    }
                    if (gapsKnown) {
                        std::vector<YearSpan> spans;
                        for (const int year : gaps) {
                            if (!spans.empty() && spans.back().last + 1 == year)
                                spans.back().last = static_cast<std::uint16_t>(year);
                            else
                                spans.push_back({static_cast<std::uint16_t>(year),
                                                 static_cast<std::uint16_t>(year)});
                        }
                        ASSERT_EQ(calendar.YearsWithoutHolidays(), spans) << op;
                    }
                }
            }
        }
    }
}
