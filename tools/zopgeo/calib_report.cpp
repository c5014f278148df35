#include "calib_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli.h"

namespace zopgeo_tool {

using namespace Zop_geomap;

namespace {

constexpr TModelName kModels[] = {{"equirect", cmEquiRect, 1},         {"biquadratic", cmBiquadraticPn, 1},
                                  {"conic", cmConicConformal, 3},      {"miller", cmMillerCylindrical, 3},
                                  {"utm", cmUTM, 1},                   {"parabolic", cmParabolicIp, 0}};

// Graticule points: the value the fit gives at each point of each line.
void PrintLineResiduals(const TMapCalibration& cal, std::ostream& out) {
  const TCalibData& d = cal.CalibData();
  char buf[200];
  out << "lines        fitted value minus line value, degrees\n";
  for (int32_t i = 1; i <= d.NumCalLines; ++i) {
    const TCalibLine& l = d.CalLines[i];
    const bool meridian = l.LineType == gtlMeridian;
    std::snprintf(buf, sizeof buf, "  %-8s %12.6f, %d points:", meridian ? "meridian" : "parallel", l.LineValue,
                  l.NumPoints);
    out << buf;
    for (int32_t k = 1; k <= l.NumPoints; ++k) {
      const auto& p = l.CalPoints[k];
      bool valid = false;
      const double v = meridian ? cal.CalcLongitude(p.X, p.Y, valid) : cal.CalcLatitude(p.X, p.Y, valid);
      if (valid)
        std::snprintf(buf, sizeof buf, " %d,%d %+.6f", p.X, p.Y, v - l.LineValue);
      else
        std::snprintf(buf, sizeof buf, " %d,%d -", p.X, p.Y);
      out << buf;
    }
    out << "\n";
  }
}

}  // namespace

const TModelName& FindModel(const std::string& name) {
  for (const TModelName& m : kModels)
    if (name == m.Name) return m;
  throw UsageError("unknown model \"" + name + "\" (equirect, biquadratic, conic, miller, utm or parabolic)");
}

std::string ModelName(TCalibModel model) {
  for (const TModelName& m : kModels)
    if (model == m.Model) return m.Name;
  return "undefined";
}

std::pair<double, double> ParsePair(const std::string& text, const std::string& what) {
  const std::vector<std::string> f = SplitFields(text);
  if (f.size() != 2) throw UsageError("bad " + what + " \"" + text + "\": expected two numbers A,B");
  return {ParseDouble(f[0], what), ParseDouble(f[1], what)};
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

void PrintFit(const TMapCalibration& cal, std::ostream& out) {
  const TCalibData& d = cal.CalibData();
  const bool utm = cal.CalibModel() == cmUTM;
  char buf[200];
  out << "model        " << ModelName(cal.CalibModel()) << ", "
      << (cal.CalibModel() == cmParabolicIp ? std::to_string(d.NumCalLines) + " lines"
                                            : std::to_string(d.NumCalQuads) + " points")
      << ", image " << cal.MapImgWidth() << " x " << cal.MapImgHeight() << " pixels\n";
  const std::pair<TCorners, const char*> corners[] = {
      {gcoTopLeft, "top-left"}, {gcoTopRight, "top-right"}, {gcoBottomLeft, "bottom-left"}, {gcoBottomRight, "bottom-right"}};
  out << "corners      latitude    longitude\n";
  for (const auto& [corner, name] : corners) {
    std::snprintf(buf, sizeof buf, "  %-12s %10.6f  %11.6f\n", name, d.Corners[corner].Latit, d.Corners[corner].Longit);
    out << buf;
  }
  out << "resolution   " << Fixed(d.Resolution, 2) << " m/pixel across the middle row\n";
  if (cal.CalibModel() == cmParabolicIp) {
    PrintLineResiduals(cal, out);
    return;
  }
  out << "residuals    fitted pixel minus given pixel\n";
  std::snprintf(buf, sizeof buf, "  %5s %7s %7s %14s %14s %6s %6s\n", "point", "x", "y", utm ? "northing" : "latitude",
                utm ? "easting" : "longitude", "dx", "dy");
  out << buf;
  double sumSquares = 0, largest = 0;
  for (int32_t i = 1; i <= d.NumCalQuads; ++i) {
    const TCalQuad& q = d.CalQuads[i];
    int32_t x = 0, y = 0;
    const bool ok = utm ? cal.CalcPixelCoordsUTM(q.Latitude, q.Longitude, x, y)
                        : cal.CalcPixelCoords(q.Latitude, q.Longitude, x, y);
    const int decimals = utm ? 2 : 6;
    if (!ok) {
      std::snprintf(buf, sizeof buf, "  %5d %7d %7d %14.*f %14.*f   no pixel\n", i, q.MapX, q.MapY, decimals, q.Latitude,
                    decimals, q.Longitude);
      out << buf;
      continue;
    }
    const double dx = double(x) - q.MapX, dy = double(y) - q.MapY;
    sumSquares += dx * dx + dy * dy;
    largest = std::max(largest, std::hypot(dx, dy));
    std::snprintf(buf, sizeof buf, "  %5d %7d %7d %14.*f %14.*f %6.0f %6.0f\n", i, q.MapX, q.MapY, decimals, q.Latitude,
                  decimals, q.Longitude, dx, dy);
    out << buf;
  }
  if (d.NumCalQuads > 0)
    out << "  rms " << Fixed(std::sqrt(sumSquares / d.NumCalQuads), 2) << " pixels, largest " << Fixed(largest, 2)
        << " pixels\n";
}

}  // namespace zopgeo_tool
