/*
 * Turns text into a 32-bit integer or a double. Both readers move one position from left to right,
 * using helpers that return where a run of blanks or digits ends, and accept the text only when
 * that position reaches its end, so a trailing blank gives nullopt. The integer is summed digit by
 * digit, while the real is checked first, rebuilt in one regular form and then handed to
 * std::from_chars.
 */
#include "toolkit/numbers.h"

#include <charconv>
#include <limits>
#include <string>

namespace trimelan {

namespace {

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

}  // namespace

std::optional<std::int32_t> ReadInt32(std::string_view text) {
    std::size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsBegin = pos;
    const std::size_t digitsEnd = skipDigits(text, pos);
    // Blanks are skipped only before the sign, so "- 5" has an empty digit run and is refused like
    // "" and "+".
    if (digitsEnd == digitsBegin || digitsEnd != text.size())
        return std::nullopt;

    // Accumulate as a negative number so that -2147483648 fits.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (std::size_t i = digitsBegin; i < digitsEnd; ++i) {
        // Testing the limit after each digit keeps the magnitude at 2147483648 or less before the
        // next step, so the 64-bit product cannot overflow however long the text is.
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // The loop lets 2147483648 through for either sign, but only the negative value fits the
    // result.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> ReadReal(std::string_view text) {
    std::size_t pos = skipBlanks(text, 0);
    if (pos == text.size())
        return std::nullopt;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
        if (pos == text.size())
            return std::nullopt;
    }
    const std::size_t intBegin = pos;
    const std::size_t intEnd = skipDigits(text, pos);
    pos = intEnd;
    std::size_t fracBegin = pos;
    std::size_t fracEnd = pos;
    if (pos < text.size() && text[pos] == '.') {
        fracBegin = pos + 1;
        fracEnd = skipDigits(text, fracBegin);
        pos = fracEnd;
    }
    std::size_t expBegin = pos;
    std::size_t expEnd = pos;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        expBegin = pos + 1;
        std::size_t p = expBegin;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            ++p;
        expEnd = skipDigits(text, p);
        // "5e" and "5e+" are refused here.
        if (expEnd == p)
            return std::nullopt;
        pos = expEnd;
    }
    if (pos != text.size())
        return std::nullopt;

    // std::from_chars wants digits on both sides of the point; give it "I.FeX".
    std::string normal;
    normal.reserve(text.size() + 4);
    // "5." becomes "5.0", ".5" becomes "0.5" and "." becomes "0.0". The sign stays out, because
    // from_chars refuses a leading plus, and is applied to the result.
    normal.append(intBegin == intEnd ? std::string_view("0")
                                     : text.substr(intBegin, intEnd - intBegin));
    normal.push_back('.');
    normal.append(fracBegin == fracEnd ? std::string_view("0")
                                       : text.substr(fracBegin, fracEnd - fracBegin));
    if (expBegin != expEnd) {
        normal.push_back('e');
        normal.append(text.substr(expBegin, expEnd - expBegin));
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // An exponent beyond the range of double: overflow or underflow, by the exponent's sign.
        const bool tiny = normal.find("e-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    (void)end;
    return negative ? -value : value;
}

}  // namespace trimelan
