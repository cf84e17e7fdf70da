// The settings file on any bytes: load, save, load gives the same values; saving other values
// gives those; every line that is not one of the three values keeps its bytes and its place,
// and a second save of the same values changes nothing.
//
// Input: a byte of values to save second (bits 0-1 mode, 2-4 condition, 5 the holiday switch),
// then the file's bytes.
#include "calculator/settings.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/file_io.h"
#include "toolkit/str.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

using namespace trimelan;
using fuzz_support::Check;
using fuzz_support::FileBytes;

namespace {

bool sameName(std::string a, std::string b) {
    UpperString(a);
    UpperString(b);
    return a == b;
}

// The key of a "key=value" line as the settings know it, or nullopt for any other line.
std::optional<std::string> valueKey(std::string_view line) {
    const std::string_view t = TrimmedBlanks(line);
    const std::size_t eq = t.find('=');
    if (t.empty() || t.front() == ';' || eq == std::string_view::npos)
        return std::nullopt;
    for (const char* key : {"Mode", "Condition", "WithoutHoliday"}) {
        if (sameName(std::string(TrimmedBlanks(t.substr(0, eq))), key))
            return std::string(key);
    }
    return std::nullopt;
}

// The part of a value line that a save keeps: up to "=" and the blanks after it.
std::string_view keptPart(std::string_view line) {
    std::size_t end = line.find('=') + 1;
    while (end < line.size() && line[end] == ' ')
        ++end;
    return line.substr(0, end);
}

// The lines after a save are the lines before it, with value lines of the three keys rewritten
// in place and at most three such lines (and one section header) added.
void checkForeignLinesKept(const Lines& before, const Lines& after) {
    std::size_t i = 0;
    std::size_t j = 0;
    int written = 0;
    while (j < after.size()) {
        if (i < before.size() && before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        const std::optional<std::string> key = valueKey(after[j]);
        if (i < before.size() && key && valueKey(before[i]) == key &&
            keptPart(after[j]) == keptPart(before[i])) {
            ++i;  // a value rewritten in place
        } else if (!key && after[j] != "[ANY]") {
            fuzz_support::Fail("a foreign line comes back byte for byte");
        }
        ++j;
        Check(++written <= 4, "a save writes the three values and a header at most");
    }
    Check(i == before.size(), "no line is lost");
}

void saveAndCheck(const std::string& dir, const Settings& settings) {
    const std::string path = SettingsPath(dir);
    const Lines before = SplitLines(FileBytes(path));
    Check(!SaveSettings(dir, settings), "the settings save");
    const std::string saved = FileBytes(path);
    checkForeignLinesKept(before, SplitLines(saved));
    Check(LoadSettings(dir) == settings, "the saved values load");
    Check(!SaveSettings(dir, settings) && FileBytes(path) == saved, "saving again is a no-op");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::PrivateDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Settings second{data[0] % 4 - 1, (data[0] >> 2) % 8 % 5 - 1, (data[0] & 0x20) != 0};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string& dir = fuzz_support::PrivateDir();
    const std::string path = SettingsPath(dir);
    Check(!WriteBytesAtomic(path, bytes), "the input file is written");

    const Settings loaded = LoadSettings(dir);
    Check(loaded.Mode >= -1 && loaded.Mode <= 2, "the mode is an item or none");
    Check(loaded.Condition >= -1 && loaded.Condition <= 3, "the condition is an item or none");
    saveAndCheck(dir, loaded);
    saveAndCheck(dir, second);
    std::remove(path.c_str());
    return 0;
}
