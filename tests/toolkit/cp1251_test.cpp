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
