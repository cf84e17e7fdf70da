/*
 * Reads and edits INI text that is held as a list of lines, touching only the line concerned.
 * Reading and writing both start with a single scan that returns line indexes; these hold only
 * until the list next changes, so they are looked up again on every call. The small parsers hand
 * back views into the line they were given and must not outlive it. The integer reader works on
 * value text alone and uses no lines.
 */
#include "calculator/ini_file.h"

#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <limits>

namespace trimelan {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // UpperChar changes its argument in place, hence the copies x and y.
        UpperChar(x);
        UpperChar(y);
        if (x != y)
            return false;
    }
    return true;
}

// The name of a section line "[name]" (blanks allowed around it and inside the brackets).
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = TrimmedBlanks(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    // Text after the first "]" is ignored, so "[a] b" opens section a. A line with "[" but no "]"
    // opens nothing and can still be read as a key line.
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return TrimmedBlanks(t.substr(1, close - 1));
}

// The key of a "key=value" line; comments and lines without a key are not key lines.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::string_view t = TrimmedBlanks(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = TrimmedBlanks(t.substr(0, eq));
    if (key.empty())
        return std::nullopt;
    return key;
}

// Expects a line that keyName accepted: without "=", npos + 1 would wrap to 0 and the whole line
// would come back. "a=b=c" gives "b=c".
std::string_view valueOf(std::string_view keyLine) {
    return TrimmedBlanks(keyLine.substr(keyLine.find('=') + 1));
}

std::optional<std::uint32_t> hexDigit(char c) {
    if (IsDigit(c))
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

std::optional<std::int32_t> readHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const std::optional<std::uint32_t> d = hexDigit(c);
        if (!d)
            return std::nullopt;
        value = value * 16 + *d;
        // Testing after each digit keeps value below 2^32 before the next multiplication, so the
        // 64 bits cannot overflow. It limits the number, not the digit count: leading zeros are
        // free.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    // The 32 bits are the number's two's-complement pattern.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::optional<IniLines::KeyPlace> IniLines::find(std::string_view section,
                                                 std::string_view key) const {
    std::optional<KeyPlace> place;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        if (const std::optional<std::string_view> name = sectionName(line)) {
            // Tested before the name, so a second header of the same name also ends the section.
            if (place)
                break;  // the end of the first matching section
            if (sameName(*name, section))
                place = KeyPlace{i, std::nullopt, i};
            continue;
        }
        if (!place)
            continue;
        // Comments and stray lines count as filled, so a new key goes below them but above the
        // blank lines that close the section.
        if (!TrimmedBlanks(line).empty())
            place->lastFilledLine = i;
        if (!place->keyLine) {
            const std::optional<std::string_view> name = keyName(line);
            if (name && sameName(*name, key))
                place->keyLine = i;
        }
    }
    return place;
}

std::optional<std::string> IniLines::ReadString(std::string_view section,
                                                std::string_view key) const {
    const std::optional<KeyPlace> place = find(section, key);
    // A missing key gives nullopt, while "key=" gives an empty string.
    if (!place || !place->keyLine)
        return std::nullopt;
    return std::string(valueOf(m_lines[*place->keyLine]));
}

void IniLines::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<KeyPlace> place = find(section, key);
    std::string keyLine(key);
    keyLine += '=';
    keyLine += value;
    if (!place) {
        std::string header = "[";
        header += section;
        header += ']';
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(keyLine));
        return;
    }
    if (!place->keyLine) {
        // With the header at index 4, keys at 5 and 6 and a blank line at 7, lastFilledLine is 6:
        // the key goes in at 7 and the blank line moves to 8.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(place->lastFilledLine + 1),
                       std::move(keyLine));
        return;
    }
    // Only the value text between the blanks that follow "=" and those that end the line.
    std::string& line = m_lines[*place->keyLine];
    std::size_t begin = line.find('=') + 1;
    while (begin < line.size() && line[begin] == Blank)
        ++begin;
    std::size_t end = line.size();
    // Stopping at begin keeps the range valid when only blanks follow "="; the value then goes in
    // after them. Otherwise "Key =  12 " with the value 7 becomes "Key =  7 ".
    while (end > begin && line[end - 1] == Blank)
        --end;
    line.replace(begin, end - begin, value);
}

std::optional<std::int32_t> ReadProfileInteger(std::string_view value) {
    if (value.empty())
        return std::nullopt;
    // A lone "$" or "x" leaves no digits, which readHex refuses. "$1F" gives 1 * 16 + 15 = 31.
    if (value.front() == '$' || value.front() == 'x' || value.front() == 'X')
        return readHex(value.substr(1));
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        return readHex(value.substr(2));
    if (value.front() == ' ')
        return std::nullopt;  // ReadInt32 would skip it; a trimmed value has none
    return ReadInt32(value);
}

}  // namespace trimelan
