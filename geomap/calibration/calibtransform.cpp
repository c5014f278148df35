// Pixel <-> geographic transforms of every calibration model, and the UTM
// grid helpers.
#include <algorithm>
#include <cmath>

#include "geobasics/geobasics.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/pixelround.h"
#include "support/twofold.h"

namespace Zop_geomap {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMillerLatitudeScale = 143.2394487827058;  // 180 / (0.4·π)
constexpr double kMillerFactor = 1.2566370614359172;        // 0.4·π
constexpr double kDegree = kPi / 180.0;

// The far value the nearest-line searches start from.
constexpr double kFarAway = 1e20;
// The graticule intersection gives up after this many rounds, or when both
// coordinates leave this range at once.
constexpr int kGraticuleRounds = 15;
constexpr double kGraticuleDivergence = 50000.0;

double Parabola(const Zop_matrix::TMatrix& m, int32_t row, double v) {
  return m.GetVal(gmcA, row) + m.GetVal(gmcB, row) * v + m.GetVal(gmcC, row) * v * v;
}

// The result of a conversion: the value when it is finite, else 0 and not
// valid.
double Checked(double value, bool& valid) {
  valid = std::isfinite(value);
  return valid ? value : 0.0;
}

// The plain polynomial summed with compensation: its terms can be far larger
// than its value (a UTM northing near 1e7 m times pixels per metre), and a
// plain sum would lose up to a nanopixel in every addition.
template <int32_t Terms>
double EvalPolynomial(const TArray1<double, Terms>& c, double u, double v) {
  Zop_math2::TCompensatedSum value(c[1]);
  value.AddProduct(c[2], u);
  value.AddProduct(c[3], v);
  if constexpr (Terms == 6) {
    value.AddProduct(c[4], u, u);
    value.AddProduct(c[5], u, v);
    value.AddProduct(c[6], v, v);
  }
  return value.Value();
}

// Rounds both coordinates; x and y change only when both are representable.
bool RoundPixelPair(double fx, double fy, int32_t& x, int32_t& y) {
  int32_t rx = 0, ry = 0;
  if (!RoundToPixel(fx, rx) || !RoundToPixel(fy, ry)) return false;
  x = rx;
  y = ry;
  return true;
}

// Rows of the graticule matrix of the nearest and the second nearest line;
// 0 = none.
struct TNearestLines {
  int32_t Nearest = 0;
  int32_t Second = 0;
};

// The fitted lines of one kind nearest by `distance(row)`, scanning the rows
// in order: a strictly nearer line becomes the nearest and pushes the former
// nearest down to second; otherwise a line strictly nearer than the second
// becomes the second.
template <typename Distance>
TNearestLines NearestGratLines(const TMapCalibration& cal, TGratLineKind kind, Distance distance) {
  const Zop_matrix::TMatrix& m = cal.GratMat();
  const double kindValue = kind == gtlParallel ? 1.0 : 0.0;
  TNearestLines found;
  double nearest = kFarAway, second = kFarAway;
  for (int32_t k = 1; k <= m.NrOfRows(); ++k) {
    if (!cal.GratLineFitted(k) || m.GetVal(gmcKind, k) != kindValue) continue;
    const double d = distance(k);
    if (d < nearest) {
      found.Second = found.Nearest;
      second = nearest;
      found.Nearest = k;
      nearest = d;
    } else if (d < second) {
      found.Second = k;
      second = d;
    }
  }
  return found;
}

// The two parallels nearest to the pixel by vertical distance |y - parabola(x)|.
TNearestLines NearestParallels(const TMapCalibration& cal, double x, double y) {
  return NearestGratLines(cal, gtlParallel, [&](int32_t k) { return std::fabs(y - Parabola(cal.GratMat(), k, x)); });
}
// The two meridians nearest to the pixel by horizontal distance |x - parabola(y)|.
TNearestLines NearestMeridians(const TMapCalibration& cal, double x, double y) {
  return NearestGratLines(cal, gtlMeridian, [&](int32_t k) { return std::fabs(x - Parabola(cal.GratMat(), k, y)); });
}
// The two lines of a kind whose values are nearest to `value`.
TNearestLines NearestGratLinesByValue(const TMapCalibration& cal, TGratLineKind kind, double value) {
  return NearestGratLines(cal, kind, [&](int32_t k) { return std::fabs(value - cal.GratMat().GetVal(gmcValue, k)); });
}

// The value at a pixel interpolated linearly between two lines a (nearest)
// and c (second): v_c + (v_a - v_c)·(w - line_c(t)) / (line_a(t) - line_c(t)),
// where t runs along the lines (x for parallels) and w across them. Not
// valid when a line is missing or both lines pass through the pixel's row
// or column at the same place.
double InterpolateBetweenLines(const TMapCalibration& cal, const TNearestLines& lines, double t, double w,
                               bool& valid) {
  valid = false;
  if (lines.Nearest == 0 || lines.Second == 0) return 0.0;
  const Zop_matrix::TMatrix& m = cal.GratMat();
  const double wa = Parabola(m, lines.Nearest, t), wc = Parabola(m, lines.Second, t);
  if (wa == wc) return 0.0;
  const double va = m.GetVal(gmcValue, lines.Nearest), vc = m.GetVal(gmcValue, lines.Second);
  return Checked(vc + (va - vc) * (w - wc) / (wa - wc), valid);
}

}  // namespace

bool TMapCalibration::GratLineFitted(int32_t row) const {
  return row >= 1 && row <= MaxCalLines && row <= FGratMat.NrOfRows() && FGratFitted[row];
}

bool TMapCalibration::GraticuleUsable() const {
  int32_t parallels = 0, meridians = 0;
  for (int32_t k = 1; k <= FGratMat.NrOfRows(); ++k) {
    if (!GratLineFitted(k)) continue;
    ++(FGratMat.GetVal(gmcKind, k) == 1.0 ? parallels : meridians);
  }
  return FGratMat.NrOfRows() >= 4 && parallels >= 2 && meridians >= 2;
}

double TMapCalibration::CalcLatitude(int32_t x, int32_t y, bool& valid) const { return LatitudeAt(x, y, valid); }

double TMapCalibration::CalcLongitude(int32_t x, int32_t y, bool& valid) const { return LongitudeAt(x, y, valid); }

double TMapCalibration::LatitudeAt(double fx, double fy, bool& valid) const {
  valid = false;
  switch (FCalibModel) {
    case cmParabolicIp:
      if (!GraticuleUsable()) return 0.0;
      return InterpolateBetweenLines(*this, NearestParallels(*this, fx, fy), fx, fy, valid);
    case cmBiquadraticPn: return Checked(EvalPolynomial<6>(FCalParsPLSP[1], fx, fy), valid);
    case cmConicConformal: {
      const double dx = fx - FConicPars[1], dy = fy - FConicPars[2];
      return Checked(FConicPars[3] * std::sqrt(dx * dx + dy * dy) + FConicPars[4], valid);
    }
    case cmMillerCylindrical:
      if (FMillercylPar[1][1] == 0.0) return 0.0;
      return Checked(
          (std::atan(std::exp((fy - FMillercylPar[1][2]) / FMillercylPar[1][1])) - kPi / 4.0) * kMillerLatitudeScale,
          valid);
    case cmEquiRect: return Checked(EvalPolynomial<3>(FEquRectPLSP[1], fx, fy), valid);
    case cmUTM: {
      double lat = 0.0, lon = 0.0;
      Zop_geobasics::UTMToLatLong(EvalPolynomial<3>(FEquRectPLSP[2], fx, fy), EvalPolynomial<3>(FEquRectPLSP[1], fx, fy),
                                  FCalibData.UTMZone, FCalibData.UTMSouth, FCalibData.Ellipsoid, lat, lon);
      return Checked(lat, valid);
    }
    default: return 0.0;
  }
}

double TMapCalibration::LongitudeAt(double fx, double fy, bool& valid) const {
  valid = false;
  switch (FCalibModel) {
    case cmParabolicIp:
      if (!GraticuleUsable()) return 0.0;
      return InterpolateBetweenLines(*this, NearestMeridians(*this, fx, fy), fy, fx, valid);
    case cmBiquadraticPn: return Checked(EvalPolynomial<6>(FCalParsPLSP[2], fx, fy), valid);
    case cmConicConformal:
      // On the apex row the angle is undefined.
      if (fy == FConicPars[2]) return 0.0;
      return Checked(FConicPars[5] * std::atan((fx - FConicPars[1]) / (fy - FConicPars[2])) + FConicPars[6], valid);
    case cmMillerCylindrical:
      if (FMillercylPar[2][1] == 0.0) return 0.0;
      return Checked((fx - FMillercylPar[2][2]) / FMillercylPar[2][1] / kPi * 180.0, valid);
    case cmEquiRect: return Checked(EvalPolynomial<3>(FEquRectPLSP[2], fx, fy), valid);
    case cmUTM: {
      double lat = 0.0, lon = 0.0;
      Zop_geobasics::UTMToLatLong(EvalPolynomial<3>(FEquRectPLSP[2], fx, fy), EvalPolynomial<3>(FEquRectPLSP[1], fx, fy),
                                  FCalibData.UTMZone, FCalibData.UTMSouth, FCalibData.Ellipsoid, lat, lon);
      return Checked(lon, valid);
    }
    default: return 0.0;
  }
}

bool TMapCalibration::CalcPixelCoords(double lat, double lon, int32_t& x, int32_t& y) const {
  switch (FCalibModel) {
    case cmParabolicIp: return GraticulePixel(lat, lon, x, y);
    case cmBiquadraticPn:
      return RoundPixelPair(EvalPolynomial<6>(FCalParsSPPL[1], lat, lon), EvalPolynomial<6>(FCalParsSPPL[2], lat, lon),
                            x, y);
    case cmConicConformal: return ConicPixel(lat, lon, x, y);
    case cmMillerCylindrical:
      return RoundPixelPair(FMillercylPar[2][1] * (lon / 180.0) * kPi + FMillercylPar[2][2],
                            FMillercylPar[1][1] * std::log(std::tan(lat / 180.0 * kMillerFactor + kPi / 4.0)) +
                                FMillercylPar[1][2],
                            x, y);
    case cmEquiRect:
      return RoundPixelPair(EvalPolynomial<3>(FEquRectSPPL[1], lat, lon), EvalPolynomial<3>(FEquRectSPPL[2], lat, lon),
                            x, y);
    case cmUTM: return UTMPixel(lat, lon, x, y);
    default: return false;
  }
}

// Interpolates a meridian parabola for the longitude and a parallel
// parabola for the latitude from the two nearest lines of each kind, then
// intersects them by fixed-point iteration from x = 500. False when the
// graticule is not usable; `diverged` tells that the iteration left the
// plane, (fx, fy) then holding the last iterate.
bool TMapCalibration::GraticuleIntersection(double lat, double lon, double& fx, double& fy, bool& diverged) const {
  diverged = false;
  if (!GraticuleUsable()) return false;
  const TNearestLines meridians = NearestGratLinesByValue(*this, gtlMeridian, lon);
  const TNearestLines parallels = NearestGratLinesByValue(*this, gtlParallel, lat);
  if (meridians.Second == 0 || parallels.Second == 0) return false;

  const auto interpolate = [this](const TNearestLines& lines, double value, int32_t column) {
    const double k1 = FGratMat.GetVal(column, lines.Nearest), k2 = FGratMat.GetVal(column, lines.Second);
    const double v1 = FGratMat.GetVal(gmcValue, lines.Nearest), v2 = FGratMat.GetVal(gmcValue, lines.Second);
    return k2 + (k1 - k2) * (value - v2) / (v1 - v2);
  };
  const double ma = interpolate(meridians, lon, gmcA), mb = interpolate(meridians, lon, gmcB),
               mc = interpolate(meridians, lon, gmcC);
  const double pa = interpolate(parallels, lat, gmcA), pb = interpolate(parallels, lat, gmcB),
               pc = interpolate(parallels, lat, gmcC);

  fx = 500.0;
  fy = 0.0;
  for (int round = 0; round < kGraticuleRounds; ++round) {
    fy = pa + pb * fx + pc * fx * fx;
    fx = ma + mb * fy + mc * fy * fy;
    if (std::fabs(fx) > kGraticuleDivergence && std::fabs(fy) > kGraticuleDivergence) {
      diverged = true;
      break;
    }
  }
  return true;
}

bool TMapCalibration::GraticulePixel(double lat, double lon, int32_t& x, int32_t& y) const {
  double fx = 0.0, fy = 0.0;
  bool diverged = false;
  if (!GraticuleIntersection(lat, lon, fx, fy, diverged)) return false;
  return RoundPixelPair(fx, fy, x, y) && !diverged;
}

// The pixel lies on the calibration points' side of the apex row: the
// cone's sheet that the map shows. Taking the side from the sign of the
// latitude instead (the apex beyond the pole of the position's hemisphere)
// sends every position across the equator from the apex to the far sheet,
// millions of pixels off the map; that rule stays only for a calibration
// whose points give no side.
double TMapCalibration::ConicRowOffset(double lat, double distance) const {
  const int side = PointsSideOfApex();
  if (side == 0) return lat < 0 ? -distance : distance;
  return side * distance;
}

bool TMapCalibration::ConicPixel(double lat, double lon, int32_t& x, int32_t& y) const {
  if (FConicPars[3] == 0.0 || FConicPars[5] == 0.0) {
    x = 0;
    y = 0;
    return true;
  }
  const double x0 = FConicPars[1], y0 = FConicPars[2];
  const double t = std::tan((lon - FConicPars[6]) / FConicPars[5]);
  const double s = std::sqrt(t * t + 1.0);
  const double r = (lat - FConicPars[4]) / FConicPars[3];
  int32_t ry = 0, rx = 0;
  if (!RoundToPixel(y0 + ConicRowOffset(lat, r / s), ry)) return false;
  if (!RoundToPixel(x0 + (ry - y0) * t, rx)) return false;
  x = rx;
  y = ry;
  return true;
}

// Projects in the calibration's own zone when it has one, so that a map
// near a zone boundary keeps one continuous grid; the northing carries the
// false northing of the calibration's hemisphere, as CalcLatitude reads it.
void TMapCalibration::UTMOfPosition(double lat, double lon, double& northing, double& easting) const {
  const int32_t zone = FCalibData.UTMZone;
  if (zone >= 1 && zone <= 60) {
    // Longitude difference to the zone's central meridian, within ±180°.
    double dlon = std::remainder(lon - (6.0 * zone - 183.0), 360.0);
    double tmx = 0.0, tmy = 0.0;
    Zop_geobasics::LatLongToTM(lat * kDegree, dlon * kDegree, 0.0, FCalibData.Ellipsoid, tmx, tmy);
    easting = tmx * Zop_geobasics::UTMScaleFactor + Zop_geobasics::UTMFalseEasting;
    northing = tmy * Zop_geobasics::UTMScaleFactor;
    if (FCalibData.UTMSouth) northing += Zop_geobasics::UTMFalseNorthingSouth;
  } else {
    int32_t ownZone = 0;
    Zop_geobasics::LatLongToUTM(lat, lon, FCalibData.Ellipsoid, ownZone, easting, northing);
  }
}

bool TMapCalibration::UTMPixel(double lat, double lon, int32_t& x, int32_t& y) const {
  double easting = 0.0, northing = 0.0;
  UTMOfPosition(lat, lon, northing, easting);
  return RoundPixelPair(EvalPolynomial<3>(FEquRectSPPL[1], northing, easting),
                        EvalPolynomial<3>(FEquRectSPPL[2], northing, easting), x, y);
}

bool TMapCalibration::CalcPixelPosition(double lat, double lon, double& x, double& y) const {
  double fx = 0.0, fy = 0.0;
  switch (FCalibModel) {
    case cmParabolicIp: {
      bool diverged = false;
      if (!GraticuleIntersection(lat, lon, fx, fy, diverged) || diverged) return false;
      break;
    }
    case cmBiquadraticPn:
      fx = EvalPolynomial<6>(FCalParsSPPL[1], lat, lon);
      fy = EvalPolynomial<6>(FCalParsSPPL[2], lat, lon);
      break;
    case cmConicConformal: {
      if (FConicPars[3] == 0.0 || FConicPars[5] == 0.0) return false;
      const double t = std::tan((lon - FConicPars[6]) / FConicPars[5]);
      fy = FConicPars[2] + ConicRowOffset(lat, (lat - FConicPars[4]) / FConicPars[3] / std::sqrt(t * t + 1.0));
      fx = FConicPars[1] + (fy - FConicPars[2]) * t;
      break;
    }
    case cmMillerCylindrical:
      if (FMillercylPar[1][1] == 0.0 || FMillercylPar[2][1] == 0.0) return false;
      fx = FMillercylPar[2][1] * (lon / 180.0) * kPi + FMillercylPar[2][2];
      fy = FMillercylPar[1][1] * std::log(std::tan(lat / 180.0 * kMillerFactor + kPi / 4.0)) + FMillercylPar[1][2];
      break;
    case cmEquiRect:
      fx = EvalPolynomial<3>(FEquRectSPPL[1], lat, lon);
      fy = EvalPolynomial<3>(FEquRectSPPL[2], lat, lon);
      break;
    case cmUTM: {
      double northing = 0.0, easting = 0.0;
      UTMOfPosition(lat, lon, northing, easting);
      return CalcPixelPositionUTM(northing, easting, x, y);
    }
    default: return false;
  }
  if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
  x = fx;
  y = fy;
  return true;
}

bool TMapCalibration::CalcPixelPositionUTM(double northing, double easting, double& x, double& y) const {
  if (FCalibModel != cmUTM) return false;
  const double fx = EvalPolynomial<3>(FEquRectSPPL[1], northing, easting);
  const double fy = EvalPolynomial<3>(FEquRectSPPL[2], northing, easting);
  if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
  x = fx;
  y = fy;
  return true;
}

bool TMapCalibration::CalcPixelCoordsUTM(double northing, double easting, int32_t& x, int32_t& y) const {
  x = 0;
  y = 0;
  if (FCalibModel != cmUTM) return false;
  return RoundPixelPair(EvalPolynomial<3>(FEquRectSPPL[1], northing, easting),
                        EvalPolynomial<3>(FEquRectSPPL[2], northing, easting), x, y);
}

int32_t TMapCalibration::CalcUTMyFromNorthingX(double northing, int32_t px) const {
  const TEquRectPars& s = FEquRectSPPL;
  const double easting = (px - s[1][1] - s[1][2] * northing) / s[1][3];
  return RoundToPixelSaturated(EvalPolynomial<3>(s[2], northing, easting));
}

int32_t TMapCalibration::CalcUTMxFromEastingY(double easting, int32_t py) const {
  const TEquRectPars& s = FEquRectSPPL;
  const double northing = (py - s[2][1] - s[2][3] * easting) / s[2][2];
  return RoundToPixelSaturated(EvalPolynomial<3>(s[1], northing, easting));
}

}  // namespace Zop_geomap
