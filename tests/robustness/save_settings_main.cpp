// Saves the settings file of the data folder given, as the window does when it closes, so that
// the system-call test (syscall_order_test.sh) sees that save too. Exit 0 when it was saved, 1
// with the window's message on stderr when it was not.
#include "calculator/settings.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: save_settings DATA-FOLDER/\n", stderr);
        return 2;
    }
    const trimelan::Settings settings{2, 3, false};
    if (const auto error = trimelan::SaveSettings(argv[1], settings)) {
        std::fprintf(stderr, "%s\n", trimelan::SettingsWriteErrorText(*error).c_str());
        return 1;
    }
    return 0;
}
