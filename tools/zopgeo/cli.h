// Small helpers shared by the zopgeo commands: option parsing, number
// parsing with clear errors, and a progress bar on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"

namespace zopgeo_tool {

// Thrown for bad usage or bad input; main prints "zopgeo <command>: <message>"
// and exits with status 2 (any other exception: status 1).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// True when the arguments ask for help (-h or --help anywhere).
bool WantsHelp(const Args& args);

// Runs a command and turns its exceptions into one line on standard error,
// "<who>: <message>" (who is "zopgeo convert", "zopgeo db get"), with exit
// status 2 for a UsageError and 1 for any other exception. A message from
// the library that opens with a capital ("Cannot create file ...") gets a
// small letter, as the tool's own messages have; "UTM ..." keeps its capitals.
int RunReportingErrors(const std::string& who, const std::function<int()>& run);

// Removes "--name value" or "--name=value" from args; nullopt when absent.
std::optional<std::string> TakeOption(Args& args, const std::string& name);
// Removes a flag "--name" from args; true when it was there.
bool TakeFlag(Args& args, const std::string& name);
// Any argument left that starts with "--" is unknown: UsageError.
void RejectUnknownOptions(const Args& args);

// Whole-string number parsing; UsageError naming `what` otherwise.
double ParseDouble(const std::string& text, const std::string& what);
int32_t ParseInt(const std::string& text, const std::string& what);

// Splits a line into fields at blanks, tabs and commas.
std::vector<std::string> SplitFields(const std::string& line);

// The layout of a conversion's output records, one a line (--format):
// fields separated by blanks (plain, the default), commas (csv) or tabs
// (tsv). A field never holds a blank, comma or tab.
enum class RecordFormat { plain, csv, tsv };
// Removes "--format plain|csv|tsv" from args; UsageError for another value.
RecordFormat TakeRecordFormat(Args& args);
// The blanks of `line` from position `from` on, turned into the format's
// separator.
void SeparateFields(std::string& line, size_t from, RecordFormat format);

// One subcommand of a command with subcommands (db, map).
struct Subcommand {
  const char* name;
  const char* usage;    // the argument synopsis after the name
  const char* summary;  // one line for `zopgeo CMD --help`
  const char* details;  // the rest of `zopgeo CMD NAME --help`
  int (*run)(Args& args);
};

// Runs the subcommand args[0] of `command` ("db"): without arguments the
// command's help (status 2), with -h, --help or help the help (status 0),
// with `SUB --help` the subcommand's usage, summary as a sentence and
// details (passed through `expandDetails` when given), otherwise the
// subcommand, its messages named "zopgeo CMD SUB". An unknown subcommand
// is a UsageError.
int RunSubcommand(const std::string& command, const std::vector<const Subcommand*>& subcommands,
                  const std::function<void()>& printHelp, const Args& args,
                  const std::function<std::string(std::string)>& expandDetails = {});

// A progress bar on standard error ("label [#####.....]  42%"), drawn only
// when standard error is a terminal or ZOPGEO_PROGRESS=1 (ZOPGEO_PROGRESS=0
// keeps a terminal free of it); Finish ends the line.
class ProgressBar {
 public:
  explicit ProgressBar(std::string label);
  ~ProgressBar();
  void Update(int percent);
  void Finish();

 private:
  std::string label_;
  int last_ = -1;
  bool enabled_;
  bool finished_ = false;
};

}  // namespace zopgeo_tool
