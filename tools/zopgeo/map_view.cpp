// zopgeo map info, locate, pixel: what a calibrated map says.
#include <cmath>
#include <cstdio>
#include <iostream>

#include "calib_report.h"
#include "geo_cli.h"
#include "map_common.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;

namespace {

std::string TakeID(Args& args) { return TakeOption(args, "id").value_or(""); }

// The calibration file: the only positional argument before the points.
std::string TakeCalFile(Args& args) {
  // Any option still left is rejected here, so callers must take --id and --format before this
  // call.
  RejectUnknownOptions(args);
  if (args.empty()) throw UsageError("missing calibration file");
  std::string file = args[0];
  // The file name is removed so that args holds only the points (for info, nothing).
  args.erase(args.begin());
  return file;
}

// The runner prints the chosen calibration's id, caption, image name, fitted model and RMS
// quality.
int RunInfo(Args& args) {
  const std::string id = TakeID(args);
  const std::string file = TakeCalFile(args);
  if (!args.empty()) throw UsageError("unexpected argument \"" + args[0] + "\"");
  const OpenedMap map = OpenMap(file, id);
  const DEreVuv& c = *map.Control;
  std::cout << "calibration  " << file << ", id \"" << map.DataID << "\"";
  // The count note appears only when the file holds more than one calibration.
  if (map.Calibrations > 1) std::cout << " (one of " << map.Calibrations << " in the file)";
  std::cout << "\ncaption      " << c.Caption() << "\n";
  std::cout << "image        " << (map.MapName.empty() ? "(none named)" : map.MapName);
  // "(not found)" is added only when a name exists but ImageFound is false.
  if (!map.MapName.empty() && !map.ImageFound()) std::cout << " (not found)";
  std::cout << "\n";
  PrintFit(c.Calibration(), std::cout);
  double qx = 0, qy = 0;
  // CalibQuality fills qx and qy through references; the zeros are only starting values.
  c.CalibQuality(qx, qy);
  std::cout << "quality      " << Fixed(qx, 2) << " pixels in x, " << Fixed(qy, 2) << " pixels in y\n";
  return 0;
}

Pair ParsePixelFields(const PointFields& f) {
  // "400,300" gives (400, 300). "400" or "1,2,3" is a UsageError that names the count found.
  if (f.size() != 2) throw UsageError("expected a pixel X,Y, found " + std::to_string(f.size()) + " numbers");
  return {ParseInt(f[0], "pixel column"), ParseInt(f[1], "pixel row")};
}

Pair ParsePositionFields(const PointFields& f) {
  if (f.size() != 2) throw UsageError("expected a position LAT,LON, found " + std::to_string(f.size()) + " numbers");
  const double lat = ParseDouble(f[0], "latitude"), lon = ParseDouble(f[1], "longitude");
  // Writing !(|lat| <= 90) refuses NaN too, since every comparison with NaN is false. Longitude is
  // checked only for being finite, so 370 passes.
  if (!(std::fabs(lat) <= 90)) throw UsageError("latitude " + f[0] + " is outside -90..90");
  if (!std::isfinite(lon)) throw UsageError("bad longitude \"" + f[1] + "\"");
  return {lat, lon};
}

// A pixel off the image, when the image is known.
bool OffImage(const OpenedMap& map, int32_t x, int32_t y) {
  const DEreVuv& c = *map.Control;
  // When the image was not found its size is unknown, so no pixel is off it. Otherwise width 800
  // accepts x = 799 and refuses x = 800.
  return map.ImageFound() && !(x >= 0 && y >= 0 && x < c.MapImgWidth() && y < c.MapImgHeight());
}

int RunLocate(Args& args) {
  const std::string id = TakeID(args);
  const RecordFormat format = TakeRecordFormat(args);
  const std::string file = TakeCalFile(args);
  // Each point is parsed and the result discarded, so a malformed argument fails as a UsageError
  // before OpenMap reads the file.
  for (const auto& a : args) ParsePixelFields(SplitFields(a));  // bad input before the file is read
  const OpenedMap map = OpenMap(file, id);
  const DEreVuv& c = *map.Control;
  return ConvertEach(
      args, "map locate", ParsePixelFields,
      [&](const Pair& p) {
        const int32_t x = static_cast<int32_t>(p.first), y = static_cast<int32_t>(p.second);
        bool validLat = false, validLon = false;
        double consistentLat = 0, consistentLon = 0;
        // Latitude and longitude can each fail on their own through their valid flag.
        const double lat = c.CalcLatitude(x, y, validLat), lon = c.CalcLongitude(x, y, validLon);
        // Because || short-circuits, the round trip is tried only when both values are valid. Its
        // consistentLat and consistentLon are discarded; the printed position comes from
        // CalcLatitude and CalcLongitude.
        if (!validLat || !validLon || !c.Calibration().CalcConsistentPosition(x, y, consistentLat, consistentLon))
          throw PointError("pixel " + std::to_string(x) + "," + std::to_string(y) +
                           " has no position in this calibration whose pixel maps back to it");
        // The position is printed to six decimals of a degree, and the off-image flag is passed
        // along with the text.
        return ConvertedPoint{Fixed(lat, 6) + " " + Fixed(lon, 6), OffImage(map, x, y)};
      },
      format);
}

int RunPixel(Args& args) {
  const std::string id = TakeID(args);
  const RecordFormat format = TakeRecordFormat(args);
  const std::string file = TakeCalFile(args);
  // This is the same up-front check as in locate: a bad LAT,LON stops the run before the file is
  // opened.
  for (const auto& a : args) ParsePositionFields(SplitFields(a));
  const OpenedMap map = OpenMap(file, id);
  const DEreVuv& c = *map.Control;
  return ConvertEach(
      args, "map pixel", ParsePositionFields,
      [&](const Pair& p) {
        int32_t x = 0, y = 0;
        double fx = 0, fy = 0;
        // CalcPixelCoords gives the whole pixel that is printed. CalcConsistentPixel only confirms
        // the round trip; its fx and fy are unused, and it is skipped when no pixel exists.
        if (!c.CalcPixelCoords(p.first, p.second, x, y) ||
            !c.Calibration().CalcConsistentPixel(p.first, p.second, fx, fy))
          throw PointError("position " + Fixed(p.first, 6) + "," + Fixed(p.second, 6) +
                           " has no pixel in this calibration that maps back to it");
        // Off-image is judged on the same whole pixel x, y that is printed.
        return ConvertedPoint{std::to_string(x) + " " + std::to_string(y), OffImage(map, x, y)};
      },
      format);
}

}  // namespace

const Subcommand kInfo{"info", "FILE.xml [--id ID]",
                       "show a map's caption, model, image size, corners, resolution and points",
                       "FILE.xml is a calibration file; its image is looked for beside it. Each\n"
                       "calibration point is listed with the fitted pixel minus its own pixel, and\n"
                       "quality is the root mean square of those differences in x and in y.\n"
                       "  --id ID   the calibration with this identifier (default: the first)\n"
                       "\n"
                       "example: zopgeo map info alps.xml\n",
                       Plain<RunInfo>};

const Subcommand kLocate{"locate", "FILE.xml [--id ID] [--format F] [X,Y ...]",
                         "convert map-image pixels to latitude and longitude",
                         "Prints \"LATITUDE LONGITUDE\" in degrees for each pixel X,Y (column, row\n"
                         "from the top-left corner), or for each line of standard input when no\n"
                         "pixel is given; \"(outside the image)\" follows a pixel beyond the image.\n"
                         "A pixel without a position, or whose position does not map back to it\n"
                         "within a pixel, prints ERROR; the exit status is then 1.\n"
                         "  --id ID      the calibration with this identifier (default: the first)\n"
                         "  --format F   plain (default), csv or tsv: LAT,LON, then \"outside\" or\n"
                         "               an empty field\n"
                         "\n"
                         "example: zopgeo map locate alps.xml 400,300\n",
                         Plain<RunLocate>};

const Subcommand kPixel{"pixel", "FILE.xml [--id ID] [--format F] [LAT,LON ...]",
                        "convert latitude and longitude to map-image pixels",
                        "Prints \"X Y\" for each position LAT,LON (degrees), or for each line of\n"
                        "standard input when no position is given; \"(outside the image)\" follows\n"
                        "a pixel beyond the image. A position without a pixel, or whose pixel does\n"
                        "not map back to it within a pixel (beyond the conic model's apex, say),\n"
                        "prints ERROR; the exit status is then 1.\n"
                        "  --id ID      the calibration with this identifier (default: the first)\n"
                        "  --format F   plain (default), csv or tsv: X,Y, then \"outside\" or an\n"
                        "               empty field\n"
                        "\n"
                        "example: zopgeo map pixel alps.xml 46.948,7.4474\n",
                        Plain<RunPixel>};

}  // namespace zopgeo_tool::map
