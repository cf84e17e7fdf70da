#include "cli/service_command.h"

#include "cli/cli_support.h"
#include "cli/documents_support.h"
#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace trimelan::cli {

namespace {

constexpr OptionSpec kOptions[] = {{"period", true},          EncodingOption,   DataDirOption,
                                   {"merge-overlaps", false}, {"method", true}, PdfOption};

constexpr std::string_view kUsage =
    "Использование: trimelan-cli service [ФАЙЛ|-] [ПАРАМЕТРЫ]\n"
    "Расчёт стажа, как на странице «Стаж»: протокол из ФАЙЛА (- значит stdin, без ФАЙЛА -\n"
    "заголовок пустого протокола), внесённые периоды и «Расчет». Весь протокол выводится\n"
    "в stdout, строки оканчиваются CR LF. Под результатом - строки «<---- Пересечение\n"
    "периодов ...» для прибавляемых периодов с общими днями.\n"
    "\n"
    "  --period НАЧАЛО,КОНЕЦ[,КОЭФФ]\n"
    "                         внести период (можно повторять, по порядку); даты как в полях\n"
    "                         «Нач.Дата» и «Кон.Дата», КОЭФФ: +1.0 (по умолчанию), +1.5,\n"
    "                         -1.0 или -1.5\n"
    "  --pdf ФАЙЛ             записать протокол в PDF для печати (вместо stdout)\n"
    "  --merge-overlaps       дни, общие для нескольких периодов, считать один раз, по\n"
    "                         периоду с большим коэффициентом\n"
    "  --method 30-days|calendar\n"
    "                         30-days: месяц - 30 дней (так по умолчанию); calendar: целые\n"
    "                         месяцы и годы от дня начала считаются целыми\n";

constexpr std::string_view kUsageTail =
    "\n"
    "Если период не внесён (дата не читается и т.п.), сообщение выводится в stderr,\n"
    "код выхода 2.\n";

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

// The protocol in the output's encoding. A line the totals left as it was keeps the file's own
// bytes when the encodings agree, so that a character without a code page 1251 form survives in
// remarks; the others are converted. The totals only remove earlier results and rewrite the rest
// in place, so the lines that stay are the file's lines without those, in their order.
Lines protocolToOutput(const Lines& protocol, const Lines& fileLines, const Lines& fileLinesCp1251,
                       TextEncoding input, TextEncoding output) {
    Lines out;
    out.reserve(protocol.size());
    std::size_t next = 0;  // the next file line that may stand at this place
    for (const std::string& line : protocol) {
        while (next < fileLines.size() && IsEarlierResultLine(fileLinesCp1251[next]))
            ++next;
        const bool kept = next < fileLines.size() && line == fileLinesCp1251[next];
        out.push_back(kept && input == output ? fileLines[next]
                                              : TextCodes::FromCore(line, output));
        if (next < fileLines.size())
            ++next;
    }
    return out;
}

// A period line that the totals marked as wrong ends so.
bool markedWrong(std::string_view line) {
    return line.ends_with(":>  Error");
}

void printWrongLine(std::size_t lineNumber) {
    PrintMessage("строка " + std::to_string(lineNumber) +
                 ": период не рассчитан (Error): даты или коэффициент не читаются");
}

// The protocol of a file streamed through the totals line by line, so that memory does not
// grow with the file; the output is held back until the file has been read to its end. The
// periods entered on the command line follow the file's lines. nullopt on success (with the
// count of wrong lines in `wrong`), else the exit status.
std::optional<int> streamProtocol(const std::string& path, std::optional<TextEncoding> given,
                                  TextEncoding stdoutEncoding, bool terminal, const Lines& entered,
                                  SpanMethod method, std::size_t& wrong) {
    const std::optional<int> input = OpenInputFile(path);
    if (!input)
        return ExitFileError;
    ServiceTotalsStream totals(method);
    OutputSpool spool;
    std::fflush(stdout);
    spool.WriteStraightTo(STDOUT_FILENO);  // a file that stdout was sent to
    std::optional<int> spoolError;
    std::size_t outputLines = 0;
    bool started = false;
    bool utf8In = given == TextEncoding::Utf8;
    bool utf8Out = stdoutEncoding == TextEncoding::Utf8;
    std::string core;
    std::string out;
    const auto emit = [&](std::string_view bytes) {
        if (!spoolError)
            spoolError = spool.Write(bytes);
    };
    const auto treat = [&](std::string_view raw, bool fromFile) {
        core = utf8In && fromFile ? Cp1251FromUtf8(raw) : std::string(raw);
        const std::string before = core;
        const ServiceTotalsStream::LineFate fate = totals.Line(core);
        if (fate == ServiceTotalsStream::LineFate::Dropped)
            return;
        ++outputLines;
        if (fate == ServiceTotalsStream::LineFate::Wrong) {
            ++wrong;
            printWrongLine(outputLines);
        }
        out.clear();
        if (fromFile && core == before && utf8In == utf8Out)
            out += raw;
        else
            out += utf8Out ? Utf8FromCp1251(core) : core;
        out += "\r\n";
        emit(out);
    };
    const std::optional<int> readError =
        ReadLineBlocks(*input, std::size_t{1} << 20, [&](std::string_view block) {
            if (!started) {
                started = true;
                // Without --encoding a byte order mark makes the protocol UTF-8, and the
                // protocol printed follows it unless a terminal has its own encoding.
                if (!given && block.starts_with(Utf8ByteOrderMark)) {
                    block.remove_prefix(Utf8ByteOrderMark.size());
                    utf8In = true;
                    utf8Out = terminal ? utf8Out : true;
                    if (utf8Out)
                        emit(Utf8ByteOrderMark);
                }
            }
            for (const std::string_view line : SplitLines(block))
                treat(line, true);
            return !spoolError;
        });
    CloseInputFile(*input);
    if (readError) {
        spool.Discard();
        PrintInputReadError(path, *readError);
        return ExitFileError;
    }
    for (const std::string& line : entered)
        treat(line, false);
    for (const std::string& line : totals.Finish()) {
        out = utf8Out ? Utf8FromCp1251(line) : line;
        out += "\r\n";
        emit(out);
    }
    if (spoolError) {
        PrintError("не удалось придержать протокол во временном файле: " +
                   Utf8FromCp1251(FileErrorReason(FileError{"", *spoolError})));
        return ExitFileError;
    }
    if (spool.CopyTo(STDOUT_FILENO)) {
        PrintError("не удалось записать в стандартный вывод");
        return ExitFileError;
    }
    return std::nullopt;
}

int runService(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("service", args, kOptions);
    if (!arguments)
        return ExitUsage;
    if (arguments->help)
        return WriteHelp(std::string(kUsage) + std::string(EncodingHelp) +
                         std::string(DataDirHelp) + std::string(kUsageTail));
    if (arguments->operands.size() > 1) {
        PrintError("лишний аргумент «" + arguments->operands[1] + "»");
        return ExitUsage;
    }
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    // The length of service reads no holiday file, but a folder given must be usable as for
    // every command.
    if (arguments->value(DataDirOption.name) && !DataDirectory(context, *arguments))
        return ExitUsage;
    TextEncoding inputEncoding = codes->input();
    TextEncoding outputEncoding = codes->stdoutEncoding();
    ServiceOptions options;
    options.mergeOverlaps = arguments->has("merge-overlaps");
    const std::string method = arguments->value("method").value_or("30-days");
    if (method != "30-days" && method != "calendar") {
        PrintError("недопустимое значение «" + method +
                   "» параметра «--method» (допустимы 30-days, calendar)");
        return ExitUsage;
    }
    options.method = method == "calendar" ? SpanMethod::Calendar : SpanMethod::ThirtyDays;
    std::vector<PeriodOption> periods;
    for (const std::string& value : periodValues(args)) {
        std::optional<PeriodOption> period = readPeriod(value);
        if (!period)
            return ExitUsage;
        periods.push_back(std::move(*period));
    }

    // The periods are checked before any line of the file goes out.
    Lines entered;
    std::int32_t enteredCounter = 0;
    for (const PeriodOption& period : periods) {
        const EnterPeriodResult result = EnterPeriod(period.start, period.end, period.subtract,
                                                     period.yearAndHalf, entered, enteredCounter);
        if (!result.ok) {
            PrintMessage(Utf8FromCp1251(result.message));
            return ExitUsage;
        }
    }
    const bool pdf = arguments->value(PdfOption.name).has_value();
    if (!arguments->operands.empty() && !options.mergeOverlaps && !pdf) {
        std::optional<TextEncoding> given;
        if (arguments->value(EncodingOption.name))
            given = inputEncoding;
        std::size_t wrong = 0;
        if (const std::optional<int> status =
                streamProtocol(arguments->operands.front(), given, outputEncoding,
                               context.stdoutTerminal.has_value(), entered, options.method, wrong))
            return *status;
        return wrong > 0 ? ExitFailedLines : ExitOk;
    }

    Lines fileLines;
    Lines protocol;
    bool marked = false;  // the byte order mark goes back in front of a UTF-8 protocol
    if (arguments->operands.empty()) {
        protocol = ProtocolHeader();
    } else {
        std::optional<Lines> lines = ReadInputLines(arguments->operands.front());
        if (!lines)
            return ExitFileError;
        fileLines = std::move(*lines);
        // Without --encoding a byte order mark makes the protocol UTF-8, as in the stream.
        if (!arguments->value(EncodingOption.name) && !fileLines.empty() &&
            TakeUtf8ByteOrderMark(fileLines.front())) {
            inputEncoding = TextEncoding::Utf8;
            if (!context.stdoutTerminal)
                outputEncoding = TextEncoding::Utf8;
            marked = outputEncoding == TextEncoding::Utf8;
        }
        protocol = fileLines;
        if (inputEncoding != TextEncoding::Cp1251) {
            for (std::string& line : protocol)
                line = TextCodes::ToCore(line, inputEncoding);
        }
    }
    const Lines fileLinesCp1251 = protocol;

    protocol.insert(protocol.end(), entered.begin(), entered.end());
    CalculateServiceTotals(protocol, options);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < protocol.size(); ++i) {
        if (markedWrong(protocol[i])) {
            ++wrong;
            printWrongLine(i + 1);
        }
    }

    if (outputEncoding != TextEncoding::Cp1251 || inputEncoding != TextEncoding::Cp1251)
        protocol =
            protocolToOutput(protocol, fileLines, fileLinesCp1251, inputEncoding, outputEncoding);
    if (const std::optional<std::string> pdf = arguments->value(PdfOption.name)) {
        return WriteTablePdf(context, *pdf, "Расчёт стажа", protocol, ProtocolHeader().size(),
                             outputEncoding == TextEncoding::Utf8)
                   ? (wrong > 0 ? ExitFailedLines : ExitOk)
                   : ExitFileError;
    }
    if (!WriteOut((marked ? std::string(Utf8ByteOrderMark) : std::string()) + JoinLines(protocol)))
        return ExitFileError;
    return wrong > 0 ? ExitFailedLines : ExitOk;
}

}  // namespace

Command ServiceCommand() {
    return {"service", "расчёт стажа по протоколу и периодам, результат - протокол", runService};
}

}  // namespace trimelan::cli
