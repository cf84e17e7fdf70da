#include "cli/service_command.h"

#include "cli/cli_support.h"
#include "cli/command_output.h"
#include "cli/documents_support.h"
#include "service/protocol.h"
#include "service/totals.h"
#include "toolkit/cp1251.h"
#include "toolkit/file_io.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace trimelan::cli {

namespace {

// The rate line of the insurance method, as the totals write it (code page 1251), and the
// arrow in front of it.
constexpr std::string_view kArrow = "<---- ";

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
    "                         -1.0 или -1.5\n";

constexpr std::string_view kUsageOptions =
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

// The periods of --period as the protocol's lines; nullopt after a message.
std::optional<Lines> enteredPeriods(std::span<const std::string> args) {
    std::vector<PeriodOption> periods;
    // --period is given once per period, in order.
    for (const std::string& value : RepeatedValues(args, kOptions, "period")) {
        std::optional<PeriodOption> period = readPeriod(value);
        if (!period)
            return std::nullopt;
        periods.push_back(std::move(*period));
    }
    Lines entered;
    std::int32_t enteredCounter = 0;
    for (const PeriodOption& period : periods) {
        const EnterPeriodResult result = EnterPeriod(period.start, period.end, period.subtract,
                                                     period.yearAndHalf, entered, enteredCounter);
        if (!result.ok) {
            PrintMessage(Utf8FromCp1251(result.message));
            return std::nullopt;
        }
    }
    return entered;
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
    Lines entered;  // the periods of the command line, code page 1251
    ServiceOptions options;
    std::optional<std::string> pdf;  // the PDF file to write instead of stdout
};

// One run of the protocol through the totals, line by line, so that memory does not grow with
// the file: to stdout, held back until the file has been read to its end, or into a PDF. The
// merge of overlaps needs every period before the first line is rewritten, so it reads the
// protocol twice, the second time from its own copy. The periods entered on the command line
// follow the file's lines. A read error outputs nothing.
class ProtocolRun {
public:
    ProtocolRun(const ProtocolRequest& request, std::optional<int> input)
        : m_request(request),
          m_input(input),
          m_totals(request.options),
          m_output(request.pdf ? std::nullopt : std::optional<std::string>("-"), request.pdf,
                   kBlockBytes, "протокол"),
          m_utf8In(request.given == TextEncoding::Utf8),
          m_utf8Out(request.stdoutEncoding == TextEncoding::Utf8) {}

    // The exit status.
    int Run(const CommandContext& context) {
        if (m_request.options.mergeOverlaps && !surveyAll())
            return ExitFileError;
        if (!m_output.Open())
            return ExitFileError;
        if (m_input) {
            const bool merge = m_request.options.mergeOverlaps;
            if (const std::optional<int> error =
                    readLines(merge ? Source::Copy : Source::File, &ProtocolRun::treatFileLine)) {
                m_output.Discard();
                if (merge)
                    printKeepError(*error);
                else
                    PrintInputReadError(*m_request.path, *error);
                return ExitFileError;
            }
        }
        for (const std::string& line : header())
            treat(line, false);
        for (const std::string& line : m_request.entered)
            treat(line, false);
        std::vector<std::string> about = methodAbout();
        const std::string rateLine = std::string(kArrow) + Cp1251FromUtf8("Страховой стаж");
        for (const std::string& line : m_totals.Finish()) {
            // The rate of sick pay is named under the PDF's title too.
            if (m_request.options.method == SpanMethod::Insurance && line.starts_with(rateLine))
                about.push_back(Utf8FromCp1251(line.substr(kArrow.size())));
            emit(m_utf8Out ? Utf8FromCp1251(line) : line);
        }
        const std::string title =
            Utf8FromCp1251(SpanMethodRow(m_request.options.method).printedTitle);
        if (!m_output.Commit(context, {title, ProtocolHeader().size(), true, about}))
            return ExitFileError;
        return m_wrong > 0 ? ExitFailedLines : ExitOk;
    }

private:
    // What the PDF says under its title: how the periods were counted.
    std::vector<std::string> methodAbout() const {
        std::string method = "Метод: ";
        switch (m_request.options.method) {
            case SpanMethod::ThirtyDays:
                method += "месяц - 30 дней, год - 12 месяцев";
                break;
            case SpanMethod::Calendar:
                method += "календарный, по датам периодов";
                break;
            case SpanMethod::Insurance:
                method += "страховой стаж для пособия по временной нетрудоспособности";
                break;
        }
        return {method, m_request.options.mergeOverlaps
                            ? "Пересечения один раз: дни, общие для периодов, считаются один раз"
                            : "Пересечения не объединяются: общие дни считаются в каждом периоде"};
    }

    // Where a reading's blocks come from: the file, the file while its copy is kept, the copy.
    enum class Source { File, FileKeptCopy, Copy };
    using LineStep = bool (ProtocolRun::*)(std::string_view raw);

    Lines header() const { return m_request.path ? Lines() : ProtocolHeader(); }

    void printKeepError(int errorNumber) const {
        PrintError("не удалось придержать протокол во временном файле: " +
                   Utf8FromCp1251(FileErrorReason(FileError{"", errorNumber})));
    }

    // Every line of one reading, after the byte order mark: without --encoding the mark makes
    // the protocol UTF-8 (and goes on in front of a UTF-8 output), else the first block with more
    // than ASCII decides, by KindOfTextBytes; the blocks before it are ASCII, the same in both.
    // nullopt, or the errno of the failed read.
    std::optional<int> readLines(Source source, LineStep step) {
        bool started = false;
        bool guessing = !m_request.given;
        const auto lines = [&](std::string_view block) {
            if (!started) {
                started = true;
                block = dropMark(block);
                guessing = guessing && !m_utf8In;
            }
            if (guessing) {
                if (const TextBytes kind = KindOfTextBytes(block); kind != TextBytes::Ascii) {
                    guessing = false;
                    m_utf8In = kind == TextBytes::Utf8;
                }
            }
            for (const std::string_view raw : SplitLineViews(block)) {
                if (!(this->*step)(raw))
                    return false;
            }
            return true;
        };
        if (source == Source::Copy)
            return m_copy.ReadLineBlocks(kBlockBytes, lines);
        return ReadLineBlocks(*m_input, kBlockBytes, [&](std::string_view block) {
            if (source == Source::FileKeptCopy && (m_keepError = m_copy.Write(block)))
                return false;
            return lines(block);
        });
    }

    std::string_view dropMark(std::string_view block) {
        if (m_request.given || !block.starts_with(Utf8ByteOrderMark))
            return block;
        m_utf8In = true;
        m_marked = m_utf8Out;
        return block.substr(Utf8ByteOrderMark.size());
    }

    // The first reading of a merge: every period surveyed, the file kept in a copy; false after
    // a message.
    bool surveyAll() {
        if (m_input) {
            if (const std::optional<int> error =
                    readLines(Source::FileKeptCopy, &ProtocolRun::survey)) {
                PrintInputReadError(*m_request.path, *error);
                return false;
            }
            if (m_keepError) {
                printKeepError(*m_keepError);
                return false;
            }
        }
        for (const std::string& line : header())
            m_totals.Survey(line);
        for (const std::string& line : m_request.entered)
            m_totals.Survey(line);
        return true;
    }

    bool survey(std::string_view raw) {
        m_totals.Survey(toCore(raw, true));
        return true;
    }

    std::string& toCore(std::string_view raw, bool fromFile) {
        m_core = m_utf8In && fromFile ? Cp1251FromUtf8(raw) : std::string(raw);
        return m_core;
    }

    bool treatFileLine(std::string_view raw) {
        if (m_first) {
            m_first = false;
            if (m_marked && !m_output.printing())
                m_written = m_output.Write(Utf8ByteOrderMark);
        }
        return treat(raw, true);
    }

    // One line through the totals and out; false once the output failed.
    bool treat(std::string_view raw, bool fromFile) {
        std::string& line = toCore(raw, fromFile);
        // Whether the totals changed the line: a converted line is compared with a copy, any
        // other with the file's own bytes, which are still at hand (a line may be a gigabyte).
        const bool converted = fromFile && m_utf8In;
        if (converted)
            m_before = line;
        const ServiceTotalsStream::LineFate fate = m_totals.Line(line);
        if (fate == ServiceTotalsStream::LineFate::Dropped)
            return m_written;
        ++m_outputLines;
        if (fate == ServiceTotalsStream::LineFate::Wrong) {
            ++m_wrong;
            printWrongLine(m_outputLines);
        }
        // A line the totals left as it was keeps the file's own bytes when the encodings
        // agree, so that a character without a code page 1251 form survives in remarks.
        if (fromFile && (converted ? line == m_before : line == raw) && m_utf8In == m_utf8Out)
            emit(raw);
        else
            emit(m_utf8Out ? Utf8FromCp1251(line) : line);
        return m_written;
    }

    // One line of the protocol printed, in the output's encoding without its line end: the
    // PDF's lines are UTF-8 and end with LF, stdout's with CR LF.
    void emit(std::string_view line) {
        if (!m_written)
            return;
        if (m_output.printing()) {
            m_out = m_utf8Out ? line : Utf8FromCp1251(line);
            m_out += '\n';
            m_written = m_output.Print(m_out);
        } else {
            m_out = line;
            m_out += "\r\n";
            m_written = m_output.Write(m_out);
        }
    }

    const ProtocolRequest& m_request;
    std::optional<int> m_input;
    ServiceTotalsStream m_totals;
    // Beyond one block the protocol held back goes to a temporary file: it is as long as the
    // file, and the memory is for the periods.
    CommandOutput m_output;
    OutputSpool m_copy{kBlockBytes};  // the protocol read again for the merge of overlaps
    std::optional<int> m_keepError;
    bool m_utf8In;
    bool m_utf8Out;
    bool m_marked = false;  // a byte order mark leads the file, and the output in UTF-8
    bool m_first = true;
    bool m_written = true;
    std::size_t m_outputLines = 0;
    std::size_t m_wrong = 0;
    std::string m_core;
    std::string m_before;
    std::string m_out;
};

// The protocol through the totals; the exit status.
int runProtocol(const CommandContext& context, const ProtocolRequest& request) {
    std::optional<int> input;
    if (request.path) {
        input = OpenInputFile(*request.path);
        if (!input)
            return ExitFileError;
    }
    const int status = ProtocolRun(request, input).Run(context);
    if (input)
        CloseInputFile(*input);
    return status;
}

int runService(const CommandContext& context, std::span<const std::string> args) {
    const std::optional<ParsedArguments> arguments =
        ParseCommandArguments("service", args, kOptions);
    if (!arguments)
        return ExitUsage;
    if (const std::optional<int> answered = AnswerHelpOrVersion(
            *arguments,
            std::string(kUsage) +
                PdfHelp("записать протокол в PDF для печати (вместо stdout; - в stdout)") +
                std::string(kUsageOptions) + std::string(EncodingHelp) + std::string(DataDirHelp) +
                std::string(kUsageTail)))
        return *answered;
    if (arguments->operands.size() > 1) {
        PrintError("лишний аргумент «" + arguments->operands[1] + "»");
        return ExitUsage;
    }
    const std::optional<TextCodes> codes = ReadTextCodes(context, *arguments);
    if (!codes)
        return ExitUsage;
    // The length of service reads no holiday file, but a folder given must be usable as for
    // every command.
    if (!DataDirOptionUsable(context, *arguments))
        return ExitUsage;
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
    // The periods are checked before any line of the file goes out.
    std::optional<Lines> entered = enteredPeriods(args);
    if (!entered)
        return ExitUsage;
    ProtocolRequest request;
    if (!arguments->operands.empty())
        request.path = arguments->operands.front();
    request.given = codes->given();
    request.stdoutEncoding = codes->stdoutEncoding();
    request.entered = std::move(*entered);
    request.options = options;
    bool pdfOk = true;
    request.pdf = PdfPathOption(*arguments, pdfOk);
    if (!pdfOk)
        return ExitUsage;
    return runProtocol(context, request);
}

}  // namespace

Command ServiceCommand() {
    return {"service", "расчёт стажа по протоколу и периодам, результат - протокол", runService};
}

}  // namespace trimelan::cli
