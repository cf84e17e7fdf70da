/*
 * Turns a FileError into a Russian sentence in code page 1251. FileErrorWording picks the words by
 * the kind of failure and leaves a gap for the path; FileErrorText fills that gap with the path,
 * escaped and then converted. A caller with another output encoding can take the two halves and
 * spell the path itself.
 */
#include "toolkit/file_error_text.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <chrono>

namespace trimelan {

// The cases run from special to general, each returning at once. A lock timeout without folderLock
// falls through to the last one, where FileErrorReason words it. In each case beforePath ends with
// « and afterPath starts with », so the path goes between them with nothing added.
FileErrorWords FileErrorWording(const FileError& error, FileAction action) {
    FileErrorWords words;
    if (error.folderLock && error.errorNumber == ErrorLockTimeout) {
        words.beforePath = "Папка данных занята: блокировку «"_cp;
        words.afterPath = "» держит "_cp;
        // A holder of zero or less counts as unknown, and its user name is then left out too.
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
        // duration_cast drops any fraction of a second.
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
    // Escaping must come before conversion: it recognises C1 controls by their UTF-8 bytes, which
    // the conversion would replace. The escapes are ASCII and pass through it unchanged.
    return words.beforePath + Cp1251FromUtf8(EscapedControls(error.path)) + words.afterPath;
}

std::string EscapedControls(std::string_view text, bool keepLineBreaks) {
    // Always three digits, two, three and three bits from the top: 0x9B gives 2, 3, 3, so \233.
    const auto octal = [](std::string& out, unsigned char byte) {
        out += '\\';
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Zero at the end of the text, so a final lone 0xC2 is copied as it is.
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == '\n' && keepLineBreaks) {
            out += '\n';
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            octal(out, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            octal(out, byte);
            octal(out, next);
            // The second byte is already written; without this step it would appear again raw.
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace trimelan
