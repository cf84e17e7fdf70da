// Whether bytes are UTF-8: a CSV file is read as UTF-8 when they are, as code page 1251 otherwise;
// and the code points of UTF-8 text, for what the XML of an .ods file can carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trimelan::documents {

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The code point at bytes[i], stepping i past it; U+FFFD for a broken sequence (one byte).
char32_t NextCodePoint(std::string_view bytes, std::size_t& i);

// The text as UTF-8 that XML can carry: a broken sequence becomes U+FFFD, and U+FFFE and U+FFFF,
// which XML 1.0 does not allow, are left out. ASCII is kept as it is.
std::string XmlUtf8(std::string_view text);

}  // namespace trimelan::documents
