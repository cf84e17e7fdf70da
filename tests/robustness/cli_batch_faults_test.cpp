// The batch table that `trimelan-cli batch --output` writes, under every injected file fault of
// the command (the read of the input file included): the output file stays byte for byte or is
// the whole new table, a failure exits with status 1 and a message naming the file, and no
// temporary file is left.
#include "cli/batch_command.h"
#include "cli/command_line.h"
#include "robustness_support.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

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
