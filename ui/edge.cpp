/*
 * Converts text, paths and dates between the core's types and Qt's. Code page 1251 text passes
 * through UTF-8 in both directions, while paths bypass that route and use QFile's own name
 * encoding.
 */
#include "ui/edge.h"

#include "toolkit/cp1251.h"

#include <QFile>

namespace trimelan {

QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString fromCp1251(std::string_view bytes) {
    return fromUtf8(Utf8FromCp1251(bytes));
}

std::string toCp1251(const QString& text) {
    return Cp1251FromUtf8(toUtf8(text));
}

QString pathToQString(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string pathFromQString(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fileErrorText(const FileError& error, FileAction action) {
    // The wording is in code page 1251 and the path in the file system's encoding, so each part is
    // decoded on its own before they are joined.
    const FileErrorWords words = FileErrorWording(error, action);
    return fromCp1251(words.beforePath) + pathToQString(EscapedControls(error.path)) +
           fromCp1251(words.afterPath);
}

CalDate calDateOf(const QDate& date) {
    // The range is checked before the casts below: in 16 bits the year 65536 would wrap to 0 and
    // -1 would become 65535.
    if (!date.isValid() || date.year() < 1 || date.year() > MaxYear)
        return {};
    return CalDate{static_cast<std::uint16_t>(date.day()), static_cast<std::uint16_t>(date.month()),
                   static_cast<std::uint16_t>(date.year())};
}

QDate qDateOf(CalDate date) {
    if (date.Year < 1 || CheckDate(date.Year, date.Month, date.Day) != 0)
        return {};
    return QDate(date.Year, date.Month, date.Day);
}

}  // namespace trimelan
