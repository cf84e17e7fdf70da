#include "cli/batch_command.h"

#include "calculator/batch.h"
#include "calculator/calculator.h"
#include "cli/cli_support.h"
#include "cli/documents_support.h"
#include "edge/edge.h"
#include "toolkit/file_io.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {
    {"rule", true},
    {"skip-holidays", false},
    {"no-skip-holidays", false},
    {"output", true},
    {"encoding", true},
    DataDirOption,
    PdfOption,
    FormatOption,
};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli batch ФАЙЛ [ПАРАМЕТРЫ]\n"
    "Расчёт по текстовому файлу, как с флажком «Данные из тект.файла»: каждая строка\n"
    "данных (номер, Дата1, Кол-во Дней, Дата2) рассчитывается и переписывается таблицей.\n"
    "ФАЙЛ .xlsx, .ods или .csv - таблица: её первый лист, столбцы A-D (номер, Дата1,\n"
    "Кол-во Дней, Дата2), можно со строкой заголовка; нет значения - пустая ячейка или «?».\n"
    "С --output таблица записывается заполненной, со столбцом ошибок.\n"
    "\n"
    "  --rule all|no-sundays|no-saturdays|no-weekends\n"
    "                         какие дни считать (по умолчанию no-sundays)\n"
    "  --skip-holidays        не считать праздники (так по умолчанию)\n"
    "  --no-skip-holidays     считать и праздники\n"
    "  --output ФАЙЛ          записать таблицу в файл (иначе в stdout); для таблицы\n"
    "                         .xlsx или .csv, по расширению\n"
    "  --format xlsx|csv      формат --output для таблицы, вопреки расширению\n"
    "  --pdf ФАЙЛ             записать таблицу расчёта в PDF для печати\n"
    "  --encoding cp1251|utf-8\n"
    "                         кодировка файлов (по умолчанию cp1251; CSV в utf-8 - с BOM)\n"
    "  --data-dir ПАПКА       папка с файлами праздников\n"
    "\n"
    "Сообщения о строках с ошибками выводятся в stderr, по одному в строке.\n"
    "Код выхода: 0 - файл обработан, 2 - файл не прочитать или таблицу не записать,\n"
    "либо ошибка в командной строке.\n";

// The table in UTF-8: the lines the batch wrote (the frames and the data lines) are converted,
// every other line is still the file's own bytes.
void tableToUtf8(Lines& table, const std::vector<bool>& dataLines, bool headingAdded) {
    const std::size_t offset = headingAdded ? BatchHeading().size() : 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool written = i < offset || i - offset >= dataLines.size() || dataLines[i - offset];
        if (written)
            table[i] = Utf8FromCp1251(table[i]);
    }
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
    const std::string encoding = arguments->value("encoding").value_or("cp1251");
    if (encoding != "cp1251" && encoding != "utf-8") {
        PrintError("недопустимое значение «" + encoding +
                   "» параметра «--encoding» (допустимы cp1251, utf-8)");
        return ExitTrouble;
    }
    const bool utf8 = encoding == "utf-8";
    const std::optional<std::string> dataDir = DataDirectory(context, *arguments);
    if (!dataDir)
        return ExitTrouble;

    const std::string& path = arguments->operands.front();
    CalculatorFields fields;
    fields.CountRule = *rule;
    fields.SkipHolidays = SkipHolidaysOption(*arguments);
    if (const std::optional<documents::SheetFormat> sheet = documents::SheetFormatOfPath(path)) {
        const std::unique_ptr<nvCalendar> calendar = WalkCalendar(*dataDir);
        StderrHost host;
        return RunSheetBatch(context, *arguments, path, *sheet, utf8, fields, *calendar, host);
    }
    if (arguments->value("format")) {
        PrintError("«--format» - только для таблиц .xlsx, .ods, .csv");
        return ExitTrouble;
    }
    ReadResult file = ReadTextLines(path);
    if (file.status != ReadStatus::Ok) {
        const FileError error =
            file.status == ReadStatus::Missing ? FileError{path, ENOENT} : file.error;
        PrintMessage(fileErrorText(error, FileAction::Read).toUtf8().toStdString());
        return ExitTrouble;
    }
    Lines& lines = file.lines;

    // Only the data lines are read by the calculator; the others pass as the file's bytes.
    std::vector<bool> dataLines;
    const bool headingAdded = !lines.empty() && !IsBatchFrameLine(lines.front());
    if (utf8) {
        dataLines.reserve(lines.size());
        for (std::string& line : lines) {
            dataLines.push_back(IsBatchDataLine(line));
            if (dataLines.back())
                line = Cp1251FromUtf8(line);
        }
    }

    const std::unique_ptr<nvCalendar> calendar = WalkCalendar(*dataDir);
    StderrHost host;
    // Messages of failing lines can be many: they leave in blocks, not one write each.
    static char messageBuffer[1 << 16];
    std::setvbuf(stderr, messageBuffer, _IOFBF, sizeof messageBuffer);
    ProcessBatchLines(lines, fields, *calendar, host);
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    if (utf8)
        tableToUtf8(lines, dataLines, headingAdded);
    if (const std::optional<std::string> pdf = arguments->value("pdf")) {
        if (!WriteTablePdf(context, *pdf, "Расчёт по файлу «" + path + "»", lines,
                           BatchHeading().size(), utf8))
            return ExitTrouble;
    }
    if (const std::optional<std::string> output = arguments->value("output")) {
        if (const std::optional<FileError> error = WriteTextLinesAtomic(*output, lines)) {
            PrintMessage(fileErrorText(*error, FileAction::Write).toUtf8().toStdString());
            return ExitTrouble;
        }
        return ExitOk;
    }
    if (arguments->value("pdf"))
        return ExitOk;
    return WriteOut(JoinLines(lines)) ? ExitOk : ExitTrouble;
}

}  // namespace

Command BatchCommand() {
    return {"batch", "расчёт по текстовому файлу, результат - таблица", runBatch};
}

}  // namespace trimelan::cli
