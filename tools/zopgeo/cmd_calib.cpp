// zopgeo calib: fit a map calibration to calibration points, report the fit
// and convert between map-image pixels and geographic positions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "calib_exports.h"
#include "calib_report.h"
#include "cli.h"
#include "command.h"
#include "geobasics/geobasics.h"
#include "interop/interop.h"
#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/ascii.h"
#include "pixel_limit.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_geomap;

// The text of --help. RunCalib prints it followed by kMaxPixelsHelp. The point limit it states is
// enforced in ReadPoints against MaxCalQuads.
constexpr const char* kHelp =
    "usage: zopgeo calib [options] [FILE]\n"
    "\n"
    "Fits a calibration model to calibration points of a map image, prints the\n"
    "fitted corners, the resolution and the residual of every point in pixels,\n"
    "converts pixels to positions and back, and writes the calibration for\n"
    "other GIS programs (world file, GDAL VRT, QGIS .points).\n"
    "\n"
    "FILE (or standard input when FILE is absent or -) holds one point a line:\n"
    "  X Y LAT LON            pixel column and row, latitude and longitude (degrees)\n"
    "  X Y NORTHING EASTING   with --model utm (metres)\n"
    "Fields are separated by blanks, tabs or commas; blank lines and lines\n"
    "starting with # are skipped. At most 200 points. Pixels may have fractions\n"
    "(1349.06): a calibration holds whole pixels, so they are rounded to the\n"
    "nearest (the report says so), and the residuals are from the pixels as given.\n"
    "FILE.points is a QGIS georeferencer file (mapX,mapY,pixelX,pixelY,enable,...):\n"
    "its enabled points, in the reference of its #CRS line (WGS 84 degrees when\n"
    "absent; a UTM zone selects the utm model). FILE.xml is a calibration file\n"
    "(its first calibration, its model and its map image).\n"
    "Pixel positions count from the top-left corner of the image, as GDAL's do:\n"
    "the image spans 0..W x 0..H.\n"
    "\n"
    "options:\n"
    "  --model M           equirect (default), biquadratic, conic, miller or utm\n"
    "  --size WxH          size of the map image in pixels (default: the size of\n"
    "                      --image, else just large enough for the points)\n"
    "  --image IMAGE       the map image (.bmp, .jpg or .png)\n"
    "  --zone Z            UTM zone 1..60 of the points (required with utm)\n"
    "  --south             the UTM points are of the southern hemisphere\n"
    "  --ellipsoid E       ellipsoid of the UTM points, e.g. gelWGS84 (default) or\n"
    "                      its number\n"
    "  --to-geo X,Y        converts a pixel to latitude and longitude\n"
    "  --to-pixel LAT,LON  converts a position to a pixel\n"
    "  --world-file OUT    writes a world file (.jgw, .bpw, .pgw, .wld): exact for\n"
    "                      the equirect and utm models, else the least-squares\n"
    "                      affine approximation, with its largest residual;\n"
    "                      its coordinate system goes beside it as OUT.prj (WKT)\n"
    "                      and, for GDAL, as IMAGE.aux.xml beside the map image\n"
    "  --vrt OUT.vrt       writes a GDAL virtual raster over the map image with\n"
    "                      every calibration point as a ground control point,\n"
    "                      and the exact geotransform of the equirect and utm\n"
    "                      models\n"
    "  --qgis-points OUT.points  writes the points for the QGIS georeferencer\n"
    "  --save OUT.xml      writes a calibration file for the map image\n"
    "  --quiet             prints only the conversions\n"
    "  --format F          the conversions alone, one record a line, fields\n"
    "                      separated by commas (csv) or tabs (tsv): X,Y,LAT,LON\n"
    "                      (and NORTHING,EASTING with utm) for --to-geo,\n"
    "                      LAT,LON,X,Y for --to-pixel, then \"outside\" or nothing\n"
    "  --force             keeps a fit that the points do not determine\n"
    "\n"
    "The fit is refused (exit status 1, nothing written) when the points do not\n"
    "determine the model (too few, or all on one row or line: the report's fit\n"
    "line gives the rank of the design and its condition), when a point has no\n"
    "pixel that maps back to it, or when a residual exceeds the image.\n"
    "--to-geo and --to-pixel may be given several times; --to-pixel gives the\n"
    "pixel to 0.01. A conversion answers only where the model maps consistently\n"
    "(converted back it lands within a pixel, and on the conic model's side of\n"
    "its apex); elsewhere it prints ERROR, and the exit status is 1. A pixel off\n"
    "the image, or a position outside the map, is marked.\n"
    "\n"
    "examples:\n"
    "  printf '0 0 52 8\\n1000 0 52 14\\n0 800 48 8\\n' | zopgeo calib --to-geo 500,400\n"
    "  zopgeo calib --format csv --to-pixel 50,11 points.txt\n"
    "  zopgeo calib alps.xml --world-file alps.bpw --vrt alps.vrt\n"
    "  zopgeo calib --image alps.bmp --save alps2.xml gcps.points\n";

// A pixel coordinate rounded to the nearest whole pixel, halves to even.
int32_t WholePixel(double v, const std::string& what) {
  // The negated test also refuses NaN. The bounds lie half a pixel beyond the int32 range, so
  // 2147483647.4 passes as 2147483647, while 2147483647.5, which rounds to an even 2147483648, is
  // refused. In the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
  if (!(v >= -2147483648.5 && v < 2147483647.5)) throw UsageError(what + " lies outside the 32-bit range");
  return static_cast<int32_t>(std::nearbyint(v));
}

// The points of the input, their pixels rounded into `data` and kept as
// given in `given`; every failure names the line.
TCalibData ReadPoints(std::istream& in, const std::string& source, bool utm, GivenPixels& given) {
  // CalQuads is filled from index 1, and NumCalQuads is incremented before each store.
  TCalibData data;
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    const std::vector<std::string> f = SplitFields(line);
    // f[0] is never empty because SplitFields drops empty fields. A '#' must open the first field,
    // and a trailing "# note" after the numbers makes a line of more than four fields.
    if (f.empty() || f[0][0] == '#') continue;
    const std::string where = source + ":" + std::to_string(lineNo);
    if (f.size() != 4)
      throw UsageError(where + ": expected four fields " + (utm ? "X Y NORTHING EASTING" : "X Y LAT LON") +
                       ", found " + std::to_string(f.size()));
    // Checked before the store, so the index never passes MaxCalQuads.
    if (data.NumCalQuads == MaxCalQuads) throw UsageError(where + ": more than 200 calibration points");
    TCalQuad q;
    const double x = ParseDouble(f[0], "pixel column at " + where), y = ParseDouble(f[1], "pixel row at " + where);
    q.MapX = WholePixel(x, "the pixel column at " + where);
    q.MapY = WholePixel(y, "the pixel row at " + where);
    // The unrounded pixel goes to `given` in the same order as the quads, so residuals can be
    // measured from the pixels as typed.
    given.emplace_back(x, y);
    q.Latitude = ParseDouble(f[2], (utm ? "northing at " : "latitude at ") + where);
    q.Longitude = ParseDouble(f[3], (utm ? "easting at " : "longitude at ") + where);
    // Only latitudes are range-checked. UTM northings, and longitudes of either kind, are not.
    if (!utm && std::fabs(q.Latitude) > 90) throw UsageError(where + ": latitude outside -90..90");
    data.CalQuads[++data.NumCalQuads] = q;
  }
  // bad() separates a read failure from the normal end of input that ends the getline loop.
  if (in.bad()) throw std::runtime_error("cannot read " + source);
  // An input of only blank and comment lines is a usage error.
  if (data.NumCalQuads == 0) throw UsageError(source + ": no calibration points");
  return data;
}

bool HasExtension(const std::string& file, const char* ext) {
  // Compares the last extension without regard to case: "a.POINTS" matches, while "-" and names
  // without a dot never do.
  return Zop_platform::LowerCaseAscii(std::filesystem::path(file).extension().string()) == ext;
}

// What the input gave: the calibration data, the model and, from a
// calibration file, its map image.
struct CalibInput {
  TCalibData Data;
  TCalibModel Model = cmEquiRect;
  std::string Image;  // empty when unknown
  // Filled only from a .points input, together with FromGcps. The points' reference then reaches
  // the calibration through TakeOverQgisPoints instead of SetCalibModel.
  Zop_interop::TQgisPoints Gcps;
  bool FromGcps = false;
  GivenPixels Given;  // the pixels as the input gave them
};

CalibInput ReadCalibrationFile(const std::string& file, const TModelName* model) {
  CalibInput in;
  // Gives a plain "cannot open" for a missing file before the parser sees it.
  if (!std::filesystem::is_regular_file(file)) throw std::runtime_error("cannot open " + file);
  TCalibModel fileModel = cmUndefined;
  if (!ParseCalibData(file, "", in.Data, fileModel)) throw std::runtime_error(file + " holds no calibration");
  // --model wins over the file's model. When neither names one, the next line refuses.
  in.Model = model ? model->Model : fileModel;
  if (in.Model == cmUndefined) throw UsageError(file + " names no calibration model: choose one with --model");
  // The coordinate kinds must match only when the file holds points. A calibration without points
  // takes any model.
  if (model && in.Data.NumCalQuads > 0 && (model->Model == cmUTM) != (fileModel == cmUTM))
    throw UsageError(fileModel == cmUTM ? "the points are northings and eastings; only the utm model takes them"
                                        : "the points are latitudes and longitudes; the utm model cannot take them");
  // The image named in the file becomes the default for --image. Given stays empty for a
  // calibration file.
  if (!in.Data.MapFName.empty()) in.Image = ResolveMapFileName(in.Data.MapFName, file);
  return in;
}

// Runs in a fixed order: help, then every option taken and checked, then the input read by its
// kind, the point count, the image size, the fit, the report and exports, and last the
// conversions. Only the conversions can return 1. Every other failure throws to the caller.
int RunCalib(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp << "\n" << kMaxPixelsHelp;
    return 0;
  }
  Args rest = args;
  const std::optional<std::string> modelName = TakeOption(rest, "model");
  const TModelName* modelOption = modelName ? &FindModel(*modelName) : nullptr;
  if (modelOption && modelOption->Model == cmParabolicIp)
    throw UsageError("the parabolic model is fitted to graticule lines, not points (see zopgeo map calibrate)");
  const std::optional<std::string> size = TakeOption(rest, "size");
  const std::optional<std::string> zone = TakeOption(rest, "zone");
  const bool south = TakeFlag(rest, "south");
  const std::optional<std::string> ellipsoid = TakeOption(rest, "ellipsoid");
  const RecordFormat format = TakeRecordFormat(rest);
  // Any --format other than plain implies --quiet, so standard output carries only the records.
  const bool quiet = TakeFlag(rest, "quiet") || format != RecordFormat::plain;
  const bool force = TakeFlag(rest, "force");
  const std::optional<std::string> imageOption = TakeOption(rest, "image");
  CalibExports exports;
  exports.WorldFile = TakeOption(rest, "world-file");
  exports.Vrt = TakeOption(rest, "vrt");
  exports.QgisPoints = TakeOption(rest, "qgis-points");
  exports.Save = TakeOption(rest, "save");
  std::vector<std::pair<double, double>> toGeo, toPixel;
  while (const auto v = TakeOption(rest, "to-geo")) toGeo.push_back(ParsePair(*v, "pixel for --to-geo"));
  while (const auto v = TakeOption(rest, "to-pixel")) toPixel.push_back(ParsePair(*v, "position for --to-pixel"));
  RejectUnknownOptions(rest);
  if (rest.size() > 1) throw UsageError("more than one input file");
  // No input file, or "-", means standard input.
  const std::string source = rest.empty() ? "-" : rest[0];
  const bool gcpFile = HasExtension(source, ".points"), calFile = HasExtension(source, ".xml");
  // A .points or .xml file names its own reference or zone, so these options would contradict it.
  if ((gcpFile || calFile) && (zone || south || ellipsoid))
    throw UsageError(source + (gcpFile ? " names its reference in its #CRS line" : " names its UTM zone") +
                     ": leave out --zone, --south and --ellipsoid");
  const bool utm = modelOption && modelOption->Model == cmUTM;
  // For plain points, --model utm and --zone must come together. For the two file kinds, utm is
  // decided by --model alone.
  if (!gcpFile && !calFile && utm != zone.has_value())
    throw UsageError(utm ? "--model utm needs --zone" : "--zone only goes with --model utm");
  if (size && imageOption) throw UsageError("--size and --image both give the image size");

  // Every option is checked before the points are read.
  int32_t utmZone = 0;
  // Without --ellipsoid, the UTM points keep the ellipsoid of a default TCalibData.
  Zop_geobasics::TGeoEllipsoid utmEllipsoid = TCalibData().Ellipsoid;
  if (utm && zone) {
    utmZone = ParseInt(*zone, "UTM zone");
    if (utmZone < 1 || utmZone > 60) throw UsageError("UTM zone " + *zone + " is not in 1..60");
    if (ellipsoid && !Zop_geobasics::FindGeoEllipsoid(*ellipsoid, utmEllipsoid))
      throw UsageError("unknown ellipsoid \"" + *ellipsoid + "\" (see zopgeo ellipsoids)");
  } else if (south || ellipsoid) {
    throw UsageError(std::string(south ? "--south" : "--ellipsoid") + " only goes with --model utm");
  }
  // One pixel is the smallest size, and the size grows to fit the points when neither --size nor
  // an image gives it.
  int32_t width = 1, height = 1;
  bool sizeKnown = size.has_value();  // else just large enough for the points
  if (size) {
    const auto x = size->find('x');
    if (x == std::string::npos) throw UsageError("bad --size \"" + *size + "\": expected WxH");
    width = ParseInt(size->substr(0, x), "image width");
    height = ParseInt(size->substr(x + 1), "image height");
    if (width < 1 || height < 1) throw UsageError("the image size must be positive");
  }

  // The points.
  CalibInput input;
  if (calFile) {
    input = ReadCalibrationFile(source, modelOption);
  } else if (gcpFile) {
    try {
      input.Gcps = Zop_interop::LoadQgisPoints(source);
    } catch (const EZOPGeoMapError& e) {
      // Errors in the .points file become usage errors, with status 2.
      throw UsageError(e.what());  // bad input, as a bad line of a points text
    }
    input.FromGcps = true;
    // --model first, else utm when the #CRS line is a UTM zone, else equirect.
    input.Model = modelOption ? modelOption->Model : input.Gcps.SRS.UTM ? cmUTM : cmEquiRect;
    for (const TCalQuad& q : input.Gcps.Points) input.Data.CalQuads[++input.Data.NumCalQuads] = q;
    input.Given = input.Gcps.Pixels;
  } else if (source == "-") {
    input.Data = ReadPoints(std::cin, "standard input", utm, input.Given);
  } else {
    std::ifstream file(source);
    if (!file) throw std::runtime_error("cannot open " + source);
    input.Data = ReadPoints(file, source, utm, input.Given);
  }
  if (!calFile) {
    if (modelOption) input.Model = modelOption->Model;
    // A calibration file's point count is not checked here.
    const TModelName& model = FindModel(ModelName(input.Model));
    if (input.Data.NumCalQuads < model.MinPoints)
      throw UsageError("the " + std::string(model.Name) + " model needs at least " + std::to_string(model.MinPoints) +
                       " points");
  }
  // The zone, hemisphere and ellipsoid apply only to plain points. The two file kinds bring their
  // own.
  if (utm && !gcpFile && !calFile) {
    input.Data.UTMZone = utmZone;
    input.Data.UTMSouth = south;
    input.Data.Ellipsoid = utmEllipsoid;
  }
  const std::string image = imageOption.value_or(input.Image);
  // Checked before the image is read or the fit made, so nothing is computed on the way to a
  // certain failure.
  if ((exports.Vrt || exports.Save) && image.empty())
    throw UsageError(std::string(exports.Vrt ? "--vrt" : "--save") + " needs the map image: give --image");

  // The image size: of the image, else as given, else one past the largest
  // pixel, at most the largest 32-bit size.
  if (imageOption || (!size && !image.empty() && std::filesystem::is_regular_file(image))) {
    // --image is always read. A calibration file's image is read only when --size is absent and
    // the file exists. CheckImageWithinPixelLimit can refuse the image here, before any fit.
    const Zop_interop::TImageLayout layout = Zop_interop::ReadImageLayout(image);
    CheckImageWithinPixelLimit(image, layout.Width, layout.Height);
    width = layout.Width;
    height = layout.Height;
    sizeKnown = true;
  } else if (!size) {
    const auto past = [](int32_t pixel) {
      // The sum is done in 64 bits because pixel 2147483647 plus one would overflow int32; it
      // clamps to the maximum instead. Example: a largest column of 999 gives a width of 1000.
      // Negative pixels never beat the starting 1.
      return static_cast<int32_t>(std::min<int64_t>(int64_t{pixel} + 1, std::numeric_limits<int32_t>::max()));
    };
    const TCalibData& data = input.Data;
    // The min() bounds keep the loops inside the arrays. Graticule lines can only arrive from a
    // calibration file.
    for (int32_t i = 1; i <= std::min(data.NumCalQuads, MaxCalQuads); ++i) {
      width = std::max(width, past(data.CalQuads[i].MapX));
      height = std::max(height, past(data.CalQuads[i].MapY));
    }
    for (int32_t l = 1; l <= std::min(data.NumCalLines, MaxCalLines); ++l)
      for (int32_t i = 1; i <= std::min(data.CalLines[l].NumPoints, MaxCalLinePoints); ++i) {
        width = std::max(width, past(data.CalLines[l].CalPoints[i].X));
        height = std::max(height, past(data.CalLines[l].CalPoints[i].Y));
      }
  }

  TMapCalibration cal;
  cal.SetCalibData(input.Data);
  cal.SetMapImageSize(width, height);
  // The data and image size are set before the model.
  if (input.FromGcps) Zop_interop::TakeOverQgisPoints(cal, input.Gcps, input.Model);
  else cal.SetCalibModel(input.Model);
  const bool utmModel = cal.CalibModel() == cmUTM;
  // A non-empty problem stops the run with status 1 before any report or export, unless --force is
  // given.
  if (const std::string problem = FitProblem(cal, input.Given); !problem.empty() && !force)
    throw std::runtime_error(problem + " (nothing written; --force keeps the fit)");
  if (!quiet) PrintFit(cal, std::cout, input.Given);
  // Set just before WriteExports, which receives it inside `exports`.
  exports.RoundedPixels = RoundedPixelCount(input.Data, input.Given);
  WriteExports(cal, exports, image, quiet);

  // One record a line; a conversion without a consistent result prints
  // ERROR, its reason going to standard error.
  int status = 0;
  const bool plain = format == RecordFormat::plain;
  const auto emit = [&](const std::string& echo, std::string fields, const std::string& mark) {
    if (plain) {
      std::cout << echo << " -> " << fields << (mark.empty() ? "" : " (" + mark + ")") << "\n";
      return;
    }
    // A blank always follows, so a record on the image ends in an empty last field. For example,
    // "500 400 47.1 2.5 " in csv becomes "500,400,47.1,2.5,", or "...,outside" when marked.
    fields += mark.empty() ? " " : " outside";
    SeparateFields(fields, 0, format);
    std::cout << fields << "\n";
  };
  const auto refuse = [&](const std::string& echo, const std::string& why) {
    std::cout << (plain ? echo + " -> ERROR" : "ERROR") << "\n";
    // Flushed first, so the ERROR line comes before its reason when both streams go to one
    // terminal.
    std::cout.flush();
    std::cerr << "zopgeo calib: " << echo << " " << why << "\n";
    // The loops go on after a refusal; only the final status records it.
    status = 1;
  };
  const std::string model = "the " + ModelName(cal.CalibModel()) + " model";
  for (const auto& [px, py] : toGeo) {
    // Clamping before lround keeps the value inside int32 for the cast. Example: 1e12 becomes
    // 2000000000.
    const int32_t x = static_cast<int32_t>(std::lround(std::clamp(px, -2e9, 2e9)));
    const int32_t y = static_cast<int32_t>(std::lround(std::clamp(py, -2e9, 2e9)));
    const std::string echo = "pixel " + std::to_string(x) + "," + std::to_string(y);
    double lat = 0, lon = 0;
    if (!cal.CalcConsistentPosition(x, y, lat, lon)) {
      refuse(echo, "has no position in " + model + " whose pixel maps back to it");
      continue;
    }
    // When the size came only from the points, every pixel counts as on the image.
    const bool onImage = !sizeKnown || (x >= 0 && y >= 0 && x < width && y < height);
    std::string fields = plain ? "latitude " + Fixed(lat, 6) + ", longitude " + Fixed(lon, 6)
                               : std::to_string(x) + " " + std::to_string(y) + " " + Fixed(lat, 6) + " " + Fixed(lon, 6);
    if (utmModel) {
      const TEquRectPars& p = cal.EquRectPLSP();  // pixel -> metres
      const std::string northing = Fixed(p[1][1] + p[1][2] * x + p[1][3] * y, 2);
      // The northing and easting come straight from the linear pixel-to-metre coefficients,
      // printed to the centimetre beside the latitude and longitude.
      const std::string easting = Fixed(p[2][1] + p[2][2] * x + p[2][3] * y, 2);
      fields += plain ? " (northing " + northing + ", easting " + easting + ")" : " " + northing + " " + easting;
    }
    emit(echo, fields, onImage ? "" : "off the image");
  }
  for (const auto& [lat, lon] : toPixel) {
    const std::string echo = "position " + Fixed(lat, 6) + "," + Fixed(lon, 6);
    double x = 0, y = 0;
    if (!cal.CalcConsistentPixel(lat, lon, x, y)) {
      refuse(echo, "has no pixel in " + model + " that maps back to it");
      continue;
    }
    // Plain output separates x and y with a comma. In the record formats they are separated by a
    // blank, which emit turns into the separator.
    const std::string pixel = Fixed(Hundredths(x), 2) + (plain ? "," : " ") + Fixed(Hundredths(y), 2);
    emit(echo, plain ? "pixel " + pixel : Fixed(lat, 6) + " " + Fixed(lon, 6) + " " + pixel,
         cal.IsPositionWithinMap(lat, lon) ? "" : "outside the map");
  }
  return status;
}

const ZopCommandRegistration reg{{"calib", "fit a map calibration to points; convert pixels and positions", RunCalib}};

// The demo: a map drawn in a Lambert conformal conic projection is
// calibrated from 9 points with three models, which shows how closely each
// model follows the projection, and a position is converted both ways.
int RunDemo(const std::string& workDir) {
  constexpr double kDeg = 3.141592653589793 / 180.0;
  // A sphere of 6371 km at 700 m per pixel, standard parallels 44° and 49°,
  // centred on 2.5°E; the map image is 1000 × 800 pixels.
  const double phi1 = 44 * kDeg, phi2 = 49 * kDeg, lon0 = 2.5, scale = 6371000.0 / 700.0;
  // The cone constant of a Lambert conformal conic projection with two standard parallels.
  const double n = std::log(std::cos(phi1) / std::cos(phi2)) /
                   std::log(std::tan(45 * kDeg + phi2 / 2) / std::tan(45 * kDeg + phi1 / 2));
  // The scaled constant F. A parallel at latitude phi then lies at radius F / tan(45° + phi/2)^n
  // from the apex.
  const double f = scale * std::cos(phi1) * std::pow(std::tan(45 * kDeg + phi1 / 2), n) / n;
  // The radius of latitude 51.2°. The apex sits rhoTop pixels above the top centre of the image,
  // so pixel 500,0 lies on 51.2°N.
  const double rhoTop = f / std::pow(std::tan(45 * kDeg + 51.2 * kDeg / 2), n);
  const auto toGeo = [&](double x, double y, double& lat, double& lon) {
    // Inverts the projection. The distance r from the apex gives the latitude, and the angle of
    // dx,dy from the central meridian, divided by n, gives the longitude east of lon0. Rows
    // further down lie further from the apex, and so further south.
    const double dx = x - 500, dy = y + rhoTop, r = std::hypot(dx, dy);
    lat = 2 * std::atan(std::pow(f / r, 1 / n)) / kDeg - 90;
    lon = lon0 + std::atan2(dx, dy) / n / kDeg;
  };

  const std::string points = (std::filesystem::path(workDir) / "lambert-points.txt").string();
  {
    std::ofstream out(points);
    out << "# pixel x, pixel y, latitude, longitude of a Lambert conic map (1000 x 800 pixels)\n";
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Columns 60, 500 and 940, and rows 60, 400 and 740. Together they give a 3 × 3 grid with
        // a 60-pixel margin, whose centre is pixel 500,400.
        const int x = 60 + 880 * i / 2, y = 60 + 680 * j / 2;
        double lat = 0, lon = 0;
        toGeo(x, y, lat, lon);
        out << x << " " << y << " " << Fixed(lat, 7) << " " << Fixed(lon, 7) << "\n";
      }
    // Checked after writing. The enclosing block closes the file before RunCalib reads it.
    if (!out) throw std::runtime_error("cannot write " + points);
  }
  std::cout << "9 calibration points of a Lambert conic map in " << points << "\n";

  for (const char* model : {"equirect", "biquadratic", "conic"}) {
    const Args args = {"--model", model, "--size", "1000x800", "--to-geo", "500,400", "--to-pixel", "48.8566,2.3522",
                       points};
    std::cout << "\n$ zopgeo calib";  // a blank line before each command
    for (const auto& a : args) std::cout << " " << a;
    std::cout << "\n";
    // Each model runs through RunCalib with the arguments echoed above. A non-zero status stops
    // the demo.
    if (const int rc = RunCalib(args); rc != 0) return rc;
    double lat = 0, lon = 0;
    // The exact answer for the centre pixel, so each fitted model's --to-geo can be compared with
    // it.
    toGeo(500, 400, lat, lon);
    std::cout << "(the projection itself puts pixel 500,400 at " << Fixed(lat, 6) << ", " << Fixed(lon, 6) << ")\n";
  }
  return 0;
}

const ZopDemoRegistration demo{{400, "Map calibration: a Lambert conic map fitted by three models", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool
