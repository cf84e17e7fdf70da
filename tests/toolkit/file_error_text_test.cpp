/*
 * Checks the Russian messages made for a failed file operation, from the full sentence down to the
 * escaping of a path's control characters. A FileError carries a UTF-8 path and an error number,
 * and the FileAction picks the verb; the finished message is in code page 1251, so expected texts
 * are _cp literals or go through Cp1251FromUtf8. EscapedControls is tested on its own and then
 * through FileErrorText, where a path with a line end must still give a one-line message.
 */
#include "toolkit/file_error_text.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace trimelan;

// The path is converted as a whole character at a time: 日 takes three bytes in UTF-8 but leaves a
// single "?" in the message.
TEST(FileErrorText, NamesTheActionThePathAndTheReason) {
    EXPECT_EQ(FileErrorText({"/tmp/Отдел кадров/YE2001.cnv", ENOSPC}, FileAction::Write),
              "Не удалось записать файл «/tmp/Отдел кадров/YE2001.cnv»: нет места на диске."_cp);
    EXPECT_EQ(FileErrorText({"a.txt", EACCES}, FileAction::Read),
              "Не удалось прочитать файл «a.txt»: нет прав доступа."_cp);
    // A file name is UTF-8 and may hold what the code page lacks.
    EXPECT_EQ(FileErrorText({"日.txt", ENOENT}, FileAction::Read),
              "Не удалось прочитать файл «?.txt»: нет такого файла или папки."_cp);
}

// A lock, and a link a save may not follow, are named for what they are, not as the file saved.
TEST(FileErrorText, NamesTheLockItsHolderAndARefusedLink) {
    // The third value of an error marks a lock and changes the wording: EACCES with it speaks of
    // opening the lock, not of writing a file. The holder's process number and user follow; an
    // empty user drops the brackets, and leaving both out gives "другая программа". For
    // ErrorForeignLink the action decides only the ending.
    const struct {
        const char* name;
        FileError error;
        FileAction action;
        std::string_view text;
    } cases[] = {
        {"held by a known process",
         {"/d/.trimelan.lock", ErrorLockTimeout, true, 1234, "nobody"},
         FileAction::Write,
         "Папка данных занята: блокировку «/d/.trimelan.lock» держит процесс 1234 (пользователь "
         "nobody) дольше 10 с."_cp},
        {"held by a process of no known user",
         {"/d/.trimelan.lock", ErrorLockTimeout, true, 77, ""},
         FileAction::Write,
         "Папка данных занята: блокировку «/d/.trimelan.lock» держит процесс 77 дольше 10 с."_cp},
        {"held by whom the system does not tell",
         {"/d/.trimelan.lock", ErrorLockTimeout, true},
         FileAction::Write,
         "Папка данных занята: блокировку «/d/.trimelan.lock» держит другая программа дольше "
         "10 с."_cp},
        {"a lock file that cannot be opened",
         {"/d/.trimelan.lock", EACCES, true},
         FileAction::Write,
         "Не удалось открыть блокировку папки данных «/d/.trimelan.lock»: нет прав доступа."_cp},
        {"a link in its place",
         {"/d/.trimelan.lock", ErrorSymbolicLink, true},
         FileAction::Write,
         "Не удалось открыть блокировку папки данных «/d/.trimelan.lock»: это символическая "
         "ссылка, а не обычный файл."_cp},
        {"a refused link saved",
         {"/d/YE2024.cnv", ErrorForeignLink},
         FileAction::Write,
         "Символическая ссылка «/d/YE2024.cnv» ведёт за пределы своей папки (или принадлежит "
         "другому пользователю); файл не изменён."_cp},
        {"a refused link read",
         {"/d/YE2024.cnv", ErrorForeignLink},
         FileAction::Read,
         "Символическая ссылка «/d/YE2024.cnv» ведёт за пределы своей папки (или принадлежит "
         "другому пользователю); файл не прочитан."_cp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorText(c.error, c.action), c.text) << c.name;
}

TEST(FileErrorText, WordsAroundThePathMakeTheWholeText) {
    const FileError error{"/data/YE2001.cnv", EIO};
    // Joining with the raw path works here because it is plain ASCII without control characters; a
    // Cyrillic one would differ from the converted text.
    const FileErrorWords words = FileErrorWording(error, FileAction::Read);
    EXPECT_EQ(words.beforePath + error.path + words.afterPath,
              FileErrorText(error, FileAction::Read));
}

// A name's control characters cannot split a message or drive a terminal; other bytes, UTF-8
// Cyrillic among them, stay as they are.
TEST(FileErrorText, ControlCharactersAreEscaped) {
    struct Case {
        const char* name;
        std::string_view text;
        bool keepLineBreaks;
        std::string_view shown;
    };
    // Keeping line breaks spares only "\n"; "\r" and a tab are still escaped. The C1 literal is
    // split because "\x9B2" would be read as one hex escape, and the NUL row gives its length
    // since a plain literal would end at "a".
    const Case cases[] = {
        {"LineEndAndEscape", "x\n\033[31mRED", false, "x\\n\\033[31mRED"},
        {"LineBreakKept", "a\nb\r\tc", true, "a\nb\\r\\tc"},
        {"DeleteAndBell", "\x7f\a", false, "\\177\\007"},
        {"C1InUtf8",
         "\xC2\x9B"
         "2J",
         false, "\\302\\2332J"},
        {"CyrillicStays", "/tmp/Отдел кадров", false, "/tmp/Отдел кадров"},
        {"NulByte", std::string_view("a\0b", 3), false, "a\\000b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapedControls(c.text, c.keepLineBreaks), c.shown) << c.name;
    EXPECT_EQ(FileErrorText({"x\ny", ENOENT}, FileAction::Read),
              Cp1251FromUtf8("Не удалось прочитать файл «x\\ny»: нет такого файла или папки."));
}
