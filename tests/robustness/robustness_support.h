// Shared by the robustness suites: a temporary directory, file access that bypasses the core's
// file seam (so that the checks themselves are never failed or counted), and the sweep over
// every injected file fault of a save.
#pragma once

#include "toolkit/file_io.h"
#include "toolkit/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace robustness {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "trimelan-robust-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary directory";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // With the trailing "/", as the program's directories are given.
    std::string dir() const { return m_path.string() + "/"; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // The names in the folder; the folder's lock file, which every save takes and leaves
    // empty, is not listed.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_path))
            result.insert(entry.path().filename().string());
        result.erase(std::string(trimelan::LockFileName));
        return result;
    }

private:
    fs::path m_path;
};

// The file's bytes, or nullopt when there is no file.
inline std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the bytes in place, or removes the file for nullopt.
inline void PutBytes(const std::string& path, const std::optional<std::string>& bytes) {
    if (!bytes) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    std::ofstream(path, std::ios::binary) << *bytes;
}

// One faulty run of a save: the plan and what the save reported.
struct FaultRun {
    trimelan::IoFaultPlan plan;
    bool failed = false;
};

// Runs `save` once without faults to count its file operations, then once per plan: each
// operation failing alone, and failing with every one after it, from the first to one past the
// last (which fails nothing). `prepare` restores the starting state before every run; `save`
// returns whether it reported a failure; `check` looks at the outcome with the plan removed.
inline void ForEveryFault(const std::function<void()>& prepare, const std::function<bool()>& save,
                          const std::function<void(const FaultRun&)>& check) {
    prepare();
    trimelan::SetIoFaultPlan({});
    EXPECT_FALSE(save()) << "the save fails without any fault";
    const std::int64_t operations = trimelan::IoOperationCount();
    EXPECT_GT(operations, 3) << "the save passes the file seam";
    for (const bool onward : {false, true}) {
        for (std::int64_t n = 1; n <= operations + 1; ++n) {
            SCOPED_TRACE(::testing::Message() << "operation " << n << (onward ? " onward" : ""));
            prepare();
            FaultRun run{{n, onward, EIO}, false};
            trimelan::SetIoFaultPlan(run.plan);
            run.failed = save();
            trimelan::SetIoFaultPlan({});
            check(run);
        }
    }
}

}  // namespace robustness
