// Constants derived once per catalogue entry, at compile time, so that the
// conversion routines do no divisions or series set-up per call. Every value
// is a rational function of the two axes; nothing here needs a square root.
#pragma once

#include <array>

#include "geobasics/ellipsoids.h"

namespace Zop_geobasics::detail {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180;  // radians per degree

struct EllipsoidConstants {
  double a, b;
  double e2;          // first eccentricity squared, 1 - b^2/a^2
  double ep2;         // second eccentricity squared, (a^2 - b^2)/b^2
  double a2OverB;     // a^2/b: the radius of curvature N is a2OverB / sqrt(1 + ep2 cos^2 phi)
  double q;           // 1 - f = b/a (1 for a sphere)
  double e2a;         // e2 * a
  // Meridian arc: arcScale * (phi + sum arc[k] sin(2(k+1) phi)).
  double arcScale;
  std::array<double, 4> arc;
  // Footpoint latitude: y' + sum foot[k] sin(2(k+1) y'), y' = y / arcScale.
  std::array<double, 4> foot;
  double footBound;   // sum |foot[k]|: the largest footpoint correction
};

constexpr EllipsoidConstants MakeConstants(TEllipsoidAxes axes) {
  EllipsoidConstants c{};
  const double a = axes.SemiMajorAxis, b = axes.SemiMinorAxis;
  c.a = a;
  c.b = b;
  c.e2 = 1 - (b * b) / (a * a);
  c.ep2 = (a * a - b * b) / (b * b);
  c.a2OverB = a * a / b;
  c.q = b / a;
  c.e2a = c.e2 * a;
  const double n = (a - b) / (a + b), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  c.arcScale = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
  c.arc = {-3 * n / 2 + 9 * n3 / 16 - 3 * n5 / 32, 15 * n2 / 16 - 15 * n4 / 32,
           -35 * n3 / 48 + 105 * n5 / 256, 315 * n4 / 512};
  c.foot = {3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512, 21 * n2 / 16 - 55 * n4 / 32,
            151 * n3 / 96 - 417 * n5 / 128, 1097 * n4 / 512};
  for (double f : c.foot) c.footBound += f < 0 ? -f : f;
  return c;
}

constexpr std::array<EllipsoidConstants, GeoEllipsoidCount> MakeConstantsTable() {
  std::array<EllipsoidConstants, GeoEllipsoidCount> t{};
  for (int i = 0; i < GeoEllipsoidCount; ++i) t[i] = MakeConstants(GeoEllipsoidData[i]);
  return t;
}

inline constexpr std::array<EllipsoidConstants, GeoEllipsoidCount> kEllipsoidConstants = MakeConstantsTable();

// Constants of an entry; an ordinal outside the catalogue falls back to
// WGS 84 instead of reading outside the table.
inline const EllipsoidConstants& ConstantsOf(TGeoEllipsoid ellipsoid) {
  return kEllipsoidConstants[ellipsoid < GeoEllipsoidCount ? ellipsoid : gelWGS84];
}

// sum c[k] sin(2(k+1) x) by Clenshaw's recurrence, from sin 2x and cos 2x:
// no further sines or cosines are evaluated.
inline double SinSeries(const std::array<double, 4>& c, double sin2x, double cos2x) {
  const double t = 2 * cos2x;
  double b1 = c[3];
  double b2 = c[2] + t * b1;
  double b0 = c[1] + t * b2 - b1;
  b1 = c[0] + t * b0 - b2;
  return b1 * sin2x;
}

}  // namespace Zop_geobasics::detail
