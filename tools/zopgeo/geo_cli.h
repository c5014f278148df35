// Helpers shared by the geodesy commands (convert, datum, ellipsoids,
// countries): case-free text search and the point error (the
// one-point-a-line loop is geo_stream.h).
#pragma once

#include <cctype>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"

namespace zopgeo_tool {

inline std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when `text` contains `lowerKey` (already in lower case), case ignored.
inline bool ContainsNoCase(const std::string& text, const std::string& lowerKey) {
  return LowerCase(text).find(lowerKey) != std::string::npos;
}

// The words of a look-up joined by one blank each, so that
// `zopgeo countries new zealand` needs no quotes.
inline std::string JoinedWords(const Args& args) {
  std::string text;
  for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Bad data in one point, as opposed to bad usage: a message, exit status 1.
struct PointError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace zopgeo_tool
