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
  double bOverA2;     // 1 / a2OverB
  double q;           // 1 - f = b/a (1 for a sphere)
  double e2a;         // e2 * a
  // Meridian arc: arcScale * (phi + sum arc[k] sin(2(k+1) phi)).
  double arcScale, invArcScale;
  std::array<double, 4> arc;
  // Footpoint latitude: y' + sum foot[k] sin(2(k+1) y'), y' = y / arcScale.
  std::array<double, 4> foot;
  // The same two sums as sin 2x times a cubic in cos 2x (see SinSeries).
  std::array<double, 4> arcCubic, footCubic;
  // The forward Transverse Mercator series as polynomials in L = l^2 whose
  // coefficients are cubics in C = cos^2 phi (constant term first):
  //   x = N cos(phi) l (1 + tmX[0](C) L + tmX[1](C) L^2 + tmX[2](C) L^3)
  //   y = arc(phi) + N sin(phi) cos(phi) l^2/2 (1 + tmY[0](C) L + ...)
  // The classical coefficients in tan^2 phi and eta^2 = e'^2 C, multiplied by
  // the powers of C that the terms carry, with sin^2 = 1 - C.
  std::array<std::array<double, 4>, 3> tmX, tmY;
};

// With w = cos 2x: sin 4x = sin 2x (2w), sin 6x = sin 2x (4w^2 - 1) and
// sin 8x = sin 2x (8w^3 - 4w), so sum c[k] sin(2(k+1) x) = sin 2x Q(w) with
// the cubic Q returned here (constant term first).
constexpr std::array<double, 4> CubicOfSineSeries(const std::array<double, 4>& c) {
  return {c[0] - c[2], 2 * c[1] - 4 * c[3], 4 * c[2], 8 * c[3]};
}

constexpr EllipsoidConstants MakeConstants(TEllipsoidAxes axes) {
  EllipsoidConstants c{};
  const double a = axes.SemiMajorAxis, b = axes.SemiMinorAxis;
  c.a = a;
  c.b = b;
  c.e2 = 1 - (b * b) / (a * a);
  c.ep2 = (a * a - b * b) / (b * b);
  c.a2OverB = a * a / b;
  c.bOverA2 = b / (a * a);
  c.q = b / a;
  c.e2a = c.e2 * a;
  const double n = (a - b) / (a + b), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  c.arcScale = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
  c.invArcScale = 1 / c.arcScale;
  c.arc = {-3 * n / 2 + 9 * n3 / 16 - 3 * n5 / 32, 15 * n2 / 16 - 15 * n4 / 32,
           -35 * n3 / 48 + 105 * n5 / 256, 315 * n4 / 512};
  c.foot = {3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512, 21 * n2 / 16 - 55 * n4 / 32,
            151 * n3 / 96 - 417 * n5 / 128, 1097 * n4 / 512};
  const double e = c.ep2;
  c.tmX = {{{-1.0 / 6, 2.0 / 6, e / 6, 0},
            {1.0 / 120, -20.0 / 120, (24 - 58 * e) / 120, 72 * e / 120},
            {-1.0 / 5040, 182.0 / 5040, -840.0 / 5040, 720.0 / 5040}}};
  c.tmY = {{{-1.0 / 12, 6.0 / 12, 9 * e / 12, 4 * e * e / 12},
            {1.0 / 360, -60.0 / 360, (120 - 330 * e) / 360, 600 * e / 360},
            {-1.0 / 20160, 546.0 / 20160, -4200.0 / 20160, 5040.0 / 20160}}};
  c.arcCubic = CubicOfSineSeries(c.arc);
  c.footCubic = CubicOfSineSeries(c.foot);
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

// sum c[k] sin(2(k+1) x) from sin 2x, cos 2x and the cubic of
// CubicOfSineSeries: no further sines or cosines are evaluated.
inline double SinSeries(const std::array<double, 4>& cubic, double sin2x, double cos2x) {
  const double w2 = cos2x * cos2x;
  return sin2x * ((cubic[0] + cubic[1] * cos2x) + (cubic[2] + cubic[3] * cos2x) * w2);
}

// p[0] + p[1] C + p[2] C^2 + p[3] C^3, given C and C^2.
inline double Cubic(const std::array<double, 4>& p, double C, double C2) {
  return (p[0] + p[1] * C) + (p[2] + p[3] * C) * C2;
}

}  // namespace Zop_geobasics::detail
