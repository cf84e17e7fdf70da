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

// A file that starts with the UTF-8 byte order mark is read as UTF-8 in every line; without the
// mark the lines are code page 1251 already and keep their bytes, a mark on a later line too.
TEST(Cp1251Conversion, LinesWithAByteOrderMarkAreUtf8) {
    std::vector<std::string> marked{"\xEF\xBB\xBF   1 01.01.2001 10 ?",
                                    "; \xD0\x9E\xD1\x82\xD0\xBF"};
    EXPECT_TRUE(TakeUtf8Lines(marked));
    EXPECT_EQ(marked, (std::vector<std::string>{"   1 01.01.2001 10 ?", "; \xCE\xF2\xEF"}));

    const std::vector<std::string> plain{"; \xCE\xF2\xEF", "\xEF\xBB\xBF later"};
    std::vector<std::string> unchanged = plain;
    EXPECT_FALSE(TakeUtf8Lines(unchanged));
    EXPECT_EQ(unchanged, plain);

    std::vector<std::string> none;
    EXPECT_FALSE(TakeUtf8Lines(none));
}
