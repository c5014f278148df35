// Pieces shared by the subcommands of `zopgeo map`: a map opened from its
// calibration file by a map control without a window, the calibration
// saved back without losing what the file said, and the parsing of pixels
// and positions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "geomap/geomap.h"

namespace zopgeo_tool::map {

// The map library's messages name the control or function they come from
// ("Component "zopgeo": ...", "ParseCalibData: ..."), which means nothing
// to a user of the tool; this runs a subcommand with that prefix dropped.
int WithoutLibraryPrefix(int (*run)(Args&), Args& args);
template <int (*Run)(Args&)>
int Plain(Args& args) {
  return WithoutLibraryPrefix(Run, args);
}

// The subcommands, defined in map_*.cpp.
extern const Subcommand kInfo, kLocate, kPixel, kCalibrate, kGenerate, kResize, kRename, kRender;

// A map as the control loaded it from a calibration file.
struct OpenedMap {
  std::unique_ptr<Zop_geomap::DEreVuv> Control;
  std::string CalFile;        // as given
  std::string DataID;         // the identifier of the calibration read
  std::string MapName;        // the map image as the file names it (case and directory kept)
  int32_t Calibrations = 0;   // root elements in the file
  bool ImageFound() const { return Control->MapImgWidth() > 0; }
};

// A map control without a window, named "zopgeo" in its messages.
std::unique_ptr<Zop_geomap::DEreVuv> NewMapControl();

// Loads the calibration `dataID` (empty: the first) of `calFile` and its
// image. A missing file, a file without that calibration or a damaged one
// are errors (exit status 1); a missing image is not (see ImageFound).
OpenedMap OpenMap(const std::string& calFile, const std::string& dataID);

// The same, with its image: a missing image is an error too (status 1).
OpenedMap OpenMapWithImage(const std::string& calFile, const std::string& dataID);

// The identifiers of the calibrations in a calibration file, in order.
std::vector<std::string> CalibrationIDs(const std::string& calFile);

// Refuses to write `target` over a calibration file that holds other
// calibrations too: writing keeps only the one edited.
void CheckOnlyCalibration(const OpenedMap& map, const std::string& target);

// Writes the control's calibration (corners and resolution refitted to the
// image) to `target` under the map's identifier, naming the image
// `mapName`. The old file is replaced only after a complete write.
void SaveCalibration(const OpenedMap& map, const std::string& target, const std::string& mapName);

// The image name to write into the calibration file `calFile` for the
// image file `imageFile`: relative to the calibration file's directory.
std::string MapNameFor(const std::string& imageFile, const std::string& calFile);

// "X,Y" as a pixel; UsageError naming `what` otherwise.
Zop_platform::TPoint ParsePixel(const std::string& text, const std::string& what);

// "WxH" as a width and a height of at least 1 pixel; UsageError naming
// `what` otherwise.
std::pair<int32_t, int32_t> ParseImageSize(const std::string& text, const std::string& what);

// A point read from the command line or a line of input.
using PointFields = std::vector<std::string>;
using Pair = std::pair<double, double>;

// The result of one conversion: its fields separated by blanks, and
// whether the pixel lies off the image.
struct ConvertedPoint {
  std::string Fields;
  bool OffImage = false;
};

// One line per point: each argument a point, or, without arguments, each
// line of standard input (blank lines and # comments skipped). `parse`
// reads a point (UsageError for bad numbers), `convert` gives its result
// (PointError when the point has no result). All arguments are parsed
// before anything is converted, so a bad one prints nothing (status 2). A
// point without a result, or a bad input line, prints "ERROR" in its place
// and its message on standard error; the exit status is then 1. A plain
// record ends in "(outside the image)" for a pixel off the image; csv and
// tsv records end in a field "outside" or an empty one.
int ConvertEach(const Args& points, const std::string& who, const std::function<Pair(const PointFields&)>& parse,
                const std::function<ConvertedPoint(const Pair&)>& convert, RecordFormat format);

}  // namespace zopgeo_tool::map
