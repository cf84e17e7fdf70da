/*
 * Pins the Russian text for a failed read or write, built in code page 1251 from the path, the
 * error number and the action.
 */
#include "toolkit/file_error_text.h"

#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace trimelan;

TEST(FileErrorText, NamesTheActionThePathAndTheReason) {
    EXPECT_EQ(FileErrorText({"/tmp/Отдел кадров/YE2001.cnv", ENOSPC}, FileAction::Write),
              "Не удалось записать файл «/tmp/Отдел кадров/YE2001.cnv»: нет места на диске."_cp);
    EXPECT_EQ(FileErrorText({"a.txt", EACCES}, FileAction::Read),
              "Не удалось прочитать файл «a.txt»: нет прав доступа."_cp);
    // A file name is UTF-8 and may hold what the code page lacks.
    EXPECT_EQ(FileErrorText({"日.txt", ENOENT}, FileAction::Read),
              "Не удалось прочитать файл «?.txt»: нет такого файла или папки."_cp);
}

TEST(FileErrorText, WordsAroundThePathMakeTheWholeText) {
    const FileError error{"/data/YE2001.cnv", EIO};
    const FileErrorWords words = FileErrorWording(error, FileAction::Read);
    // The joined parts can equal the whole text because this ASCII path has the same bytes in
    // UTF-8 and in code page 1251.
    EXPECT_EQ(words.beforePath + error.path + words.afterPath,
              FileErrorText(error, FileAction::Read));
}
