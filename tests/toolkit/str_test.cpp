/*
 * Compares the string helpers with literal results: trims, CP1251 upper case, padding, field
 * splitting and directory names. Several helpers change their argument in place, so trimmed, upper
 * and padded work on a copy and return it, which lets a call stand inside an EXPECT_EQ. The tests
 * share no state and need no order. The last test is about odd bytes and length, and for many of
 * its calls it asks only that they return.
 */
#include "toolkit/str.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <array>

using namespace trimelan;

namespace {

std::string trimmed(std::string s) {
    TrimBlanks(s);
    return s;
}

std::string upper(std::string_view s) {
    std::string t(s);
    UpperString(t);
    return t;
}

std::string padded(std::string s, char fill, std::int32_t width, bool atRight) {
    Pad(s, fill, width, atRight);
    return s;
}

}  // namespace

TEST(Strings, BlankTrimsTouchOnlyCharacter32) {
    EXPECT_EQ(trimmed("  a b  "), "a b");
    EXPECT_EQ(trimmed("\ta\t"), "\ta\t");
    EXPECT_EQ(trimmed("     "), "");
    EXPECT_EQ(trimmed(""), "");
    std::string left = "  x  ";
    TrimLeft(left);
    EXPECT_EQ(left, "x  ");
    std::string right = "  x  ";
    TrimRight(right);
    EXPECT_EQ(right, "  x");
    EXPECT_EQ(TrimmedBlanks("  x y "), "x y");
}

TEST(Strings, SetTrims) {
    const CharSet set(" :>|");
    std::string s = ":> |abc| >:";
    TrimSet(set, s);
    EXPECT_EQ(s, "abc");
    std::string r = "abc::";
    TrimRightSet(set, r);
    EXPECT_EQ(r, "abc");
    std::string l = "||abc";
    TrimLeftSet(set, l);
    EXPECT_EQ(l, "abc");
}

TEST(Strings, UpperCaseOfCodePage1251) {
    // In CP1251 ё is 0xB8 and Ё 0xA8, outside the run а-я at 0xE0-0xFF. The shift by 32 that
    // serves the run would turn 0xB8 into 0x98, so ё needs a case of its own.
    EXPECT_EQ(upper("ёлка"_cp), "ЁЛКА"_cp);
    EXPECT_EQ(upper("abc где"_cp), "ABC ГДЕ"_cp);
    EXPECT_EQ(upper("результат"_cp), "РЕЗУЛЬТАТ"_cp);
    // і ї є ў ґ (0xB3 0xBF 0xBA 0xA2 0xB4) and every other non-letter stay as they are.
    EXPECT_EQ(upper("\xB3\xBF\xBA\xA2\xB4"), "\xB3\xBF\xBA\xA2\xB4");
    int changed = 0;
    // The counter is an int because an 8-bit one would wrap before 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        UpperChar(c);
        if (c != static_cast<char>(b))
            ++changed;
    }
    // 26 Latin letters, 32 from а to я, and ё: 59 bytes change.
    EXPECT_EQ(changed, 26 + 32 + 1);
}

TEST(Strings, PaddingNeverCuts) {
    EXPECT_EQ(padded("7", '0', 3, false), "007");
    EXPECT_EQ(padded("7", ' ', 3, true), "7  ");
    // Widths outside 1..255 leave the text alone: 255 pads to 255 characters, while 256, 0 and -4
    // give back "7".
    EXPECT_EQ(padded("7", ' ', 256, false), "7");
    EXPECT_EQ(padded("7", ' ', 255, false).size(), 255u);
    EXPECT_EQ(padded("7", ' ', 0, false), "7");
    EXPECT_EQ(padded("7", ' ', -4, false), "7");
    EXPECT_EQ(padded("12345", ' ', 3, false), "12345");

    EXPECT_EQ(IntToPadded(5, 4, ' '), "   5");
    EXPECT_EQ(IntToPadded(-12, 4, ' '), " -12");
    EXPECT_EQ(IntToPadded(12345, 4, ' '), "12345");
    EXPECT_EQ(IntToPadded(5, 0, ' '), "5");
    // Written as a subtraction because 2147483648 does not fit an int. The lowest value has no
    // positive counterpart in 32 bits, so its sign cannot simply be flipped before printing.
    EXPECT_EQ(IntToPadded(-2147483647 - 1, 4, ' '), "-2147483648");
}

TEST(Strings, Fields) {
    const CharSet blank(" ");
    EXPECT_EQ(GetField(blank, "a  b", 1), "a");
    EXPECT_EQ(GetField(blank, "a  b", 2), "b");
    EXPECT_EQ(GetField(blank, "a  b", 3), std::nullopt);
    // Field 0 is the whole text, with its inner run of blanks kept.
    EXPECT_EQ(GetField(blank, "a  b", 0), "a  b");
    // A text that is empty or all blanks yields nothing, even for field 0.
    for (const std::uint8_t n : std::array<std::uint8_t, 3>{0, 1, 2}) {
        EXPECT_EQ(GetField(blank, "", n), std::nullopt);
        EXPECT_EQ(GetField(blank, "   ", n), std::nullopt);
    }

    const CharSet protocol(" :>|");
    const std::string line = "3 : 01.02.2000 > 05.03.2001";
    EXPECT_EQ(GetField(protocol, line, 1), "3");
    // The run " : " counts as one separator, so no empty field arises between its characters.
    EXPECT_EQ(GetField(protocol, line, 2), "01.02.2000");
    EXPECT_EQ(GetField(protocol, line, 3), "05.03.2001");
    EXPECT_EQ(GetField(protocol, line, 4), std::nullopt);
    // Only delimiters: field 0 is the empty text, field 1 does not exist.
    EXPECT_EQ(GetField(protocol, " :>| ", 0), "");
    EXPECT_EQ(GetField(protocol, " :>| ", 1), std::nullopt);

    // A set without the blank: fields keep inner blanks and lose outer ones.
    const CharSet comma(",");
    EXPECT_EQ(GetField(comma, "a b , c", 1), "a b");
    EXPECT_EQ(GetField(comma, "a b , c", 2), "c");

    const CharSet holidays(" ,;");
    const std::vector<std::string_view> days = SplitFields(holidays, " 1,2;;3 ", 255);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[2], "3");
    // The last argument caps the number of fields: of four, two are returned.
    EXPECT_EQ(SplitFields(holidays, "1 2 3 4", 2).size(), 2u);
}

TEST(Strings, Directories) {
    std::string d = "c:\\data";
    NormalizeDir(d);
    EXPECT_EQ(d, "C:\\DATA\\");
    // Normalizing twice must not add a second backslash.
    NormalizeDir(d);
    EXPECT_EQ(d, "C:\\DATA\\");
    std::string blanks = "   ";
    NormalizeDir(blanks);
    EXPECT_EQ(blanks, "");

    // The POSIX variant trims and adds the slash but keeps the letter case, which matters in such
    // paths.
    std::string p = "  /home/Clerk/Data ";
    NormalizePosixDir(p);
    EXPECT_EQ(p, "/home/Clerk/Data/");
    NormalizePosixDir(p);
    EXPECT_EQ(p, "/home/Clerk/Data/");
    std::string empty;
    NormalizePosixDir(empty);
    EXPECT_EQ(empty, "");
}

TEST(Strings, AnyBytesAnyLength) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The middle is 1048576 NUL bytes, so a helper that stopped at a terminator would lose the
    // tail; the size check after UpperString would show it.
    const std::string big = all + std::string(1 << 20, '\0') + all;
    const CharSet sets[] = {CharSet(" "), CharSet(" ,;"), CharSet(" :>|"), CharSet(all)};
    for (const CharSet& set : sets) {
        for (const std::uint8_t n : std::array<std::uint8_t, 4>{0, 1, 4, 255}) {
            (void)GetField(set, all, n);
            (void)GetField(set, big, n);
        }
        std::string t = big;
        TrimSet(set, t);
    }
    // With every byte a delimiter, no field 1 can exist.
    EXPECT_EQ(GetField(CharSet(all), all, 1), std::nullopt);
    std::string u = big;
    UpperString(u);
    EXPECT_EQ(u.size(), big.size());
    std::string dir = big;
    NormalizeDir(dir);
    NormalizePosixDir(dir);
}
