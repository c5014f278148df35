/*
 * Moves a calibration's control points to and from the QGIS georeferencer .points text. On output,
 * QgisPointsText takes the reference and points from the calibration, asks FittedPixel where the
 * model puts each point, and writes one row per point with that residual. On input, LoadQgisPoints
 * reads the whole file and hands it to ParseQgisPoints. ParseQgisPoints reads the #CRS line, lets
 * ReadHeader find the columns by name, and turns each enabled row into a TCalQuad plus its
 * unrounded pixel. TakeOverQgisPoints installs such a result in a calibration, so it comes after
 * parsing.
 */
#include "interop/calibration/qgispoints.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "interop/text/exchangetext.h"
#include "interop/calibration/groundcontrol.h"
#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "geomap/calibration/pixelround.h"
#include "platform/io/ascii.h"

namespace Zop_interop {

using namespace Zop_geomap;

namespace {

// The column order written on output and quoted in messages; reading finds columns by name, not by
// this order.
constexpr const char* kHeader = "mapX,mapY,pixelX,pixelY,enable,dX,dY,residual";

// A trailing '\r' is stripped too, so a file with CRLF line ends reads like one with LF.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t comma = line.find(',', start);
    // For the last field the count is npos, which takes the rest of the line. An empty line yields
    // one empty field, "a,,b" yields three with an empty middle one, and a trailing comma yields a
    // final empty field.
    fields.push_back(Trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// from_chars takes no leading '+', hence its removal. The whole field must be consumed and the
// value finite: "+12.5" gives 12.5, while "12.5x", "", "inf", "nan" and out-of-range values give
// nothing.
std::optional<double> Number(std::string_view text) {
  double v = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The fitted pixel of a control point's position, or nothing where the
// model has none.
std::optional<std::pair<int32_t, int32_t>> FittedPixel(const TMapCalibration& cal, const TGroundControlPoint& g) {
  int32_t x = 0, y = 0;
  // Both calculations take Y (latitude or northing) before X.
  const bool ok = cal.CalibModel() == cmUTM ? cal.CalcPixelCoordsUTM(g.Y, g.X, x, y) : cal.CalcPixelCoords(g.Y, g.X, x, y);
  if (!ok) return std::nullopt;
  return std::make_pair(x, y);
}

// The columns of the header line.
struct TColumns {
  // The number of header fields, the least each data line must have.
  size_t Count = 0;
  size_t MapX = 0, MapY = 0, PixelX = 0, PixelY = 0;
  std::optional<size_t> Enable;
};

TColumns ReadHeader(std::string_view line, const std::string& where) {
  const std::vector<std::string_view> names = Fields(line);
  // Fields always returns at least one element, so names[0] exists; a numeric first field means
  // the file began with a data row.
  if (Number(names[0]))
    throw EZOPGeoMapError(where + ": no header line; a QGIS points file starts with " + std::string(kHeader));
  TColumns c;
  c.Count = names.size();
  // Names match without regard to case; with duplicate names the leftmost column wins.
  const auto find = [&](std::initializer_list<const char*> accepted) -> std::optional<size_t> {
    for (size_t i = 0; i < names.size(); ++i)
      for (const char* name : accepted)
        if (Zop_platform::LowerCaseAscii(names[i]) == Zop_platform::LowerCaseAscii(name)) return i;
    return std::nullopt;
  };
  const auto need = [&](std::initializer_list<const char*> accepted) {
    if (const auto i = find(accepted)) return *i;
    throw EZOPGeoMapError(where + ": the header line has no " + *accepted.begin() + " column (expected " + kHeader +
                          ")");
  };
  c.MapX = need({"mapX"});
  c.MapY = need({"mapY"});
  c.PixelX = need({"pixelX", "sourceX"});
  c.PixelY = need({"pixelY", "sourceY"});
  c.Enable = find({"enable"});
  return c;
}

}  // namespace

std::string QgisPointsText(const TMapCalibration& cal) {
  const TCalibSRS srs = CalibrationSRS(cal);
  std::string text = "#CRS: " + SRSWkt(srs) + "\n" + kHeader + "\n";
  for (const TGroundControlPoint& g : CalibrationGCPs(cal)) {
    double dx = 0, dy = 0;
    if (const auto fitted = FittedPixel(cal, g)) {
      dx = fitted->first - g.Pixel;
      dy = g.Line - fitted->second;  // QGIS counts pixel rows upwards
    }
    text += ExactNumber(g.X) + "," + ExactNumber(g.Y) + "," + ExactNumber(g.Pixel) + "," + ExactNumber(-g.Line) +
            ",1," + ExactNumber(dx) + "," + ExactNumber(dy) + "," + ExactNumber(std::hypot(dx, dy)) + "\n";
  }
  return text;
}

int SaveQgisPoints(const std::string& fileName, const TMapCalibration& cal) {
  const std::string text = QgisPointsText(cal);
  WriteWholeFile(fileName, text);
  return static_cast<int>(CalibrationGCPs(cal).size());
}

TQgisPoints ParseQgisPoints(std::string_view text, const std::string& source) {
  TQgisPoints result;
  std::optional<TColumns> columns;
  int lineNo = 0;
  // Lines are counted from one, blank and comment lines included, so messages give the line as an
  // editor shows it; a last line without '\n' is still read.
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    const std::string where = source + " line " + std::to_string(++lineNo);
    if (line.empty()) continue;
    if (line.front() == '#') {
      // Only a #CRS line before the header counts, and the last of several wins; other lines
      // starting with '#' are skipped. Without one, SRS keeps its default.
      if (!columns && line.substr(0, 5) == "#CRS:") {
        try {
          result.SRS = SRSFromText(std::string(line.substr(5)));
        } catch (const EZOPGeoMapError& e) {
          throw EZOPGeoMapError(where + ": " + e.what());
        }
      }
      continue;
    }
    if (!columns) {
      // The first line that is neither blank nor a comment is the header.
      columns = ReadHeader(line, where);
      continue;
    }
    const std::vector<std::string_view> f = Fields(line);
    // Extra fields beyond the header's count are allowed.
    if (f.size() < columns->Count)
      throw EZOPGeoMapError(where + ": " + std::to_string(f.size()) + " fields, the header line names " +
                            std::to_string(columns->Count));
    const auto number = [&](size_t column, const char* what) {
      if (const auto v = Number(f[column])) return *v;
      throw EZOPGeoMapError(where + ": " + what + " \"" + std::string(f[column]) + "\" is not a number");
    };
    // The four numbers are checked before enable, so a disabled row with a bad number still fails.
    const double mapX = number(columns->MapX, "mapX"), mapY = number(columns->MapY, "mapY");
    const double pixelX = number(columns->PixelX, "pixelX"), pixelY = number(columns->PixelY, "pixelY");
    if (columns->Enable) {
      const std::string enable = Zop_platform::LowerCaseAscii(f[*columns->Enable]);
      // Compared in lower case, so "TRUE" and "False" are accepted. Disabled rows skip the
      // latitude, pixel range and count checks.
      if (enable == "0" || enable == "false") {
        ++result.Disabled;
        continue;
      }
      if (enable != "1" && enable != "true")
        throw EZOPGeoMapError(where + ": enable \"" + enable + "\" is neither 1 nor 0");
    }
    // SRS is final here, since #CRS counts only before the header. UTM northings get no range
    // check.
    if (!result.SRS.UTM && std::fabs(mapY) > 90)
      throw EZOPGeoMapError(where + ": latitude (mapY) " + std::string(f[columns->MapY]) + " is outside -90..90");
    TCalQuad q;
    q.Longitude = mapX;
    q.Latitude = mapY;
    // The file's row is negated back to a row counted down: pixelY -200.4 becomes row 200.
    if (!RoundToPixel(pixelX, q.MapX) || !RoundToPixel(-pixelY, q.MapY))
      throw EZOPGeoMapError(where + ": the pixel lies outside the 32-bit range");
    // Checked before appending, so the error comes with the first enabled point beyond
    // MaxCalQuads.
    if (result.Points.size() == static_cast<size_t>(MaxCalQuads))
      throw EZOPGeoMapError(where + ": more than " + std::to_string(MaxCalQuads) + " calibration points");
    result.Points.push_back(q);
    result.Pixels.emplace_back(pixelX, -pixelY);
  }
  // Covers an empty file and one of only blank or comment lines.
  if (!columns)
    throw EZOPGeoMapError(source + ": no header line; a QGIS points file starts with " + std::string(kHeader));
  if (result.Points.empty()) throw EZOPGeoMapError(source + ": no enabled ground control points");
  return result;
}

TQgisPoints LoadQgisPoints(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EZOPGeoMapError("cannot open " + fileName);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EZOPGeoMapError("cannot read " + fileName);
  return ParseQgisPoints(text.str(), fileName);
}

void TakeOverQgisPoints(TMapCalibration& cal, const TQgisPoints& points, TCalibModel model) {
  if (model == cmParabolicIp || model == cmUndefined)
    throw EZOPGeoMapError("ground control points need a point-based model, not the " +
                          std::string(CalibModelNames[model]) + " model");
  if (points.SRS.UTM != (model == cmUTM))
    throw EZOPGeoMapError(points.SRS.UTM ? "the points are UTM northings and eastings, which only the utm model takes"
                                         : "the utm model takes northings and eastings, the points are degrees");
  // Checked again because the points need not come from ParseQgisPoints.
  if (points.Points.size() > static_cast<size_t>(MaxCalQuads))
    throw EZOPGeoMapError("more than " + std::to_string(MaxCalQuads) + " calibration points");
  // Every check comes before this copy is changed and stored, so a throw leaves cal as it was.
  TCalibData data = cal.CalibData();
  data.NumCalLines = 0;
  data.CalLines = {};
  data.CalQuads = {};
  data.NumCalQuads = static_cast<int32_t>(points.Points.size());
  // CalQuads is filled from index 1; index 0 keeps its cleared value.
  for (int32_t i = 1; i <= data.NumCalQuads; ++i) data.CalQuads[i] = points.Points[static_cast<size_t>(i - 1)];
  data.UTMZone = points.SRS.UTM ? points.SRS.Zone : -1;
  data.UTMSouth = points.SRS.South;
  data.Ellipsoid = points.SRS.Ellipsoid;
  cal.SetCalibData(data);
  cal.SetCalibModel(model);
}

}  // namespace Zop_interop
