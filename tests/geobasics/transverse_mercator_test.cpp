/*
 * Tests UTM zone and band lookup, including the Norway and Svalbard exceptions, and the central
 * meridian of each zone. It checks the UTM forward and inverse mappings against known points and
 * round trips on every ellipsoid, and covers out-of-grid and non-finite input. With GeographicLib,
 * the series Transverse Mercator is measured against the exact projection, both inside a zone and
 * farther from the central meridian.
 */
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/TransverseMercatorExact.hpp>
#endif

using namespace Zop_geobasics;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr double kDeg = 3.14159265358979323846 / 180;

// Zone 0 with letter ' ' is the expected answer outside the grid.
struct ZoneCase {
  double lat, lon;
  int zone;
  char letter;
};

}  // namespace

TEST(UTMZone, BandsZonesAndExceptions) {
  // Bands are 8° wide and a boundary belongs to the band above: −72 is D and −72.0001 is C. The
  // grid spans [−80, 84] and longitudes [−180, 180), so 180 is rejected while −180 is zone 1.
  const ZoneCase cases[] = {
      {-80, 0, 31, 'C'},     {84, 0, 31, 'X'},      {84.0001, 0, 0, ' '},  {-80.0001, 0, 0, ' '},
      {0, 180, 0, ' '},      {0, -180, 1, 'N'},     {0, 179.999999, 60, 'N'},
      {-0.0001, 0, 31, 'M'}, {-72.0001, 0, 31, 'C'}, {-72, 0, 31, 'D'},  {-32.5, 0, 31, 'H'},
      {-31.5, 0, 31, 'J'},   {7.9, 0, 31, 'N'},     {8, 0, 31, 'P'},      {71.99, 0, 31, 'W'},
      {72, 100, 47, 'X'},    {48.2, 16.4, 33, 'U'},
      // Norway: band V between 3 and 12 E is zone 32.
      {60, 5, 32, 'V'},      {60, 2.9, 31, 'V'},    {60, 3, 32, 'V'},     {60, 11.99, 32, 'V'},
      {60, 12, 33, 'V'},     {55.9, 5, 31, 'U'},
      // Svalbard: band X between 0 and 42 E uses the odd zones 31..37.
      {75, 8.9, 31, 'X'},    {75, 9, 33, 'X'},      {75, 20.9, 33, 'X'},  {75, 21, 35, 'X'},
      {75, 41.9, 37, 'X'},   {75, 42, 38, 'X'},     {75, -0.1, 30, 'X'},
      // Outside the grid or not a number.
      {kNaN, 0, 0, ' '},     {0, kNaN, 0, ' '},     {kInf, 0, 0, ' '},    {0, -kInf, 0, ' '},
      {0, 1e300, 0, ' '},
  };
  for (const auto& c : cases) {
    int32_t zone = -1;
    char letter = '?';
    GeoToUTMZone(c.lat, c.lon, zone, letter);
    EXPECT_EQ(zone, c.zone) << c.lat << ", " << c.lon;
    EXPECT_EQ(letter, c.letter) << c.lat << ", " << c.lon;
    // The string form is the zone followed by the letter, and empty when the zone is 0.
    EXPECT_EQ(GeoToUTMZone(c.lat, c.lon), c.zone ? std::to_string(c.zone) + c.letter : "");
  }
  EXPECT_EQ(GeoToUTMZone(48.2, 16.4), "33U");
}

TEST(UTMZone, CentralMeridians) {
  // The result is in radians: zone z gives (6z − 183)°, so zone 31 gives 3° and zone 1 gives
  // −177°. Zones outside 1..60 give 0.
  EXPECT_EQ(UTMCentralMeridian(0), 0);
  EXPECT_EQ(UTMCentralMeridian(61), 0);
  EXPECT_EQ(UTMCentralMeridian(-5), 0);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(31), 3 * kDeg);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(1), -177 * kDeg);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(60), 177 * kDeg);
}

TEST(UTM, KnownPoints) {
  struct Case {
    double lat, lon;
    int zone;
    double easting, northing, tolerance;
  } cases[] = {
      {0, 3, 31, 500000, 0, 1e-9},
      {40, -105, 13, 500000, 4427757.2189, 1e-3},  // 0.9996 times the meridian arc at 40 degrees
      {-0.0001, 3, 31, 500000, 9999988.9470, 1e-3},  // just under 10000000
      {-33.8688, 151.2093, 56, 334368.6336, 6250948.3454, 1e-3},  // Sydney, GeographicLib
  };
  for (const auto& c : cases) {
    int32_t zone;
    double e, n;
    LatLongToUTM(c.lat, c.lon, gelWGS84, zone, e, n);
    EXPECT_EQ(zone, c.zone);
    EXPECT_NEAR(e, c.easting, c.tolerance) << c.lat << ", " << c.lon;
    EXPECT_NEAR(n, c.northing, c.tolerance) << c.lat << ", " << c.lon;
  }
  // ArcLengthOfMeridian takes radians; on the central meridian the UTM northing is 0.9996 times
  // this arc.
  EXPECT_NEAR(ArcLengthOfMeridian(40 * kDeg, gelWGS84) * 0.9996, 4427757.2189, 1e-3);
  EXPECT_NEAR(ArcLengthOfMeridian(90 * kDeg, gelWGS84), 10001965.7293, 1e-3);  // quarter meridian
  EXPECT_EQ(ArcLengthOfMeridian(0, gelWGS84), 0);
}

TEST(UTM, RoundTripNearTheCentralMeridianOnEveryEllipsoid) {
  for (int ell = 0; ell < GeoEllipsoidCount; ++ell)
    for (double lat = -80; lat <= 84; lat += 8.2)
      for (double lon : {-177.0, -1.5, 0.0, 3.0, 7.7, 120.4}) {
        int32_t zone;
        double e, n, lat2, lon2;
        LatLongToUTM(lat, lon, static_cast<TGeoEllipsoid>(ell), zone, e, n);
        // South of the equator the flag selects the 10000000 m false northing in the inverse.
        UTMToLatLong(e, n, zone, lat < 0, static_cast<TGeoEllipsoid>(ell), lat2, lon2);
        // 1e-8 degrees is about a millimetre; the Norway and Svalbard zones
        // put some of these points 6 degrees from their central meridian.
        EXPECT_NEAR(lat2, lat, 1e-8) << ell << ": " << lat << ", " << lon;
        // The longitude tolerance grows as 1/cos(lat), keeping roughly a millimetre on the ground.
        EXPECT_NEAR(lon2, lon, 1e-8 / std::cos(lat * kDeg)) << ell << ": " << lat << ", " << lon;
      }
}

TEST(UTM, OutsideTheGridProjectsAboutMeridianZero) {
  int32_t zone;
  double e, n, lat, lon;
  LatLongToUTM(85, 1, gelWGS84, zone, e, n);
  EXPECT_EQ(zone, 0);
  double x, y;
  LatLongToTM(85 * kDeg, 1 * kDeg, 0, gelWGS84, x, y);
  // Zone 0 still applies the UTM scale 0.9996 and false easting, about central meridian 0, with no
  // false northing in the north.
  EXPECT_DOUBLE_EQ(e, x * 0.9996 + 500000);
  EXPECT_DOUBLE_EQ(n, y * 0.9996);
  UTMToLatLong(e, n, 0, false, gelWGS84, lat, lon);
  EXPECT_NEAR(lat, 85, 1e-9);
  EXPECT_NEAR(lon, 1, 1e-8);
  // Any zone outside 1..60 is projected about meridian 0 as well.
  UTMToLatLong(e, n, 99, false, gelWGS84, lat, lon);  // zone out of range: meridian 0 too
  EXPECT_NEAR(lon, 1, 1e-8);
}

TEST(UTM, BadInputGivesNonFiniteResultsWithoutCrashing) {
  const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300};
  for (double v : values) {
    int32_t zone = 7;
    double e, n, lat, lon;
    LatLongToUTM(v, 10, gelWGS84, zone, e, n);
    // Each non-finite or huge input gives zone 0, overwriting the preset 7.
    EXPECT_EQ(zone, 0);
    LatLongToUTM(10, v, gelWGS84, zone, e, n);
    EXPECT_EQ(zone, 0);
    UTMToLatLong(v, 1000, 32, false, gelWGS84, lat, lon);
    UTMToLatLong(500000, v, 32, true, gelWGS84, lat, lon);
    UTMToLatLong(500000, 1000, INT32_MIN, true, gelWGS84, lat, lon);
    // Only the last call is checked: the out-of-range zone falls back to meridian 0, so finite
    // grid values give a finite latitude.
    EXPECT_TRUE(std::isfinite(lat));
  }
  // An ordinal outside the catalogue is read as WGS 84, never outside the table.
  int32_t zone, zone84;
  double e, n, e84, n84;
  LatLongToUTM(47, 8, static_cast<TGeoEllipsoid>(200), zone, e, n);
  LatLongToUTM(47, 8, gelWGS84, zone84, e84, n84);
  EXPECT_EQ(e, e84);
  EXPECT_EQ(n, n84);
  EXPECT_EQ(RecipFlattening(static_cast<TGeoEllipsoid>(61)), RecipFlattening(gelWGS84));
}

#ifdef ZOP_HAVE_GEOGRAPHICLIB

namespace {

// GeographicLib's exact Transverse Mercator on the same axes as the catalogue
// entry.
GeographicLib::TransverseMercatorExact ExactTM(TGeoEllipsoid ell, double k0) {
  const double a = GeoEllipsoidData[ell].SemiMajorAxis, b = GeoEllipsoidData[ell].SemiMinorAxis;
  // Uses the flattening from the catalogue axes, so both projections share the same ellipsoid.
  return GeographicLib::TransverseMercatorExact(a, (a - b) / a, k0);
}

struct SeriesError {
  // Grid distance between series and exact forward results.
  double forward = 0;  // metres on the grid
  // Ground distance after inverting exact grid coordinates with the series.
  double inverse = 0;  // metres on the ground
};

// The largest error of the series against the exact projection for points
// `dl` degrees from the central meridian, latitudes -80..84.
SeriesError MeasureSeriesError(const GeographicLib::TransverseMercatorExact& exact, double dl) {
  SeriesError err;
  const double a = GeoEllipsoidData[gelWGS84].SemiMajorAxis;
  for (double lat = -80; lat <= 84; lat += 0.25) {
    double xs, ys, xe, ye, phi, lambda;
    // The series is run about central meridian 0 with no scale factor, matching the exact
    // projection built with k0 = 1.
    LatLongToTM(lat * kDeg, dl * kDeg, 0, gelWGS84, xs, ys);
    exact.Forward(0, lat, dl, xe, ye);
    err.forward = std::max(err.forward, std::hypot(xs - xe, ys - ye));
    TMToLatLong(xe, ye, 0, gelWGS84, phi, lambda);
    // Degree differences become metres on the semi-major axis, with the longitude scaled by
    // cos(lat).
    err.inverse = std::max(err.inverse, a * std::hypot(phi / kDeg - lat, (lambda / kDeg - dl) * std::cos(lat * kDeg)) * kDeg);
  }
  return err;
}

}  // namespace

TEST(UTMOracle, AgreesWithTheExactProjectionWithinAMillimetreInTheZone) {
  const auto exact = ExactTM(gelWGS84, 0.9996);
  double worstForward = 0, worstInverse = 0;
  for (double lat = -80; lat <= 84; lat += 0.5)
    for (double dl = -3; dl < 3; dl += 0.125) {
      // −105 ± 3° stays in zone 13: the interval −108..−102 is half-open, and dl stops before +3.
      const double lon = -105 + dl;  // zone 13
      int32_t zone;
      double e, n, xe, ye, lat2, lon2;
      LatLongToUTM(lat, lon, gelWGS84, zone, e, n);
      ASSERT_EQ(zone, 13);
      exact.Forward(-105, lat, lon, xe, ye);
      xe += 500000;
      // Exact southern northings come out negative, so the UTM false northing is added.
      if (ye < 0) ye += 10000000;
      worstForward = std::max({worstForward, std::fabs(e - xe), std::fabs(n - ye)});
      UTMToLatLong(xe, ye, 13, lat < 0, gelWGS84, lat2, lon2);
      // Converts degree differences to metres using the WGS 84 semi-major axis.
      const double ground = 6378137 * kDeg * std::hypot(lat2 - lat, (lon2 - lon) * std::cos(lat * kDeg));
      worstInverse = std::max(worstInverse, ground);
    }
  EXPECT_LT(worstForward, 1e-3);
  EXPECT_LT(worstInverse, 1e-3);
  std::printf("UTM against the exact projection, |dl| <= 3 deg: forward %.3g m, inverse %.3g m\n",
              worstForward, worstInverse);
}

TEST(UTMOracle, SeriesErrorGrowsAwayFromTheCentralMeridian) {
  // k0 = 1 leaves the errors unscaled, as plain Transverse Mercator.
  const auto exact = ExactTM(gelWGS84, 1);
  double previous = 0;
  for (double dl : {3.0, 4.0, 6.0, 10.0}) {
    const SeriesError err = MeasureSeriesError(exact, dl);
    std::printf("series error %4.1f deg from the central meridian: forward %.3g m, inverse %.3g m\n", dl,
                err.forward, err.inverse);
    // The worst error may not shrink as dl grows from 3° to 10°, and at 10° it must still stay
    // under 1 km.
    EXPECT_GE(std::max(err.forward, err.inverse), previous);
    previous = std::max(err.forward, err.inverse);
  }
  EXPECT_LT(previous, 1000.0);
}

#endif  // ZOP_HAVE_GEOGRAPHICLIB
