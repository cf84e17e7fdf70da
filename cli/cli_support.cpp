#include "cli/cli_support.h"

#include "calculator/program_dir.h"
#include "edge/edge.h"

#include <QString>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace trimelan::cli {

namespace {

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

std::string ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string Utf8FromCp1251(std::string_view cp1251) {
    if (isAscii(cp1251))
        return std::string(cp1251);
    return utf8(fromCp1251(cp1251));
}

std::string Cp1251FromUtf8(std::string_view utf8Text) {
    if (isAscii(utf8Text))
        return std::string(utf8Text);
    return toCp1251(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
}

void PrintError(std::string_view utf8Text) {
    std::string line = "trimelan-cli: ";
    line += utf8Text;
    PrintMessage(line);
}

void PrintMessage(std::string_view utf8Text) {
    std::fwrite(utf8Text.data(), 1, utf8Text.size(), stderr);
    std::fputc('\n', stderr);
}

bool WriteOut(std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (written && std::fflush(stdout) == 0)
        return true;
    PrintError("не удалось записать в стандартный вывод");
    return false;
}

void StderrHost::ShowError(std::string_view message) {
    m_failed = true;
    PrintMessage(Utf8FromCp1251(message));
}

void StderrHost::ShowFileError(const FileError& error) {
    m_failed = true;
    PrintMessage(utf8(fileErrorText(error, FileAction::Read)));
}

std::optional<std::string> DataDirectory(const CommandContext& context,
                                         const ParsedArguments& arguments) {
    const ProgramDirResult result =
        ResolveProgramDir(context.executableDir, arguments.value(DataDirOption.name));
    if (!result.error)
        return result.dir;
    const FileError& error = *result.error;
    PrintError("папка данных «" + utf8(pathToQString(error.path)) +
               "» недоступна: " + Utf8FromCp1251(FileErrorReason(error)));
    return std::nullopt;
}

std::unique_ptr<nvCalendar> WalkCalendar(const std::string& programDir) {
    auto calendar = std::make_unique<nvCalendar>(CalDate{1, 1, 1}, true);
    calendar->setHolidayNameDirDays(programDir);
    return calendar;
}

std::optional<int> RuleOption(const ParsedArguments& arguments) {
    const std::optional<std::string> rule = arguments.value("rule");
    if (!rule || *rule == "no-sundays")
        return NoSundays;
    if (*rule == "all")
        return AllDays;
    if (*rule == "no-saturdays")
        return NoSaturdays;
    if (*rule == "no-weekends")
        return NoWeekends;
    PrintError("недопустимое значение «" + *rule +
               "» параметра «--rule» (допустимы all, no-sundays, no-saturdays, no-weekends)");
    return std::nullopt;
}

bool SkipHolidaysOption(const ParsedArguments& arguments) {
    return arguments.lastOf({"skip-holidays", "no-skip-holidays"}) != "no-skip-holidays";
}

std::optional<ParsedArguments> ParseCommandArguments(std::string_view command,
                                                     std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs) {
    ParseOutcome outcome = ParseArguments(args, specs);
    if (!outcome.arguments) {
        PrintError(outcome.error + "\nПодробнее: trimelan-cli " + std::string(command) + " --help");
        return std::nullopt;
    }
    return std::move(outcome.arguments);
}

}  // namespace trimelan::cli
