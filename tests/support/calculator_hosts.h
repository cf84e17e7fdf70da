// Stand-ins for the window that the calculations report to, for tests, benchmarks and fuzz
// targets: one that only counts failures, one that records everything. Header-only, no test
// framework, so every build that links the calculator can use it.
#pragma once

#include "calculator/calculator.h"
#include "toolkit/file_lines.h"

#include <string>
#include <string_view>
#include <vector>

namespace trimelan::testing {

// Shows nothing, waits for nothing; counts the failures it would have shown.
class QuietHost final : public CalculatorHost {
public:
    void ShowError(std::string_view) override { ++failures; }
    void ShowFileError(const FileError&) override { ++failures; }
    void SetBusy(bool) override {}
    void ProcessPendingEvents() override {}

    int failures = 0;
};

// Keeps every message, file error and host call in order.
class RecordingHost : public CalculatorHost {
public:
    void ShowError(std::string_view message) override {
        messages.emplace_back(message);
        events.push_back("error");
    }
    void ShowFileError(const FileError& error) override {
        fileErrors.push_back(error);
        events.push_back("file-error");
    }
    void SetBusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void ProcessPendingEvents() override {
        ++pendingRuns;
        events.push_back("pending");
    }
    void ShowNotice(std::string_view message) override {
        notices.emplace_back(message);
        events.push_back("notice");
    }

    std::vector<std::string> messages;
    std::vector<std::string> notices;
    std::vector<FileError> fileErrors;
    std::vector<std::string> events;
    int pendingRuns = 0;
};

}  // namespace trimelan::testing
