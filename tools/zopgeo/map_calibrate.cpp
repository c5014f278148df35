// zopgeo map calibrate: add and remove calibration points of a map, refit,
// report the fit and save the calibration.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "calib_report.h"
#include "map_common.h"
#include "text_losses.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;
namespace fs = std::filesystem;

namespace {

// The identifier of a calibration file started here.
constexpr const char* kNewDataID = "map";

// One --add or --add-utm edit; which option produced it decides whether A and B are degrees or
// metres.
struct PointEdit {
  Zop_platform::TPoint Pixel;
  double A = 0, B = 0;  // latitude and longitude, or northing and easting
};

// One --add-line or --remove-line edit: the pixel of a point on the parallel or meridian at Value.
struct LineEdit {
  TGratLineKind Kind = gtlMeridian;
  double Value = 0;
  Zop_platform::TPoint Pixel;
};

// "X,Y,A,B": a pixel and two numbers.
PointEdit ParsePointEdit(const std::string& text, const std::string& option, bool geographic) {
  // SplitFields decides the separators; exactly four fields are required.
  const std::vector<std::string> f = SplitFields(text);
  const char* form = geographic ? "X,Y,LAT,LON" : "X,Y,NORTHING,EASTING";
  if (f.size() != 4) throw UsageError("bad --" + option + " \"" + text + "\": expected " + form);
  PointEdit e;
  e.Pixel = {ParseInt(f[0], "pixel column"), ParseInt(f[1], "pixel row")};
  e.A = ParseDouble(f[2], geographic ? "latitude" : "northing");
  e.B = ParseDouble(f[3], geographic ? "longitude" : "easting");
  // Refuses infinite or NaN numbers. Only geographic points get a range check, so a northing or
  // easting may be any finite value.
  if (!std::isfinite(e.A) || !std::isfinite(e.B)) throw UsageError("bad --" + option + " \"" + text + "\"");
  if (geographic && std::fabs(e.A) > 90) throw UsageError("latitude " + f[2] + " is outside -90..90");
  return e;
}

// "lat|lon,VALUE,X,Y": a point on the parallel or meridian VALUE.
LineEdit ParseLineEdit(const std::string& text, const std::string& option) {
  const std::vector<std::string> f = SplitFields(text);
  if (f.size() != 4 || (f[0] != "lat" && f[0] != "lon"))
    throw UsageError("bad --" + option + " \"" + text + "\": expected lat,VALUE,X,Y or lon,VALUE,X,Y");
  LineEdit e;
  // "lat" selects the parallel at that latitude and "lon" the meridian; Value gets no range check
  // here.
  e.Kind = f[0] == "lat" ? gtlParallel : gtlMeridian;
  e.Value = ParseDouble(f[1], "line value");
  if (!std::isfinite(e.Value)) throw UsageError("bad line value \"" + f[1] + "\"");
  e.Pixel = {ParseInt(f[2], "pixel column"), ParseInt(f[3], "pixel row")};
  return e;
}

std::string PixelText(Zop_platform::TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

std::string LineText(const LineEdit& e) {
  return std::string(e.Kind == gtlParallel ? "parallel " : "meridian ") + Fixed(e.Value, 6);
}

// The calibration point that a removal took: the first of the old points
// that the new ones lack (a removal moves the last point into the gap).
TCalQuad RemovedPoint(const TCalibData& before, const TCalibData& after) {
  // Copies are counted rather than presence tested, so a removal is still found when quads repeat:
  // the first quad with fewer copies after than before is the one taken. Indices run
  // 1..NumCalQuads, and a default quad comes back when none differs.
  for (int32_t i = 1; i <= before.NumCalQuads; ++i) {
    int32_t same = 0, left = 0;
    for (int32_t j = 1; j <= before.NumCalQuads; ++j) same += before.CalQuads[j] == before.CalQuads[i];
    for (int32_t j = 1; j <= after.NumCalQuads; ++j) left += after.CalQuads[j] == before.CalQuads[i];
    if (left < same) return before.CalQuads[i];
  }
  return {};
}

// A calibration file for `image`, which does not exist yet.
OpenedMap NewCalibration(const std::string& calFile, const std::string& image, const std::string& dataID) {
  // An existing calibration file is never overwritten this way, and the image must be a regular
  // file before the control tries to load it.
  if (fs::exists(calFile)) throw std::runtime_error(calFile + " exists already (leave out --image to edit it)");
  if (!fs::is_regular_file(image)) throw std::runtime_error("cannot open " + image);
  OpenedMap map;
  map.Control = NewMapControl();
  map.Control->SetMapImgName(image);
  if (!map.ImageFound()) throw std::runtime_error("cannot read the image " + image + " (.jpg, .jpeg, .png or .bmp)");
  map.CalFile = calFile;
  // An empty --id gives kNewDataID.
  map.DataID = dataID.empty() ? kNewDataID : dataID;
  map.MapName = MapNameFor(image, calFile);
  map.Control->SetCaption(fs::path(image).stem().string());
  return map;
}

// Every option is taken out of args before RejectUnknownOptions, so anything left that looks like
// an option is unknown. The while loops drain repeated edit options, keeping their command-line
// order within each kind.
int RunCalibrate(Args& args) {
  const std::string id = TakeOption(args, "id").value_or("");
  const std::optional<std::string> image = TakeOption(args, "image");
  const std::optional<std::string> modelName = TakeOption(args, "model");
  const std::optional<std::string> zoneText = TakeOption(args, "zone");
  const bool south = TakeFlag(args, "south");
  const std::optional<std::string> caption = TakeOption(args, "caption");
  const std::optional<std::string> output = TakeOption(args, "output");
  const bool dryRun = TakeFlag(args, "dry-run");
  const bool force = TakeFlag(args, "force");
  std::vector<Zop_platform::TPoint> removals;
  std::vector<LineEdit> lineRemovals, lineAdds;
  std::vector<PointEdit> adds, utmAdds;
  while (const auto v = TakeOption(args, "remove")) removals.push_back(ParsePixel(*v, "pixel for --remove"));
  while (const auto v = TakeOption(args, "remove-line")) lineRemovals.push_back(ParseLineEdit(*v, "remove-line"));
  while (const auto v = TakeOption(args, "add")) adds.push_back(ParsePointEdit(*v, "add", true));
  while (const auto v = TakeOption(args, "add-utm")) utmAdds.push_back(ParsePointEdit(*v, "add-utm", false));
  while (const auto v = TakeOption(args, "add-line")) lineAdds.push_back(ParseLineEdit(*v, "add-line"));
  RejectUnknownOptions(args);
  if (args.empty()) throw UsageError("missing calibration file");
  if (args.size() > 1) throw UsageError("unexpected argument \"" + args[1] + "\"");
  // model stays null when --model was not given, and the model already in the file is kept.
  const TModelName* model = modelName ? &FindModel(*modelName) : nullptr;
  // -1 stands for no zone, the same value UTMZone() reports for a calibration without one.
  int32_t zone = -1;
  if (zoneText) {
    zone = ParseInt(*zoneText, "UTM zone");
    if (zone < 1 || zone > 60) throw UsageError("UTM zone " + *zoneText + " is not in 1..60");
  }
  if (south && !zoneText) throw UsageError("--south goes with --zone");
  const std::string file = args[0];
  std::vector<std::string> texts;
  if (caption) texts.push_back(*caption);
  if (image) texts.push_back(*image);
  // Caption and image name are checked against the code page before any file is opened or written.
  RefuseLostLetters(texts);

  OpenedMap map = image ? NewCalibration(file, *image, id) : OpenMap(file, id);
  DEreVuv& c = *map.Control;
  const TCalibModel oldModel = c.CalibModel();
  // A new calibration defaults to equirect. Once points exist, switching between utm and any other
  // model is refused, because utm points hold northings and eastings and the others hold degrees:
  // an equirect file with 4 points and --model utm fails, the same file with 0 points is accepted.
  if (model || image) {
    const TCalibModel m = model ? model->Model : cmEquiRect;
    if (c.CalibData().NumCalQuads > 0 && (m == cmUTM) != (oldModel == cmUTM))
      throw UsageError(oldModel == cmUTM ? "the points are northings and eastings; the utm model keeps them"
                                         : "the points are latitudes and longitudes; the utm model takes northings "
                                           "and eastings");
    c.SetCalibModel(m);
  }
  if (caption) c.SetCaption(*caption);
  const TCalibModel m = c.CalibModel();
  if (m == cmUndefined) throw UsageError(file + " names no calibration model: choose one with --model");
  if (!adds.empty() && (m == cmUTM || m == cmParabolicIp || m == cmUndefined))
    throw UsageError("--add takes latitudes and longitudes, which the " + ModelName(m) + " model does not use");
  if (!utmAdds.empty() && m != cmUTM) throw UsageError("--add-utm needs the utm model (--model utm)");
  if (!(lineAdds.empty() && lineRemovals.empty()) && m != cmParabolicIp)
    throw UsageError("graticule lines need the parabolic model (--model parabolic)");
  // The zone is set only on a utm calibration that has neither a zone nor points. Otherwise --zone
  // must match the stored zone and hemisphere: a file in zone 32 north given --zone 33 fails.
  // Without --zone, a calibration lacking a zone is allowed until --add-utm needs one.
  if (m == cmUTM) {
    if (zoneText && c.UTMZone() == -1 && c.CalibData().NumCalQuads == 0) {
      c.SetUTMZone(zone);
      c.SetUTMHemisphere(south ? Zop_geobasics::hemiSouth : Zop_geobasics::hemiNorth);
    } else if (zoneText && (zone != c.UTMZone() || south != (c.UTMHemisphere() == Zop_geobasics::hemiSouth))) {
      throw UsageError("the calibration is in UTM zone " + std::to_string(c.UTMZone()) +
                       (c.UTMHemisphere() == Zop_geobasics::hemiSouth ? " south" : " north"));
    }
    if (!utmAdds.empty() && c.UTMZone() == -1) throw UsageError("--add-utm needs --zone: the calibration has no zone");
  }

  // Removals first, then additions; each edit refits. What they did is
  // printed only when all of them succeeded.
  std::ostringstream log;
  // Each removal copies the data first so that RemovedPoint can name the quad that went. A failed
  // removal throws before anything is saved, and the log is discarded.
  for (const auto p : removals) {
    const TCalibData before = c.CalibData();
    if (!c.RemoveCalibPoint(p.X, p.Y)) throw std::runtime_error("there is no calibration point to remove");
    // A parabolic removal takes the nearest graticule point, which is logged only by the pixel
    // given.
    if (m == cmParabolicIp) {
      log << "removed the graticule point nearest to " << PixelText(p) << "\n";
      continue;
    }
    const TCalQuad q = RemovedPoint(before, c.CalibData());
    // Utm coordinates are metres and print with 2 decimals; degrees print with 6.
    log << "removed point " << q.MapX << "," << q.MapY << "  " << Fixed(q.Latitude, m == cmUTM ? 2 : 6) << " "
              << Fixed(q.Longitude, m == cmUTM ? 2 : 6) << "\n";
  }
  for (const LineEdit& e : lineRemovals) {
    if (!c.RemoveCalibPoint(e.Kind, e.Value, e.Pixel.X, e.Pixel.Y))
      throw std::runtime_error("no point " + PixelText(e.Pixel) + " on the " + LineText(e));
    log << "removed " << PixelText(e.Pixel) << " from the " << LineText(e) << "\n";
  }
  // Builds the error without throwing it. Any refusal by AddCalibPoint is reported as the
  // 200-point limit, with the count at the time of failure.
  const auto full = [&](const std::string& what) {
    return std::runtime_error("cannot add " + what + ": the calibration holds " +
                              std::to_string(c.CalibData().NumCalQuads) + " points, at most 200");
  };
  for (const PointEdit& e : adds) {
    if (!c.AddCalibPoint(e.A, e.B, e.Pixel.X, e.Pixel.Y)) throw full("point " + PixelText(e.Pixel));
    log << "added point " << PixelText(e.Pixel) << "  " << Fixed(e.A, 6) << " " << Fixed(e.B, 6) << "\n";
  }
  for (const PointEdit& e : utmAdds) {
    if (!c.AddCalibPoint(e.A, e.B, c.UTMZone(), c.UTMHemisphere(), e.Pixel.X, e.Pixel.Y))
      throw full("point " + PixelText(e.Pixel));
    log << "added point " << PixelText(e.Pixel) << "  " << Fixed(e.A, 2) << " " << Fixed(e.B, 2) << "\n";
  }
  for (const LineEdit& e : lineAdds) {
    if (!c.AddCalibPoint(e.Kind, e.Value, e.Pixel.X, e.Pixel.Y))
      throw std::runtime_error("cannot add " + PixelText(e.Pixel) + " to the " + LineText(e) +
                               ": at most 25 lines of 10 points each");
    log << "added " << PixelText(e.Pixel) << " to the " << LineText(e) << "\n";
  }
  // The minimum comes from --model when given, otherwise from the current model looked up by name;
  // parabolic calibrations skip this count.
  const int32_t minPoints = model ? model->MinPoints : FindModel(ModelName(m)).MinPoints;
  if (m != cmParabolicIp && c.CalibData().NumCalQuads < minPoints)
    throw std::runtime_error("the " + ModelName(m) + " model needs at least " + std::to_string(minPoints) +
                             " calibration points");

  // One explicit refit once all edits are in, before the fit is checked and reported.
  c.RecalcCalibration();
  const std::string target = output.value_or(file);
  // CheckOnlyCalibration runs against the target only when saving; a dry run skips it.
  if (!dryRun) CheckOnlyCalibration(map, target);
  // The fit check comes before the dry-run branch, so an undetermined fit also ends a dry run with
  // an error unless --force is given.
  if (const std::string problem = FitProblem(c.Calibration()); !problem.empty() && !force)
    throw std::runtime_error(problem + " (not saved; --force keeps the fit)");
  PrintFit(c.Calibration(), log);
  double qx = 0, qy = 0;
  c.CalibQuality(qx, qy);
  log << "quality      " << Fixed(qx, 2) << " pixels in x, " << Fixed(qy, 2) << " pixels in y\n";
  if (dryRun) {
    std::cout << log.str() << "not saved (--dry-run)\n";
    return 0;
  }
  // The image keeps its name; a calibration written elsewhere names it
  // from there.
  const std::string mapName =
      output && map.ImageFound() ? MapNameFor(c.MapImgFile(), target) : map.MapName;
  // Reached only after every edit, the point count and the fit check have passed, so a failed run
  // never writes the file.
  SaveCalibration(map, target, mapName);
  std::cout << log.str() << "saved " << target << " (id \"" << map.DataID << "\", image " << mapName << ")\n";
  return 0;
}

}  // namespace

// The help text's order, removals before additions, matches the order in which RunCalibrate
// applies the edits.
const Subcommand kCalibrate{
    "calibrate", "FILE.xml [--image IMAGE] [--model M] [edits] [--output OUT.xml] [--dry-run] [--force]",
    "add or remove calibration points of a map, refit, report the fit and save it",
    "Removals run first, then additions; every option may be given several times.\n"
    "The fit is reported as zopgeo map info reports it, then the calibration is\n"
    "saved (the old file is replaced only after a complete write).\n"
    "  --add X,Y,LAT,LON     a point: pixel column and row, latitude, longitude\n"
    "  --add-utm X,Y,N,E     a point of the utm model: northing and easting in\n"
    "                        metres of the calibration's zone\n"
    "  --add-line K,V,X,Y    a point on a graticule line (parabolic model): K is\n"
    "                        lat (the parallel V) or lon (the meridian V)\n"
    "  --remove X,Y          removes the calibration point nearest to X,Y\n"
    "  --remove-line K,V,X,Y removes the point X,Y of a graticule line\n"
    "  --model M             refits with another model: equirect, biquadratic,\n"
    "                        conic, miller, utm or parabolic\n"
    "  --zone Z [--south]    the UTM zone of a utm calibration without one\n"
    "  --image IMAGE         starts FILE.xml (which must not exist) for the image\n"
    "                        IMAGE (.jpg, .png or .bmp); the model is equirect\n"
    "                        unless --model says otherwise\n"
    "  --caption TEXT        sets the caption\n"
    "  --id ID               the calibration with this identifier (default: the\n"
    "                        first; \"map\" for a new file)\n"
    "  --output OUT.xml      saves to OUT.xml instead of FILE.xml\n"
    "  --dry-run             reports the fit without saving\n"
    "  --force               keeps a fit that the points do not determine\n"
    "\n"
    "A fit is refused (exit status 1, nothing saved) when the points do not\n"
    "determine the model: too few, or all on one row or line (the report's fit\n"
    "line gives the rank of the design and its condition); when a point has no\n"
    "pixel that maps back to it; or when a residual exceeds the image.\n"
    "example: zopgeo map calibrate scan.xml --image scan.png --add 40,30,47.5,6 \\\n"
    "           --add 760,30,47.5,10 --add 40,570,45.5,6 --add 760,570,45.5,10\n",
    Plain<RunCalibrate>};

}  // namespace zopgeo_tool::map
