/*
 * Builds the text reports and checks that the calibration commands share around a fitted
 * TMapCalibration. PrintFit writes the model, corners, resolution, the FitReport's rank and
 * condition, and per-point residuals, or per-line residuals for the parabolic model. FitProblem
 * decides whether a fit can be kept: it checks that the points determine the model, then looks for
 * a residual beyond the image, then for points with no consistent pixel. Fractional pixels as
 * given are compared with the whole pixels the calibration stores to count and report rounding.
 */
#include "calib_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli.h"

namespace zopgeo_tool {

using namespace Zop_geomap;

namespace {

// Holds each model's command-line name, model and minimum point count. FindModel and ModelName
// both search this table, so a model absent from it prints as undefined.
constexpr TModelName kModels[] = {{"equirect", cmEquiRect, 1},         {"biquadratic", cmBiquadraticPn, 1},
                                  {"conic", cmConicConformal, 3},      {"miller", cmMillerCylindrical, 3},
                                  {"utm", cmUTM, 1},                   {"parabolic", cmParabolicIp, 0}};

// Graticule points: the value the fit gives at each point of each line.
void PrintLineResiduals(const TMapCalibration& cal, std::ostream& out) {
  const TCalibData& d = cal.CalibData();
  char buf[200];
  out << "lines        fitted value minus line value, degrees\n";
  // Lines and their points are both indexed from 1.
  for (int32_t i = 1; i <= d.NumCalLines; ++i) {
    const TCalibLine& l = d.CalLines[i];
    const bool meridian = l.LineType == gtlMeridian;
    std::snprintf(buf, sizeof buf, "  %-8s %12.6f, %d points:", meridian ? "meridian" : "parallel", l.LineValue,
                  l.NumPoints);
    out << buf;
    for (int32_t k = 1; k <= l.NumPoints; ++k) {
      const auto& p = l.CalPoints[k];
      bool valid = false;
      // A meridian is checked by the longitude the fit gives at its points, and a parallel by the
      // latitude.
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

// The fitted pixel of calibration point i, unrounded, where the model maps
// it consistently.
bool FittedPixel(const TMapCalibration& cal, int32_t i, double& x, double& y) {
  const TCalQuad& q = cal.CalibData().CalQuads[i];
  // UTM has its own pixel inverse; the other models use the consistency-checked one, so false
  // means no pixel maps back.
  if (cal.CalibModel() != cmUTM) return cal.CalcConsistentPixel(q.Latitude, q.Longitude, x, y);
  return cal.CalcPixelPositionUTM(q.Latitude, q.Longitude, x, y);
}

std::pair<double, double> GivenPixel(const TCalibData& d, const GivenPixels& given, int32_t i) {
  // Point i uses given[i-1] while i is within given's size; beyond that, or when given is empty,
  // it uses the stored pixel. For example, with 3 given pixels, point 4 falls back to CalQuads[4].
  if (static_cast<size_t>(i) <= given.size()) return given[static_cast<size_t>(i - 1)];
  return {d.CalQuads[i].MapX, d.CalQuads[i].MapY};
}

std::string FitLine(const TFitReport& r, TCalibModel model) {
  char condition[40];
  // %.3g keeps three significant digits; an infinite condition is written as the word instead.
  std::snprintf(condition, sizeof condition, "%.3g", r.Condition);
  std::string text = "rank " + std::to_string(r.Rank) + " of " + std::to_string(r.Unknowns) + ", condition " +
                     (std::isfinite(r.Condition) ? condition : "infinite");
  if (r.Determined) return text + ": the points determine the model";
  return text + ": the points do not determine the model, which needs " + ModelNeeds(model);
}

}  // namespace

std::string ModelNeeds(TCalibModel model) {
  switch (model) {
    case cmEquiRect:
    case cmUTM:
    case cmConicConformal:
      return "at least 3 points spread over rows and columns, not all on one line";
    case cmBiquadraticPn:
      return "at least 6 points spread over rows and columns, not all on one line or curve of second order";
    case cmMillerCylindrical:
      return "at least 3 points on at least two rows and two columns, of two latitudes and two longitudes";
    case cmParabolicIp:
      return "at least two parallels and two meridians of different values, each traced by 3 points or more";
    default: return "a calibration model";
  }
}

std::string FitProblem(const TMapCalibration& cal, const GivenPixels& given) {
  const TFitReport r = cal.FitReport();
  const std::string model = "the " + ModelName(cal.CalibModel()) + " model";
  // The parabolic model counts traced lines and the others count points. A rank deficit is named
  // as such; full rank with an undetermined fit means nearly collinear points.
  if (!r.Determined) {
    const std::string count = cal.CalibModel() == cmParabolicIp
                                  ? std::to_string(r.Points) + " traced line" + (r.Points == 1 ? "" : "s")
                                  : std::to_string(r.Points) + " point" + (r.Points == 1 ? "" : "s");
    std::string why = r.Rank < r.Unknowns ? "rank " + std::to_string(r.Rank) + " of " + std::to_string(r.Unknowns)
                                          : "they lie nearly on one line (condition " + Fixed(r.Condition, 0) + ")";
    return count + " do not determine " + model + " (" + why + "): it needs " + ModelNeeds(cal.CalibModel());
  }
  // The parabolic model has no per-point pixels to check, so its being determined is enough.
  if (cal.CalibModel() == cmParabolicIp) return "";
  // A residual beyond the image first: a point far off spoils the fit for
  // the others, which then do not map back either.
  const TCalibData& d = cal.CalibData();
  const double side = std::max(cal.MapImgWidth(), cal.MapImgHeight());
  int32_t worst = 0;
  double largest = -1;
  for (int32_t i = 1; i <= d.NumCalQuads; ++i) {
    const TCalQuad& q = d.CalQuads[i];
    double x = 0, y = 0;
    // This uses the plain inverse rather than the consistency-checked one, so a point is ranked
    // even when its pixel does not map back.
    const bool modelPixel = cal.CalibModel() == cmUTM ? cal.CalcPixelPositionUTM(q.Latitude, q.Longitude, x, y)
                                                      : cal.CalcPixelPosition(q.Latitude, q.Longitude, x, y);
    const auto [gx, gy] = GivenPixel(d, given, i);
    const double residual = std::hypot(x - gx, y - gy);
    // Points without a model pixel are skipped; the negated comparison also skips a NaN residual,
    // and ties keep the earlier point.
    if (!modelPixel || !(residual > largest)) continue;
    worst = i;
    largest = residual;
  }
  // For example, a 4000 x 3000 image gives a side of 4000, and a 4500-pixel residual rejects the
  // fit before any round-trip check.
  if (worst > 0 && largest > side)
    return "point " + std::to_string(worst) + " lies " + Fixed(largest, 2) + " pixels from its fitted pixel, more " +
           "than the image's " + Fixed(side, 0) + " pixels: " + model + " does not fit these points";
  // The first point with no consistent pixel is named, citing the largest residual when one was
  // found.
  for (int32_t i = 1; i <= d.NumCalQuads; ++i) {
    double x = 0, y = 0;
    if (FittedPixel(cal, i, x, y)) continue;
    std::string text = "point " + std::to_string(i) + " has no pixel in " + model + " that maps back to its position";
    if (worst > 0)
      text += " (the largest residual, " + Fixed(largest, 2) + " pixels, is point " + std::to_string(worst) + "'s)";
    return text;
  }
  return "";
}

namespace {

// The count of rounded pixel positions and the largest shift.
std::pair<int, double> Rounding(const TCalibData& d, const GivenPixels& given) {
  int rounded = 0;
  double largest = 0;
  // The loop stops at the shorter of the calibration's points and the given pixels, so an empty
  // given counts nothing.
  for (int32_t i = 1; i <= d.NumCalQuads && static_cast<size_t>(i) <= given.size(); ++i) {
    const auto [gx, gy] = given[static_cast<size_t>(i - 1)];
    // Exact equality means a pixel that was given already whole is not counted.
    if (gx == d.CalQuads[i].MapX && gy == d.CalQuads[i].MapY) continue;
    ++rounded;
    largest = std::max(largest, std::hypot(gx - d.CalQuads[i].MapX, gy - d.CalQuads[i].MapY));
  }
  return {rounded, largest};
}

}  // namespace

int RoundedPixelCount(const TCalibData& d, const GivenPixels& given) { return Rounding(d, given).first; }

std::string RoundingNote(const TCalibData& d, const GivenPixels& given) {
  const auto [rounded, largest] = Rounding(d, given);
  // With nothing rounded there is no note, so PrintFit writes no line for it.
  if (rounded == 0) return "";
  return "rounded      " + std::to_string(rounded) + " fractional pixel position" + (rounded == 1 ? "" : "s") +
         " to whole pixels, as a calibration holds them (at most " + Fixed(largest, 2) +
         " pixels); residuals are from the pixels as given\n";
}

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
  // Anything other than exactly two fields, such as "1,2,3" or "5", is rejected before parsing.
  if (f.size() != 2) throw UsageError("bad " + what + " \"" + text + "\": expected two numbers A,B");
  return {ParseDouble(f[0], what), ParseDouble(f[1], what)};
}

// Zeroing magnitudes under 0.005 keeps %.2f from printing -0.00 for values such as -0.003.
double Hundredths(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

void PrintFit(const TMapCalibration& cal, std::ostream& out, const GivenPixels& given) {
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
  out << "fit          " << FitLine(cal.FitReport(), cal.CalibModel()) << "\n";
  out << RoundingNote(d, given);
  // The parabolic model is fitted from lines, so it reports line residuals and stops before the
  // point table.
  if (cal.CalibModel() == cmParabolicIp) {
    PrintLineResiduals(cal, out);
    return;
  }
  out << "residuals    fitted pixel minus given pixel\n";
  std::snprintf(buf, sizeof buf, "  %5s %10s %10s %14s %14s %8s %8s\n", "point", "x", "y", utm ? "northing" : "latitude",
                utm ? "easting" : "longitude", "dx", "dy");
  out << buf;
  double sumSquares = 0, largest = 0;
  for (int32_t i = 1; i <= d.NumCalQuads; ++i) {
    const TCalQuad& q = d.CalQuads[i];
    const auto [gx, gy] = GivenPixel(d, given, i);
    double x = 0, y = 0;
    const bool ok = FittedPixel(cal, i, x, y);
    // UTM positions print with 2 decimals and geographic ones with 6.
    const int decimals = utm ? 2 : 6;
    // A point without a consistent pixel is still listed, but is left out of the rms and the
    // largest residual.
    if (!ok) {
      std::snprintf(buf, sizeof buf, "  %5d %10.12g %10.12g %14.*f %14.*f   no pixel\n", i, gx, gy, decimals, q.Latitude,
                    decimals, q.Longitude);
      out << buf;
      continue;
    }
    const double dx = x - gx, dy = y - gy;
    sumSquares += dx * dx + dy * dy;
    largest = std::max(largest, std::hypot(dx, dy));
    std::snprintf(buf, sizeof buf, "  %5d %10.12g %10.12g %14.*f %14.*f %8.2f %8.2f\n", i, gx, gy, decimals, q.Latitude,
                  decimals, q.Longitude, Hundredths(dx), Hundredths(dy));
    out << buf;
  }
  // The rms divides by every point, including those with no pixel; e.g. errors of 3 and 4 on two
  // of three points give sqrt(25/3), about 2.89.
  if (d.NumCalQuads > 0)
    out << "  rms " << Fixed(std::sqrt(sumSquares / d.NumCalQuads), 2) << " pixels, largest " << Fixed(largest, 2)
        << " pixels\n";
}

}  // namespace zopgeo_tool
