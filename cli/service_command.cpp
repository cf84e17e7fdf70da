#include "cli/service_command.h"

#include "cli/cli_support.h"
#include "cli/documents_support.h"
#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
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
    "в stdout, строки оканчиваются CR LF. Под результатом - строка «<---- то есть ...», когда\n"
    "в сумме 30 дней или 12 месяцев, и строки «<---- Пересечение периодов ...» для\n"
    "прибавляемых периодов с общими днями.\n"
    "\n"
    "  --period НАЧАЛО,КОНЕЦ[,КОЭФФ]\n"
    "                         внести период (можно повторять, по порядку); даты как в полях\n"
    "                         «Нач.Дата» и «Кон.Дата», КОЭФФ: +1.0 (по умолчанию), +1.5,\n"
    "                         -1.0 или -1.5\n"
    "  --pdf ФАЙЛ             записать протокол в PDF для печати (вместо stdout)\n"
    "  --merge-overlaps       дни, общие для нескольких периодов, считать один раз, по\n"
    "                         периоду с большим коэффициентом\n"
    "  --method 30-days|calendar|insurance\n"
    "                         30-days: месяц - 30 дней (так по умолчанию); calendar: целые\n"
    "                         месяцы и годы от дня начала считаются целыми; insurance:\n"
    "                         страховой стаж для пособия по временной нетрудоспособности -\n"
    "                         целые календарные месяцы периода считаются месяцами, остальные\n"
    "                         дни всех периодов складываются, 30 дней - месяц, 12 месяцев -\n"
    "                         год; под результатом - размер пособия (60, 80 или 100 %)\n";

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

// A period line that the totals marked as wrong names its place in the printed protocol.
void printWrongLine(std::size_t lineNumber) {
    PrintMessage("строка " + std::to_string(lineNumber) +
                 ": период не рассчитан (Error): даты или коэффициент не читаются");
}

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

struct ProtocolRequest {
    std::optional<std::string> path;  // none: the header of an empty protocol
    std::optional<TextEncoding> given;
    TextEncoding stdoutEncoding = TextEncoding::Cp1251;
    bool terminal = false;
    Lines entered;  // the periods of the command line, code page 1251
    ServiceOptions options;
    std::optional<std::string> pdf;  // the PDF file to write instead of stdout
};

void printKeepError(int errorNumber) {
    PrintError("не удалось придержать протокол во временном файле: " +
               Utf8FromCp1251(FileErrorReason(FileError{"", errorNumber})));
}

// The protocol streamed through the totals line by line, so that memory does not grow with the
// file: to stdout, held back until the file has been read to its end, or into a PDF. The merge
// of overlaps needs every period before the first line is rewritten, so it reads the protocol
// twice, the second time from its own copy. The periods entered on the command line follow the
// file's lines. A read error outputs nothing. Returns the exit status.
int runProtocol(const CommandContext& context, const ProtocolRequest& request) {
    std::optional<int> input;
    if (request.path) {
        input = OpenInputFile(*request.path);
        if (!input)
            return ExitFileError;
    }
    struct Closer {
        std::optional<int> fd;
        ~Closer() {
            if (fd)
                CloseInputFile(*fd);
        }
    } closer{input};
    const bool merge = request.options.mergeOverlaps;
    ServiceTotalsStream totals(request.options);
    bool utf8In = request.given == TextEncoding::Utf8;
    bool utf8Out = request.stdoutEncoding == TextEncoding::Utf8;
    bool marked = false;  // a byte order mark leads the file, and the output in UTF-8

    // Every line of one reading, after the byte order mark: without --encoding the mark makes
    // the protocol UTF-8, and the protocol printed follows it unless a terminal has its own
    // encoding.
    const auto readLines =
        [&](const std::function<std::optional<int>(const std::function<bool(std::string_view)>&)>&
                read,
            const std::function<bool(std::string_view raw)>& line) {
            bool started = false;
            return read([&](std::string_view block) {
                if (!started) {
                    started = true;
                    if (!request.given && block.starts_with(Utf8ByteOrderMark)) {
                        block.remove_prefix(Utf8ByteOrderMark.size());
                        utf8In = true;
                        utf8Out = request.terminal ? utf8Out : true;
                        marked = utf8Out;
                    }
                }
                for (const std::string_view raw : SplitLines(block)) {
                    if (!line(raw))
                        return false;
                }
                return true;
            });
        };
    const auto readInput = [&](const std::function<bool(std::string_view)>& block) {
        return ReadLineBlocks(*input, kBlockBytes, block);
    };
    const auto failedRead = [&](int errorNumber) {
        PrintInputReadError(*request.path, errorNumber);
        return ExitFileError;
    };
    std::string core;
    const auto toCore = [&](std::string_view raw, bool fromFile) -> std::string& {
        core = utf8In && fromFile ? Cp1251FromUtf8(raw) : std::string(raw);
        return core;
    };
    const Lines header = request.path ? Lines() : ProtocolHeader();

    // What must be read twice without being held: the protocol for the merge of overlaps, the
    // printed lines for the PDF.
    OutputSpool copy(kBlockBytes);
    std::optional<int> keepError;
    if (merge) {
        if (input) {
            const std::optional<int> readError = readLines(
                [&](const std::function<bool(std::string_view)>& block) {
                    return readInput([&](std::string_view bytes) {
                        keepError = copy.Write(bytes);
                        return !keepError && block(bytes);
                    });
                },
                [&](std::string_view raw) {
                    totals.Survey(toCore(raw, true));
                    return true;
                });
            if (readError)
                return failedRead(*readError);
        }
        if (keepError) {
            printKeepError(*keepError);
            return ExitFileError;
        }
        for (const std::string& line : header)
            totals.Survey(line);
        for (const std::string& line : request.entered)
            totals.Survey(line);
    }

    // Beyond one block the protocol held back goes to a temporary file: it is as long as the
    // file, and the memory is for the periods.
    OutputSpool spool(kBlockBytes);
    OutputSpool printed(kBlockBytes);  // the PDF's lines, UTF-8, each ending with LF
    bool straight = false;             // into a file that stdout was sent to
    if (!request.pdf) {
        std::fflush(stdout);
        straight = spool.WriteStraightTo(STDOUT_FILENO);
    }
    std::optional<int> outputError;
    std::size_t outputLines = 0;
    std::size_t wrong = 0;
    std::string out;
    // One line of the protocol printed, in the output's encoding without its line end.
    const auto emit = [&](std::string_view line) {
        if (outputError)
            return;
        if (request.pdf) {
            out = utf8Out ? line : Utf8FromCp1251(line);
            out += '\n';
            outputError = printed.Write(out);
        } else {
            out = line;
            out += "\r\n";
            outputError = spool.Write(out);
        }
    };
    std::string before;
    const auto treat = [&](std::string_view raw, bool fromFile) {
        std::string& line = toCore(raw, fromFile);
        before = line;
        const ServiceTotalsStream::LineFate fate = totals.Line(line);
        if (fate == ServiceTotalsStream::LineFate::Dropped)
            return !outputError;
        ++outputLines;
        if (fate == ServiceTotalsStream::LineFate::Wrong) {
            ++wrong;
            printWrongLine(outputLines);
        }
        // A line the totals left as it was keeps the file's own bytes when the encodings
        // agree, so that a character without a code page 1251 form survives in remarks.
        if (fromFile && line == before && utf8In == utf8Out)
            emit(raw);
        else
            emit(utf8Out ? Utf8FromCp1251(line) : line);
        return !outputError;
    };

    if (input) {
        const auto second = [&](const std::function<bool(std::string_view)>& block) {
            return merge ? copy.ReadLineBlocks(kBlockBytes, block) : readInput(block);
        };
        bool first = true;
        const std::optional<int> readError = readLines(second, [&](std::string_view raw) {
            if (first) {
                first = false;
                if (marked && !request.pdf && !outputError)
                    outputError = spool.Write(Utf8ByteOrderMark);
            }
            return treat(raw, true);
        });
        if (readError) {
            spool.Discard();
            if (merge) {
                printKeepError(*readError);
                return ExitFileError;
            }
            return failedRead(*readError);
        }
    }
    for (const std::string& line : header)
        treat(line, false);
    for (const std::string& line : request.entered)
        treat(line, false);
    for (const std::string& line : totals.Finish())
        emit(utf8Out ? Utf8FromCp1251(line) : line);
    if (outputError) {
        spool.Discard();
        printKeepError(*outputError);
        return ExitFileError;
    }
    const int done = wrong > 0 ? ExitFailedLines : ExitOk;
    if (!request.pdf) {
        if (const std::optional<int> error = spool.CopyTo(STDOUT_FILENO)) {
            // A file written straight gets its last block only now: it is cut off again, and
            // the failure is told as one while the protocol was written.
            if (straight) {
                spool.Discard();
                printKeepError(*error);
            } else {
                PrintError("не удалось записать в стандартный вывод");
            }
            return ExitFileError;
        }
        return done;
    }

    // The periods' records are freed by now, but the allocator keeps their pages; Qt's PDF
    // engine would come on top of them.
    ::malloc_trim(0);
    if (!WriteSpooledTablePdf(context, *request.pdf, "Расчёт стажа", printed,
                              ProtocolHeader().size(), true, printKeepError))
        return ExitFileError;
    return done;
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
    const auto named = std::ranges::find(SpanMethodNames, method, &SpanMethodName::cliName);
    if (named == std::end(SpanMethodNames)) {
        PrintError("недопустимое значение «" + method +
                   "» параметра «--method» (допустимы 30-days, calendar, insurance)");
        return ExitUsage;
    }
    options.method = named->method;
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
    ProtocolRequest request;
    if (!arguments->operands.empty())
        request.path = arguments->operands.front();
    if (arguments->value(EncodingOption.name))
        request.given = inputEncoding;
    request.stdoutEncoding = outputEncoding;
    request.terminal = context.stdoutTerminal.has_value();
    request.entered = std::move(entered);
    request.options = options;
    request.pdf = arguments->value(PdfOption.name);
    return runProtocol(context, request);
}

}  // namespace

Command ServiceCommand() {
    return {"service", "расчёт стажа по протоколу и периодам, результат - протокол", runService};
}

}  // namespace trimelan::cli
