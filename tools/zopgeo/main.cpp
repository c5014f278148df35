// zopgeo: every capability of the library from the shell.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli.h"
#include "command.h"
#include "pixel_limit.h"
#include "text_losses.h"

namespace zopgeo_tool {

// A function-local static is built on first use, so it exists even when reached during another
// file's static initialisation.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

std::vector<DemoStep>& DemoSteps() {
  static std::vector<DemoStep> steps;
  return steps;
}

namespace {

void PrintUsage() {
  // The registry is copied before sorting, so it keeps its own order while the listing comes out
  // alphabetical.
  auto cmds = Commands();
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  std::cout << "usage: zopgeo <command> [arguments]\n\n"
               "Geodesy, a geographic database and calibrated maps from the shell.\n\n"
               "commands:\n";
  for (const auto& c : cmds) std::printf("  %-12s %s\n", c.name.c_str(), c.summary.c_str());
  std::cout << "\noption of every command that opens map images:\n" << kMaxPixelsHelp;
  std::cout << "\n`zopgeo <command> --help` (or `zopgeo help <command>`) describes a command.\n"
               "\nText in files and databases is kept in the code page ZOPGEO_CODEPAGE names:\n"
               "1250 ... 1258 (Windows) or utf-8; Windows-1252 by default. A command that\n"
               "would store a text the page cannot hold refuses and writes nothing, unless\n"
               "--lossy is given (the lost letters become '?').\n";
}

int RunDemo(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << "usage: zopgeo demo [--dir DIR]\n\n"
                 "Runs a short tour of every capability and writes its files into DIR\n"
                 "(default: ./zopgeo-demo).\n";
    return 0;
  }
  Args rest = args;
  const std::string dir = TakeOption(rest, "dir").value_or("zopgeo-demo");
  RejectUnknownOptions(rest);
  if (!rest.empty()) throw UsageError("unexpected argument \"" + rest[0] + "\" (the directory goes with --dir)");
  std::filesystem::create_directories(dir);
  auto steps = DemoSteps();
  // Steps run by ascending rank; stable_sort keeps steps of equal rank in registration order.
  std::stable_sort(steps.begin(), steps.end(), [](const DemoStep& a, const DemoStep& b) { return a.rank < b.rank; });
  for (const auto& s : steps) {
    std::cout << "== " << s.title << " ==\n";
    const int rc = s.run(dir);
    // The first failing step ends the tour, and its status becomes the exit status of the demo.
    if (rc != 0) {
      std::cerr << "zopgeo demo: step \"" << s.title << "\" failed\n";
      return rc;
    }
    std::cout << '\n';
  }
  std::cout << "demo finished; files are in " << dir << "\n";
  return 0;
}

const ZopCommandRegistration demoCommand{{"demo", "a short tour of every capability", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool

int main(int argc, char** argv) {
  using namespace zopgeo_tool;
  Args args(argv + 1, argv + argc);
  // "zopgeo help CMD [SUB]" is "zopgeo CMD [SUB] --help".
  if (args.size() > 1 && args[0] == "help") {
    args.erase(args.begin());
    args.push_back("--help");
  }
  if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    PrintUsage();
    // No arguments at all is a usage error with status 2; an explicit request for help succeeds
    // with 0.
    return args.empty() ? 2 : 0;
  }
  const std::string name = args[0];
  args.erase(args.begin());
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    // The code-page check and the shared options run inside RunReportingErrors, so their errors
    // are reported under "zopgeo NAME"; --lossy and the pixel limit are taken from args before the
    // command sees them.
    const int status = RunReportingErrors("zopgeo " + name, [&] {
      CheckChosenCodePage();
      TakeLossyFlag(args);
      TakeMaxPixelsOption(args);
      return c.run(args);
    });
    // Lost letters are noted only after a successful run.
    if (status == 0) NoteLostLetters("zopgeo " + name);
    return status;
  }
  // An unknown name gets status 2, the same as a usage error.
  std::cerr << "zopgeo: unknown command \"" << name << "\" (try zopgeo --help)\n";
  return 2;
}
