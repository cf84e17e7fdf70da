#include "toolkit/cp1251.h"

#include <gtest/gtest.h>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace trimelan;

namespace {

QByteArray viaQt(const char* utf8) {
    QStringEncoder encoder("windows-1251");
    return encoder.encode(QString::fromUtf8(utf8));
}

QByteArray bytes(std::string_view v) {
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

}  // namespace

TEST(Cp1251Literal, AgreesWithQtCodecOnTheWholeAlphabet) {
    EXPECT_EQ(bytes("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_cp),
              viaQt("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    EXPECT_EQ(bytes("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_cp),
              viaQt("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"));
    EXPECT_EQ(bytes("№ Nп/п |Коэфф.| 0-9 \"x\""_cp), viaQt("№ Nп/п |Коэфф.| 0-9 \"x\""));
    EXPECT_EQ(bytes("01.03.2001–30.06.2001"_cp), viaQt("01.03.2001–30.06.2001"));
}

TEST(Cp1251Literal, IsOneBytePerCharacter) {
    EXPECT_EQ("Понедельник"_cp.size(), 11u);
    EXPECT_EQ(static_cast<unsigned char>("я"_cp[0]), 0xFF);
    EXPECT_TRUE(""_cp.empty());
}

TEST(Cp1251Codec, QtMapsEveryByteBothWays) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    QStringDecoder decoder("windows-1251");
    QStringEncoder encoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    const QString text = decoder.decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(QByteArray(encoder.encode(text)), all);
}

TEST(Cp1251Conversion, DecodesEveryByteAsQtDoes) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QStringDecoder decoder("windows-1251");
    EXPECT_EQ(QString::fromStdString(Utf8FromCp1251(all)), decoder.decode(bytes(all)));
    EXPECT_EQ(Cp1251FromUtf8(Utf8FromCp1251(all)), all);
}

TEST(Cp1251Conversion, EncodesEveryCharacterAsQtDoes) {
    // Qt writes SUB for a character the code page lacks, and nothing for the invisible ones
    // (U+034F, U+200B, U+FEFF...); ours is "?" for both, so no character vanishes unseen.
    QStringEncoder encoder("windows-1251");
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        // Surrogates are no characters; fromUcs4 takes a leading U+FEFF for a byte order mark.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF)
            continue;
        const QString one = QString::fromUcs4(&cp, 1);
        QByteArray expected = encoder.encode(one);
        if (expected.isEmpty() || (expected == "\x1A" && cp != 0x1A))
            expected = "?";
        const QByteArray utf8 = one.toUtf8();
        ASSERT_EQ(bytes(Cp1251FromUtf8(std::string_view(utf8.constData(), utf8.size()))), expected)
            << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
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
