// Case rules of ASCII letters. Names of files, resources and components are
// compared this way: only A-Z and a-z pair up, every other byte (UTF-8
// sequences included) stands for itself, so the result never depends on
// the locale.
#pragma once

#include <string>
#include <string_view>

namespace Zop_platform {

constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// `s` with the ASCII letters A-Z in lower case; every other byte unchanged.
std::string LowerCaseAscii(std::string_view s);

// Whether a and b are equal when ASCII letters are compared without case.
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace Zop_platform
