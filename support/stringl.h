// String helpers: lookup in a list of names, and file-name-safe reduction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/ascii.h"

namespace Zop_stringl {

// 1-based position of the first entry of list[0..highIx] that equals `text`
// exactly (case matters), 0 when none does or highIx < 0. So
// StringIx(t, names, 6) - 1 is the 0-based index, -1 when absent.
int32_t StringIx(std::string_view text, const std::string* list, int32_t highIx);
int32_t StringIx(std::string_view text, const char* const* list, int32_t highIx);
int32_t StringIx(std::string_view text, const std::string_view* list, int32_t highIx);

// The ASCII case rules live in the platform layer, which compares names
// with them too (platform/io/ascii.h).
using Zop_platform::LowerCaseAscii;
using Zop_platform::SameTextAscii;

// `name` without the characters that a short (8.3) file name may not hold.
// Kept: the letters A-Z and a-z, the digits, "." and the punctuation
// $ % ' - _ @ ~ ` ! ( ) { } ^ # &. Removed: blanks, control characters,
// + , ; = [ ] * ? " < > |, the directory and drive separators / \ :, and
// every character outside ASCII. Leading dots are removed too, since a
// short name cannot begin with one; so the result never names a parent or
// the current directory and cannot climb out of the directory it is
// appended to.
std::string ReduceStringToFN83CompliantChars(std::string_view name);

}  // namespace Zop_stringl
