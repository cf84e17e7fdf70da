/*
 * Trims, pads, upper-cases and splits strings, treating each byte as one character. The trimming,
 * padding and folder functions edit the caller's string in place. Field reading works on views
 * instead: blanks and delimiters are taken off the ends of the text, the runs between delimiters
 * are cut out and trimmed, and GetField copies the one it returns.
 */
#include "toolkit/str.h"

namespace trimelan {

namespace {

template <typename IsMember>
std::string_view trimmedBy(std::string_view text, IsMember isMember) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The end is cut first, so text made up of members alone leaves both positions at 0 and gives
    // an empty view.
    while (end > begin && isMember(text[end - 1]))
        --end;
    while (begin < end && isMember(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
}

bool isBlank(char c) {
    return c == Blank;
}

}  // namespace

void TrimRight(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == Blank)
        --end;
    text.erase(end);
}

void TrimLeft(std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == Blank)
        ++begin;
    text.erase(0, begin);
}

void TrimBlanks(std::string& text) {
    TrimRight(text);
    TrimLeft(text);
}

std::string_view TrimmedBlanks(std::string_view text) {
    return trimmedBy(text, isBlank);
}

CharSet::CharSet(std::string_view members) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (char c : members)
        m_bits.set(static_cast<unsigned char>(c));
}

void TrimRightSet(const CharSet& set, std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && set.contains(text[end - 1]))
        --end;
    text.erase(end);
}

void TrimLeftSet(const CharSet& set, std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && set.contains(text[begin]))
        ++begin;
    text.erase(0, begin);
}

void TrimSet(const CharSet& set, std::string& text) {
    TrimRightSet(set, text);
    TrimLeftSet(set, text);
}

void UpperChar(char& c) {
    const auto b = static_cast<unsigned char>(c);
    // The numbers follow Windows-1251, where the small Cyrillic letters at 224..255 sit 32 above
    // their capitals, the same distance as in ASCII; ё lies outside that run. Cyrillic text in
    // UTF-8 would be damaged here.
    if (b >= 224 || (b >= 'a' && b <= 'z')) {
        c = static_cast<char>(b - 32);
    } else if (b == 184) {  // ё
        c = static_cast<char>(168);
    }
}

void UpperString(std::string& text) {
    for (char& c : text)
        UpperChar(c);
}

void Pad(std::string& text, char fill, std::int32_t width, bool atRight) {
    // Text already as long as the width is kept whole, and a width outside 1..255 changes nothing.
    if (width > 255 || width <= 0 || text.size() >= static_cast<std::size_t>(width))
        return;
    const std::size_t missing = static_cast<std::size_t>(width) - text.size();
    if (atRight) {
        text.append(missing, fill);
    } else {
        text.insert(0, missing, fill);
    }
}

std::string IntToPadded(std::int32_t value, std::int32_t width, char fill) {
    std::string text = std::to_string(value);
    // The fill goes before the sign: -5 at width 4 with '0' gives "00-5".
    if (width > 0)
        Pad(text, fill, width, false);
    return text;
}

namespace {

// Step 2 of a field read: blanks, then delimiters, then blanks again off both ends.
std::string_view fieldArea(const CharSet& delimiters, std::string_view text) {
    std::string_view t = TrimmedBlanks(text);
    t = trimmedBy(t, [&](char c) { return delimiters.contains(c); });
    return TrimmedBlanks(t);
}

}  // namespace

std::optional<std::string> GetField(const CharSet& delimiters, std::string_view text,
                                    std::uint8_t n) {
    if (TrimmedBlanks(text).empty())
        return std::nullopt;
    const std::string_view area = fieldArea(delimiters, text);
    // Fields count from 1; 0 asks for the whole trimmed area, which is an empty string when the
    // text holds only delimiters.
    if (n == 0)
        return std::string(area);
    const std::vector<std::string_view> fields = SplitFields(delimiters, text, n);
    if (fields.size() < n)
        return std::nullopt;
    return std::string(fields[n - 1]);
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitFields(const CharSet& delimiters, std::string_view text,
                                          std::size_t maxFields) {
    std::vector<std::string_view> fields;
    const std::string_view area = fieldArea(delimiters, text);
    std::size_t pos = 0;
    while (pos < area.size() && fields.size() < maxFields) {
        while (pos < area.size() && delimiters.contains(area[pos]))
            ++pos;
        const std::size_t begin = pos;
        while (pos < area.size() && !delimiters.contains(area[pos]))
            ++pos;
        // Adjacent delimiters make no field, but a blank between them does: split at ';', "a;;b"
        // has two fields and "a; ;b" has three, the middle one empty.
        if (pos > begin)
            fields.push_back(TrimmedBlanks(area.substr(begin, pos - begin)));
    }
    return fields;
}

void NormalizeDir(std::string& dir) {
    TrimBlanks(dir);
    if (dir.empty())
        return;
    if (dir.back() != '\\')
        dir.push_back('\\');
    UpperString(dir);
}

// Letter case is kept, since POSIX paths can differ by it alone.
void NormalizePosixDir(std::string& dir) {
    TrimBlanks(dir);
    if (dir.empty())
        return;
    if (dir.back() != '/')
        dir.push_back('/');
}

}  // namespace trimelan
