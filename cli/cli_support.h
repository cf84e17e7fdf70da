// What the commands of trimelan-cli share: the terminal's text (UTF-8 on stdout and stderr,
// code page 1251 in the core), the calculator host that reports on stderr, the data directory
// of the --data-dir option, and a holiday calendar for the calculator's walks.
#pragma once

#include "calculator/calculator.h"
#include "cli/command_line.h"
#include "holidays/nv_calendar.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan::cli {

// The directory of the running program file ("" when the system does not say).
std::string ExecutableDir();

// Code page 1251 to UTF-8 and back; a character the code page lacks becomes "?".
std::string Utf8FromCp1251(std::string_view cp1251);
std::string Cp1251FromUtf8(std::string_view utf8);

// A message of the tool itself: "trimelan-cli: " and the UTF-8 text, on stderr.
void PrintError(std::string_view utf8);
// A message as it stands (the calculator's own), one line on stderr.
void PrintMessage(std::string_view utf8);
// Bytes to stdout, flushed; false (after a message) when they could not be written.
bool WriteOut(std::string_view bytes);

// Reports the calculator's messages on stderr, one a line, and remembers that one came.
class StderrHost final : public CalculatorHost {
public:
    void ShowError(std::string_view message) override;
    void ShowFileError(const FileError& error) override;
    void SetBusy(bool) override {}
    void ProcessPendingEvents() override {}

    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// The option every command takes.
inline constexpr OptionSpec DataDirOption{"data-dir", true};

// ProgramDir for the command, or nullopt after a message when it cannot be used.
std::optional<std::string> DataDirectory(const CommandContext& context,
                                         const ParsedArguments& arguments);

// A calendar for the calculator's walks over the files in programDir. It shows a month of the
// year 1, which no walk visits, and is in design mode, so it reads and writes no file of its own:
// every month a walk needs comes from its year's file.
std::unique_ptr<nvCalendar> WalkCalendar(const std::string& programDir);

// The counting rule of --rule, or nullopt after a message.
std::optional<int> RuleOption(const ParsedArguments& arguments);
// The holiday switch of --skip-holidays / --no-skip-holidays (on unless switched off).
bool SkipHolidaysOption(const ParsedArguments& arguments);

// Parses a command's arguments; nullopt after a message (the caller exits with ExitTrouble).
std::optional<ParsedArguments> ParseCommandArguments(std::string_view command,
                                                     std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs);

}  // namespace trimelan::cli
