// Code page 1251: literals written readably in the UTF-8 sources, and the conversion to and
// from UTF-8 at run time.
//
// The core keeps every text as code page 1251 bytes. A literal such as "Понедельник"_cp is
// converted while the program is compiled, so no conversion runs at run time and a character that
// code page 1251 cannot hold stops the build instead of turning into a wrong byte. Texts from and
// for the screen, the terminal and UTF-8 files pass Utf8FromCp1251 and Cp1251FromUtf8, the one
// table of the code page that both programs use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

// Code page 1251 bytes to UTF-8; every byte has a character (0x98, which the code page leaves
// free, stands for U+0098).
std::string Utf8FromCp1251(std::string_view cp1251);
// UTF-8 to code page 1251. A character the code page lacks becomes "?", and so does every byte
// that does not belong to a well-formed UTF-8 sequence.
std::string Cp1251FromUtf8(std::string_view utf8);

// The UTF-8 byte order mark that some editors put at the start of a text file: a file that
// starts with it is UTF-8, whatever code page the program otherwise reads.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// Takes a UTF-8 byte order mark from the start of a file's first line: true when it was there.
bool TakeUtf8ByteOrderMark(std::string& firstLine);

// What the bytes of a text are, for an input read without an encoding given: ASCII alone (the
// same in both encodings), well-formed UTF-8 with at least one byte past ASCII, or else code page
// 1251, in which every byte is a character. A UTF-8 text is never valid code page 1251 by
// accident in practice: Cyrillic in code page 1251 is lead bytes without continuations.
enum class TextBytes { Ascii, Utf8, Cp1251 };
TextBytes KindOfTextBytes(std::string_view bytes);
// The length of the ASCII bytes that `bytes` starts with: a text of ASCII alone reads the same
// in both encodings and needs no conversion.
std::size_t AsciiPrefix(std::string_view bytes);

// The lines of a text file as code page 1251. They are UTF-8 when the first starts with the
// UTF-8 byte order mark (which goes) or when they are UTF-8 by KindOfTextBytes; then every line
// is converted. True when they were UTF-8.
bool DecodeTextLines(std::vector<std::string>& lines);

namespace detail {

// The characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F (А..я) in order.
inline constexpr std::array<char16_t, 64> kCp1251HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

// The byte of a code point, or -1 when the code page lacks it.
constexpr int cp1251ByteOf(char32_t cp) {
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<int>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < kCp1251HighHalf.size(); ++i) {
        if (kCp1251HighHalf[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// Not constexpr on purpose: reaching it during constant evaluation makes the build fail.
void cp1251LiteralHasUnsupportedCharacter();

consteval char cp1251FromCodePoint(char32_t cp) {
    const int byte = cp1251ByteOf(cp);
    if (byte < 0)
        cp1251LiteralHasUnsupportedCharacter();
    return static_cast<char>(byte);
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
