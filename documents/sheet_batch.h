// The batch over a spreadsheet's first sheet: each row of cases (row number, Date1, N, Date2 in
// columns A..D) goes through the text batch's own rules and messages, and the sheet is completed
// where it stands.
//
// A row is a case when its column A holds a row number. Rows above the first case (titles,
// merged cells, empty rows) are kept as they are; the last of them that holds anything is the
// header. A row whose columns A..D are all empty is left alone. In columns B and D a date is a
// date cell or a text d.m.yyyy, dd.mm.yy (by the two-digit window) or yyyy-mm-dd; in column C a
// whole number; the missing value is an empty cell or «?». A row with any other content, or one
// the calculation refuses, keeps its cells and is marked in the error column with the reason,
// as the text batch marks a line, and the others are calculated.
//
// A calculated row gets what came out (a date as a date cell, N as a number) only in the cells
// whose value changes; the error column (after the last used column, «Ошибка» in the header
// row, or the header's own «Ошибка» column when the sheet was calculated before) says what its
// calculation said, and is cleared for a row that now succeeds. Every other cell stays.
#pragma once

#include "calculator/batch.h"
#include "documents/sheet.h"
#include "documents/sheet_edit.h"
#include "toolkit/file_io.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace trimelan {
class HolidayCalendar;
class HolidayFileSnapshot;
}  // namespace trimelan

namespace trimelan::documents {

// Each failing row, by its index in the sheet (from 0), with what its calculation said (empty
// for a row that no mode fits), in the sheet's order.
using SheetRowFailure = std::function<void(std::size_t row, const BatchMessage& message)>;
// Each case's line of the batch's text table (code page 1251), in the sheet's order.
using SheetTableLine = std::function<void(std::string_view line)>;

// The batch as an editor of a sheet's rows, under the counting rule and the holiday switch over
// the calendar's walks; the whole sheet sees each year file as it first found it. fileName goes
// into the error's text.
class SheetBatch final : public SheetRowEditor {
public:
    SheetBatch(std::string fileName, std::optional<CountRule> countRule, bool skipHolidays,
               HolidayCalendar& calendar, SheetRowFailure failure, SheetTableLine tableLine);
    ~SheetBatch() override;

    void Look(std::size_t row, const std::vector<SheetCell>& cells) override;
    std::optional<DocumentError> Looked(std::size_t columnCount,
                                        const std::string& sheetName) override;
    std::size_t EditColumns() const override;
    std::vector<CellChange> Edit(std::size_t row, const std::vector<SheetCell>& cells) override;

    // The values of a calculated row written as typed cells even where a text already says
    // them: for a CSV file, whose every cell is text.
    void TypeTexts() { m_typeTexts = true; }

    std::size_t errorColumn() const { return m_errorColumn; }
    // The modes the calculated rows asked for.
    BatchModes Modes() const { return m_calculator ? m_calculator->Modes() : BatchModes{}; }
    std::size_t failedRows() const { return m_failedRows; }

private:
    std::string m_fileName;
    std::optional<CountRule> m_countRule;
    bool m_skipHolidays;
    HolidayCalendar& m_calendar;
    SheetRowFailure m_failure;
    SheetTableLine m_tableLine;
    std::optional<std::size_t> m_firstCase;
    std::optional<std::size_t> m_header;
    std::vector<SheetCell> m_headerCells;
    std::size_t m_columnCount = 0;
    std::size_t m_errorColumn = 0;
    std::size_t m_failedRows = 0;
    bool m_typeTexts = false;
    std::unique_ptr<HolidayFileSnapshot> m_files;
    std::unique_ptr<BatchCalculator> m_calculator;
};

struct SheetBatchOutcome {
    std::optional<DocumentError> error;  // set: the sheet is unchanged
    bool stopped = false;  // `progress` stopped it: the sheet is completed only in part
    Lines table;           // the batch's text table (code page 1251), for printing
    std::size_t errorColumn = 0;
    std::map<std::size_t, std::vector<CellChange>> changes;  // by row: what the batch changed
};

// The batch over a sheet in memory, which it completes; the changes are kept for the save of
// the workbook it was read from. typeTexts: see SheetBatch::TypeTexts. `progress` is told the
// rows done and the sheet's rows every BatchProgressLines rows; false stops the batch.
SheetBatchOutcome CalculateSheet(Sheet& sheet, const std::string& fileName,
                                 std::optional<CountRule> countRule, bool skipHolidays,
                                 HolidayCalendar& calendar, const SheetRowFailure& failure,
                                 bool typeTexts = false, const BatchProgress& progress = {});

// An editor that makes the changes a calculation made before, row by row.
class RecordedEdit final : public SheetRowEditor {
public:
    explicit RecordedEdit(const std::map<std::size_t, std::vector<CellChange>>& changes)
        : m_changes(changes) {
        for (const auto& [row, cells] : changes) {
            for (const CellChange& change : cells)
                m_columns = std::max(m_columns, change.column + 1);
        }
    }
    void Look(std::size_t, const std::vector<SheetCell>&) override {}
    std::optional<DocumentError> Looked(std::size_t, const std::string&) override {
        return std::nullopt;
    }
    std::size_t EditColumns() const override { return m_columns; }
    std::vector<CellChange> Edit(std::size_t row, const std::vector<SheetCell>&) override {
        const auto found = m_changes.find(row);
        return found == m_changes.end() ? std::vector<CellChange>{} : found->second;
    }

private:
    const std::map<std::size_t, std::vector<CellChange>>& m_changes;
    std::size_t m_columns = 0;
};

// The error column's text for what a row's calculation said.
std::string RowErrorText(const BatchMessage& message);

// A date text as the clerk types it (d.m.yyyy, dd.mm.yy, yyyy-mm-dd, surrounding blanks) as the
// batch's dd.mm.yyyy; nullopt for a text of another shape. The day and month are not checked:
// the batch's own rules judge them.
std::optional<std::string> BatchDateText(std::string_view text);

}  // namespace trimelan::documents
