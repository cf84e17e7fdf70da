/*
 * Checks the way from a production calendar in XML to the marks of a year and on to the year file.
 * CalendarYearDays is tested on calendars built in memory; ImportCalendarFile is run in a
 * temporary folder, where the calendar is put as calendar.xml and the resulting YE file is
 * compared as text or read back into marks. Real calendars for 2013 to 2027 are checked against
 * known norms and against the shipped year files. The last tests cover refusals and failed file
 * operations, which must leave the folder as it was.
 */
#include "holidays/calendar_import.h"

#include "holiday_test_support.h"
#include "tests/support/fault_sweep.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

using namespace trimelan;
using holiday_test::days;
using holiday_test::TempDir;

namespace {

// Returns the bytes of the kept calendar of a year. A file that cannot be opened gives an empty
// string, which then fails in the import and not here.
std::string keptCalendar(int year) {
    std::ifstream in(TRIMELAN_CALENDAR_XML_DIR + std::to_string(year) + ".xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Working days and hours of the 40-hour week of a year, day by day from its marks: a weekday
// works unless marked, a Saturday or Sunday only when worked; a shortened day is an hour less.
struct YearNorm {
    int days = 0;
    int hours = 0;
};
// Counts the norm of a whole year, or of a single month when onlyMonth is 1 to 12; 0 stands for
// all months.
YearNorm yearNorm(std::uint16_t year, const YearDays& marks, int onlyMonth = 0) {
    YearNorm norm;
    for (std::uint16_t month = 1; month <= 12; ++month) {
        if (onlyMonth != 0 && month != onlyMonth)
            continue;
        // Months are numbered from 1 but the marks are indexed from 0.
        const MonthDays& m = marks[month - 1];
        for (std::uint16_t d = 1; d <= MonthLength(year, month); ++d) {
            // Day d is bit d of a mask, so bit 0 is unused and day 31 still fits in 32 bits.
            const std::uint32_t bit = std::uint32_t{1} << d;
            // ISO weekdays run from Monday as 1 to Sunday as 7, so 6 and 7 are the weekend.
            const bool weekend = WeekdayIso(d, month, year) >= 6;
            const bool works = weekend ? (m.worked & bit) != 0 : (m.off & bit) == 0;
            if (!works)
                continue;
            ++norm.days;
            // Only a day that works gets here, so a shortened mark on a weekend day counts only if
            // the day is marked as worked as well.
            norm.hours += (m.shortened & bit) != 0 ? 7 : 8;
        }
    }
    return norm;
}

// The name under which each test puts its calendar; putting another one replaces it.
const char* kImportName = "calendar.xml";

}  // namespace

TEST(CalendarImport, EveryDayTypeBecomesItsMarks) {
    ProductionCalendar calendar{2024,
                                {
                                    {1, 1, CalendarDayType::DayOff, true, 0, 0},
                                    {4, 29, CalendarDayType::DayOff, false, 4, 27},
                                    {4, 30, CalendarDayType::DayOff, false, 0, 0},
                                    {4, 27, CalendarDayType::Worked, false, 0, 0},  // Saturday
                                    {5, 8, CalendarDayType::Shortened, false, 0, 0},
                                    {11, 2, CalendarDayType::Shortened, false, 0, 0},  // Saturday
                                    {12, 3, CalendarDayType::Worked, false, 0, 0},     // a Tuesday
                                },
                                {},
                                {}};
    const YearDays marks = CalendarYearDays(calendar);
    // The four masks are days off, transferred days off, worked days and shortened days. A named
    // day off, as 1 January here, goes into the first alone.
    EXPECT_EQ(marks[0], (MonthDays{days({1}), 0, 0, 0}));
    // An unnamed day off is also a transferred one, whether it says which day it came from (the
    // 29th) or not (the 30th).
    EXPECT_EQ(marks[3], (MonthDays{days({29, 30}), days({29, 30}), days({27}), 0}));
    EXPECT_EQ(marks[4], (MonthDays{0, 0, 0, days({8})}));
    // A shortened Saturday has to be marked as worked too, or it would count as an ordinary day
    // off.
    EXPECT_EQ(marks[10], (MonthDays{0, 0, days({2}), days({2})}));
    // A Tuesday works anyway, so marking it as worked leaves nothing to record.
    EXPECT_EQ(marks[11], MonthDays{});
}

TEST(CalendarImport, KeptCalendarsGiveTheOfficialNorms) {
    TempDir dir;
    for (int year = 2013; year <= 2027; ++year) {
        dir.put(kImportName, keptCalendar(year));
        const YearImport import = ImportCalendarFile(dir.file(kImportName), dir.dir(), "");
        ASSERT_FALSE(import.error) << year;
        EXPECT_EQ(import.year, year);
        const auto y = static_cast<std::uint16_t>(year);
        // The year file is read back from the disk, so the norms below test the writing and the
        // reading together with the import.
        const ReadResult read = ReadTextLines(dir.file(HolidayFileNameFor(y, "")));
        ASSERT_EQ(read.status, ReadStatus::Ok);
        const YearDays marks = ReadYearDays(read.lines, y);
        const YearNorm norm = yearNorm(y, marks);
        if (year == 2024) {
            // 248 days of 8 hours are 1984; the norm of 1979 leaves five shortened days.
            EXPECT_EQ(norm.days, 248);
            EXPECT_EQ(norm.hours, 1979);
            // April 2024 has 22 weekdays; without the 29th and 30th and with Saturday the 27th
            // there are 21, and 21 times 8 is 168 hours.
            const YearNorm april = yearNorm(y, marks, 4);
            EXPECT_EQ(april.days, 21);
            EXPECT_EQ(april.hours, 168);
        }
        if (year == 2025) {
            // 247 days of 8 hours are 1976, less four shortened days is 1972.
            EXPECT_EQ(norm.days, 247);
            EXPECT_EQ(norm.hours, 1972);
        }
        // Whatever the year, the marks read back are the calendar's.
        EXPECT_EQ(marks, CalendarYearDays(*ReadCalendarXml(keptCalendar(year)).calendar)) << year;
    }
}

TEST(CalendarImport, ShippedYearFilesAreAFreshImport) {
    TempDir dir;
    for (int year = 2013; year <= 2027; ++year) {
        dir.put(kImportName, keptCalendar(year));
        // The folder has no file for this year yet, so the import writes one from nothing and no
        // older lines can be carried over into the comparison.
        ASSERT_FALSE(ImportCalendarFile(dir.file(kImportName), dir.dir(), "").error);
        const std::string name = HolidayFileNameFor(static_cast<std::uint16_t>(year), "");
        std::ifstream in(TRIMELAN_SHIPPED_DIR + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), dir.get(name))
            << name << " is out of date: scripts/make-calendars.sh makes it again";
    }
}

TEST(CalendarImport, RewritesEveryOwnedLineAndKeepsTheOthers) {
    TempDir dir;
    // The file has lines for April and December only, one of each kind that must be told apart: a
    // remark, month lines with outdated days, and a line that cannot be read.
    dir.put("YE2024.cnv",
            "; remarks of the office\r\n"
            "04:> 1 2 3\r\n"
            "04:W> 6\r\n"
            "damaged line\r\n"
            "12:> 31\r\n");
    dir.put(kImportName,
            "<calendar year=\"2024\"><days>"
            "<day d=\"04.27\" t=\"3\"/><day d=\"04.29\" t=\"1\" f=\"04.27\"/>"
            "<day d=\"05.01\" t=\"1\" h=\"5\"/></days></calendar>");
    const YearImport import = ImportCalendarFile(dir.file(kImportName), dir.dir(), "");
    ASSERT_FALSE(import.error);
    // April's lines are rewritten where they stood, with the T line added for the transferred
    // 29th. December loses its 31 but keeps its line. The months the file lacked follow at the end
    // in order, empty ones included; 1 May has h= and so gets no T line.
    EXPECT_EQ(dir.get("YE2024.cnv"),
              "; remarks of the office\r\n"
              "04:> 29\r\n"
              "04:T> 29\r\n"
              "04:W> 27\r\n"
              "damaged line\r\n"
              "12:>\r\n"
              "01:>\r\n02:>\r\n03:>\r\n05:> 1\r\n06:>\r\n07:>\r\n08:>\r\n09:>\r\n10:>\r\n11:>\r\n");
}

TEST(CalendarImport, ARussianCalendarsHolidaysAreThoseOfArticle112) {
    // 2020: days off named after decrees (h=9..13) are no statutory holidays by art. 112 part 1,
    // so they are transferred days off like the unnamed 24.02; 1-8 January and 12 June are
    // holidays. The same days of another country's calendar, or of a Russian one before 2013,
    // keep what h= says.
    const auto dayOff = [](std::uint16_t month, std::uint16_t day, bool named) {
        return CalendarDay{month, day, CalendarDayType::DayOff, named, 0, 0};
    };
    // 24 February is the one unnamed day, so it is transferred in all the cases. The other days
    // are named and depend on the country and the year.
    const std::vector<CalendarDay> days2020 = {
        dayOff(1, 7, true),  dayOff(2, 24, false), dayOff(3, 30, true),
        dayOff(6, 12, true), dayOff(6, 24, true),  dayOff(7, 1, true),
    };
    struct Case {
        const char* why;
        std::uint16_t year;
        const char* country;
        // Either the 24th or nothing: 12 June is a statutory holiday and must not appear here in
        // any case.
        std::uint32_t transferredJune;  // of 12 and 24 June
        std::uint32_t transferredMarch;
    } const cases[] = {
        {"Russian by its country: decree days are transferred", 2020, "ru", days({24}), days({30})},
        {"no country (the shipped 2024, 2025): Russian", 2020, "", days({24}), days({30})},
        {"country in capitals", 2020, "RU", days({24}), days({30})},
        {"another country's calendar keeps h=", 2020, "by", 0, 0},
        {"before 2013 the article named other days: h= is kept", 2012, "ru", 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the reason of the case to each failure message, as the checks are the same for all.
        SCOPED_TRACE(c.why);
        ProductionCalendar calendar{c.year, days2020, c.country, {}};
        const YearDays marks = CalendarYearDays(calendar);
        EXPECT_EQ(marks[0].transferred, 0u) << "7 January is Christmas";
        EXPECT_EQ(marks[1].transferred, days({24}));
        EXPECT_EQ(marks[2].transferred, c.transferredMarch);
        EXPECT_EQ(marks[5].transferred, c.transferredJune);
        // Both days stay off in every case; the country and year decide only whether a day counts
        // as transferred.
        EXPECT_EQ(marks[5].off, days({12, 24}));
    }
}

TEST(CalendarImport, TheCalendarsDateIsKeptInTheYearFile) {
    TempDir dir;
    dir.put("YE2024.cnv", "date=2023.01.01\r\n01:> 2\r\n; ours\r\n");
    dir.put(kImportName,
            "<calendar year=\"2024\" date=\"2023.09.30\"><days>"
            "<day d=\"01.01\" t=\"1\"/></days></calendar>");
    ASSERT_FALSE(ImportCalendarFile(dir.file(kImportName), dir.dir(), "").error);
    const Lines lines = ReadTextLines(dir.file("YE2024.cnv")).lines;
    EXPECT_EQ(lines.front(), "date=2023.09.30") << "the old date replaced in its place";
    // CalDate takes day, month, year, while the file writes the year first.
    EXPECT_EQ(ReadCalendarDate(lines), (CalDate{30, 9, 2023}));

    // A calendar without a date (or with one that is no day) leaves no date behind.
    for (const char* attribute : {"", " date=\"2023.02.30\"", " date=\"30.09.2023\""}) {
        SCOPED_TRACE(attribute);
        dir.put(kImportName, std::string("<calendar year=\"2024\"") + attribute +
                                 "><days><day d=\"01.01\" t=\"1\"/></days></calendar>");
        ASSERT_FALSE(ImportCalendarFile(dir.file(kImportName), dir.dir(), "").error);
        EXPECT_EQ(ReadCalendarDate(ReadTextLines(dir.file("YE2024.cnv")).lines), std::nullopt);
    }
}

struct RefusalCase {
    const char* name;
    std::string calendar;  // the bytes of the calendar file; empty: there is none
    // Puts a folder where YE2025.cnv should be, so that the year file exists but cannot be read.
    bool unreadableYearFile;
    YearImportError::Stage stage;
    // Tells the user which of the two files to look at, so the path in the error is checked as
    // well as the stage.
    bool aboutCalendar;  // the error names the calendar file, else the year file
};

class CalendarImportRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(CalendarImportRefusals, WriteNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    // An existing year file that most of the cases would rewrite if the import went on, so a wrong
    // write shows in the snapshot.
    dir.put("YE2024.cnv", "01:> 1\r\n");
    if (c.unreadableYearFile)
        std::filesystem::create_directory(dir.file("YE2025.cnv"));
    // An empty string leaves the file out altogether instead of creating an empty one.
    if (!c.calendar.empty())
        dir.put(kImportName, c.calendar);
    // Taken after the whole setup, so that only what the import does can make a difference.
    const auto before = dir.snapshot();
    const YearImport import = ImportCalendarFile(dir.file(kImportName), dir.dir(), "");
    ASSERT_TRUE(import.error);
    EXPECT_EQ(import.error->stage, c.stage);
    EXPECT_EQ(import.error->file.path,
              c.aboutCalendar ? dir.file(kImportName) : dir.dir() + "YE2025.cnv");
    EXPECT_EQ(dir.snapshot(), before);
}

// The cases follow the stages of the import: reading the calendar, understanding it, reading the
// year file. NoSuchDay has a good day before 30 February, which shows that one bad day refuses the
// whole calendar and is not just skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarImportRefusals,
    testing::Values(
        RefusalCase{"NoCalendarFile", "", false, YearImportError::Stage::ReadCalendar, true},
        RefusalCase{"CutShort", "<calendar year=\"2024\"><days><day d=\"01.01\" t=\"1\"/>", false,
                    YearImportError::Stage::Calendar, true},
        RefusalCase{"YearOutOfRange",
                    "<calendar year=\"1000\"><days><day d=\"01.01\" t=\"1\"/></days></calendar>",
                    false, YearImportError::Stage::Calendar, true},
        RefusalCase{"NoSuchDay",
                    "<calendar year=\"2024\"><days><day d=\"01.01\" t=\"1\"/>"
                    "<day d=\"02.30\" t=\"1\"/></days></calendar>",
                    false, YearImportError::Stage::Calendar, true},
        RefusalCase{"UnreadableYearFile",
                    "<calendar year=\"2025\"><days><day d=\"01.01\" t=\"1\"/></days></calendar>",
                    true, YearImportError::Stage::ReadYearFile, false}),
    [](const testing::TestParamInfo<RefusalCase>& test) { return std::string(test.param.name); });

// Every operation of the import fails in turn, alone and from there on: the folder stays as it
// was or holds the imported year, and a failure after the two files have been read (the year
// file under the folder's lock) is a failed write of the year file.
TEST(CalendarImport, AFailedSaveLeavesTheOldFile) {
    TempDir dir;
    // Puts both files back to their first state before a run, since a run that succeeded has
    // rewritten the year file.
    const auto prepare = [&] {
        dir.put("YE2024.cnv", "01:> 1\r\n");
        dir.put(kImportName, keptCalendar(2024));
    };
    prepare();
    const auto before = dir.snapshot();
    // With an empty plan nothing fails. The steps below repeat what the import does before it
    // writes, to learn how many file operations that takes.
    SetIoFaultPlan({});
    ReadFileBytes(dir.file(kImportName));
    {
        // The inner block ends the lock's life before the year file is read.
        FolderLock lock;
        ASSERT_EQ(LockFolderOf(dir.file("YE2024.cnv"), lock), std::nullopt);
    }
    ReadTextLines(dir.file("YE2024.cnv"));
    // Operations up to this number belong to reading and locking; a failure at a later one must be
    // reported as a failed write.
    const std::int64_t reads = IoOperationCount();
    // Declared outside the lambdas because one of them fills it and the other checks it.
    YearImport import;
    std::optional<std::map<std::string, std::string>> imported;
    bool writeFaultSeen = false;
    test_support::ForEveryFault(
        prepare,
        [&] {
            import = ImportCalendarFile(dir.file(kImportName), dir.dir(), "");
            // Keeps the folder as the first run left it, as the pattern for every later run that
            // succeeds.
            if (!imported)
                imported = dir.snapshot();
            return import.error.has_value();
        },
        [&](const test_support::FaultRun& run) {
            // A run may succeed in spite of its fault; then the folder must hold the complete
            // imported year.
            if (!run.failed) {
                EXPECT_EQ(dir.snapshot(), imported);
                return;
            }
            // The whole folder is compared, so a temporary file left behind would fail as well as
            // a changed year file.
            EXPECT_EQ(dir.snapshot(), before);
            if (run.plan.failAt > reads) {
                writeFaultSeen = true;
                EXPECT_EQ(import.error->stage, YearImportError::Stage::WriteYearFile);
                EXPECT_EQ(import.error->file.errorNumber, ENOSPC);
            }
        },
        ENOSPC);
    // Without this the checks of the write stage could be skipped in every run and the test would
    // still pass.
    EXPECT_TRUE(writeFaultSeen);
    // Shows that the import does change the folder. Otherwise the old and the new state would be
    // the same and the comparisons above would prove nothing.
    EXPECT_NE(imported, before);
}
