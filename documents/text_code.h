// Whether bytes are UTF-8: a CSV file is read as UTF-8 when they are, as code page 1251 otherwise;
// and the code points of UTF-8 text, for what the XML of an .ods file can carry.
#pragma once

#include <cstddef>
#include <string_view>

namespace trimelan::documents {

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The code point at bytes[i], stepping i past it; U+FFFD for a broken sequence (one byte).
char32_t NextCodePoint(std::string_view bytes, std::size_t& i);

}  // namespace trimelan::documents
