/*
 * Checks the conversions of text and paths between bytes and QString, and the Russian sentence
 * made from a file error.
 */
#include "edge/edge.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace trimelan;

TEST(Edge, Cp1251RoundTripOfEveryByte) {
    std::string all;
    // The counter is an int because an unsigned char would wrap after 255 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    EXPECT_EQ(fromCp1251("Вторник"_cp), QStringLiteral("Вторник"));
    // A character that cp1251 lacks becomes a question mark.
    EXPECT_EQ(toCp1251(QStringLiteral("日")), "?");
}

TEST(Edge, PathsAndFileErrors) {
    const std::string path = "/tmp/Отдел кадров/YE2001.cnv";  // UTF-8 bytes, as the file system has them
    EXPECT_EQ(pathFromQString(pathToQString(path)), path);
    const QString text = fileErrorText({path, ENOSPC}, FileAction::Write);
    EXPECT_EQ(text, QStringLiteral("Не удалось записать файл «/tmp/Отдел кадров/YE2001.cnv»: нет места на диске."));
    EXPECT_TRUE(fileErrorText({path, EACCES}, FileAction::Read).startsWith(QStringLiteral("Не удалось прочитать")));
}
