// The code page's literals and conversions against Qt's codec, the reference where Qt is there.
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
