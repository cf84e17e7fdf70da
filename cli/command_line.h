// The command line of trimelan-cli: the table of commands, GNU-style long options, and the
// dispatch from the program's arguments to one command.
//
// Options are "--name VALUE" or "--name=VALUE" for those that take a value, "--name" for
// switches; an unambiguous prefix of a name is accepted, at the top level as after a command
// (--help and --version count among the names), the last of repeated options wins, "--" ends
// the options, and options and operands may come in any order. "--help" (or "-h") anywhere in a
// command's arguments asks for that command's help, "--version" for the version. Arguments are the
// system's bytes: paths pass as they are, texts are read as UTF-8.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::cli {

// The exit statuses of every command (ExitCodesHelp in cli_support.h says them to the user).
inline constexpr int ExitOk = 0;
// A file could not be read or written (stdin and stdout included).
inline constexpr int ExitFileError = 1;
// The command line is wrong (an option, an operand, a value such as a date that its calculation
// cannot take) or the data folder cannot be used.
inline constexpr int ExitUsage = 2;
// A batch or a protocol had lines that failed; the others were done.
inline constexpr int ExitFailedLines = 3;

struct OptionSpec {
    std::string_view name;  // without the leading "--"
    bool takesValue = false;
};

// What a command's arguments hold once the options are read.
struct ParsedArguments {
    std::map<std::string, std::string, std::less<>> values;  // value options, the last one given
    std::vector<std::string> switches;                       // switches in the order given
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;

    std::optional<std::string> value(std::string_view name) const;
    bool has(std::string_view name) const;
    // Of several switches, the one given last (nullopt when none of them was given).
    std::optional<std::string> lastOf(std::initializer_list<std::string_view> names) const;
};

struct ParseOutcome {
    std::optional<ParsedArguments> arguments;
    std::string error;  // UTF-8, when arguments is empty
};

ParseOutcome ParseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs);

// Every value of an option given more than once, in order (ParsedArguments keeps the last one):
// each option of the line is read on its own by the same rules.
std::vector<std::string> RepeatedValues(std::span<const std::string> args,
                                        std::span<const OptionSpec> specs, std::string_view name);

enum class TextEncoding { Cp1251, Utf8 };

// What every command is given besides its arguments.
struct CommandContext {
    std::string executableDir;  // the directory of the program file
    // The encoding of the user's locale, in which the tool prints on stdout whether it is a
    // terminal, a pipe or a file (code page 1251 where the caller knows none).
    TextEncoding localeEncoding = TextEncoding::Cp1251;
    // The program's environment block (NAME=value strings, null-terminated); nullptr for none.
    const char* const* environment = nullptr;
};

// One command of the tool: its name, a line for the general help, and its work. `run` gets the
// arguments after the command's name and returns the exit status.
struct Command {
    std::string_view name;
    std::string_view summary;  // UTF-8
    int (*run)(const CommandContext& context, std::span<const std::string> args);
};

// Runs the command that the first argument names, or answers --help and --version.
int Dispatch(std::span<const std::string> args, std::span<const Command> commands,
             const CommandContext& context);

}  // namespace trimelan::cli
