#include "toolkit/file_error_text.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <chrono>

namespace trimelan {

FileErrorWords FileErrorWording(const FileError& error, FileAction action) {
    FileErrorWords words;
    if (error.folderLock && error.errorNumber == ErrorLockTimeout) {
        words.beforePath = "Папка данных занята: блокировку «"_cp;
        words.afterPath = "» держит "_cp;
        if (error.lockHolder > 0) {
            words.afterPath += "процесс "_cp;
            words.afterPath += std::to_string(error.lockHolder);
            if (!error.lockHolderUser.empty()) {
                words.afterPath += " (пользователь "_cp;
                words.afterPath += Cp1251FromUtf8(error.lockHolderUser);
                words.afterPath += ')';
            }
        } else {
            words.afterPath += "другая программа"_cp;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(LockWait).count();
        words.afterPath += " дольше "_cp;
        words.afterPath += std::to_string(seconds);
        words.afterPath += " с."_cp;
        return words;
    }
    if (error.folderLock) {
        words.beforePath = "Не удалось открыть блокировку папки данных «"_cp;
        words.afterPath = "»: "_cp;
        words.afterPath += FileErrorReason(error);
        words.afterPath += '.';
        return words;
    }
    if (error.errorNumber == ErrorForeignLink) {
        words.beforePath = "Символическая ссылка «"_cp;
        words.afterPath =
            "» ведёт за пределы своей папки (или принадлежит другому пользователю); файл "_cp;
        words.afterPath += action == FileAction::Read ? "не прочитан."_cp : "не изменён."_cp;
        return words;
    }
    words.beforePath = "Не удалось "_cp;
    words.beforePath += action == FileAction::Read ? "прочитать"_cp : "записать"_cp;
    words.beforePath += " файл «"_cp;
    words.afterPath = "»: "_cp;
    words.afterPath += FileErrorReason(error);
    words.afterPath += '.';
    return words;
}

std::string FileErrorText(const FileError& error, FileAction action) {
    const FileErrorWords words = FileErrorWording(error, action);
    return words.beforePath + Cp1251FromUtf8(error.path) + words.afterPath;
}

}  // namespace trimelan
