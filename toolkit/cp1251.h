// Code page 1251 literals written readably in the UTF-8 sources.
//
// The core keeps every text as code page 1251 bytes. A literal such as "Понедельник"_cp is
// converted while the program is compiled, so no conversion runs at run time and a character that
// code page 1251 cannot hold stops the build instead of turning into a wrong byte. The conversion
// between code page 1251 and Unicode for the screen and the terminal is Qt's codec, at the edges.
#pragma once

#include <cstddef>
#include <string_view>

namespace trimelan {

namespace detail {

// Not constexpr on purpose: reaching it during constant evaluation makes the build fail.
void cp1251LiteralHasUnsupportedCharacter();

// The characters the program's literals use: ASCII, the Russian alphabet, the numero sign and
// the en dash of date ranges.
consteval char cp1251FromCodePoint(char32_t cp) {
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(0xC0 + (cp - 0x0410));  // А..я
    if (cp == 0x0401)
        return static_cast<char>(0xA8);  // Ё
    if (cp == 0x0451)
        return static_cast<char>(0xB8);  // ё
    if (cp == 0x2116)
        return static_cast<char>(0xB9);  // №
    if (cp == 0x2013)
        return static_cast<char>(0x96);  // –
    cp1251LiteralHasUnsupportedCharacter();
    return '?';
}

}  // namespace detail

// A UTF-8 string literal turned into code page 1251 bytes during compilation.
template <std::size_t N>
struct Cp1251Literal {
    char bytes[N]{};
    std::size_t size = 0;

    consteval Cp1251Literal(const char (&utf8)[N]) {
        std::size_t i = 0;
        while (i + 1 < N) {  // the last element is the terminating NUL
            const auto lead = static_cast<unsigned char>(utf8[i]);
            char32_t cp = 0;
            std::size_t extra = 0;
            if (lead < 0x80) {
                cp = lead;
            } else if ((lead & 0xE0) == 0xC0) {
                cp = lead & 0x1F;
                extra = 1;
            } else if ((lead & 0xF0) == 0xE0) {
                cp = lead & 0x0F;
                extra = 2;
            } else {
                detail::cp1251LiteralHasUnsupportedCharacter();
            }
            for (std::size_t k = 1; k <= extra; ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            }
            bytes[size++] = detail::cp1251FromCodePoint(cp);
            i += extra + 1;
        }
    }

    constexpr std::string_view view() const { return {bytes, size}; }
};

inline namespace literals {

// "Вторник"_cp is the code page 1251 spelling of the literal, with static storage.
template <Cp1251Literal L>
constexpr std::string_view operator""_cp() {
    return L.view();
}

}  // namespace literals

}  // namespace trimelan
