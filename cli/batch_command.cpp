#include "cli/batch_command.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "edge/edge.h"
#include "toolkit/file_io.h"

#include "toolkit/numbers.h"

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"rule", true},   {"skip-holidays", false}, {"no-skip-holidays", false},
    {"output", true}, {"encoding", true},       {"threads", true},
    DataDirOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli batch ФАЙЛ [ПАРАМЕТРЫ]\n"
    "Расчёт по текстовому файлу, как с флажком «Данные из тект.файла»: каждая строка\n"
    "данных (номер, Дата1, Кол-во Дней, Дата2) рассчитывается и переписывается таблицей.\n"
    "\n"
    "  --rule all|no-sundays|no-saturdays|no-weekends\n"
    "                         какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays        не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays     считать и праздники\n"
    "  --output ФАЙЛ          записать таблицу в файл (иначе в stdout)\n"
    "  --encoding cp1251|utf-8\n"
    "                         кодировка файлов (по умолчанию cp1251; файл с меткой\n"
    "                         порядка байтов UTF-8 в начале читается как utf-8)\n"
    "  --threads N            сколько потоков считают большой файл (по умолчанию\n"
    "                         по числу ядер; 1 - один поток)\n"
    "  --data-dir ПАПКА       папка с файлами праздников\n"
    "\n"
    "Сообщения о строках с ошибками выводятся в stderr: «строка 7: …», по одному в строке.\n"
    "Код выхода: 0 - файл обработан, 2 - файл не прочитать или таблицу не записать,\n"
    "либо ошибка в командной строке, 3 - в файле есть строки с ошибками.\n";

// --threads: a whole number of threads from 1 on, or nullopt after a message.
std::optional<unsigned> threadsOption(const ParsedArguments& arguments) {
    const std::optional<std::string> value = arguments.value("threads");
    if (!value)
        return 0u;
    const std::optional<std::int32_t> n = ReadInt32(*value);
    if (!n || *n < 1 || *n > 1024 || !std::isdigit(static_cast<unsigned char>(value->front()))) {
        PrintError("недопустимое значение «" + *value +
                   "» параметра «--threads» (нужно целое число от 1 до 1024)");
        return std::nullopt;
    }
    return static_cast<unsigned>(*n);
}

// A failing line of the batch on stderr, named by its number in the file.
void printLineFailure(std::uint64_t lineNumber, const BatchMessage& message) {
    std::string text = "строка " + std::to_string(lineNumber) + ": ";
    if (message.fileError)
        text += fileErrorText(*message.fileError, FileAction::Read).toUtf8().toStdString();
    else if (!message.text.empty())
        text += Utf8FromCp1251(message.text);
    else
        text += "не рассчитана (-> Error): нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2";
    PrintMessage(text);
}

int runBatch(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments = ParseCommandArguments("batch", args, kOptions);
    if (!arguments)
        return ExitTrouble;
    if (arguments->help)
        return WriteOut(kUsage) ? ExitOk : ExitTrouble;
    if (arguments->operands.size() != 1) {
        PrintError("нужен один аргумент: ФАЙЛ\nПодробнее: trimelan-cli batch --help");
        return ExitTrouble;
    }
    const std::optional<int> rule = RuleOption(*arguments);
    if (!rule)
        return ExitTrouble;
    const std::optional<std::string> encoding = arguments->value("encoding");
    if (encoding && *encoding != "cp1251" && *encoding != "utf-8") {
        PrintError("недопустимое значение «" + *encoding +
                   "» параметра «--encoding» (допустимы cp1251, utf-8)");
        return ExitTrouble;
    }
    const std::optional<unsigned> threads = threadsOption(*arguments);
    if (!threads)
        return ExitTrouble;
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitTrouble;

    const std::string& path = arguments->operands.front();
    const OpenedFile input = OpenForReading(path);
    if (input.error) {
        PrintMessage(fileErrorText(*input.error, FileAction::Read).toUtf8().toStdString());
        return ExitTrouble;
    }

    BatchRunOptions options;
    options.countRule = *rule;
    options.skipHolidays = SkipHolidaysOption(*arguments);
    options.threads = *threads;
    // Without --encoding a file that starts with a UTF-8 byte order mark is read as UTF-8.
    options.encoding = !encoding              ? BatchEncoding::Utf8IfMarked
                       : *encoding == "utf-8" ? BatchEncoding::Utf8
                                              : BatchEncoding::Cp1251;
    options.toCp1251 = [](std::string_view utf8) { return Cp1251FromUtf8(utf8); };
    options.fromCp1251 = [](std::string_view cp1251) { return Utf8FromCp1251(cp1251); };

    // The table goes to the output file's temporary file, or is held back for stdout, so that
    // a file that fails to read halfway leaves no part of a table anywhere.
    const std::optional<std::string> outputPath = arguments->value("output");
    std::optional<AtomicFileWriter> file;
    OutputSpool spool;
    std::optional<FileError> writeError;
    if (outputPath) {
        file.emplace(*outputPath);
        writeError = file->Open();
    }
    BatchRunSinks sinks;
    sinks.write = [&](std::string_view bytes) {
        if (file) {
            writeError = file->Write(bytes);
        } else if (const std::optional<int> error = spool.Write(bytes)) {
            writeError = FileError{"", *error};
        }
        return !writeError;
    };
    sinks.message = printLineFailure;
    sinks.calendar = [&] { return WalkCalendar(*dataDir); };

    // Messages of failing lines can be many: they leave in blocks, not one write each.
    static char messageBuffer[1 << 16];
    std::setvbuf(stderr, messageBuffer, _IOFBF, sizeof messageBuffer);
    BatchRunResult result;
    if (!writeError)
        result = RunBatch(input.fd, options, sinks);
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    CloseFile(input.fd);

    if (result.readError) {
        if (file)
            file->Discard();
        PrintMessage(fileErrorText(FileError{path, *result.readError}, FileAction::Read)
                         .toUtf8()
                         .toStdString());
        return ExitTrouble;
    }
    if (file && !writeError)
        writeError = file->Commit();
    if (writeError) {
        if (!file) {
            PrintError("не удалось сохранить таблицу во временный файл: " +
                       Utf8FromCp1251(FileErrorReason(*writeError)));
            return ExitTrouble;
        }
        PrintMessage(fileErrorText(*writeError, FileAction::Write).toUtf8().toStdString());
        return ExitTrouble;
    }
    if (!file && spool.CopyTo(STDOUT_FILENO)) {
        PrintError("не удалось записать в стандартный вывод");
        return ExitTrouble;
    }
    return result.failedLines > 0 ? ExitLinesFailed : ExitOk;
}

}  // namespace

Command BatchCommand() {
    return {"batch", "расчёт по текстовому файлу, результат - таблица", runBatch};
}

}  // namespace trimelan::cli
