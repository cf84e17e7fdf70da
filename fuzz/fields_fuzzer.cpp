// Field splitting with each delimiter set in use: fields never hold a delimiter or an outer
// blank, and the one-pass split agrees with the field-by-field reader.
#include "toolkit/str.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace trimelan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CharSet sets[] = {CharSet(" "), CharSet(" ,;"), CharSet(" :>|")};
    for (const CharSet& set : sets) {
        const std::vector<std::string_view> fields = SplitFields(set, text, 255);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string_view f = fields[i];
            if (f.empty() || f.front() == ' ' || f.back() == ' ')
                std::abort();
            for (char c : f) {
                if (set.contains(c))
                    std::abort();
            }
            if (i < 8 && GetField(set, text, static_cast<std::uint8_t>(i + 1)) != std::string(f)) {
                std::abort();
            }
        }
        if (fields.size() < 255 &&
            GetField(set, text, static_cast<std::uint8_t>(fields.size() + 1)).has_value()) {
            std::abort();
        }
    }
    return 0;
}
