// The window's batch against trimelan-cli on the same file: 100,000 data lines under
// "Без суббот и воскресений" with the holidays of 1990..2080 skipped. The window's side reads
// the file and runs the Calculations page's batch, as the Calculate command does before the
// results dialog; the command line's side is the whole process writing its table. Side by side
// in each round, medians of the rounds, on the offscreen platform.
//
// Usage: window_batch_bench [ROUNDS]
#include "calculator/calculator.h"
#include "holidays/nv_calendar.h"
#include "toolkit/file_io.h"
#include "ui/calculations_page.h"
#include "ui/environment.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace trimelan;

namespace {

// Takes its own copy, so sorting leaves the caller's list in round order. The middle is the
// element at size / 2: of 5 values the third smallest, of 4 also the third, the upper of the two
// middle ones, with no averaging.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string dateText(int dayNumber) {
    const std::optional<CalDate> d = AddDays(CalDate{1, 1, 2000}, dayNumber);
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", d->Day, d->Month, d->Year);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication is built, since its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / "trimelan-window-batch";
    // The directory's name is fixed, so files left by a run that returned early are cleared before
    // new ones are written.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    for (int year = 1990; year <= 2080; ++year)
        WriteBytesAtomic((root / "data" / ("YE" + std::to_string(year) + ".cnv")).string(),
                         "01:> 1 2 3 4 5 6 7 8\r\n02:> 23\r\n03:> 8\r\n05:> 1 9\r\n");
    // The generator's sequence for a given seed is set by the C++ standard, so every run times the
    // same cases.
    std::mt19937 random(20261220);
    std::string cases;
    for (int i = 1; i <= 100000; ++i) {
        // Day numbers run from 0 to 11322, and 11323 is the length of the years 2000 to 2030: 31 *
        // 365 + 8 leap days.
        const int a = static_cast<int>(random() % 11323);
        const int b = static_cast<int>(random() % 11323);
        // Never 0: beside a valid date the batch takes a count above 0 as the request for the
        // other date.
        const int n = 1 + static_cast<int>(random() % 10000);
        const std::string d1 = dateText(std::min(a, b));
        const std::string d2 = dateText(std::max(a, b));
        switch (i % 3) {
            case 0:
                cases += std::to_string(i) + " " + d1 + " " + std::to_string(n) + " ?\r\n";
                break;
            case 1:
                cases += std::to_string(i) + " ? " + std::to_string(n) + " " + d2 + "\r\n";
                break;
            default:
                // The 0 holds the count's place, as fields are told apart by position; with a
                // count above 0 the line would ask for Date2 instead.
                cases += std::to_string(i) + " " + d1 + " 0 " + d2 + "\r\n";
                break;
        }
    }
    const std::string input = (root / "cases.txt").string();
    WriteBytesAtomic(input, cases);

    QtPrompter prompter;
    const std::string data = (root / "data").string() + "/";
    Environment env{prompter, [] { return QDate(2026, 12, 20); }, data, data};
    nvCalendar calendar(CalDate{20, 12, 2026});
    calendar.setHolidayNameDirDays(env.programDir);
    CalculationsPage page(env, calendar);
    // The same settings as the command line's --rule no-weekends and --skip-holidays below; if
    // they differed, the two sides would do different work.
    page.fields().CountRule = CountRule::NoWeekends;
    page.fields().SkipHolidays = true;
    page.showFields();

    const std::string command = std::string(TRIMELAN_CLI) + " batch " + input +
                                " --rule no-weekends --skip-holidays --data-dir " +
                                (root / "data").string() + " --output " +
                                (root / "table.txt").string();
    std::vector<double> window;
    std::vector<double> cli;
    std::vector<double> cliOneThread;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // Read inside the timed span because the command's process reads its input too, and anew
        // in each round so that each starts from the original cases.
        ReadResult read = ReadTextLines(input);
        page.runBatch(read.lines);
        window.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);

        clock.restart();
        // A result of -1 means the command could not be launched, so there is no time to record.
        if (std::system(command.c_str()) == -1)
            return 1;
        cli.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        clock.restart();
        if (std::system((command + " --threads 1").c_str()) == -1)
            return 1;
        cliOneThread.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    std::printf("100,000 lines, medians of %d rounds side by side:\n", rounds);
    std::printf("| run | seconds |\n|---|---|\n");
    std::printf("| window's batch (read + calculate) | %.3f |\n", median(window));
    std::printf("| trimelan-cli batch, all cores | %.3f |\n", median(cli));
    std::printf("| trimelan-cli batch, one thread | %.3f |\n", median(cliOneThread));
    // Below 1 the window's side is faster: 0.30 s against 0.40 s gives 0.75.
    std::printf("window / cli all cores: %.2f\n", median(window) / median(cli));
    std::filesystem::remove_all(root);
    return 0;
}
