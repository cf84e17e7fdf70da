/*
 * Decodes UTF-8 one code point at a time; the XML cleaner and the validity test are both loops
 * over that one step. They share their index with the decoder and end only because it always moves
 * at least one byte on, whatever it finds.
 */
#include "documents/text_code.h"

#include <cstddef>

namespace trimelan::documents {

char32_t NextCodePoint(std::string_view bytes, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80)
        return lead;
    std::size_t extra = 0;
    char32_t cp = 0;
    // C0 and C1 could start only overlong forms, so the range begins at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + extra > bytes.size())
        return 0xFFFD;
    for (std::size_t k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0xFFFD;
    // Reached only by a whole sequence. After a failure the bytes behind the lead are read again:
    // E2 82 41 gives U+FFFD, U+FFFD, 'A'.
    i += extra;
    return cp;
}

std::string XmlUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t codePoint = NextCodePoint(text, i);
        if (codePoint == 0xFFFD)
            out += "\xEF\xBF\xBD";
        else if (codePoint != 0xFFFE && codePoint != 0xFFFF)
            out += text.substr(at, i - at);
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = i;
        // U+FFFD is also a legal character, so it counts as broken only where its own three bytes
        // do not stand.
        if (NextCodePoint(bytes, i) == 0xFFFD && !bytes.substr(at).starts_with("\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

}  // namespace trimelan::documents
