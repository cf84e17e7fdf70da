/*
 * Converts text, paths and file errors between the core's byte strings and QString. Text goes
 * through Qt's windows-1251 codec, while paths go through QFile's file name encoding;
 * fileErrorText needs both, as an error's path and its reason come in different encodings.
 */
#include "edge/edge.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace trimelan {

namespace {

constexpr const char* kCodec = "windows-1251";

}  // namespace

QString fromCp1251(std::string_view bytes) {
    QStringDecoder decoder(kCodec);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string toCp1251(const QString& text) {
    QStringEncoder encoder(kCodec);
    const QByteArray bytes = encoder.encode(text);
    std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The codec writes SUB (0x1A) for a character it lacks; only then go character by character
    // so that such a character becomes "?" while a real U+001A stays itself.
    if (out.find('\x1A') == std::string::npos)
        return out;
    out.clear();
    // toUcs4 joins surrogate pairs, so a character outside the basic plane is handled as one and
    // not as two halves.
    for (const char32_t cp : text.toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        const QByteArray b = QStringEncoder(kCodec).encode(one);
        out += (b == "\x1A" && cp != 0x1A) ? std::string("?") : b.toStdString();
    }
    return out;
}

QString pathToQString(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string pathFromQString(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fileErrorText(const FileError& error, FileAction action) {
    const QString verb =
        action == FileAction::Read ? QStringLiteral("прочитать") : QStringLiteral("записать");
    // The arg call with several strings replaces all the markers in one pass, so a "%3" within a
    // path is left as it is.
    return QStringLiteral("Не удалось %1 файл «%2»: %3.")
        .arg(verb, pathToQString(error.path), fromCp1251(FileErrorReason(error)));
}

}  // namespace trimelan
