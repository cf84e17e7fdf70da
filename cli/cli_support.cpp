/*
 * Shared groundwork for the commands: it parses their arguments, answers --help and --version,
 * reads and writes files or the standard streams, and prints messages. Text inside the program is
 * in code page 1251, while messages and help are composed in UTF-8 and converted on the way out.
 * Two file-wide encodings, set by SetEncodingsFromLocale, steer that last step, so it has to run
 * before the first output that should follow the locale. Helpers that return nullopt or false for
 * bad input have usually printed the reason already, and the caller just returns a status.
 */
#include "cli/cli_support.h"

#include "calculator/program_dir.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

namespace trimelan::cli {

namespace {

// Messages on stderr and help on stdout are kept apart because they can differ: see
// SetEncodingsFromLocale. Until it runs, both are UTF-8.
TextEncoding g_messageEncoding = TextEncoding::Utf8;
TextEncoding g_helpEncoding = TextEncoding::Utf8;

// The encoding of the user's locale; the program's own locale is "C" again afterwards.
TextEncoding localeEncoding() {
    TextEncoding encoding = TextEncoding::Utf8;
    // The codeset belongs to the locale in force, so it has to be asked for and compared between
    // the two setlocale calls; the second may also invalidate the returned string. Only the two
    // spellings of code page 1251 change the answer; a locale that cannot be set, or any other
    // codeset, leaves UTF-8. The locale is process-wide, so this should not run beside threads
    // that depend on it.
    if (std::setlocale(LC_ALL, "") != nullptr) {
        const char* codeset = ::nl_langinfo(CODESET);
        if (codeset != nullptr &&
            (::strcasecmp(codeset, "CP1251") == 0 || ::strcasecmp(codeset, "WINDOWS-1251") == 0))
            encoding = TextEncoding::Cp1251;
    }
    std::setlocale(LC_ALL, "C");
    return encoding;
}

// UTF-8 text as the messages are spelled.
std::string messageText(std::string_view utf8) {
    if (g_messageEncoding == TextEncoding::Cp1251)
        return Cp1251FromUtf8(utf8);
    return std::string(utf8);
}

}  // namespace

const std::string_view ExitCodesHelp =
    "Коды выхода:\n"
    "  0  выполнено\n"
    "  1  не удалось прочитать или записать файл\n"
    "  2  ошибка в командной строке или папка данных непригодна\n"
    "  3  в пакетном файле или протоколе есть строки с ошибками\n";

const std::string_view DataDirHelp =
    "  --data-dir ПАПКА       папка настроек и файлов праздников\n";

const std::string_view EncodingHelp =
    "  --encoding cp1251|utf-8\n"
    "                         кодировка читаемых файлов и вывода (по умолчанию вывод - в\n"
    "                         кодировке локали, файл --output - в cp1251, а читаемый файл -\n"
    "                         по метке порядка байтов, иначе utf-8, если он в utf-8, иначе\n"
    "                         cp1251)\n";

// Follows the link Linux keeps to the running program, so the answer does not depend on the
// current folder or on how the program was called. An unreadable link gives an empty string.
std::string ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

TextEncoding LocaleEncoding() {
    return localeEncoding();
}

void SetEncodingsFromLocale() {
    g_helpEncoding = localeEncoding();
    // The locale's encoding is used for messages when a terminal shows them; stderr sent to a file
    // or pipe gets UTF-8. Help follows the locale in both cases.
    g_messageEncoding = ::isatty(STDERR_FILENO) == 1 ? g_helpEncoding : TextEncoding::Utf8;
}

void PrintError(std::string_view utf8Text) {
    PrintMessage(utf8Text);
}

// Splits the text into lines before escaping, since escaping first would treat the line breaks as
// control characters too. Thus "a\nb" prints two lines, each with the program's name in front,
// while a control character inside a line is shown escaped.
void PrintMessage(std::string_view utf8Text) {
    // The pointer to --help is left without the name, as GNU tools leave theirs.
    constexpr std::string_view moreHint = "Подробнее: ";
    std::string text;
    // With <= an empty text still prints one line, and a text ending in a line break prints an
    // empty last one. When no break is left, end becomes the size and begin goes one past it,
    // which ends the loop.
    for (std::size_t begin = 0; begin <= utf8Text.size();) {
        const std::size_t end = std::min(utf8Text.find('\n', begin), utf8Text.size());
        const std::string_view line = utf8Text.substr(begin, end - begin);
        if (!line.starts_with(moreHint))
            text += "trimelan-cli: ";
        text += EscapedControls(line);
        text += '\n';
        begin = end + 1;
    }
    // Converted after the lines are put together, because the hint comparison and the prefix are
    // in UTF-8. One fwrite then sends the whole message.
    text = messageText(text);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// The wording comes in code page 1251 and is converted, while the caller's `after` is already
// UTF-8 and must bring its own leading space.
void PrintFileError(const FileError& error, FileAction action, std::string_view after) {
    const FileErrorWords words = FileErrorWording(error, action);
    // The path as the file system has it, so that a UTF-8 name stays whole.
    PrintMessage(Utf8FromCp1251(words.beforePath) + ShownPath(error.path) +
                 Utf8FromCp1251(words.afterPath) + std::string(after));
}

std::string ShownPath(std::string_view path) {
    return EscapedControls(path);
}

bool WriteOut(std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    // fwrite may merely fill the buffer, so a full disk can show up as late as the flush; both
    // have to succeed before the output counts as written.
    if (written && std::fflush(stdout) == 0)
        return true;
    PrintError("не удалось записать в стандартный вывод");
    return false;
}

// Uses the locale's encoding rather than --encoding, because help is answered before that option
// is interpreted.
int WriteHelp(std::string_view usage) {
    std::string text(usage);
    text += "\n";
    text += ExitCodesHelp;
    return WriteOut(g_helpEncoding == TextEncoding::Cp1251 ? Cp1251FromUtf8(text) : text)
               ? ExitOk
               : ExitFileError;
}

int WriteVersion() {
    return WriteOut("trimelan-cli " TRIMELAN_VERSION "\n") ? ExitOk : ExitFileError;
}

// nullopt means that neither was asked for and the command goes on. Help wins when both are given.
std::optional<int> AnswerHelpOrVersion(const ParsedArguments& arguments, std::string_view help) {
    if (arguments.help)
        return WriteHelp(help);
    if (arguments.version)
        return WriteVersion();
    return std::nullopt;
}

// Errors and file errors set separate flags so that a command can return different statuses for
// them, as runCalc does. A notice sets neither and leaves the status alone.
void StderrHost::ShowError(std::string_view message) {
    m_failed = true;
    PrintMessage(Utf8FromCp1251(message));
}

void StderrHost::ShowNotice(std::string_view message) {
    PrintError("предупреждение: " + Utf8FromCp1251(message));
}

void StderrHost::ShowFileError(const FileError& error) {
    m_fileFailed = true;
    PrintFileError(error, FileAction::Read);
}

TextEncoding TextCodes::stdoutEncoding() const {
    return m_given.value_or(m_locale);
}

TextEncoding TextCodes::outputEncoding(std::string_view path) const {
    // A named file takes its encoding from input(), not from the locale-dependent choice made for
    // stdout.
    return path == "-" ? stdoutEncoding() : input();
}

std::string TextCodes::ToCore(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? Cp1251FromUtf8(text) : std::string(text);
}

std::string TextCodes::FromCore(std::string_view cp1251, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? Utf8FromCp1251(cp1251) : std::string(cp1251);
}

// Without the option m_given stays empty instead of taking the locale's value, so "not given" can
// still be told from an explicit choice. The names are compared exactly: "UTF-8" is refused.
std::optional<TextCodes> ReadTextCodes(const CommandContext& context,
                                       const ParsedArguments& arguments) {
    TextCodes codes;
    codes.m_locale = context.localeEncoding;
    const std::optional<std::string> given = arguments.value(EncodingOption.name);
    if (!given)
        return codes;
    if (*given == "cp1251") {
        codes.m_given = TextEncoding::Cp1251;
    } else if (*given == "utf-8") {
        codes.m_given = TextEncoding::Utf8;
    } else {
        PrintError("недопустимое значение «" + *given +
                   "» параметра «--encoding» (допустимы cp1251, utf-8)");
        return std::nullopt;
    }
    return codes;
}

std::optional<std::string> ReadStandardInput(std::size_t maxBytes) {
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // Compared with the room left, not by adding, because a sum could wrap when maxBytes is
        // the largest size_t, as ReadInputLines passes. The subtraction cannot wrap, since bytes
        // never grows past the limit. With a limit of 100000 and 65536 bytes held, 34464 remain,
        // so a block of 40000 is refused.
        if (got > maxBytes - bytes.size()) {
            PrintError("стандартный ввод длиннее " + std::to_string(maxBytes) + " байт");
            return std::nullopt;
        }
        bytes.append(buffer, got);
    }
    // fread returns 0 both at the end and on an error; without this test a broken read would pass
    // for complete input.
    if (std::ferror(stdin)) {
        PrintError("не удалось прочитать стандартный ввод");
        return std::nullopt;
    }
    return bytes;
}

std::optional<Lines> ReadInputLines(const std::string& path) {
    if (path == "-") {
        const std::optional<std::string> bytes =
            ReadStandardInput(std::numeric_limits<std::size_t>::max());
        if (!bytes)
            return std::nullopt;
        return SplitLines(*bytes);
    }
    ReadResult file = ReadTextLines(path);
    if (const std::optional<FileError> error = RequiredFileError(path, file.status, file.error)) {
        PrintFileError(*error, FileAction::Read);
        return std::nullopt;
    }
    // A member of a local object is not moved by a plain return, so without std::move the lines
    // would be copied.
    return std::move(file.lines);
}

// The caller gives the descriptor back through CloseInputFile, which leaves stdin open and closes
// the others. Calling CloseFile directly would close stdin when the path is "-".
std::optional<int> OpenInputFile(const std::string& path) {
    if (path == "-")
        return STDIN_FILENO;
    const OpenedFile input = OpenForReading(path);
    if (input.error) {
        PrintFileError(*input.error, FileAction::Read);
        return std::nullopt;
    }
    return input.fd;
}

void CloseInputFile(int fd) {
    if (fd != STDIN_FILENO)
        CloseFile(fd);
}

void PrintInputReadError(const std::string& path, int errorNumber) {
    if (path == "-")
        PrintError("не удалось прочитать стандартный ввод");
    else
        PrintFileError(FileError{path, errorNumber}, FileAction::Read);
}

bool WriteOutputBytes(const std::string& path, std::string_view bytes) {
    if (path == "-")
        return WriteOut(bytes);
    if (const std::optional<FileError> error = WriteBytesAtomic(path, bytes)) {
        PrintFileError(*error, FileAction::Write);
        return false;
    }
    return true;
}

// Passes the --data-dir value, if there is one, and the environment to ResolveProgramDir. The last
// argument is true just for callers that declare they will write to the folder.
std::optional<std::string> DataDirectory(const CommandContext& context,
                                         const ParsedArguments& arguments, FolderUse use) {
    const ProgramDirResult result =
        ResolveProgramDir(context.executableDir, arguments.value(DataDirOption.name),
                          EnvironmentProbe(context.environment), false, use == FolderUse::Writes);
    if (!result.error)
        return result.dir;
    const FileError& error = *result.error;
    PrintError("папка данных «" + ShownPath(error.path) +
               "» недоступна: " + Utf8FromCp1251(FileErrorReason(error)));
    return std::nullopt;
}

ShippedDirs ShippedDirsOf(const CommandContext& context) {
    return ShippedCalendarDirs(context.executableDir, EnvironmentProbe(context.environment));
}

std::unique_ptr<HolidayCalendar> WalkCalendar(const CommandContext& context,
                                              const std::string& programDir) {
    auto calendar = std::make_unique<HolidayCalendar>(programDir);
    calendar->setShippedCalendarDirs(ShippedDirsOf(context));
    return calendar;
}

// An absent option gives the caller's `absent` value, so nullopt is not the sign of a missing
// --rule: it means an unknown name, or that `absent` itself was empty.
std::optional<CountRule> RuleOption(const ParsedArguments& arguments, CountRule absent) {
    const std::optional<std::string> name = arguments.value("rule");
    if (!name)
        return absent;
    if (const std::optional<CountRule> rule = CountRuleNamed(*name))
        return rule;
    PrintError("недопустимое значение «" + *name + "» параметра «--rule» (допустимы " +
               CountRuleNames(", ") + ")");
    return std::nullopt;
}

std::string RuleOptionHelp() {
    return "  --rule " + CountRuleNames("|") + "\n";
}

bool SkipHolidaysOption(const ParsedArguments& arguments) {
    // Just "no-skip-holidays" turns skipping off, so holidays are skipped when neither switch is
    // given.
    return arguments.lastOf({"skip-holidays", "no-skip-holidays"}) != "no-skip-holidays";
}

// Accepts digits alone, within low to high. The first character is checked because from_chars
// would take a minus sign, so "-5" is refused even if low is negative. The end pointer catches
// trailing text, as in "12x", and the error code catches a number too big for 64 bits. Leading
// zeros pass: "007" gives 7.
std::optional<std::int64_t> ReadStrictNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// nullopt alone is ambiguous: with `ok` true the option was absent, with `ok` false its value was
// refused and a message printed. Callers have to look at both.
std::optional<std::int64_t> StrictNumberOption(const ParsedArguments& arguments,
                                               std::string_view name, std::int64_t low,
                                               std::int64_t high, bool& ok) {
    ok = true;
    const std::optional<std::string> text = arguments.value(name);
    if (!text)
        return std::nullopt;
    const std::optional<std::int64_t> value = ReadStrictNumber(*text, low, high);
    if (!value) {
        ok = false;
        PrintError("недопустимое значение «" + *text + "» параметра «--" + std::string(name) +
                   "» (нужно целое число от " + std::to_string(low) + " до " +
                   std::to_string(high) + ")");
    }
    return value;
}

std::optional<ParsedArguments> ParseCommandArguments(std::string_view command,
                                                     std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs) {
    ParseOutcome outcome = ParseArguments(args, specs);
    if (!outcome.arguments) {
        // The hint goes on its own line so that PrintMessage recognizes it and leaves off the
        // program's name.
        PrintError(outcome.error + "\nПодробнее: trimelan-cli " + std::string(command) + " --help");
        return std::nullopt;
    }
    return std::move(outcome.arguments);
}

// When this returns nullopt the command must return `status` at once. It is set to ExitUsage up
// front, so the failing paths need not touch it; an answered --help or --version replaces it, and
// ExitOk is set after the last check.
std::optional<ParsedArguments> StartCommand(std::string_view command,
                                            std::span<const std::string> args,
                                            std::span<const OptionSpec> specs,
                                            std::string_view help, Operands operands, int& status) {
    status = ExitUsage;
    std::optional<ParsedArguments> arguments = ParseCommandArguments(command, args, specs);
    if (!arguments)
        return std::nullopt;
    // Comes before the operand checks, so that --help works without the operands a command
    // requires. A parsing error is still reported first.
    if (const std::optional<int> answered = AnswerHelpOrVersion(*arguments, help)) {
        status = *answered;
        return std::nullopt;
    }
    // A command that takes no operands names the stray one; the others use their own message, for
    // too few and too many alike.
    if (operands.count == 0 && !arguments->operands.empty()) {
        PrintError("лишний аргумент «" + arguments->operands.front() + "»");
        return std::nullopt;
    }
    if (arguments->operands.size() != operands.count) {
        PrintError(std::string(operands.wrongCountMessage) + "\nПодробнее: trimelan-cli " +
                   std::string(command) + " --help");
        return std::nullopt;
    }
    status = ExitOk;
    return arguments;
}

std::optional<TextCommand> StartTextCommand(const CommandContext& context, std::string_view command,
                                            std::span<const std::string> args,
                                            std::span<const OptionSpec> specs,
                                            std::string_view usage, std::string_view tail,
                                            int& status) {
    std::optional<ParsedArguments> arguments =
        StartCommand(command, args, specs,
                     std::string(usage) + std::string(EncodingHelp) + std::string(DataDirHelp) +
                         std::string(tail),
                     NoOperands, status);
    if (!arguments)
        return std::nullopt;
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes) {
        // StartCommand has left ExitOk here, so without this a bad --encoding would end the
        // command as a success.
        status = ExitUsage;
        return std::nullopt;
    }
    return TextCommand{std::move(*arguments), *codes};
}

// Passes when --data-dir is absent, without looking for a folder. When it is given, the folder is
// resolved just for the check and its message, and the result is dropped.
bool DataDirOptionUsable(const CommandContext& context, const ParsedArguments& arguments) {
    return !arguments.value(DataDirOption.name) || DataDirectory(context, arguments);
}

// The lower bound is 1, not the MinYear that FillYearFromShipped demands, so a year such as 1500
// passes here but not there. The upper bound keeps the cast to 16 bits lossless.
std::optional<std::uint16_t> YearOperand(const std::string& text) {
    const std::optional<std::int64_t> year = ReadStrictNumber(text, 1, MaxYear);
    if (!year) {
        PrintError("год «" + text + "» должен быть числом от 1 до 65535");
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*year);
}

}  // namespace trimelan::cli
