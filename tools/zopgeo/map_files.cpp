// zopgeo map generate, resize, rename: map image files and their
// calibration files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "calib_report.h"
#include "geo_cli.h"
#include "map_common.h"
#include "pixel_limit.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;
namespace fs = std::filesystem;

namespace {

// A graticule spacing that gives between about 3 and 10 lines over
// `extent` degrees: 1, 2 or 5 times a power of ten.
double NiceSpacing(double extent) {
  // The step starts at the power of ten at or below a third of the extent; then 5 or 2 times it is
  // taken if it still gives at least 3 intervals: extent 25 gives 1, and 25/5 = 5 ≥ 3, so 5;
  // extent 7 gives 7/5 = 1.4 < 3 but 7/2 = 3.5, so 2.
  double step = std::pow(10.0, std::floor(std::log10(extent / 3)));
  for (const double f : {5.0, 2.0}) {
    if (extent / (step * f) >= 3) return step * f;
  }
  // When neither multiple fits, e.g. extent 3, the power of ten itself is used, here 1.
  return step;
}

// "0.5 degrees", "1 degree".
std::string Degrees(double v) {
  char buf[40];
  // %.10g drops trailing zeros; only exactly 1 takes the singular.
  std::snprintf(buf, sizeof buf, "%.10g degree%s", v, v == 1 ? "" : "s");
  return buf;
}

// Options are taken from args before RejectUnknownOptions, leaving exactly the output name and the
// rectangle as positional arguments.
int RunGenerate(Args& args) {
  const std::optional<std::string> stepText = TakeOption(args, "step");
  const std::optional<std::string> sizeText = TakeOption(args, "size");
  RejectUnknownOptions(args);
  if (args.size() < 2) throw UsageError(args.empty() ? "missing output name" : "missing rectangle LATLOW,LONLOW,LATHIGH,LONHIGH");
  if (args.size() > 2) throw UsageError("unexpected argument \"" + args[2] + "\"");
  const std::vector<std::string> f = SplitFields(args[1]);
  if (f.size() != 4)
    throw UsageError("bad rectangle \"" + args[1] + "\": expected LATLOW,LONLOW,LATHIGH,LONHIGH");
  const double latLow = ParseDouble(f[0], "latitude"), lonLow = ParseDouble(f[1], "longitude");
  const double latHigh = ParseDouble(f[2], "latitude"), lonHigh = ParseDouble(f[3], "longitude");
  // The negated test also rejects NaN, which fails fabs(lat) <= 90.
  for (const double lat : {latLow, latHigh})
    if (!(std::fabs(lat) <= 90)) throw UsageError("latitudes must lie in -90..90");
  for (const double lon : {lonLow, lonHigh})
    if (!std::isfinite(lon)) throw UsageError("longitudes must be finite");
  // The comparison fails for equal bounds and for NaN longitudes too, so NiceSpacing never gets a
  // zero or non-positive extent.
  if (!(latLow < latHigh && lonLow < lonHigh))
    throw UsageError("the rectangle needs LATLOW < LATHIGH and LONLOW < LONHIGH");
  double dLat = NiceSpacing(latHigh - latLow), dLon = NiceSpacing(lonHigh - lonLow);
  // An explicit --step replaces both automatic spacings; NaN and non-positive values are refused.
  if (stepText) {
    std::tie(dLat, dLon) = ParsePair(*stepText, "--step");
    if (!(dLat > 0 && dLon > 0)) throw UsageError("the graticule spacings of --step must be positive");
  }
  // The default 800x600 is not checked; a --size must be at least 100 on each edge, and its pixel
  // count, multiplied in 64 bits so it cannot overflow, must stay within MapPixelLimit.
  int32_t width = 800, height = 600;
  if (sizeText) {
    std::tie(width, height) = ParseImageSize(*sizeText, "--size");
    if (width < 100 || height < 100) throw UsageError("the image must be at least 100 x 100 pixels");
    if (int64_t{width} * height > MapPixelLimit())
      throw UsageError("a map image holds at most " + std::to_string(MapPixelLimit()) + " pixels, " + *sizeText +
                       " has " + std::to_string(int64_t{width} * height));
  }
  const std::string name = args[0];
  auto control = NewMapControl();
  // The control makes the map from these values; the sizes and calibration reported below are read
  // back from the control, not from the requested values.
  control->CreateAndLoadEmptyMap(name, latLow, lonLow, latHigh, lonHigh, dLat, dLon, width, height, nullptr);
  const std::string calFile = GeneratedMapCalFileName(name), imageFile = GeneratedMapImageFileName(name);
  const TCalibData& d = control->CalibData();
  std::cout << "wrote " << imageFile << " (" << control->MapImgWidth() << " x " << control->MapImgHeight()
            << " pixels, graticule every " << Degrees(dLat) << " of latitude and " << Degrees(dLon)
            << " of longitude)\n";
  std::cout << "wrote " << calFile << " (" << d.NumCalQuads << " calibration points, model "
            << ModelName(control->CalibModel()) << ", " << Fixed(d.Resolution, 2) << " m/pixel)\n";
  return 0;
}

int RunResize(Args& args) {
  // An empty id selects the first calibration.
  const std::string id = TakeOption(args, "id").value_or("");
  const std::optional<std::string> longerEdge = TakeOption(args, "longer-edge");
  const std::optional<std::string> output = TakeOption(args, "output");
  RejectUnknownOptions(args);
  if (args.empty()) throw UsageError("missing calibration file");
  // With --longer-edge only the file is positional; otherwise the scale factor follows it.
  const size_t wanted = longerEdge ? 1 : 2;
  if (args.size() < wanted) throw UsageError("missing scale factor (or --longer-edge N)");
  if (args.size() > wanted) throw UsageError("unexpected argument \"" + args[wanted] + "\"");
  double factor = 0;
  int32_t edge = 0;
  if (longerEdge) {
    edge = ParseInt(*longerEdge, "--longer-edge");
    if (edge < 1) throw UsageError("--longer-edge must be at least 1");
  } else {
    factor = ParseDouble(args[1], "scale factor");
    // The negated comparison rejects NaN and non-positive factors; infinity is rejected
    // separately.
    if (!(factor > 0) || !std::isfinite(factor)) throw UsageError("the scale factor must be positive");
  }
  const std::string file = args[0], target = output.value_or(file);
  OpenedMap map = OpenMapWithImage(file, id);
  // Checked before anything is resized or written, since saving over a file with several
  // calibrations would drop the others.
  CheckOnlyCalibration(map, target);
  DEreVuv& c = *map.Control;
  // The old size is captured for the report before ResizeMap changes it.
  const int32_t oldWidth = c.MapImgWidth(), oldHeight = c.MapImgHeight();
  if (longerEdge)
    c.ResizeMap(edge);
  else
    c.ResizeMap(factor);
  // A PNG map stays PNG; other images are saved as JPEG.
  const bool png = LowerCase(fs::path(c.MapImgFile()).extension().string()) == ".png";
  // For a PNG image, SaveMap gets the target path with its extension replaced by .png; otherwise
  // it gets the target path as given.
  c.SaveMap(png ? fs::path(target).replace_extension(".png").string() : target, map.DataID);
  std::cout << "resized " << map.MapName << " from " << oldWidth << " x " << oldHeight << " to " << c.MapImgWidth()
            << " x " << c.MapImgHeight() << " pixels\n";
  // The image path shown joins the target's directory with the control's image file name after
  // saving.
  std::cout << "wrote " << (fs::path(target).parent_path() / c.MapImgFile()).string() << " and " << target << "\n";
  return 0;
}

int RunRename(Args& args) {
  const std::string id = TakeOption(args, "id").value_or("");
  RejectUnknownOptions(args);
  if (args.size() < 2) throw UsageError(args.empty() ? "missing calibration file" : "missing new name");
  if (args.size() > 2) throw UsageError("unexpected argument \"" + args[2] + "\"");
  const std::string file = args[0], newName = args[1];
  OpenedMap map = OpenMapWithImage(file, id);
  // The calibration is written back to the source file itself, so that file is the one checked.
  CheckOnlyCalibration(map, file);
  DEreVuv& c = *map.Control;
  // The image path before renaming, needed to undo the rename if saving fails.
  const std::string oldFile = c.MapImgFile();
  // A false result is an error raised before anything is written.
  if (!c.RenameMapImg(newName))
    throw std::runtime_error("cannot rename " + map.MapName + " to \"" + newName +
                             "\": the name is empty or not usable, or the file exists already");
  // The directory part of the name as written is kept and only the file name changes:
  // "img/Alps.jpg" with the control's new file westalps.jpg becomes "img/westalps.jpg".
  const std::string mapName =
      (fs::path(map.MapName).parent_path() / fs::path(c.MapImgFile()).filename()).generic_string();
  try {
    SaveCalibration(map, file, mapName);
  } catch (...) {
    // Any failure to save renames the image back, so the image and its calibration keep matching,
    // and the original exception is then rethrown.
    fs::rename(c.MapImgFile(), oldFile);  // the calibration still names the old file
    throw;
  }
  std::cout << "renamed " << oldFile << " to " << c.MapImgFile() << "; " << file << " names " << mapName << "\n";
  return 0;
}

}  // namespace

// Wrapped in Plain, so errors from the map library reach the user without the control's prefix.
const Subcommand kGenerate{
    "generate", "OUT LATLOW,LONLOW,LATHIGH,LONHIGH [--step DLAT,DLON] [--size WxH]",
    "make an empty calibrated map with a labelled graticule",
    "Writes OUT.bmp (a 4-bit bitmap with the graticule) and OUT.xml (its\n"
    "calibration: nine points, model biquadratic) for the rectangle of\n"
    "latitudes LATLOW..LATHIGH and longitudes LONLOW..LONHIGH (degrees).\n"
    "  --step DLAT,DLON   graticule spacings in degrees (default: 1, 2 or 5 times a\n"
    "                     power of ten, giving 3 to 10 lines)\n"
    "  --size WxH         image size in pixels, at least 100 x 100 and at most\n"
    "                     3000000 pixels (default 800x600)\n"
    "\n"
    "example: zopgeo map generate alps 45.5,5.5,48,11 --step 0.5,1\n",
    Plain<RunGenerate>};

// Also wrapped in Plain to strip library prefixes from errors.
const Subcommand kResize{
    "resize", "FILE.xml FACTOR|--longer-edge N [--id ID] [--output OUT.xml]",
    "resample a map image; its calibration points follow",
    "Scales the map image by FACTOR (0.5 halves it), or so that its longer edge\n"
    "has N pixels, and every calibration pixel with it. The image is saved\n"
    "beside the calibration with the calibration's base name, as PNG when it\n"
    "was a PNG and as JPEG otherwise (OUT.png or OUT.jpg, and OUT.xml); an\n"
    "image of another name or type is left in place.\n"
    "  --longer-edge N   the longer edge of the result, in pixels\n"
    "  --output OUT.xml  writes OUT.xml and its image instead of FILE.xml\n"
    "  --id ID           the calibration with this identifier (default: the first)\n"
    "\n"
    "example: zopgeo map resize alps.xml 0.5 --output alps-half.xml\n",
    Plain<RunResize>};

// Also wrapped in Plain to strip library prefixes from errors.
const Subcommand kRename{
    "rename", "FILE.xml NEWNAME [--id ID]",
    "rename the image file of a map and update its calibration file",
    "Renames the map image within its directory, keeping its extension, and\n"
    "writes the new name into FILE.xml. An existing file of the new name is\n"
    "never replaced. NEWNAME is reduced to the characters of short file names.\n"
    "  --id ID   the calibration with this identifier (default: the first)\n"
    "\n"
    "example: zopgeo map rename alps.xml westalps\n",
    Plain<RunRename>};

}  // namespace zopgeo_tool::map
