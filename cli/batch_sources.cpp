#include "cli/batch_sources.h"

#include "cli/cli_support.h"
#include "documents/sheet_batch.h"
#include "toolkit/cp1251.h"
#include "toolkit/date.h"
#include "toolkit/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace trimelan::cli {

namespace {

constexpr std::string_view kZipSignature = "PK\x03\x04";
// An OpenDocument package names its type in a first, stored entry "mimetype": its name follows
// the 30 bytes of the entry's local header.
constexpr std::size_t kFirstNameAt = 30;
constexpr std::string_view kMimetypeEntry = "mimetype";
constexpr std::size_t kLookedAt = kFirstNameAt + kMimetypeEntry.size();

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// Up to `count` bytes of the pipe on stdin, left in it: tee(2) copies them into a pipe of our
// own. A writer that has sent the start of a zip but not yet `count` bytes is waited for, so
// that the first entry's name is there to be seen.
std::string peekPipe(std::size_t count) {
    std::array<int, 2> own{};
    if (::pipe2(own.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    std::string seen;
    for (;;) {
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
            break;
        const ssize_t n = ::tee(STDIN_FILENO, own[1], count, SPLICE_F_NONBLOCK);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;  // the end of stdin, or not a pipe after all
        seen.assign(static_cast<std::size_t>(n), '\0');
        if (::read(own[0], seen.data(), seen.size()) != n)
            seen.clear();
        const std::size_t compared = std::min(seen.size(), kZipSignature.size());
        const bool writerGone = (wait.revents & POLLHUP) != 0;
        if (seen.size() >= count || writerGone ||
            seen.compare(0, compared, kZipSignature, 0, compared) != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(own[0]);
    ::close(own[1]);
    return seen;
}

// Up to `count` bytes from the start of stdin, which keeps them.
std::string peekStdin(std::size_t count) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0)
        return {};
    if (S_ISFIFO(st.st_mode))
        return peekPipe(count);
    if (!S_ISREG(st.st_mode))
        return {};
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    std::string bytes(count, '\0');
    const ssize_t n = at < 0 ? -1 : ::pread(STDIN_FILENO, bytes.data(), count, at);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// A field of a completed table line as a cell: a date as a date cell, anything else (a "?" left
// by a failing line) as its text.
documents::SheetCell dateCell(std::string_view field) {
    if (const std::optional<CalDate> date = ParseDate(field))
        return documents::SheetCell::Date(*date);
    return documents::SheetCell::Text(Utf8FromCp1251(field));
}

// The row number and N as numbers when they are plain digits, else as their text.
documents::SheetCell numberCell(std::string_view field) {
    if (const std::optional<std::int64_t> number = ReadStrictNumber(field, 0, INT32_MAX))
        return documents::SheetCell::Number(static_cast<double>(*number));
    return documents::SheetCell::Text(Utf8FromCp1251(field));
}

}  // namespace

BatchTempFolder::BatchTempFolder() {
    std::error_code ignored;
    std::string pattern =
        (std::filesystem::temp_directory_path(ignored) / "trimelan-batch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
    else
        PrintError("не удалось создать временную папку: " +
                   Utf8FromCp1251(FileErrorReason(FileError{"", errno})));
}

BatchTempFolder::~BatchTempFolder() {
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

std::optional<documents::SheetFormat> StdinWorkbookFormat() {
    const std::string start = peekStdin(kLookedAt);
    if (!start.starts_with(kZipSignature))
        return std::nullopt;
    if (start.size() == kLookedAt && start.ends_with(kMimetypeEntry))
        return documents::SheetFormat::Ods;
    return documents::SheetFormat::Xlsx;
}

bool CopyStdinToFile(const std::string& path) {
    AtomicFileWriter file(path);
    std::optional<FileError> error = file.Open();
    std::string block(kBlockBytes, '\0');
    while (!error) {
        const ssize_t n = ::read(STDIN_FILENO, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintInputReadError("-", errno);
            return false;
        }
        if (n == 0)
            break;
        error = file.Write(std::string_view(block.data(), static_cast<std::size_t>(n)));
    }
    if (!error)
        error = file.Commit();
    if (error) {
        PrintFileError(*error, FileAction::Write);
        return false;
    }
    return true;
}

std::optional<TextAsSheet> CalculateTextAsSheet(const std::string& source, std::optional<bool> utf8,
                                                BatchCalculator& calculator,
                                                const LineFailure& failed) {
    using documents::SheetCell;
    const std::optional<int> input = OpenInputFile(source);
    if (!input)
        return std::nullopt;
    TextAsSheet out;
    documents::Sheet& sheet = out.sheet;
    const char* const heading[] = {"№", "Дата1", "Кол-во Дней", "Дата2", "Ошибка"};
    for (std::size_t column = 0; column < std::size(heading); ++column)
        sheet.setCell(0, column, SheetCell::Text(heading[column]));
    const std::array<std::string_view, 3> tableHeading = BatchHeading();
    out.table.assign(tableHeading.begin(), tableHeading.end());
    std::uint64_t lineNumber = 0;
    std::string core;
    std::string tableLine;
    const std::optional<int> readError =
        ReadLineBlocks(*input, kBlockBytes, [&](std::string_view block) {
            if (lineNumber == 0 && !utf8 && block.starts_with(Utf8ByteOrderMark)) {
                block.remove_prefix(Utf8ByteOrderMark.size());
                utf8 = true;
            }
            for (const std::string_view line : SplitLines(block)) {
                ++lineNumber;
                core = utf8.value_or(false) ? Cp1251FromUtf8(line) : std::string(line);
                if (!IsBatchDataLine(core))
                    continue;
                tableLine.clear();
                BatchMessage message;
                const std::size_t row = sheet.rows.size();
                if (!calculator.AppendDataLine(core, tableLine, message)) {
                    ++out.failedLines;
                    failed(lineNumber, message);
                    sheet.setCell(row, 4, SheetCell::Text(documents::RowErrorText(message)));
                }
                const BatchCase fields = BatchLineFields(tableLine);
                sheet.setCell(row, 0, numberCell(fields.row));
                sheet.setCell(row, 1, dateCell(fields.date1));
                sheet.setCell(row, 2, numberCell(fields.count));
                sheet.setCell(row, 3, dateCell(fields.date2));
                out.table.push_back(tableLine);
            }
            return true;
        });
    CloseInputFile(*input);
    if (readError) {
        PrintInputReadError(source, *readError);
        return std::nullopt;
    }
    out.table.emplace_back(BatchClosingLine());
    return out;
}

}  // namespace trimelan::cli
