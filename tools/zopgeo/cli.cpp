/*
 * Implements the shared command-line helpers declared in cli.h. TakeOption, TakeFlag and
 * TakeRecordFormat erase what they match from an Args vector, so a command takes all its options
 * first, then calls RejectUnknownOptions on what is left, and only then reads positional
 * arguments. ParseDouble and ParseInt accept a number only when it fills the whole string, and
 * otherwise throw a UsageError that names the value. RunSubcommand picks an entry of a Subcommand
 * table by args[0] and runs it through RunReportingErrors, which turns a UsageError into status 2
 * and any other exception into status 1. ProgressBar decides once, at construction, whether it
 * draws on standard error.
 */
#include "cli.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "pixel_limit.h"

namespace zopgeo_tool {

int RunReportingErrors(const std::string& who, const std::function<int()>& run) {
  const auto report = [&who](const char* what) {
    std::string message = WithPixelLimitHint(what);
    // The first letter is lowered only when a lower-case letter follows it, so "Cannot open"
    // becomes "cannot open". A message of one character is never changed.
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        std::islower(static_cast<unsigned char>(message[1])))
      message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    std::cerr << who << ": " << message << "\n";
  };
  try {
    return run();
  } catch (const UsageError& e) {
    report(e.what());
    return 2;
  } catch (const std::exception& e) {
    report(e.what());
    return 1;
  }
}

// Every argument is scanned, option values included, so "--model -h" also asks for help.
bool WantsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

// Each call removes only the first occurrence, so a caller that loops collects repeated options in
// command-line order. The word after "--name" is taken unconditionally: "--size --quiet" gives
// "--quiet" as the value.
std::optional<std::string> TakeOption(Args& args, const std::string& name) {
  const std::string flag = "--" + name;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      if (i + 1 >= args.size()) throw UsageError("option " + flag + " needs a value");
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return v;
    }
    // This is a prefix test that needs the "=". "--size=" gives an empty value, while "--sizes"
    // does not match and stays behind for RejectUnknownOptions.
    if (args[i].rfind(flag + "=", 0) == 0) {
      std::string v = args[i].substr(flag.size() + 1);
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return v;
    }
  }
  return std::nullopt;
}

// Only the exact "--name" matches, and only its first occurrence is removed. A repeated flag
// therefore leaves a copy behind, and "--name=x" is left untouched; RejectUnknownOptions later
// reports either one as unknown.
bool TakeFlag(Args& args, const std::string& name) {
  const std::string flag = "--" + name;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

// Only arguments longer than two characters are tested. A bare "--", "-" (standard input) and
// negative numbers such as "-7.5" pass through.
void RejectUnknownOptions(const Args& args) {
  for (const auto& a : args)
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') throw UsageError("unknown option " + a);
}

double ParseDouble(const std::string& text, const std::string& what) {
  // strtod also reads hexadecimal ("0x10") and "inf"/"nan": decimal only here.
  if (text.find_first_of("xXpP") != std::string::npos)
    throw UsageError("bad " + what + " \"" + text + "\": expected a number");
  // strtod sets errno only when it fails. Without this reset, an ERANGE left by an earlier call
  // would reject a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Each test refuses a different case: no digits at all ("abc"), trailing text ("12abc") or
  // overflow ("1e999"). Leading blanks are skipped by strtod, so " 5" reads as 5.
  if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
    throw UsageError("bad " + what + " \"" + text + "\": expected a number");
  return v;
}

int32_t ParseInt(const std::string& text, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  // Base 10 only, so "0x10" stops at the x and is refused, while "08" reads as 8. The int32 bounds
  // matter where long is 64 bits: there "3000000000" passes strtol but fails the range check.
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN ||
      v > INT32_MAX)
    throw UsageError("bad " + what + " \"" + text + "\": expected an integer");
  return static_cast<int32_t>(v);
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      // Runs of separators collapse, so "1,,2" gives two fields with no empty field between them.
      // clear() makes the moved-from string certainly empty before the next field starts.
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)) {
  const char* env = std::getenv("ZOPGEO_PROGRESS");
  const std::string setting = env ? env : "";
  // "1" always draws and "0" never draws. Any other value, or no variable, leaves the choice to
  // whether standard error is a terminal.
  enabled_ = setting == "1" || (setting != "0" && isatty(STDERR_FILENO));
}

// Ends the bar's line even when its owner leaves the scope early through an exception.
ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(int percent) {
  if (!enabled_ || finished_) return;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // A repeated percentage draws nothing, so a caller may report every item without redrawing the
  // line each time.
  if (percent == last_) return;
  last_ = percent;
  // Example: 42 % gives 42 * 30 / 100 = 12 '#' and 18 '.'. The leading '\r' draws each state over
  // the one before.
  const int width = 30, filled = percent * width / 100;
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), percent);
  std::fflush(stderr);
}

void ProgressBar::Finish() {
  if (!enabled_ || finished_) return;
  finished_ = true;
  // A newline is written only when something was drawn. finished_ makes a later Finish, such as
  // the destructor's, do nothing, and it stops any further Update.
  if (last_ >= 0) std::fputc('\n', stderr);
}

int RunSubcommand(const std::string& command, const std::vector<const Subcommand*>& subcommands,
                  const std::function<void()>& printHelp, const Args& args,
                  const std::function<std::string(std::string)>& expandDetails) {
  if (args.empty()) {
    printHelp();
    return 2;
  }
  if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    printHelp();
    return 0;
  }
  for (const Subcommand* s : subcommands) {
    if (args[0] != s->name) continue;
    // A copy, because Subcommand::run takes a mutable Args while args is const.
    Args rest(args.begin() + 1, args.end());
    // "--help" anywhere after the subcommand name shows its help instead of running it.
    if (WantsHelp(rest)) {
      // The one-line summary, as a sentence.
      std::string sentence = s->summary;
      // For example, "list the calibrated maps ..." is printed as "List the calibrated maps ...".
      if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
      std::cout << "usage: zopgeo " << command << " " << s->name << " " << s->usage << "\n\n" << sentence << ".\n";
      const std::string details = expandDetails ? expandDetails(s->details) : std::string(s->details);
      if (!details.empty()) std::cout << "\n" << details;
      return 0;
    }
    // Messages name the subcommand: "zopgeo db get: no item with ItemId 7".
    return RunReportingErrors("zopgeo " + command + " " + s->name, [&] { return s->run(rest); });
  }
  // This error is thrown to the caller and is not reported here, since only the subcommand's own
  // run goes through RunReportingErrors.
  throw UsageError("unknown subcommand \"" + args[0] + "\" (try zopgeo " + command + " --help)");
}

RecordFormat TakeRecordFormat(Args& args) {
  const std::optional<std::string> text = TakeOption(args, "format");
  // The value is compared exactly, so "CSV" is refused.
  if (!text || *text == "plain") return RecordFormat::plain;
  if (*text == "csv") return RecordFormat::csv;
  if (*text == "tsv") return RecordFormat::tsv;
  throw UsageError("bad --format \"" + *text + "\": expected plain, csv or tsv");
}

void SeparateFields(std::string& line, size_t from, RecordFormat format) {
  if (format == RecordFormat::plain) return;
  const char separator = format == RecordFormat::csv ? ',' : '\t';
  // Only blanks at or after `from` change; "1 2 3" in csv from 0 becomes "1,2,3".
  for (size_t i = from; i < line.size(); ++i)
    if (line[i] == ' ') line[i] = separator;
}

}  // namespace zopgeo_tool
