/*
 * Checks the conversions between the core's types and Qt's: code page 1251 text, file paths, file
 * error messages and dates. Text and paths go out and back and must return byte for byte. Dates
 * are tested in each direction apart, because QDate and CalDate can each hold values the other
 * cannot.
 */
#include "ui/edge.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace trimelan;

TEST(Edge, Cp1251RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The string begins with a zero byte, so both conversions must go by length and not stop at
    // it.
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    EXPECT_EQ(fromCp1251("Вторник"_cp), QStringLiteral("Вторник"));
    EXPECT_EQ(toCp1251(QStringLiteral("日")), "?");
}

TEST(Edge, PathsAndFileErrors) {
    const std::string path =
        "/tmp/Отдел кадров/YE2001.cnv";  // UTF-8 bytes, as the file system has them
    EXPECT_EQ(pathFromQString(pathToQString(path)), path);
    const QString text = fileErrorText({path, ENOSPC}, FileAction::Write);
    EXPECT_EQ(text,
              QStringLiteral(
                  "Не удалось записать файл «/tmp/Отдел кадров/YE2001.cnv»: нет места на диске."));
    EXPECT_TRUE(fileErrorText({path, EACCES}, FileAction::Read)
                    .startsWith(QStringLiteral("Не удалось прочитать")));
    // A line end or an escape sequence in a name is shown, not obeyed.
    EXPECT_EQ(fileErrorText({"x\n\033[31mRED", ENOENT}, FileAction::Read),
              QStringLiteral(
                  "Не удалось прочитать файл «x\\n\\033[31mRED»: нет такого файла или папки."));
}

TEST(Edge, DatesBothWaysOnlyWhereBothHoldThem) {
    EXPECT_EQ(calDateOf(QDate(2001, 3, 5)), (CalDate{5, 3, 2001}));
    EXPECT_EQ(calDateOf(QDate(65535, 12, 31)), (CalDate{31, 12, 65535}));
    EXPECT_EQ(calDateOf(QDate(1, 1, 1)), (CalDate{1, 1, 1}));
    // The core's 16-bit year would wrap these: they become the invalid date.
    for (const QDate& outside :
         {QDate(), QDate(65536, 1, 1), QDate(-1, 12, 31), QDate(2001, 2, 29)})
        EXPECT_EQ(calDateOf(outside), CalDate{}) << outside.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(qDateOf(CalDate{5, 3, 2001}), QDate(2001, 3, 5));
    EXPECT_EQ(qDateOf(CalDate{29, 2, 2000}), QDate(2000, 2, 29));
    // 2001 has no 29 February, month 13 does not exist, and QDate has no year 0.
    for (const CalDate& notADate :
         {CalDate{}, CalDate{29, 2, 2001}, CalDate{1, 13, 2001}, CalDate{1, 1, 0}})
        EXPECT_FALSE(qDateOf(notADate).isValid())
            << notADate.Day << "." << notADate.Month << "." << notADate.Year;
}
