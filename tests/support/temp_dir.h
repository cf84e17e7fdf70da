// The suites' one temporary folder and the file helpers they share: whole files in and out as
// bytes, with no line-end or code page conversion.
#pragma once

#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace test_support {

// The file's bytes, or nullopt when there is no file to open.
inline std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts exactly these bytes in the file; nullopt removes it.
inline void PutBytes(const std::filesystem::path& path, const std::optional<std::string>& bytes) {
    if (!bytes) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *bytes;
    if (!out.flush())
        ADD_FAILURE() << "could not write " << path;
}

// A fresh folder under the system's temporary folder, removed with everything in it, also when
// a test took the permissions of something inside away. A folder that cannot be made fails the
// test that asked for it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trimelan-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder under " << std::filesystem::temp_directory_path();
        m_path = pattern;
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(
                 m_path, fs::directory_options::skip_permission_denied, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
        }
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // With the trailing "/", as the program's folders are given.
    std::string dir() const { return m_path.string() + "/"; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    void put(const std::string& name, const std::string& bytes) const {
        PutBytes(m_path / name, bytes);
    }
    // The file's bytes; "" when there is none.
    std::string get(const std::string& name) const {
        return ReadBytes(m_path / name).value_or(std::string());
    }
    bool has(const std::string& name) const { return std::filesystem::exists(m_path / name); }

    // The names of everything in the folder but the folder's lock file, which every save takes
    // and leaves empty.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(m_path))
            result.insert(entry.path().filename().string());
        result.erase(std::string(trimelan::LockFileName));
        return result;
    }
    // Every file of the folder with its bytes ("<dir>" for a folder), to show that nothing was
    // written; the lock file is none of them.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(m_path)) {
            const std::string name = entry.path().filename().string();
            if (name == trimelan::LockFileName)
                continue;
            files[name] = entry.is_regular_file() ? get(name) : std::string("<dir>");
        }
        return files;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace test_support
