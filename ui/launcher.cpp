// trimelan: answers --help and --version itself, without Qt, and starts the window from its module
// libtrimelan-window.so (beside the program or in the installation's module folder), which
// brings Qt Widgets, for everything else: the window, the screenshots, the refusals of a wrong
// command line.
#include "documents/documents_module.h"
#include "ui/window_command_line.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace {

// The help or the version on stdout; exit code 1 when it could not be written.
int answer(const char* text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

std::string programDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "-h" || only == "--help")
            return answer(trimelan::WindowHelp);
        if (only == "-v" || only == "--version")
            return answer(trimelan::WindowVersion);
    }
    using Entry = int (*)(int, char**);
    const std::variant<void*, std::string> entry = trimelan::documents::LoadModuleSymbol(
        programDir(), trimelan::WindowModuleName, trimelan::WindowEntry);
    if (const std::string* reason = std::get_if<std::string>(&entry)) {
        std::fprintf(stderr, "trimelan: не удалось загрузить окно программы:%s\n", reason->c_str());
        return 1;
    }
    return reinterpret_cast<Entry>(std::get<void*>(entry))(argc, argv);
}
