// Runs of ASCII text, which reads the same in every code page: a text
// that is ASCII throughout needs no conversion between them.
#pragma once

#include <cstddef>
#include <string_view>

namespace Zop_platform {

// The length of the leading run of ASCII bytes (below 0x80).
size_t AsciiPrefix(std::string_view text);
inline bool IsAscii(std::string_view text) { return AsciiPrefix(text) == text.size(); }

}  // namespace Zop_platform
