#include "cli/service_command.h"

#include "cli/cli_support.h"
#include "cli/documents_support.h"
#include "edge/edge.h"
#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/file_io.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {{"period", true}, {"encoding", true}, PdfOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli service [ФАЙЛ|-] [ПАРАМЕТРЫ]\n"
    "Расчёт стажа, как на странице «Стаж»: протокол из ФАЙЛА (- значит stdin, без ФАЙЛА -\n"
    "заголовок пустого протокола), внесённые периоды и «Расчет». Весь протокол выводится\n"
    "в stdout, строки оканчиваются CR LF.\n"
    "\n"
    "  --period НАЧАЛО,КОНЕЦ[,КОЭФФ]\n"
    "                         внести период (можно повторять, по порядку); даты как в полях\n"
    "                         «Нач.Дата» и «Кон.Дата», КОЭФФ: +1.0 (по умолчанию), +1.5,\n"
    "                         -1.0 или -1.5\n"
    "  --encoding cp1251|utf-8\n"
    "                         кодировка файла и вывода (по умолчанию cp1251)\n"
    "  --pdf ФАЙЛ             записать протокол в PDF для печати (вместо stdout)\n"
    "\n"
    "Код выхода: 0 - протокол рассчитан, 1 - период не внесён (сообщение в stderr),\n"
    "2 - файл не прочитать, не записать вывод или ошибка в командной строке.\n";

struct PeriodOption {
    std::string start;  // code page 1251, as typed
    std::string end;
    bool subtract = false;
    bool yearAndHalf = false;
};

// The parser keeps the last value of an option, but --period is given once per period: its
// values are gathered in order by the same parser, run over each option of the line on its own.
std::vector<std::string> periodValues(std::span<const std::string> args) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            break;
        if (!arg.starts_with("--"))
            continue;
        // With "=" the option is one argument, otherwise its value is the next one.
        const bool joined = arg.find('=') != std::string::npos;
        const std::size_t count = std::min<std::size_t>(joined ? 1 : 2, args.size() - i);
        const ParseOutcome one = ParseArguments(args.subspan(i, count), kOptions);
        if (!one.arguments || one.arguments->values.empty())
            continue;  // a switch such as --help
        if (const std::optional<std::string> period = one.arguments->value("period"))
            values.push_back(*period);
        if (!joined)
            ++i;
    }
    return values;
}

// START,END[,COEFF]; nullopt after a message.
std::optional<PeriodOption> readPeriod(const std::string& value) {
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos) {
        PrintError("в «--period " + value + "» нужны НАЧАЛО,КОНЕЦ[,КОЭФФ]");
        return std::nullopt;
    }
    PeriodOption period;
    period.start = Cp1251FromUtf8(std::string_view(value).substr(0, comma));
    const std::string rest = value.substr(comma + 1);
    const std::size_t second = rest.find(',');
    period.end = Cp1251FromUtf8(std::string_view(rest).substr(0, second));
    const std::string coefficient = second == std::string::npos ? "+1.0" : rest.substr(second + 1);
    for (const bool subtract : {false, true}) {
        for (const bool yearAndHalf : {false, true}) {
            if (coefficient == CoefficientText(subtract, yearAndHalf)) {
                period.subtract = subtract;
                period.yearAndHalf = yearAndHalf;
                return period;
            }
        }
    }
    PrintError("недопустимый коэффициент «" + coefficient + "» в «--period " + value +
               "» (допустимы +1.0, +1.5, -1.0, -1.5)");
    return std::nullopt;
}

// All of stdin, split into lines; nullopt after a message.
std::optional<Lines> readStandardInput() {
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.append(buffer, got);
    if (std::ferror(stdin)) {
        PrintError("не удалось прочитать стандартный ввод");
        return std::nullopt;
    }
    return SplitLines(bytes);
}

std::optional<Lines> readProtocolFile(const std::string& path) {
    if (path == "-")
        return readStandardInput();
    ReadResult file = ReadTextLines(path);
    if (file.status == ReadStatus::Ok)
        return std::move(file.lines);
    const FileError error =
        file.status == ReadStatus::Missing ? FileError{path, ENOENT} : file.error;
    PrintMessage(fileErrorText(error, FileAction::Read).toUtf8().toStdString());
    return std::nullopt;
}

// The protocol back in UTF-8. A line the totals left as it was keeps the file's own bytes, so
// that a character without a code page 1251 form survives in remarks; the others are converted.
// The totals only remove earlier results and rewrite the rest in place, so the lines that stay
// are the file's lines without those, in their order.
Lines protocolToUtf8(const Lines& protocol, const Lines& fileLines, const Lines& fileLinesCp1251) {
    Lines out;
    out.reserve(protocol.size());
    std::size_t next = 0;  // the next file line that may stand at this place
    for (const std::string& line : protocol) {
        while (next < fileLines.size() && IsEarlierResultLine(fileLinesCp1251[next]))
            ++next;
        if (next < fileLines.size()) {
            out.push_back(line == fileLinesCp1251[next] ? fileLines[next] : Utf8FromCp1251(line));
            ++next;
        } else {
            out.push_back(Utf8FromCp1251(line));
        }
    }
    return out;
}

int runService(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("service", args, kOptions);
    if (!arguments)
        return ExitTrouble;
    if (arguments->help)
        return WriteOut(kUsage) ? ExitOk : ExitTrouble;
    if (arguments->operands.size() > 1) {
        PrintError("лишний аргумент «" + arguments->operands[1] + "»");
        return ExitTrouble;
    }
    const std::string encoding = arguments->value("encoding").value_or("cp1251");
    if (encoding != "cp1251" && encoding != "utf-8") {
        PrintError("недопустимое значение «" + encoding +
                   "» параметра «--encoding» (допустимы cp1251, utf-8)");
        return ExitTrouble;
    }
    const bool utf8 = encoding == "utf-8";
    std::vector<PeriodOption> periods;
    for (const std::string& value : periodValues(args)) {
        std::optional<PeriodOption> period = readPeriod(value);
        if (!period)
            return ExitTrouble;
        periods.push_back(std::move(*period));
    }

    Lines fileLines;
    Lines protocol;
    if (arguments->operands.empty()) {
        protocol = ProtocolHeader();
    } else {
        std::optional<Lines> lines = readProtocolFile(arguments->operands.front());
        if (!lines)
            return ExitTrouble;
        fileLines = std::move(*lines);
        protocol = fileLines;
        if (utf8) {
            for (std::string& line : protocol)
                line = Cp1251FromUtf8(line);
        }
    }
    const Lines fileLinesCp1251 = protocol;

    std::int32_t periodCounter = 0;
    for (const PeriodOption& period : periods) {
        const EnterPeriodResult entered = EnterPeriod(period.start, period.end, period.subtract,
                                                      period.yearAndHalf, protocol, periodCounter);
        if (!entered.ok) {
            PrintMessage(Utf8FromCp1251(entered.message));
            return ExitFailure;
        }
    }
    CalculateServiceTotals(protocol);

    if (utf8)
        protocol = protocolToUtf8(protocol, fileLines, fileLinesCp1251);
    if (const std::optional<std::string> pdf = arguments->value("pdf")) {
        return WriteTablePdf(context, *pdf, "Расчёт стажа", protocol, ProtocolHeader().size(), utf8)
                   ? ExitOk
                   : ExitTrouble;
    }
    return WriteOut(JoinLines(protocol)) ? ExitOk : ExitTrouble;
}

}  // namespace

Command ServiceCommand() {
    return {"service", "расчёт стажа по протоколу и периодам, результат - протокол", runService};
}

}  // namespace trimelan::cli
