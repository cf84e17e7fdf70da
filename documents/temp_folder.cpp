/*
 * Copies a finished temporary file over its target in blocks of 1 MiB, so memory does not grow
 * with the file; the writer's reasons are turned from code page 1251 into UTF-8.
 */
#include "documents/temp_folder.h"

#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <fstream>

namespace trimelan::documents {

std::optional<std::string> CopyFileAtomic(const std::string& from, const std::string& target) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return std::string("временный файл книги не прочитать");
    AtomicFileWriter writer(target);
    if (const std::optional<FileError> error = writer.Open())
        return Utf8FromCp1251(FileErrorReason(*error));
    std::string block(std::size_t{1} << 20, '\0');
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        if (const std::optional<FileError> error =
                writer.Write(std::string_view(block).substr(0, got)))
            return Utf8FromCp1251(FileErrorReason(*error));
    }
    // End of file and a read error both end the loop. bad() tells them apart, and a source read in
    // part must not be committed.
    if (in.bad()) {
        writer.Discard();
        return std::string("временный файл книги не прочитать");
    }
    if (const std::optional<FileError> error = writer.Commit())
        return Utf8FromCp1251(FileErrorReason(*error));
    return std::nullopt;
}

}  // namespace trimelan::documents
