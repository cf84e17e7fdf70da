/*
 * Converts text between Windows code page 1251 and UTF-8 and tells which of the two some bytes
 * hold. Both directions return pure ASCII unchanged and otherwise go character by character
 * through a code point. DecodeTextLines() judges a whole list of lines, by a byte order mark or by
 * KindOfTextBytes() on the lines, before it rewrites them to code page 1251. Conversion and
 * detection share decodeOne(), so they agree on what counts as valid UTF-8.
 */
#include "toolkit/cp1251.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace trimelan {

namespace {

// Bytes 0xC0 to 0xFF map to one unbroken run of code points, so an offset is enough: 0xCF gives
// 0x0410 + 0x0F = U+041F. Only 0x80 to 0xBF need the table.
char32_t codePointOf(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return detail::kCp1251HighHalf[byte - 0x80];
}

// Has no four-byte form, so cp must be below 0x10000. U+041F gives 0xC0 | 0x10 and 0x80 | 0x1F,
// the bytes D0 9F.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

struct Decoded {
    char32_t cp = 0;
    std::size_t length = 1;  // bytes taken; 1 with valid = false for a malformed byte
    bool valid = false;
};

// One UTF-8 sequence at the start of `text` (not empty): no overlong forms, no surrogates,
// nothing above U+10FFFF.
Decoded decodeOne(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return {lead, 1, true};
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
    // inside the view.
    if (text.size() <= extra)
        return {};
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    // The least value catches overlong forms that the lead byte lets through: E0 9F BF decodes to
    // 0x7FF, below 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, extra + 1, true};
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string Utf8FromCp1251(std::string_view cp1251) {
    if (isAscii(cp1251))
        return std::string(cp1251);
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251)
        appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1251FromUtf8(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Decoded one = decodeOne(utf8);
        if (!one.valid)
            out.push_back('?');
        else if (const int byte = detail::cp1251ByteOf(one.cp); byte >= 0)
            out.push_back(static_cast<char>(byte));
        else
            out.push_back('?');
        // A malformed byte has length 1, so decoding resumes right after it: D0 41 gives '?' and
        // then 'A'.
        utf8.remove_prefix(one.length);
    }
    return out;
}

bool TakeUtf8ByteOrderMark(std::string& firstLine) {
    if (!firstLine.starts_with(Utf8ByteOrderMark))
        return false;
    firstLine.erase(0, Utf8ByteOrderMark.size());
    return true;
}

std::size_t AsciiPrefix(std::string_view bytes) {
    // Eight bytes at a time: ASCII is most of any text, and a batch asks of every line.
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::size_t at = 0;
    std::uint64_t word = 0;
    // The size test comes first, so memcpy never reads past the end. The loop stops before the
    // first word with a high bit set, and the byte loop below finds the exact position.
    while (bytes.size() - at >= sizeof word &&
           (std::memcpy(&word, bytes.data() + at, sizeof word), (word & highBits) == 0))
        at += sizeof word;
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

TextBytes KindOfTextBytes(std::string_view bytes) {
    bool ascii = true;
    while (!bytes.empty()) {
        // A batch guesses at every block of its file until one holds more than ASCII.
        bytes.remove_prefix(AsciiPrefix(bytes));
        if (bytes.empty())
            break;
        // The first byte here is 0x80 or above, so a valid sequence rules out ASCII, while a
        // single malformed one settles on code page 1251.
        const Decoded one = decodeOne(bytes);
        if (!one.valid)
            return TextBytes::Cp1251;
        ascii = ascii && one.cp < 0x80;
        bytes.remove_prefix(one.length);
    }
    return ascii ? TextBytes::Ascii : TextBytes::Utf8;
}

// Returns true when the lines were converted to code page 1251. On false they are unchanged: there
// were none, they are all ASCII, or they are taken as code page 1251 already.
bool DecodeTextLines(std::vector<std::string>& lines) {
    if (lines.empty())
        return false;
    if (!TakeUtf8ByteOrderMark(lines.front())) {
        // The whole file decides: one line that is no UTF-8 makes it code page 1251.
        bool beyondAscii = false;
        for (const std::string& line : lines) {
            const TextBytes kind = KindOfTextBytes(line);
            if (kind == TextBytes::Cp1251)
                return false;
            beyondAscii = beyondAscii || kind == TextBytes::Utf8;
        }
        if (!beyondAscii)
            return false;
    }
    // After a byte order mark the lines arrive here unchecked, so malformed bytes in them become
    // '?'.
    for (std::string& line : lines)
        line = Cp1251FromUtf8(line);
    return true;
}

}  // namespace trimelan
