// `trimelan-cli service FILE`, plain and with the merge of overlaps (which reads the protocol
// twice, the second time from its own temporary copy), under every injected file fault: stdout
// gets either nothing or the whole protocol, and a failure exits with status 1 and a message.
#include "cli/command_line.h"
#include "cli/service_command.h"
#include "robustness_support.h"
#include "toolkit/cp1251.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace trimelan;
using namespace robustness;

namespace {

// Runs the command with stdout sent to `output` (a regular file, emptied first).
int runToFile(const std::vector<std::string>& args, const std::string& output,
              std::string& messages) {
    const cli::Command commands[] = {cli::ServiceCommand()};
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    ::testing::internal::CaptureStderr();
    const int status = cli::Dispatch(args, commands, cli::CommandContext{});
    messages = ::testing::internal::GetCapturedStderr();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return status;
}

}  // namespace

TEST(ReadFaults, ServiceProtocolIsWholeOrNothing) {
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "plain");
        TempDir temp;
        const std::string input = temp.file("protocol.txt");
        const std::string output = temp.file("out.txt");
        PutBytes(input, std::string("    1  01.01.2000  30.06.2000   +1.0:>\r\n"
                                    "    2  01.06.2000  31.12.2000   +1.5:>\r\n"
                                    "Справка № 12\r\n"
                                    "    3  01.01.2001  31.02.2001   +1.0:>\r\n"
                                    "<---- Пересечение периодов 1 и 2\r\n"_cp));
        std::vector<std::string> args = {"service", input};
        if (merge)
            args.push_back("--merge-overlaps");
        int status = 0;
        std::string messages;
        std::optional<std::string> wanted;
        const auto prepare = [&] {};
        const auto save = [&] {
            status = runToFile(args, output, messages);
            if (!wanted)
                wanted = ReadBytes(output);
            return status == cli::ExitFileError;
        };
        const auto check = [&](const FaultRun& run) {
            if (run.failed) {
                EXPECT_EQ(ReadBytes(output), std::string());
                EXPECT_FALSE(messages.empty());
            } else {
                EXPECT_EQ(status, cli::ExitFailedLines);  // the 31st of February
                EXPECT_EQ(ReadBytes(output), wanted);
            }
        };
        ForEveryFault(prepare, save, check);
        ASSERT_TRUE(wanted);
        // June 2000 counts once with the merge, for the period of 1.5.
        const std::string first(
            merge ? "    1  01.01.2000  30.06.2000   +1.0:>    152     0/ 5/ 1 "
                    ":-(без 30 дн. пересечения)\r\n"_cp
                  : "    1  01.01.2000  30.06.2000   +1.0:>    182     0/ 5/30\r\n");
        EXPECT_NE(wanted->find(first), std::string::npos) << *wanted;
    }
}
