// A line-preserving reader and writer of INI-layout text, for the settings file.
//
// SimpleIni and similar libraries re-emit the whole file from their parse, so spacing, comments
// and foreign lines do not survive byte for byte; this layer edits the lines in place instead.
//
// Layout: "[name]" opens a section; "key=value" lines belong to the section above them; lines
// whose first non-blank character is ";" are comments; every other line is kept and ignored.
// Section and key names match without regard to case (code page 1251 letters); a value is the
// text after the first "=" with the blanks around it removed. Of repeated sections or keys the
// first counts, for reading and for writing.
#pragma once

#include "toolkit/file_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan {

class IniLines {
public:
    IniLines() = default;
    explicit IniLines(Lines lines) : m_lines(std::move(lines)) {}

    // The trimmed value of the key, or nullopt when the section or the key is missing.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Replaces only the value text of an existing key (the key's spelling and the blanks around
    // the value stay); a missing key is added after the section's last non-empty line, a missing
    // section is appended at the end.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    const Lines& lines() const { return m_lines; }

private:
    struct KeyPlace {
        std::size_t sectionLine = 0;
        std::optional<std::size_t> keyLine;
        std::size_t lastFilledLine = 0;  // the section's last non-empty line (its header at least)
    };
    std::optional<KeyPlace> find(std::string_view section, std::string_view key) const;

    Lines m_lines;
};

// The profile functions' integer reading of a value: an optional sign and decimal digits within
// the signed 32-bit range, or up to 32 bits of hexadecimal digits after "$", "x" or "0x" (letter
// case free; the bits are the number, so $FFFFFFFF is -1). Anything else is nullopt.
std::optional<std::int32_t> ReadProfileInteger(std::string_view value);

}  // namespace trimelan
