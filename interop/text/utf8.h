// UTF-8 sequences, checked as RFC 3629 defines them: no overlong forms, no
// surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zop_interop {

// The length (1..4) of the valid UTF-8 sequence starting at text[at]; 0 when
// the bytes there start none.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace Zop_interop
