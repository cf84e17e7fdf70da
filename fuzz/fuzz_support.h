// What the file-based fuzz targets share: a private temporary directory per fuzzing process
// (libFuzzer's -jobs/-workers run several processes side by side), removed when the process
// ends normally, and a hard stop that names the broken property before libFuzzer keeps the
// input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzz_support {

// The directory with its trailing "/", created at the first call.
inline const std::string& PrivateDir() {
    static const std::string dir = [] {
        // A memory file system, where there is one, spares the disk the saves' flushes.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "trimelan-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern + "/";
    }();
    return dir;
}

[[noreturn]] inline void Fail(const char* property) {
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

inline void Check(bool holds, const char* property) {
    if (!holds)
        Fail(property);
}

// The whole content of a file the target has just saved.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Check(in.good(), "the saved file is there");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
