// What the commands of trimelan-cli share: the text of the terminal and of files (code page 1251
// in the core, UTF-8 or code page 1251 outside), files named on the command line ("-" is stdin
// or stdout), the messages on stderr, the calculator host that reports there, the options every
// command reads alike (--data-dir, --encoding, --rule, counts), the exit codes' help, and a
// holiday calendar for the calculator's walks.
#pragma once

#include "calculator/calculator.h"
#include "cli/command_line.h"
#include "holidays/holiday_calendar.h"
#include "toolkit/file_error_text.h"
#include "toolkit/file_lines.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trimelan::cli {

// The directory of the running program file ("" when the system does not say).
std::string ExecutableDir();

// The encoding of the user's locale (setlocale(LC_ALL, "") and nl_langinfo(CODESET)): a code
// page 1251 locale gives Cp1251, any other (C and POSIX too) UTF-8. The program's own locale
// stays "C", so numbers read the same in every locale.
TextEncoding LocaleEncoding();
// By the user's locale: --help on stdout in its encoding, and messages on stderr in UTF-8 unless
// stderr is a terminal of a code page 1251 locale.
void SetEncodingsFromLocale();

// A message on stderr, UTF-8: each of its lines after "trimelan-cli: " (but a line
// «Подробнее: ...» that points to --help), its control characters escaped (EscapedControls).
void PrintError(std::string_view utf8);
// The same for the texts of the core (the calculator's own), which follow the name unchanged.
void PrintMessage(std::string_view utf8);
// A file name for a message: its line ends and other control characters escaped.
std::string ShownPath(std::string_view path);
// «Не удалось прочитать файл …: причина.» on stderr, the path as the file system spells it, and
// the UTF-8 text `after` on the same line.
void PrintFileError(const FileError& error, FileAction action, std::string_view after = {});
// Bytes to stdout, flushed; false (after a message) when they could not be written.
bool WriteOut(std::string_view bytes);

// The table of exit codes, the same in every --help.
extern const std::string_view ExitCodesHelp;
// A command's usage text and the table of exit codes on stdout; the exit status of --help.
int WriteHelp(std::string_view usage);
// "trimelan-cli VERSION" on stdout; the exit status of --version.
int WriteVersion();
// The exit status when the arguments ask for --help (`help` is the command's usage text) or for
// --version, which are answered; nullopt when they ask for neither.
std::optional<int> AnswerHelpOrVersion(const ParsedArguments& arguments, std::string_view help);

// Reports the calculator's messages on stderr, one a line, and remembers what came.
class StderrHost final : public CalculatorHost {
public:
    void ShowError(std::string_view message) override;
    void ShowFileError(const FileError& error) override;
    void SetBusy(bool) override {}
    void ProcessPendingEvents() override {}
    // "trimelan-cli: предупреждение: ..."; the exit status stays as it is.
    void ShowNotice(std::string_view message) override;

    bool failed() const { return m_failed || m_fileFailed; }
    bool fileFailed() const { return m_fileFailed; }

private:
    bool m_failed = false;
    bool m_fileFailed = false;
};

// The options every command takes; --encoding on those that read or print text.
inline constexpr OptionSpec DataDirOption{"data-dir", true};
inline constexpr OptionSpec EncodingOption{"encoding", true};
// Their lines for a command's usage text.
extern const std::string_view DataDirHelp;
extern const std::string_view EncodingHelp;

// The encodings a command reads and writes text in.
class TextCodes {
public:
    // Text files and stdin read: --encoding; without it, nullopt: the input's byte order mark
    // decides, else KindOfTextBytes (UTF-8 when it is UTF-8, else code page 1251).
    std::optional<TextEncoding> given() const { return m_given; }
    // Files written: --encoding, else code page 1251.
    TextEncoding input() const { return m_given.value_or(TextEncoding::Cp1251); }
    // Text printed on stdout: --encoding, else the locale's.
    TextEncoding stdoutEncoding() const;
    // A file written (--output): --encoding, else code page 1251. "-" is stdout.
    TextEncoding outputEncoding(std::string_view path) const;

    // Text read in `encoding` as the core's code page 1251, and back.
    static std::string ToCore(std::string_view text, TextEncoding encoding);
    static std::string FromCore(std::string_view cp1251, TextEncoding encoding);

private:
    friend std::optional<TextCodes> ReadTextCodes(const CommandContext&, const ParsedArguments&);
    std::optional<TextEncoding> m_given;
    TextEncoding m_locale = TextEncoding::Cp1251;
};
// The command's encodings from --encoding; nullopt after a message when its value is wrong.
std::optional<TextCodes> ReadTextCodes(const CommandContext& context,
                                       const ParsedArguments& arguments);

// The lines of a file named on the command line, "-" meaning stdin; a missing file is an error.
// nullopt after a message.
std::optional<Lines> ReadInputLines(const std::string& path);
// All of stdin, at most maxBytes of it; nullopt after a message.
std::optional<std::string> ReadStandardInput(std::size_t maxBytes);
// The descriptor of a file named on the command line, to be read in blocks (ReadLineBlocks):
// stdin for "-", else the file opened; nullopt after a message when it cannot be opened.
std::optional<int> OpenInputFile(const std::string& path);
// Closes what OpenInputFile opened; stdin stays open.
void CloseInputFile(int fd);
// The message for an input file that failed to read (errno), stdin named as such.
void PrintInputReadError(const std::string& path, int errorNumber);
// Writes the bytes to the file (atomically) or, for "-", to stdout; false after a message.
bool WriteOutputBytes(const std::string& path, std::string_view bytes);

// ProgramDir for the command, or nullopt after a message when it cannot be used. A command that
// only reads the folder leaves it uncreated where it is not.
enum class FolderUse { Reads, Writes };
std::optional<std::string> DataDirectory(const CommandContext& context,
                                         const ParsedArguments& arguments,
                                         FolderUse use = FolderUse::Reads);

// The folders of the shipped calendars for the program file and environment of the command.
ShippedDirs ShippedDirsOf(const CommandContext& context);

// The holiday calendar over the files in programDir, and the shipped calendars for years without
// one. It holds no month of its own until one is loaded, so every month a walk needs comes from
// its year's file; it writes a file only when its held month is saved.
std::unique_ptr<HolidayCalendar> WalkCalendar(const CommandContext& context,
                                              const std::string& programDir);

// The counting rule of --rule (`absent` without it), or nullopt after a message.
std::optional<CountRule> RuleOption(const ParsedArguments& arguments,
                                    CountRule absent = CountRule::NoSundays);
// The line of --rule in a command's help: "  --rule all|no-sundays|...".
std::string RuleOptionHelp();
// The holiday switch of --skip-holidays / --no-skip-holidays (on unless switched off).
bool SkipHolidaysOption(const ParsedArguments& arguments);

// A whole number written as decimal digits only, within [low, high]: "1e3", "28.", "-5", "+5",
// " 5" and numbers out of range are nullopt. For counts and other numbers of the command line,
// which are read strictly, unlike the fields of the window.
std::optional<std::int64_t> ReadStrictNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high);
// The number of the option `name` read strictly; nullopt when it is absent. `ok` is false after a
// message naming the value when it is there but not such a number.
std::optional<std::int64_t> StrictNumberOption(const ParsedArguments& arguments,
                                               std::string_view name, std::int64_t low,
                                               std::int64_t high, bool& ok);

// Parses a command's arguments; nullopt after a message (the caller exits with ExitUsage).
std::optional<ParsedArguments> ParseCommandArguments(std::string_view command,
                                                     std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs);

// The operands a command takes besides its options: exactly `count` of them, and the message
// when there are not ("нужен один аргумент: ГОД"). By default none: an operand is refused by
// name.
struct Operands {
    std::size_t count = 0;
    std::string_view wrongCountMessage;
};
inline constexpr Operands NoOperands{};

// How a command starts: its arguments parsed, --help answered with `help`, and the number of
// operands checked. nullopt when the command is done already; `status` is then its exit status
// (the help's, or ExitUsage after a message).
std::optional<ParsedArguments> StartCommand(std::string_view command,
                                            std::span<const std::string> args,
                                            std::span<const OptionSpec> specs,
                                            std::string_view help, Operands operands, int& status);

// How a command that reads or prints text starts: as StartCommand, with no operands and the help
// `usage`, EncodingHelp, DataDirHelp and `tail`, and then its encodings read. nullopt when the
// command is done already; `status` is then its exit status.
struct TextCommand {
    ParsedArguments arguments;
    TextCodes codes;
};
std::optional<TextCommand> StartTextCommand(const CommandContext& context, std::string_view command,
                                            std::span<const std::string> args,
                                            std::span<const OptionSpec> specs,
                                            std::string_view usage, std::string_view tail,
                                            int& status);

// For a command that reads no holiday file: false after a message when --data-dir is given and
// names a folder that cannot be used, as every command checks it.
bool DataDirOptionUsable(const CommandContext& context, const ParsedArguments& arguments);

// The operand YEAR, 1..65535; nullopt after a message.
std::optional<std::uint16_t> YearOperand(const std::string& text);

}  // namespace trimelan::cli
