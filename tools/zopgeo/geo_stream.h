// The one-point-a-line loop of the geodesy commands (convert, datum), built
// for millions of points: standard input is read and standard output
// written in large blocks, numbers are parsed by the exact std::from_chars
// and printed by an exact integer routine (std::to_chars for the rare
// number beyond it), and the points of up to a few thousand lines are
// converted together by the library's array forms.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "geo_cli.h"

namespace zopgeo_tool {

// The fields of one input line, views into the line.
using FieldList = std::vector<std::string_view>;

// Standard output in large blocks. A line is passed on at once only when
// standard output is a terminal (someone is watching); when standard error
// goes to the same file, the output so far is written before each message,
// so that the combined lines keep their order. A failed write (a full disk)
// raises std::runtime_error.
class OutputBlock {
 public:
  OutputBlock();
  ~OutputBlock();  // writes what is left, ignoring errors
  std::string& text() { return text_; }
  // Called after each block of lines: writes when the block is large or
  // standard output is a terminal.
  void EndOfBlock();
  void Flush();
  // A message for standard error ("zopgeo convert: line 3: ...").
  void Message(const std::string& line);

 private:
  std::string text_;
  bool terminal_, sharedWithErrors_;
};

// A decimal number: from_chars where it reads the whole field exactly as
// strtod would, ParseDouble (and its message) for everything else. Bad
// input is a PointError.
double ParseField(std::string_view text, const char* what);
// Appends v with `decimals` digits after the point, exactly as printf's %.*f
// does (-0 printed as -0); a non-finite value is a PointError.
void AppendFixed(std::string& out, double v, int decimals);

// A command's conversion of a block of points, in three steps. Any step
// may refuse a point with a PointError; that line then prints ERROR and the
// message goes to standard error, in line order.
class BlockConverter {
 public:
  virtual ~BlockConverter() = default;
  // The block holds at most this many points.
  static constexpr size_t kBlockSize = 2048;
  // Reads the fields of a line into point `slot`.
  virtual void Read(size_t slot, const FieldList& fields) = 0;
  // Converts points [0, count); refused[slot] marks the points to leave
  // out (their values are unspecified but harmless). A refusal here is
  // recorded by calling refuse(slot, message).
  virtual void Convert(size_t count, const std::vector<char>& refused,
                       const std::function<void(size_t, const std::string&)>& refuse) = 0;
  // Appends the result of point `slot` (without the line end).
  virtual void Write(size_t slot, std::string& out) = 0;
};

// Runs `converter` on the point given by the arguments (its message, if
// refused, raised as a PointError for main to report), or, when there are
// none, on each line of standard input: blank lines and # comments are
// skipped, every other line prints one result line or ERROR. The fields of
// a result are separated as `format` says. Returns the exit status: 1 when
// any point failed.
int StreamPoints(const Args& args, const std::string& command, BlockConverter& converter,
                 RecordFormat format = RecordFormat::plain);

}  // namespace zopgeo_tool
