// The writers' temporary files: a private folder for them, removed with everything in it, and
// the copy of a finished one over the file it is for.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace trimelan::documents {

class TempFolder {
public:
    TempFolder() {
        std::error_code ignored;
        std::string pattern =
            (std::filesystem::temp_directory_path(ignored) / "trimelan-book-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The file at `from` copied into `target`, replaced atomically (toolkit's AtomicFileWriter);
// the reason (UTF-8) when it cannot be.
std::optional<std::string> CopyFileAtomic(const std::string& from, const std::string& target);

}  // namespace trimelan::documents
