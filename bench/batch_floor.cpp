// The single-pass floor of the batch: what the batch costs at least when it is done in one pass
// with nothing general about it. It reads the whole file, scans each line once, answers from
// prefix sums of the counted days, and writes the table at once. It knows only what
// bench/batch_numpy.py writes: data lines "ROW DATE1 N ?", "ROW ? N DATE2" or "ROW DATE1 0 DATE2"
// with dd.mm.yyyy dates, the rule "without Saturdays and Sundays" with the holidays skipped,
// and year files of plain "MM:> d d d" lines. Its table is byte for byte the batch's.
//
// Usage: batch_floor CASES DATA-DIR TABLE
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFirstYear = 1583;
// The years the benchmark's answers fall in, with room to spare.
constexpr int kLastYear = 3000;

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned two(const char* p) {
    return static_cast<unsigned>((p[0] - '0') * 10 + (p[1] - '0'));
}

std::int64_t dateDay(std::string_view t) {
    const int year = (t[6] - '0') * 1000 + (t[7] - '0') * 100 + (t[8] - '0') * 10 + (t[9] - '0');
    return daysFromCivil(year, two(t.data() + 3), two(t.data()));
}

void appendPadded(std::string& out, std::int64_t v) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    for (auto n = end - buf; n < 4; ++n)
        out += ' ';
    out.append(buf, end);
}

void appendDate(std::string& out, std::int64_t day) {
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(day, y, m, d);
    const char text[6] = {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10), '.',
                          static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '.'};
    out.append(text, 6);
    char buf[8];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, y);
    (void)ec;
    out.append(buf, end);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: batch_floor CASES DATA-DIR TABLE\n");
        return 2;
    }
    // Every day from 1583 to 3000: counted (a weekday that is no holiday) or not.
    const std::int64_t first = daysFromCivil(kFirstYear, 1, 1);
    const std::int64_t last = daysFromCivil(kLastYear, 12, 31);
    std::vector<std::uint8_t> counted(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t day = first; day <= last; ++day) {
        const std::int64_t weekday =
            ((day % 7) + 10) % 7;  // 0 Monday .. 6 Sunday; day 0 a Thursday
        counted[static_cast<std::size_t>(day - first)] = weekday < 5;
    }
    const std::string dir = argv[2];
    for (int year = 1990; year <= 2080; ++year) {
        const std::string text = readAll((dir + "/YE" + std::to_string(year) + ".cnv").c_str());
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.size() < 3 || line[2] != ':')
                continue;
            const unsigned month = two(line.data());
            std::istringstream days(line.substr(4));
            unsigned d = 0;
            while (days >> d)
                counted[static_cast<std::size_t>(daysFromCivil(year, month, d) - first)] = 0;
        }
    }
    // before[k]: counted days before day first + k; nth[j]: the day of counted day j (from 0).
    std::vector<std::int32_t> before(counted.size() + 1);
    std::vector<std::int32_t> nth;
    nth.reserve(counted.size());
    for (std::size_t k = 0; k < counted.size(); ++k) {
        before[k + 1] = before[k] + counted[k];
        if (counted[k])
            nth.push_back(static_cast<std::int32_t>(k));
    }

    const std::string input = readAll(argv[1]);
    std::string out;
    out.reserve(input.size() + input.size() / 4 + 256);
    out += "================================\r\n";
    out +=
        "N\xEF/\xEF|  \xC4\xE0\xF2\xE0"
        "1   |\xC4\xED\xE5\xE9|  \xC4\xE0\xF2\xE0"
        "2   |\r\n";
    out += "----+----------+----+-----------\r\n";
    std::size_t pos = 0;
    while (pos < input.size()) {
        std::size_t end = input.find('\n', pos);
        if (end == std::string::npos)
            end = input.size();
        std::string_view line(input.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t a = line.find(' ');
        const std::size_t b = line.find(' ', a + 1);
        const std::size_t c = line.find(' ', b + 1);
        const std::string_view row = line.substr(0, a);
        const std::string_view date1 = line.substr(a + 1, b - a - 1);
        std::int64_t n = 0;
        std::from_chars(line.data() + b + 1, line.data() + c, n);
        const std::string_view date2 = line.substr(c + 1);
        for (auto k = row.size(); k < 4; ++k)
            out += ' ';
        out += row;
        out += ' ';
        if (date2 == "?") {
            out += date1;
            out += ' ';
            appendPadded(out, n);
            out += ' ';
            const auto k = static_cast<std::size_t>(dateDay(date1) - first);
            appendDate(out, first + nth[static_cast<std::size_t>(before[k] + n - 1)]);
        } else if (date1 == "?") {
            const auto k = static_cast<std::size_t>(dateDay(date2) - first);
            appendDate(out, first + nth[static_cast<std::size_t>(before[k + 1] - n)]);
            out += ' ';
            appendPadded(out, n);
            out += ' ';
            out += date2;
        } else {
            const auto k1 = static_cast<std::size_t>(dateDay(date1) - first);
            const auto k2 = static_cast<std::size_t>(dateDay(date2) - first);
            out += date1;
            out += ' ';
            appendPadded(out, before[k2 + 1] - before[k1]);
            out += ' ';
            out += date2;
        }
        out += "\r\n";
    }
    out += "================================\r\n";
    std::FILE* f = std::fopen(argv[3], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
        return 1;
    return 0;
}
