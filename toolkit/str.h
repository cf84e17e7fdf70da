// Small text operations on code page 1251 byte strings: trims of blanks and of character sets,
// upper-casing of Russian and Latin letters, filling to a width, fields of a delimited line, and
// directory texts. They accept any bytes of any length and keep no state.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan {

// The blank is character 32 only; tab and other white space are ordinary characters.
inline constexpr char Blank = ' ';

void TrimRight(std::string& text);
void TrimLeft(std::string& text);
void TrimBlanks(std::string& text);
// The same trim as a view into the caller's text, for readers that need no copy.
std::string_view TrimmedBlanks(std::string_view text);

// A set of byte values.
class CharSet {
public:
    constexpr CharSet() = default;
    explicit CharSet(std::string_view members);
    bool contains(char c) const { return m_bits.test(static_cast<unsigned char>(c)); }

private:
    std::bitset<256> m_bits;
};

void TrimRightSet(const CharSet& set, std::string& text);
void TrimLeftSet(const CharSet& set, std::string& text);
void TrimSet(const CharSet& set, std::string& text);

// а..я to А..Я, ё to Ё, a..z to A..Z; every other byte stays.
void UpperChar(char& c);
void UpperString(std::string& text);

// Adds fill characters up to the width (at the end when atRight, else at the front); a width
// above 255, or not above the text's length, leaves the text alone. Filling never cuts.
void Pad(std::string& text, char fill, std::int32_t width, bool atRight);
// The decimal text of the value, filled on the left to the width when the width is above 0.
std::string IntToPadded(std::int32_t value, std::int32_t width, char fill);

// Field n of the text: field 0 is the whole text trimmed of blanks and of the set's members at
// both ends; fields 1..255 are the maximal runs of non-members, blanks trimmed. nullopt for an
// empty or blank text and for a field past the end.
std::optional<std::string> GetField(const CharSet& delimiters, std::string_view text,
                                    std::uint8_t n);
// Fields 1.. of the text as GetField gives them, at most maxFields of them, in one pass.
std::vector<std::string_view> SplitFields(const CharSet& delimiters, std::string_view text,
                                          std::size_t maxFields);

// A Windows-style directory: blanks trimmed, a trailing "\" added, upper-cased; empty stays empty.
void NormalizeDir(std::string& dir);
// The same for a file system that tells cases apart: blanks trimmed and a trailing "/" added,
// letters left as they are; empty stays empty (meaning the working directory).
void NormalizePosixDir(std::string& dir);

}  // namespace trimelan
