#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

using namespace trimelan;

TEST(Cp1251Literal, IsOneBytePerCharacter) {
    EXPECT_EQ("Понедельник"_cp.size(), 11u);
    EXPECT_EQ(static_cast<unsigned char>("я"_cp[0]), 0xFF);
    EXPECT_TRUE(""_cp.empty());
}

TEST(Cp1251Conversion, MalformedUtf8BecomesQuestionMarks) {
    const struct {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } cases[] = {
        {"a character beyond the BMP", "a\xF0\x9F\x98\x80z", "a?z"},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "a",
         "?a"},
        {"an overlong NUL", "\xC0\x80", "??"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"a sequence cut short at the end", "\xD0\x94\xD0", "\xC4?"},
        {"a lead byte without its continuation", "\xD0z", "?z"},
        {"a lone continuation byte", "\x80\xD0\x94", "?\xC4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.cp1251) << c.name;
}

// A text read without an encoding given is UTF-8 after a byte order mark, or when all of it is
// well-formed UTF-8 with something past ASCII; else it is code page 1251 and keeps its bytes.
TEST(Cp1251Conversion, TextLinesAreReadByTheirMarkOrAsUtf8WhenTheyAreUtf8) {
    const std::string otp = "\xD0\x9E\xD1\x82\xD0\xBF";  // «Отп» in UTF-8
    const std::string otp1251 = "\xCE\xF2\xEF";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool utf8;
        std::vector<std::string> decoded;
    };
    const Case cases[] = {
        {"MarkMakesEveryLineUtf8",
         {"\xEF\xBB\xBF   1 01.01.2001 10 ?", "; " + otp},
         true,
         {"   1 01.01.2001 10 ?", "; " + otp1251}},
        {"Utf8WithoutMark",
         {"   1 01.01.2001 10 ?", "; " + otp},
         true,
         {"   1 01.01.2001 10 ?", "; " + otp1251}},
        {"Cp1251KeepsItsBytes",
         {"; " + otp1251, "\xEF\xBB\xBF later"},
         false,
         {"; " + otp1251, "\xEF\xBB\xBF later"}},
        {"OneCp1251LineMakesAllCp1251",
         {"; " + otp, "; " + otp1251},
         false,
         {"; " + otp, "; " + otp1251}},
        {"AsciiIsLeftAlone", {"   1 01.01.2001 10 ?"}, false, {"   1 01.01.2001 10 ?"}},
        {"OverlongFormIsNoUtf8", {"\xC0\xAF"}, false, {"\xC0\xAF"}},
        {"NoLines", {}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        EXPECT_EQ(DecodeTextLines(lines), c.utf8) << c.name;
        EXPECT_EQ(lines, c.decoded) << c.name;
    }
    EXPECT_EQ(KindOfTextBytes("abc"), TextBytes::Ascii);
    EXPECT_EQ(KindOfTextBytes(otp), TextBytes::Utf8);
    EXPECT_EQ(KindOfTextBytes(otp1251), TextBytes::Cp1251);
    // A sequence cut at the end is no UTF-8.
    EXPECT_EQ(KindOfTextBytes(otp.substr(0, 5)), TextBytes::Cp1251);
    // Long ASCII runs are skipped by words: what follows them, at any offset, still decides.
    for (std::size_t run = 0; run < 20; ++run) {
        const std::string ascii(run, 'a');
        SCOPED_TRACE(run);
        EXPECT_EQ(KindOfTextBytes(ascii), TextBytes::Ascii);
        EXPECT_EQ(KindOfTextBytes(ascii + otp + ascii), TextBytes::Utf8);
        EXPECT_EQ(KindOfTextBytes(ascii + otp1251 + ascii), TextBytes::Cp1251);
        EXPECT_EQ(KindOfTextBytes(ascii + otp.substr(0, 5)), TextBytes::Cp1251);
    }
}
