// The batch: the calculator run over every case of a text file, through the Calculations page's
// own fields, leaving the completed table in the same list of lines.
//
// A data line (first non-blank character a digit) holds the row number, Date1, N and Date2 as
// blank-separated fields; its mode follows from which of them are given, and the line is
// rewritten as "RRRR Date1 NNNN Date2", with " -> Error" when it could not be classified. Every
// other line passes with its bytes unchanged. A heading of three frame lines is put in front
// unless the first line begins with "=", a closing frame line at the end unless the last does,
// so a saved table can be calculated again as it stands.
#pragma once

#include "toolkit/file_io.h"

#include <array>
#include <string_view>

namespace trimelan {

class nvCalendar;
class CalculatorHost;
struct CalculatorFields;

// The three heading lines and the closing line of the table, code page 1251.
std::array<std::string_view, 3> BatchHeading();
std::string_view BatchClosingLine();

// True for a line that begins with "=": as the first line it stands for the heading, as the last
// for the closing line.
bool IsBatchFrameLine(std::string_view line);
// True for a line that the batch calculates and rewrites.
bool IsBatchDataLine(std::string_view line);

// Sets the mode to FindDate2, then per data line the mode the line asks for; the counting rule
// and the holiday switch stay as the fields hold them. Messages of failing lines go to
// host.ShowError; host.ProcessPendingEvents() runs after every line. The whole batch is one
// HolidayFileSnapshot: every line sees each year file as the batch first found it. Years met
// without any holidays set give one notice at the end (see ReportYearsWithoutHolidays).
void ProcessBatchLines(Lines& lines, CalculatorFields& fields, nvCalendar& calendar,
                       CalculatorHost& host);

}  // namespace trimelan
