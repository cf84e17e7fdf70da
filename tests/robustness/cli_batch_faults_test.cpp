// The batch table that `trimelan-cli batch --output` (and --pdf) writes, under every injected file
// fault of the command (the read of the input file included): the output file stays byte for byte
// or is the whole new table, a failure exits with status 1 and a message naming the file, and no
// temporary file is left. The table on stdout, whether stdout is a file it replaces, a file
// it appends to or a pipe, is there whole or not at all.
#include "cli/batch_command.h"
#include "cli/command_line.h"
#include "robustness_support.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace trimelan;
using namespace robustness;

TEST(SaveFaults, BatchTableOfTheCommandLineKeepsOldOrNewFile) {
    struct Case {
        const char* name;
        std::optional<std::string> oldTable;
    };
    const Case cases[] = {
        {"replacing a table", std::string("старая таблица\r\n"_cp)},
        {"a new table", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string input = temp.file("in.txt");
        const std::string output = temp.file("out.txt");
        PutBytes(input,
                 std::string("1 01.01.2000 10 ?\r\n; примечание\r\n2 ? 0 15.01.2000\r\n"_cp));
        // Every day counts and no holiday is skipped: the command reads no holiday file.
        const std::vector<std::string> args = {"batch",   input, "--output",           output,
                                               "--rule",  "all", "--no-skip-holidays", "--data-dir",
                                               temp.dir()};
        const cli::Command commands[] = {cli::BatchCommand()};
        int status = 0;
        std::string messages;
        std::optional<std::string> wanted;

        const auto prepare = [&] { PutBytes(output, c.oldTable); };
        const auto save = [&] {
            ::testing::internal::CaptureStderr();
            status = cli::Dispatch(args, commands, cli::CommandContext{temp.dir()});
            messages = ::testing::internal::GetCapturedStderr();
            if (!wanted)
                wanted = ReadBytes(output);
            // The second line cannot be classified: a complete run exits with ExitFailedLines.
            return status != cli::ExitFailedLines;
        };
        const auto check = [&](const FaultRun& run) {
            if (run.failed) {
                EXPECT_EQ(status, cli::ExitFileError);
                const bool names = messages.find(output) != std::string::npos ||
                                   messages.find(input) != std::string::npos;
                EXPECT_TRUE(names) << messages;
                EXPECT_EQ(ReadBytes(output), c.oldTable);
            } else {
                EXPECT_EQ(ReadBytes(output), wanted);
            }
            std::set<std::string> expected = {"in.txt"};
            if (ReadBytes(output))
                expected.insert("out.txt");
            EXPECT_EQ(temp.names(), expected);
        };
        ForEveryFault(prepare, save, check);
        ASSERT_TRUE(wanted);
        EXPECT_NE(wanted->find("   1 01.01.2000   10 10.01.2000\r\n"), std::string::npos);
    }
}

TEST(ReadFaults, BatchTableOnStdoutIsWholeOrNothingForEveryKindOfStdout) {
    enum class Stdout { NewFile, AppendedFile, Pipe };
    for (const Stdout kind : {Stdout::NewFile, Stdout::AppendedFile, Stdout::Pipe}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempDir temp;
        const std::string input = temp.file("in.txt");
        const std::string output = temp.file("out.txt");
        PutBytes(input,
                 std::string("1 01.01.2000 10 ?\r\n; примечание\r\n2 ? 0 15.01.2000\r\n"_cp));
        const std::vector<std::string> args = {
            "batch", input, "--rule", "all", "--no-skip-holidays", "--data-dir", temp.dir()};
        const std::string before = kind == Stdout::AppendedFile ? "earlier lines\r\n" : "";
        const cli::Command commands[] = {cli::BatchCommand()};
        int status = 0;
        std::string messages;
        std::string written;  // what stdout got
        std::optional<std::string> wanted;

        const auto run = [&] {
            std::fflush(stdout);
            const int saved = ::dup(STDOUT_FILENO);
            int pipeFds[2] = {-1, -1};
            if (kind == Stdout::Pipe) {
                EXPECT_EQ(::pipe2(pipeFds, O_NONBLOCK), 0);
                ::dup2(pipeFds[1], STDOUT_FILENO);
                ::close(pipeFds[1]);
            } else {
                PutBytes(output, before);
                const int flags = kind == Stdout::AppendedFile ? O_APPEND : O_TRUNC;
                const int fd = ::open(output.c_str(), O_WRONLY | flags);
                ::dup2(fd, STDOUT_FILENO);
                ::close(fd);
            }
            ::testing::internal::CaptureStderr();
            status = cli::Dispatch(args, commands, cli::CommandContext{temp.dir()});
            messages = ::testing::internal::GetCapturedStderr();
            std::fflush(stdout);
            ::dup2(saved, STDOUT_FILENO);
            ::close(saved);
            written.clear();
            if (kind == Stdout::Pipe) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
                    written.append(buffer, static_cast<std::size_t>(n));
                ::close(pipeFds[0]);
            } else {
                written = ReadBytes(output).value_or("");
            }
            if (!wanted)
                wanted = written;
            // The second line cannot be classified: a complete run exits with ExitFailedLines.
            return status != cli::ExitFailedLines;
        };
        const auto check = [&](const FaultRun& fault) {
            if (fault.failed) {
                EXPECT_EQ(status, cli::ExitFileError);
                EXPECT_FALSE(messages.empty());
                EXPECT_EQ(written, before);
            } else {
                EXPECT_EQ(written, wanted);
            }
        };
        ForEveryFault([] {}, run, check);
        ASSERT_TRUE(wanted);
        EXPECT_TRUE(wanted->starts_with(before));
        EXPECT_NE(wanted->find("   1 01.01.2000   10 10.01.2000\r\n"), std::string::npos);
    }
}

// With --pdf the table for the PDF is held in a spool of its own and read back from it twice (to
// count the pages, then to print them). Under every fault of the command's side (the input's
// read, stdout's writes, the spool's writes and reads; the print module has its own file code):
// the old PDF and stdout's earlier bytes stay as they were, or both the table and a new PDF are
// there, and no temporary file is left beside either.
TEST(SaveFaults, BatchPdfIsWrittenWholeWithTheTableOrNotAtAll) {
    if (!TRIMELAN_WITH_PDF)
        GTEST_SKIP() << "built without Qt: no PDF";
    TempDir temp;
    const std::string input = temp.file("in.txt");
    const std::string output = temp.file("out.txt");
    const std::string pdf = temp.file("table.pdf");
    PutBytes(input, std::string("1 01.01.2000 10 ?\r\n; примечание\r\n2 ? 0 15.01.2000\r\n"_cp));
    const std::vector<std::string> args = {
        "batch",      input,     "--pdf", pdf, "--rule", "all", "--no-skip-holidays",
        "--data-dir", temp.dir()};
    const std::string before = "earlier lines\r\n";
    const cli::Command commands[] = {cli::BatchCommand()};
    int status = 0;
    std::string messages;
    std::optional<std::string> wanted;

    const auto prepare = [&] {
        PutBytes(output, before);
        PutBytes(pdf, std::string("old"));
    };
    const auto run = [&] {
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(output.c_str(), O_WRONLY | O_APPEND);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        ::testing::internal::CaptureStderr();
        status = cli::Dispatch(args, commands, cli::CommandContext{TRIMELAN_DOCUMENTS_MODULE_DIR});
        messages = ::testing::internal::GetCapturedStderr();
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        if (!wanted)
            wanted = ReadBytes(output);
        return status != cli::ExitFailedLines;
    };
    const auto check = [&](const FaultRun& fault) {
        const std::string printed = ReadBytes(pdf).value_or("");
        if (fault.failed) {
            EXPECT_EQ(status, cli::ExitFileError);
            EXPECT_FALSE(messages.empty());
            EXPECT_EQ(ReadBytes(output), before);
            EXPECT_TRUE(printed == "old") << "the PDF was replaced";
        } else {
            EXPECT_EQ(ReadBytes(output), wanted);
            EXPECT_TRUE(printed.starts_with("%PDF")) << "no PDF";
        }
        EXPECT_EQ(temp.names(), (std::set<std::string>{"in.txt", "out.txt", "table.pdf"}));
    };
    ForEveryFault(prepare, run, check);
    ASSERT_TRUE(wanted);
    EXPECT_NE(wanted->find("   1 01.01.2000   10 10.01.2000\r\n"), std::string::npos);
}
