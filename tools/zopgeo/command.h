// The command table of zopgeo. Each command lives in its own cmd_*.cpp and
// registers itself with a static ZopCommandRegistration; demo steps register
// the same way, ordered by their rank, so every capability adds its own part
// of `zopgeo demo` without touching a shared list.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zopgeo_tool {

using Args = std::vector<std::string>;

struct Command {
  std::string name;      // first word on the command line ("convert", "db")
  std::string summary;   // one line for `zopgeo --help`
  std::function<int(const Args&)> run;  // arguments after the name; exit status
};

struct DemoStep {
  int rank;              // demo steps run in increasing rank
  std::string title;
  std::function<int(const std::string& workDir)> run;  // 0 on success
};

std::vector<Command>& Commands();
std::vector<DemoStep>& DemoSteps();

struct ZopCommandRegistration {
  explicit ZopCommandRegistration(Command c) { Commands().push_back(std::move(c)); }
};
struct ZopDemoRegistration {
  explicit ZopDemoRegistration(DemoStep s) { DemoSteps().push_back(std::move(s)); }
};

}  // namespace zopgeo_tool
