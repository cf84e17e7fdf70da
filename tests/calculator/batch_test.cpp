#include "calculator/batch.h"

#include "calculator/calculator.h"
#include "calculator_fixture.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

using namespace trimelan;
using namespace trimelan::testing;

namespace {

const std::string kFrame = "================================";
const std::string kTitles = std::string("Nп/п|  Дата1   |Дней|  Дата2   |"_cp);
const std::string kRule = "----+----------+----+-----------";

class BatchTest : public CalendarTest {
protected:
    BatchTest() {
        m_fields.CountRule = AllDays;
        m_fields.SkipHolidays = false;
    }
    Lines run(Lines lines) {
        ProcessBatchLines(lines, m_fields, calendar(), m_host);
        return lines;
    }
    CalculatorFields m_fields;
};

}  // namespace

TEST_F(BatchTest, TableOfCasesWithHeadingAndClosingLine) {
    const Lines out = run({
        "1 01.01.2000 10 ?",
        "2 ? 0 15.01.2000",
        "3 01.01.2000 -10 ?",
        "4 01.01.2000 x 31.01.2000",
        "5",
        "6 ? 10 15.01.2000",
        "7 01.01.2000 0 ?",
        "8 ? 3 ?",
    });
    EXPECT_EQ(out, (Lines{
                       kFrame,
                       kTitles,
                       kRule,
                       "   1 01.01.2000   10 10.01.2000",
                       "   2 15.01.2000    0 15.01.2000 -> Error",
                       "   3 01.01.2000   10 10.01.2000",
                       "   4 01.01.2000   31 31.01.2000",
                       "   5     0  -> Error",
                       "   6 06.01.2000   10 15.01.2000",
                       "   7 01.01.2000    0 01.01.2000 -> Error",
                       "   8 ?    3 ? -> Error",
                       kFrame,
                   }));
    EXPECT_TRUE(m_host.messages.empty());
    // The page is left with the last calculated line's mode and the last data line's case.
    EXPECT_EQ(m_fields.CalcMode, FindDate1);
    EXPECT_EQ(m_fields.Date1, "?");
    EXPECT_EQ(m_fields.Count, "3");
    EXPECT_EQ(m_fields.Date2, "?");
    // Once after every line of the table, and once at the start of each calculation.
    EXPECT_EQ(m_host.pendingRuns, 11 + 4);
}

TEST_F(BatchTest, OneDataLineBecomesFiveLines) {
    EXPECT_EQ(run({"1 01.01.2000 10 ?"}),
              (Lines{kFrame, kTitles, kRule, "   1 01.01.2000   10 10.01.2000", kFrame}));
    EXPECT_EQ(run({}), Lines{});
}

TEST_F(BatchTest, OtherLinesKeepTheirBytesAndFramesAreNotRepeated) {
    const Lines in = {
        kFrame + "  ",
        "; remark 1 01.01.2000 10",
        "* \xFF\xC0 raw bytes",
        "",
        "   ",
        "\t1 01.01.2000 10 ?",
        "  12 01.01.2000    5 ? trailing fields are ignored",
        "=== closing ===",
    };
    const Lines out = run(in);
    Lines want = in;
    want[6] = "  12 01.01.2000    5 05.01.2000";
    EXPECT_EQ(out, want);
}

TEST_F(BatchTest, SavedTableIsCalculatedAgainAsItStands) {
    const Lines first = run({"1 01.01.2000 10 ?", "2 ? 0 15.01.2000"});
    const Lines second = run(first);
    // The failure line now has a valid Date1 (the copied text) and is counted.
    EXPECT_EQ(second, (Lines{kFrame, kTitles, kRule, "   1 01.01.2000   10 10.01.2000",
                             "   2 15.01.2000    1 15.01.2000", kFrame}));
    EXPECT_EQ(run(second), second);
}

TEST_F(BatchTest, NumbersBeyond32BitsNeverOverflow) {
    const Lines out = run({
        "007x 01.01.2000 5 ?",
        "99999999999999999999 01.01.2000 2 ?",
        "1 01.01.2000 -2147483648 ?",
        "2 01.01.2000 2147483648 ?",
        "3 01.01.2000 -2147483647 ?",
        "4 01.01.2000 123456 ?",
    });
    EXPECT_EQ(out[3], "   7 01.01.2000    5 05.01.2000");
    EXPECT_EQ(out[4], "99999999999999999999 01.01.2000    2 02.01.2000");
    EXPECT_EQ(out[5], "   1 01.01.2000    0 01.01.2000 -> Error");
    EXPECT_EQ(out[6], "   2 01.01.2000    0 01.01.2000 -> Error");
    // 2147483647 days lie beyond the year 65535: the calculator's own failure, no mark.
    EXPECT_EQ(out[7], "   3 01.01.2000 2147483647 ?");
    EXPECT_EQ(out[8], "   4 01.01.2000 123456 04.01.2338");
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], "Странная ошибка-1 (видимо программист попался бестолковый)"_cp);
}

TEST_F(BatchTest, CalculationFailuresShowTheirMessageAndCarryNoMark) {
    const Lines out = run({
        "1 02.01.2000 0 01.01.2000",
        "2 01.01.2000x 3 ?",
        "3 01.01.00 3 ?",
    });
    EXPECT_EQ(out[3], "   1 02.01.2000    0 01.01.2000");
    EXPECT_EQ(out[4], "   2 01.01.2000x    3 ?");
    EXPECT_EQ(out[5], "   3 01.01.00    3 03.01.2000");
    EXPECT_EQ(m_host.messages,
              (std::vector<std::string>{
                  std::string(R"(Бестолочь. "Дата2" меньше, чем "Дата1"  !!!)"_cp),
                  std::string(R"(Бестолочь. "Дата1"=01.01.2000x НЕ корректна !)"_cp)}));
}

TEST_F(BatchTest, PageRuleAndHolidaySwitchApplyToEveryLine) {
    holidays(2001, {"01:> 1 2 7"});
    m_fields.CountRule = NoWeekends;
    m_fields.SkipHolidays = true;
    m_fields.CalcMode = FindCount;
    const Lines out = run({
        "1 01.01.2001 5 ?",
        "2 01.01.2001 0 14.01.2001",
        "3 ? 5 12.01.2001",
    });
    EXPECT_EQ(out[3], "   1 01.01.2001    5 09.01.2001");
    EXPECT_EQ(out[4], "   2 01.01.2001    8 14.01.2001");
    EXPECT_EQ(out[5], "   3 08.01.2001    5 12.01.2001");
    EXPECT_EQ(m_fields.CountRule, NoWeekends);
    EXPECT_TRUE(m_fields.SkipHolidays);
}

// One batch, one view of the year files: a file changed while the batch runs (here from the
// window's pending events, as another program might change it) is taken up by the next batch,
// never halfway through.
TEST_F(BatchTest, EveryLineSeesTheYearFilesAsTheBatchFoundThem) {
    // Changes the file at the first pending events after a calculation has ended.
    class ChangingHost final : public RecordingHost {
    public:
        explicit ChangingHost(std::function<void()> change) : m_change(std::move(change)) {}
        void ProcessPendingEvents() override {
            RecordingHost::ProcessPendingEvents();
            if (m_change && std::find(events.begin(), events.end(), "idle") != events.end())
                std::exchange(m_change, nullptr)();
        }

    private:
        std::function<void()> m_change;
    };
    holidays(2002, {"05:> 1"});
    m_fields.CountRule = NoWeekends;
    m_fields.SkipHolidays = true;
    ChangingHost host([this] { holidays(2002, {"05:> 1 2 3"}); });
    Lines lines = {"1 01.05.2002 2 ?", "2 01.05.2002 2 ?"};
    ProcessBatchLines(lines, m_fields, calendar(), host);
    EXPECT_EQ(lines[3], "   1 01.05.2002    2 03.05.2002");
    EXPECT_EQ(lines[4], "   2 01.05.2002    2 03.05.2002");
    EXPECT_EQ(run({"1 01.05.2002 2 ?"})[3], "   1 01.05.2002    2 07.05.2002");
}

TEST_F(BatchTest, YearsWithoutHolidaysAreNamedOnceForTheWholeBatch) {
    holidays(2001, {"01:> 1"});
    m_fields.CountRule = NoWeekends;
    m_fields.SkipHolidays = true;
    run({"1 01.01.2001 5 ?", "2 20.12.2001 10 ?", "3 01.03.2002 5 ?", "4 01.01.2003 0 03.01.2003"});
    EXPECT_EQ(m_host.notices,
              std::vector<std::string>{std::string("Для 2002, 2003 годов праздники не заданы"_cp)});

    m_host.notices.clear();
    m_fields.SkipHolidays = false;
    run({"1 01.03.2002 5 ?"});
    EXPECT_TRUE(m_host.notices.empty()) << "holidays do not count";
}
