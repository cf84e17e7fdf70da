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
}
