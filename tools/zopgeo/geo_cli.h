// Helpers shared by the geodesy commands (convert, datum, ellipsoids,
// countries): case-free text search and the one-point-a-line loop.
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

// Runs `convert` on the point given by the arguments, or, when there are
// none, on each line of standard input (blank lines and # comments skipped),
// printing one result a line. A failing line prints "ERROR" in its place, so
// that output lines stay in step with input lines, and its message goes to
// standard error. Returns the exit status: 1 when any point failed.
inline int ConvertPoints(const Args& args, const std::string& command,
                         const std::function<std::string(const std::vector<std::string>&)>& convert) {
  if (!args.empty()) {
    std::vector<std::string> fields;
    for (const auto& a : args)
      for (auto& f : SplitFields(a)) fields.push_back(std::move(f));
    std::cout << convert(fields) << "\n";  // a PointError is reported by main: status 1
    return 0;
  }
  int failed = 0;
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    try {
      std::cout << convert(fields) << "\n";
    } catch (const PointError& e) {
      std::cout << "ERROR\n";
      std::cerr << "zopgeo " << command << ": line " << number << ": " << e.what() << "\n";
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace zopgeo_tool
