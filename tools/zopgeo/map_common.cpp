/*
 * Opens a map for the `zopgeo map` subcommands. The calibration file is first scanned line by line
 * for the identifiers of its root elements, and one of them is chosen. That calibration is then
 * loaded into a control that does not paint, and the returned OpenedMap owns the control.
 * SaveCalibration refits the control's extents before it writes the calibration back under the
 * same identifier, and CheckOnlyCalibration belongs before any write over the source file, because
 * a write keeps only one calibration. Errors from the map library become std::runtime_error
 * without the control's or parser's prefix, and ConvertEach prints one record or ERROR per point.
 */
#include "map_common.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "geo_cli.h"
#include "pixel_limit.h"
#include "geomap/calibration/tagscan.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;
namespace fs = std::filesystem;

namespace {
// The control's name, which is also the component named in the library's message prefix that
// WithoutPrefix strips.
constexpr const char* kControlName = "zopgeo";
}  // namespace

// The control has no owner window; its pixel cap comes from MapPixelLimit, so every subcommand
// applies the same limit to map images.
std::unique_ptr<DEreVuv> NewMapControl() {
  auto control = std::make_unique<DEreVuv>(nullptr);
  control->SetName(kControlName);
  control->SetMaxMapPixels(MapPixelLimit());
  control->SetSuppressPaint(true);  // no window: nothing to paint
  return control;
}

namespace {

// Each prefix is removed at most once and only at the start (rfind at 0 is a starts-with test),
// the component prefix first; e.g. "ParseCalibData: bad corner" becomes "bad corner".
std::string WithoutPrefix(std::string message) {
  for (const std::string& prefix : {EZOPGeoMapError::ComponentMessage(kControlName, ""), std::string("ParseCalibData: ")})
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
  return message;
}

}  // namespace

// Only EZOPGeoMapError is rethrown, as std::runtime_error with its text unprefixed; the result and
// any other exception pass through unchanged.
int WithoutLibraryPrefix(int (*run)(Args&), Args& args) {
  try {
    return run(args);
  } catch (const EZOPGeoMapError& e) {
    throw std::runtime_error(WithoutPrefix(e.what()));
  }
}

std::vector<std::string> CalibrationIDs(const std::string& calFile) {
  std::ifstream in(calFile, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + calFile);
  std::vector<std::string> ids;
  std::string line;
  while (std::getline(in, line)) {
    // A root element is a line with "<geomap" and the signature, as the
    // readers find it.
    const std::string lower = LowerCase(line);
    // The offset found in the lowercased copy is used on the original line, so the identifier
    // keeps its case; a line lacking either marker is skipped.
    const auto at = lower.find("<geomap");
    if (at == std::string::npos || lower.find("zuridudid") == std::string::npos) continue;
    // Skipping the seven characters of "<geomap" and cutting at the first '>' leaves only this
    // element's attributes.
    std::string attributes = line.substr(at + 7);
    if (const auto end = attributes.find('>'); end != std::string::npos) attributes.resize(end);
    // Every matching line adds one entry, so Calibrations in OpenMap counts root elements,
    // duplicate identifiers included.
    ids.push_back(DecodeAttributeText(AttributeValue(attributes, "id")));
  }
  return ids;
}

OpenedMap OpenMap(const std::string& calFile, const std::string& dataID) {
  if (!fs::is_regular_file(calFile)) throw std::runtime_error("cannot open " + calFile);
  OpenedMap map;
  map.CalFile = calFile;
  const std::vector<std::string> ids = CalibrationIDs(calFile);
  map.Calibrations = static_cast<int32_t>(ids.size());
  // An empty dataID takes the first identifier; otherwise the match ignores case and the first
  // equal one wins, e.g. ids {"alps", "Bern"} with dataID "BERN" selects "Bern".
  const auto wanted = std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
    return dataID.empty() || LowerCase(id) == LowerCase(dataID);
  });
  if (wanted == ids.end())
    throw std::runtime_error(dataID.empty() ? "no calibration in " + calFile
                                            : "no calibration with id \"" + dataID + "\" in " + calFile);
  // The identifier as the file spells it, not as typed, is kept for loading and for
  // SaveCalibration.
  map.DataID = *wanted;
  // The image name as written; the control keeps the name it resolved.
  map.Control = NewMapControl();
  try {
    TCalibData data;
    TCalibModel model = cmUndefined;
    // Only MapFName is kept from this parse; errors from it or from the control's load are
    // reported with the file name in front and the library prefix removed.
    ParseCalibData(calFile, map.DataID, data, model);
    map.MapName = data.MapFName;
    if (!map.Control->LoadCalDataFromXML(calFile, map.DataID))
      throw std::runtime_error("cannot read the calibration of " + calFile);
  } catch (const EZOPGeoMapError& e) {
    throw std::runtime_error(calFile + ": " + WithoutPrefix(e.what()));
  }
  return map;
}

void CheckOnlyCalibration(const OpenedMap& map, const std::string& target) {
  std::error_code ec;
  // The error_code overload of equivalent returns false instead of throwing when a path does not
  // exist, so writing a new file, or over a file with one calibration, passes.
  if (map.Calibrations > 1 && fs::equivalent(map.CalFile, target, ec))
    throw std::runtime_error(map.CalFile + " holds " + std::to_string(map.Calibrations) +
                             " calibrations and writing it keeps only one: write to another file with --output");
}

std::string MapNameFor(const std::string& imageFile, const std::string& calFile) {
  // Both paths are made absolute first, so calFile maps/alps.xml and image maps/img/alps.jpg give
  // "img/alps.jpg", with forward slashes from generic_string.
  const fs::path dir = fs::absolute(calFile).parent_path();
  return fs::absolute(imageFile).lexically_proximate(dir).generic_string();
}

void SaveCalibration(const OpenedMap& map, const std::string& target, const std::string& mapName) {
  // The refit has to come first: CalibData is copied afterwards, so the saved corners and
  // resolution match the image the control now holds.
  map.Control->CalcExtentsAndResolution();
  TCalibData data = map.Control->CalibData();
  // Only the image name is replaced; the rest of the data and the model come from the control.
  data.MapFName = mapName;
  SaveCalDataToXMLFile(target, map.DataID, data, map.Control->CalibModel());
}

Zop_platform::TPoint ParsePixel(const std::string& text, const std::string& what) {
  const std::vector<std::string> f = SplitFields(text);
  // Exactly two fields are accepted; ParseInt then reports a bad number under the same `what`.
  if (f.size() != 2) throw UsageError("bad " + what + " \"" + text + "\": expected X,Y");
  return {ParseInt(f[0], what), ParseInt(f[1], what)};
}

int ConvertEach(const Args& points, const std::string& who, const std::function<Pair(const PointFields&)>& parse,
                const std::function<ConvertedPoint(const Pair&)>& convert, RecordFormat format) {
  int failed = 0;
  // Converts and prints one point; only PointError is caught here, printing ERROR in its place and
  // counting the failure, so later points still run.
  const auto one = [&](const Pair& p, const std::string& where) {
    try {
      ConvertedPoint result = convert(p);
      if (format == RecordFormat::plain) {
        std::cout << result.Fields << (result.OffImage ? " (outside the image)" : "") << "\n";
        return;
      }
      // csv and tsv records always get a last field, "outside" or empty, appended after a blank
      // before SeparateFields applies the format.
      result.Fields += result.OffImage ? " outside" : " ";
      SeparateFields(result.Fields, 0, format);
      std::cout << result.Fields << "\n";
    } catch (const PointError& e) {
      std::cout << "ERROR\n";
      std::cerr << "zopgeo " << who << ": " << where << e.what() << "\n";
      ++failed;
    }
  };
  // All arguments are parsed before any conversion, and a UsageError from parse is not caught
  // here, so one bad argument ends the run with nothing printed.
  if (!points.empty()) {
    std::vector<Pair> parsed;
    for (const auto& a : points) parsed.push_back(parse(SplitFields(a)));
    for (const Pair& p : parsed) one(p, "");
    return failed ? 1 : 0;
  }
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    const PointFields fields = SplitFields(line);
    // Blank lines and lines whose first field starts with # give no record, but they are still
    // counted, so messages name the real input line.
    if (fields.empty() || fields[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    try {
      // On standard input a UsageError from parse is caught per line, like a PointError, so
      // reading continues.
      one(parse(fields), where);
    } catch (const UsageError& e) {
      std::cout << "ERROR\n";
      std::cerr << "zopgeo " << who << ": " << where << e.what() << "\n";
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

OpenedMap OpenMapWithImage(const std::string& file, const std::string& id) {
  OpenedMap map = OpenMap(file, id);
  if (!map.ImageFound())
    throw std::runtime_error(map.MapName.empty() ? file + " names no map image"
                                                 : "the map image " + map.MapName + " of " + file + " was not found");
  return map;
}

std::pair<int32_t, int32_t> ParseImageSize(const std::string& text, const std::string& what) {
  // The first 'x' splits the text, e.g. "800x600" gives 800 and 600.
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("bad " + what + " \"" + text + "\": expected WxH");
  const int32_t width = ParseInt(text.substr(0, x), "image width");
  const int32_t height = ParseInt(text.substr(x + 1), "image height");
  if (width < 1 || height < 1) throw UsageError("bad " + what + " \"" + text + "\": the sizes must be positive");
  return {width, height};
}

}  // namespace zopgeo_tool::map
