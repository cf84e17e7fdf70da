// Whether bytes are UTF-8: a CSV file is read as UTF-8 when they are, as code page 1251 otherwise.
#pragma once

#include <string_view>

namespace trimelan::documents {

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace trimelan::documents
