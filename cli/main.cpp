// trimelan-cli: the calculator, the batch, the holiday calendar and the length of service on the
// command line.
//
// Each command lives in a unit of its own; this table is the only place that lists them, so a
// new command is one line here (and its unit in CMakeLists.txt).
#include "cli/avgdays_command.h"
#include "cli/batch_command.h"
#include "cli/calc_command.h"
#include "cli/cli_support.h"
#include "cli/holiday_command.h"
#include "cli/leave_command.h"
#include "cli/month_command.h"
#include "cli/norm_command.h"
#include "cli/probation_command.h"
#include "cli/service_command.h"
#include "cli/term_command.h"
#include "cli/year_command.h"

#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace trimelan::cli;
    const Command commands[] = {
        CalcCommand(),    BatchCommand(),     MonthCommand(), YearCommand(),
        HolidayCommand(), ServiceCommand(),   TermCommand(),  LeaveCommand(),
        AvgDaysCommand(), ProbationCommand(), NormCommand(),
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    SetEncodingsFromLocale();
    return Dispatch(args, commands, CommandContext{ExecutableDir(), LocaleEncoding(), environ});
}
