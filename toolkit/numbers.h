// Readers of numbers in text, shared by the date readers, the holiday files, the batch and the
// length-of-service protocol. They accept any bytes and never overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trimelan {

// '0'..'9' only, whatever the locale.
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number: optional leading blanks, an optional sign, one or more decimal digits up to the
// end of the text, within the signed 32-bit range. Anything else is nullopt.
std::optional<std::int32_t> ReadInt32(std::string_view text);

// A real number: optional leading blanks, an optional sign, digits, optionally "." and digits,
// optionally an exponent ("E"/"e", optional sign, at least one digit). Either run of digits may
// be empty ("5.", ".5", "."), but the text must not be empty or end right after the sign.
// The value of an exponent beyond the double range is +-infinity or 0.
std::optional<double> ReadReal(std::string_view text);

}  // namespace trimelan
