// Comparing names as the platform does: ASCII letters match in either case
// (internal).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace Zop_platform {

inline bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace Zop_platform
