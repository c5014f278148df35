/*
 * Exercises the datum-shift transform between numbered datum rows. It checks the status codes and
 * which outputs get written, the size and direction of the Great Britain to WGS 84 shift, and the
 * residue left by round trips. It also reads individual table rows and, when GeographicLib is
 * available, compares against an independently computed seven-parameter shift. Separation places
 * both positions on WGS 84 as Earth-centred coordinates and measures the straight line between
 * them.
 */
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geocentric.hpp>
#endif

using namespace Zop_geobasics;

namespace {

// NaN fails every comparison, so it must trip the latitude or longitude range checks rather than
// slip past them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Radians per degree; divided by 3600 it gives radians per arc-second for the rotation parameters.
constexpr double kDeg = 3.14159265358979323846 / 180;

// Distance in metres between two nearby geographic positions (with heights).
double Separation(double lat1, double lon1, double h1, double lat2, double lon2, double h2) {
  double x1, y1, z1, x2, y2, z2;
  // Both positions use WGS 84 whichever datum they came from, so the result is the change in the
  // coordinate values rather than a distance between two datums.
  GeoToCartesian(lat1, lon1, h1, gelWGS84, x1, y1, z1);
  GeoToCartesian(lat2, lon2, h2, gelWGS84, x2, y2, z2);
  // A chord, which for points some 100 m apart is indistinguishable from the surface distance.
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}

}  // namespace

// When several inputs are bad, the cases expect longitude (-4) to win over latitude (-3), latitude
// over target datum (-2), and target over source (-1). For example, {-5, 95, 200, 999} gives -4
// and {0, 51, 0, 272} gives -2. Valid datums are 1..271, and latitudes ±90 and longitudes ±180 are
// accepted inclusive.
TEST(Helmert, StatusCodesFollowTheOrderOfTheChecks) {
  struct Case {
    int32_t source;
    double lat, lon;
    int32_t target, status;
  } cases[] = {
      {269, 51, 0, 269, 0},     {1, 90, 180, 271, 0},    {1, -90, -180, 1, 0},
      {0, 51, 0, 269, -1},      {272, 51, 0, 269, -1},   {269, 51, 0, 0, -2},
      {0, 51, 0, 272, -2},      {1, 95, 0, 300, -3},
      {1, -90.0001, 0, 1, -3},  {1, kNaN, 0, 1, -3},     {1, 0, 180.0001, 1, -4},
      {1, 0, kNaN, 1, -4},      {-5, 95, 200, 999, -4},  {INT32_MIN, 0, 0, INT32_MAX, -2},
  };
  for (const auto& c : cases) {
    // Sentinel values show whether the call wrote the outputs at all.
    double lat = 7, lon = 8, h = 9;
    EXPECT_EQ(HelmertTransform(c.source, c.lat, c.lon, 0, c.target, lat, lon, h), c.status)
        << c.source << " " << c.lat << " " << c.lon << " " << c.target;
    // Without two valid rows nothing can be computed, so the sentinels must survive even when the
    // returned status concerns a coordinate.
    const bool datumsValid = c.source >= 1 && c.source <= 271 && c.target >= 1 && c.target <= 271;
    if (!datumsValid) {  // nothing is read from the table; the outputs stay
      EXPECT_EQ(lat, 7);
      EXPECT_EQ(lon, 8);
      EXPECT_EQ(h, 9);
    } else if (c.status == 0 || std::isfinite(c.lat + c.lon)) {  // computed even with -3 or -4
      EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon) && std::isfinite(h));
    }
  }
}

TEST(Helmert, GreatBritainToWGS84MovesAboutAHundredMetres) {
  struct Case {
    double lat, lon;
  } cases[] = {{51.4778, -0.0014}, {55.9533, -3.1883}, {50.0657, -5.7132}, {58.6373, -3.0689}};
  for (const auto& c : cases) {
    double lat, lon, h;
    // Row 183 is the Great Britain row checked below, and row 269 is WGS 84.
    ASSERT_EQ(HelmertTransform(183, c.lat, c.lon, 0, 269, lat, lon, h), 0);
    // The distance includes the height change of some 45 m, so it exceeds the horizontal move
    // alone.
    const double moved = Separation(c.lat, c.lon, 0, lat, lon, h);
    EXPECT_GT(moved, 70) << c.lat << ", " << c.lon;
    EXPECT_LT(moved, 150) << c.lat << ", " << c.lon;
    // The Airy datum lies west and (in the south) south of WGS 84: longitudes
    // decrease by some 0.0015 degrees, heights rise by some 45 m.
    EXPECT_LT(lon, c.lon);
    EXPECT_GT(h, 40);
    EXPECT_LT(h, 60);
  }
}

// Same-datum trips go through the shift: the source parameters are applied and the negated target
// parameters follow. Translations cancel exactly, but rotation and scale leave a second-order
// residue.
TEST(Helmert, SameDatumRoundTripsAreApproximate) {
  struct Case {
    int32_t datum;
    double lat, lon, h, tolerance;  // metres
  } cases[] = {
      {269, 12.5, -33.25, 100, 1e-6},  // WGS 84: no shift at all
      {270, -33, -56, 20, 1e-5},       // translation only: exact but for rounding
      {1, 5.6, -0.2, 0, 1e-5},
      {183, 52.2, -1.5, 0, 0.02},      // seven parameters: the negated set is not the exact inverse
      {13, 52.1, 5.2, 0, 0.01},
      {268, 0, 0, 0, 0.01},
  };
  for (const auto& c : cases) {
    double lat, lon, h;
    // Source equal to target is not short-cut; on row 183 the printed offset is the residue of the
    // seven-parameter pair.
    ASSERT_EQ(HelmertTransform(c.datum, c.lat, c.lon, c.h, c.datum, lat, lon, h), 0);
    const double off = Separation(c.lat, c.lon, c.h, lat, lon, h);
    EXPECT_LT(off, c.tolerance) << c.datum;
    if (c.datum == 183) std::printf("same-row round trip on the Great Britain row: %.4f m\n", off);
  }
  // Through WGS 84 and back is approximate in the same way.
  double lat, lon, h, lat2, lon2, h2;
  HelmertTransform(183, 52.2, -1.5, 0, 269, lat, lon, h);
  HelmertTransform(269, lat, lon, h, 183, lat2, lon2, h2);
  const double back = Separation(52.2, -1.5, 0, lat2, lon2, h2);
  // A lower bound as well: the two-call trip must leave millimetres of residue, bounded at 3 cm.
  EXPECT_GT(back, 1e-3);
  EXPECT_LT(back, 0.03);
}

TEST(Helmert, TellingRowsOfTheTable) {
  const TDatumShift& gb = DatumShiftRow(183);
  EXPECT_EQ(gb.Name.Str(), "ORDNANCE GB 1936");
  EXPECT_EQ(gb.Region.Str(), "GB - Great Britain");
  EXPECT_EQ(gb.Ellipsoid, gelAiry30);
  // Exact equality holds because the table stores these values as literals.
  EXPECT_EQ(gb.dX, 446.448);
  EXPECT_EQ(gb.Scale, -20.49);
  EXPECT_EQ(gb.rZ, 0.8421);
  const TDatumShift& wgs = DatumShiftRow(269);
  EXPECT_EQ(wgs.Ellipsoid, gelWGS84);
  // The WGS 84 row is expected to carry no shift, so its parameters sum to zero.
  EXPECT_EQ(wgs.dX + wgs.dY + wgs.dZ + wgs.Scale + wgs.rX + wgs.rY + wgs.rZ, 0);
  EXPECT_EQ(DatumShiftRow(1).Name.Str(), "ACCRA");
  EXPECT_EQ(DatumShiftRow(271).Name.Str(), "ZANDERIJ");
  EXPECT_EQ(DatumShiftRow(13).rZ, -1.869);
  EXPECT_EQ(DatumShiftRow(238).rZ, 0.6);
  int translationOnly = 0;
  // Rows are numbered 1..DatumCount inclusive; 0 and DatumCount+1 throw, as checked below.
  for (int32_t i = 1; i <= DatumCount; ++i) {
    const TDatumShift& r = DatumShiftRow(i);
    // Rows without scale or rotation are the ones whose round trips are exact but for rounding.
    if (r.Scale == 0 && r.rX == 0 && r.rY == 0 && r.rZ == 0) ++translationOnly;
  }
  EXPECT_EQ(translationOnly, 213);
  for (int32_t bad : {0, 272, -1})
    EXPECT_THROW(DatumShiftRow(bad), EZOPGeoBasicsError) << bad;
}

#ifdef ZOP_HAVE_GEOGRAPHICLIB

// The shift computed independently: GeographicLib's Earth-centred
// conversions on the two ellipsoids and the seven-parameter formula with the
// rotations in radians and the scale in parts per million.
TEST(HelmertOracle, MatchesAnIndependentSevenParameterShift) {
  struct Case {
    int32_t source, target;
    double lat, lon, h;
  } cases[] = {{183, 269, 53.0, -2.0, 100}, {13, 269, 52.0, 5.0, 0}, {269, 183, 51.5, 0.5, 50},
               {183, 13, 52.5, 1.0, 0},     {1, 270, 5.0, -1.0, 10}, {268, 238, 60.0, 40.0, 500}};
  for (const auto& c : cases) {
    const TDatumShift& s = DatumShiftRow(c.source);
    const TDatumShift& t = DatumShiftRow(c.target);
    // Builds a geocentric converter from the catalogue axes, with flattening (a - b) / a, so both
    // sides use the same ellipsoid.
    auto geocentric = [](TGeoEllipsoid e) {
      const double a = GeoEllipsoidData[e].SemiMajorAxis, b = GeoEllipsoidData[e].SemiMinorAxis;
      return GeographicLib::Geocentric(a, (a - b) / a);
    };
    double v[3];
    geocentric(s.Ellipsoid).Forward(c.lat, c.lon, c.h, v[0], v[1], v[2]);
    auto apply = [&v](double sign, const TDatumShift& r) {
      // The scale is in parts per million, so 1 ppm gives k = 1.000001. The rotations are
      // arc-seconds converted to radians.
      const double k = 1 + sign * r.Scale * 1e-6, sec = kDeg / 3600;
      const double rx = sign * r.rX * sec, ry = sign * r.rY * sec, rz = sign * r.rZ * sec;
      // Small-angle rotation matrix; it is linear in the angles and therefore not exactly
      // orthogonal.
      const double m[3][3] = {{1, -rz, ry}, {rz, 1, -rx}, {-ry, rx, 1}};
      const double d[3] = {sign * r.dX, sign * r.dY, sign * r.dZ};
      double out[3];
      // Computes d + k·M·v into a separate array, because each output component reads all three of
      // v.
      for (int i = 0; i < 3; ++i) out[i] = d[i] + k * (m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2]);
      for (int i = 0; i < 3; ++i) v[i] = out[i];
    };
    // Applies the source row forward into the WGS 84 frame, then the target row with every
    // parameter negated.
    apply(+1, s);
    apply(-1, t);
    double elat, elon, eh, lat, lon, h;
    geocentric(t.Ellipsoid).Reverse(v[0], v[1], v[2], elat, elon, eh);
    ASSERT_EQ(HelmertTransform(c.source, c.lat, c.lon, c.h, c.target, lat, lon, h), 0);
    // 1e-9 degrees is about 0.1 mm on the ground; heights are held to 0.1 mm directly.
    EXPECT_NEAR(lat, elat, 1e-9) << c.source << " -> " << c.target;
    EXPECT_NEAR(lon, elon, 1e-9) << c.source << " -> " << c.target;
    EXPECT_NEAR(h, eh, 1e-4) << c.source << " -> " << c.target;
  }
}

#endif  // ZOP_HAVE_GEOGRAPHICLIB
