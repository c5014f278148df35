/*
 * Tests the polar stereographic (UPS) mapping and the conversions between geographic and
 * Earth-centred Cartesian coordinates. The UPS tests cover the false origin at the poles, easting
 * and northing signs on the axes, round trips on several ellipsoids and non-finite input. The
 * Cartesian tests cover known points, the longitude range, points near the polar axis and round
 * trips on every ellipsoid. With GeographicLib, UPS, UTM zones and Cartesian results must agree
 * within a millimetre.
 */
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/PolarStereographic.hpp>
#include <GeographicLib/UTMUPS.hpp>
#endif

using namespace Zop_geobasics;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The distance from the centre to either pole, used to build points on the polar axis.
const double kB = GeoEllipsoidData[gelWGS84].SemiMinorAxis;
}  // namespace

TEST(UPS, PolesAndAxesHitTheFalseOriginExactly) {
  struct Case {
    double lat, lon;
    // In the north, longitude 0 points down the grid, 90 points east and 180 points up; the south
    // flips the northing. Longitudes 450 and 540 must wrap like 90 and 180.
    int eastingSign, northingSign;  // relative to 2000000: -1, 0 (exactly), +1
  } cases[] = {
      {90, 0, 0, 0},    {90, 123, 0, 0},   {85, 0, 0, -1},   {85, 90, +1, 0},   {85, -90, -1, 0},
      {85, 180, 0, +1}, {85, -180, 0, +1}, {85, 540, 0, +1}, {-85, 0, 0, +1},   {-85, 90, +1, 0},
      {-85, 180, 0, -1}, {0, 0, 0, -1},    {-90, 45, 0, 0},  {85, 450, +1, 0},
  };
  // The sign is taken relative to the false easting and northing of 2000000 m.
  auto sign = [](double v) { return v > 2000000 ? 1 : v < 2000000 ? -1 : 0; };
  for (const auto& c : cases) {
    double e, n;
    LatLongToUPS(c.lat, c.lon, gelWGS84, e, n);
    // At a pole, rounding in rho permits only near-equality.
    if (c.lat == 90 || c.lat == -90) {  // at the pole rho is 0 up to rounding
      EXPECT_NEAR(e, 2000000, 1e-9);
      EXPECT_NEAR(n, 2000000, 1e-9);
      continue;
    }
    EXPECT_EQ(sign(e), c.eastingSign) << c.lat << ", " << c.lon << ": " << e;
    EXPECT_EQ(sign(n), c.northingSign) << c.lat << ", " << c.lon << ": " << n;
  }
}

TEST(UPS, RoundTripInBothHemispheresOnSeveralEllipsoids) {
  for (TGeoEllipsoid ell : {gelWGS84, gelInt24, gelClrk80IGN, gelSphere})
    for (double lat : {60.0, 80.0, 84.5, 89.99, 90.0, -60.0, -79.5, -89.9})
      for (double lon : {-180.0, -135.5, -90.0, 0.0, 12.25, 90.0, 179.9}) {
        double e, n, lat2, lon2;
        LatLongToUPS(lat, lon, ell, e, n);
        // The hemisphere flag tells the inverse which pole the grid belongs to.
        UPSToLatLong(e, n, lat < 0, ell, lat2, lon2);
        EXPECT_NEAR(lat2, lat, 1e-11) << ell << ": " << lat << ", " << lon;  // about a micrometre
        if (std::fabs(lat) < 90) {
          // Longitudes are compared modulo 360, with the tolerance scaled by 1/cos(lat): at 89.99°
          // that is about 5.7e-8 degrees. The comparison is skipped at the poles, where longitude
          // is meaningless.
          EXPECT_NEAR(std::remainder(lon2 - lon, 360.0), 0, 1e-11 / std::cos(lat * 3.14159265358979 / 180));
        }
      }
  double lat, lon;
  // The origin itself inverts to the pole with longitude 0 exactly.
  UPSToLatLong(2000000, 2000000, false, gelWGS84, lat, lon);
  EXPECT_EQ(lat, 90);
  EXPECT_EQ(lon, 0);
  UPSToLatLong(2000000, 2000000, true, gelWGS84, lat, lon);
  EXPECT_EQ(lat, -90);
  EXPECT_EQ(lon, 0);
}

TEST(UPS, BadInputDoesNotCrash) {
  for (double v : {kNaN, kInf, -kInf, 1e300}) {
    double e, n, lat, lon;
    LatLongToUPS(v, 0, gelWGS84, e, n);
    LatLongToUPS(80, v, gelWGS84, e, n);
    UPSToLatLong(v, 2000000, false, gelWGS84, lat, lon);
    UPSToLatLong(2000000, v, true, gelWGS84, lat, lon);
    // Only the last inverse's latitude is checked; it may be non-finite but never a finite value
    // beyond ±90.
    EXPECT_FALSE(std::isfinite(lat) && std::fabs(lat) > 90);
  }
}

TEST(Cartesian, KnownPoints) {
  double X, Y, Z;
  GeoToCartesian(0, 0, 0, gelWGS84, X, Y, Z);
  // On the equator at the prime meridian, X must be exactly the semi-major axis.
  EXPECT_EQ(X, 6378137);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(Z, 0);
  GeoToCartesian(90, 0, 0, gelWGS84, X, Y, Z);
  EXPECT_NEAR(Z, 6356752.314245, 1e-8);
  EXPECT_NEAR(X, 0, 1e-8);
  GeoToCartesian(0, 90, 100, gelWGS84, X, Y, Z);
  // At the equator the normal is horizontal, so 100 m of height adds directly to Y.
  EXPECT_NEAR(Y, 6378237, 1e-8);

  struct Case {
    double X, Y, Z, lat, lon, h;
  } cases[] = {
      {6378137, 0, 0, 0, 0, 0},
      {-6378137, 0, 0, 0, 180, 0},
      {0, -6378137, 0, 0, -90, 0},
      {0, 6378137, 0, 0, 90, 0},
      // On the polar axis: the pole on the point's side and the height above it.
      {0, 0, kB, 90, 0, 0},
      {0, 0, -kB, -90, 0, 0},
      {0, 0, kB + 1000, 90, 0, 1000},
      {0, 0, -kB + 50, -90, 0, -50},
      {0, 0, 0, 90, 0, -kB},  // the centre of the Earth
  };
  for (const auto& c : cases) {
    double lat, lon, h;
    CartesianToGeo(c.X, c.Y, c.Z, gelWGS84, lat, lon, h);
    EXPECT_NEAR(lat, c.lat, 1e-12) << c.X << ", " << c.Y << ", " << c.Z;
    // At longitude 180 the sign may go either way, so magnitudes are compared and the sign is
    // checked only elsewhere.
    EXPECT_NEAR(std::fabs(lon), std::fabs(c.lon), 1e-12) << c.X << ", " << c.Y << ", " << c.Z;
    if (c.lon != 180) {
      EXPECT_NEAR(lon, c.lon, 1e-12);
    }
    EXPECT_NEAR(h, c.h, 1e-6) << c.X << ", " << c.Y << ", " << c.Z;
  }
}

TEST(Cartesian, LongitudeIsInTheHalfOpenRangeUpTo180) {
  // A negative zero Y on the far side of the axis is the meridian 180, not -180.
  for (double x : {-6378137.0, -1.0}) {
    double lat, lon, h;
    // std::atan2 gives −π for a negative zero y with negative x, yet the expected longitude is
    // 180.
    CartesianToGeo(x, -0.0, 0, gelWGS84, lat, lon, h);
    EXPECT_EQ(lon, 180) << x;
    CartesianToGeo(x, 0.0, 0, gelWGS84, lat, lon, h);
    EXPECT_EQ(lon, 180) << x;
  }
  double lat, lon, h;
  CartesianToGeo(-6378137, -1e-9, 0, gelWGS84, lat, lon, h);
  // A tiny negative Y must not be folded onto +180.
  EXPECT_LT(lon, -179.999999);  // just west of the meridian 180 stays west
}

TEST(Cartesian, NearTheAxisStaysOnTheRightSide) {
  // At 1 m from the axis near the pole the latitude differs from ±90 by about 1/6.4e6 rad, roughly
  // 9e-6 degrees, well inside 1e-4.
  for (double p : {1e-300, 1e-9, 1e-3, 1.0})
    for (double z : {kB, -kB, kB + 5000}) {
      double lat, lon, h;
      CartesianToGeo(p, 0, z, gelWGS84, lat, lon, h);
      EXPECT_NEAR(lat, z > 0 ? 90 : -90, 1e-4) << p << ", " << z;
      EXPECT_NEAR(h, std::fabs(z) - kB, 1e-6) << p << ", " << z;
    }
}

TEST(Cartesian, RoundTripOnEveryEllipsoid) {
  // The latitude step of 7.5 is exact in binary, so ±90 are hit exactly; heights run from below
  // sea level up to 35 km.
  for (int ell = 0; ell < GeoEllipsoidCount; ++ell)
    for (double lat = -90; lat <= 90; lat += 7.5)
      for (double lon : {-180.0, -77.7, 0.0, 33.3, 179.5})
        for (double h : {-400.0, 0.0, 8848.0, 35000.0}) {
          const auto e = static_cast<TGeoEllipsoid>(ell);
          double X, Y, Z, lat2, lon2, h2;
          GeoToCartesian(lat, lon, h, e, X, Y, Z);
          CartesianToGeo(X, Y, Z, e, lat2, lon2, h2);
          EXPECT_NEAR(lat2, lat, 1e-9) << ell << ": " << lat << ", " << lon << ", " << h;
          if (std::fabs(lat) < 90) {
            EXPECT_NEAR(std::remainder(lon2 - lon, 360.0), 0, 1e-9);
          }
          EXPECT_NEAR(h2, h, 1e-4) << ell << ": " << lat << ", " << lon << ", " << h;
        }
}

TEST(Cartesian, SphereGivesFiniteGeocentricLatitudes) {
  double lat, lon, h;
  CartesianToGeo(4000000, 1000000, 4500000, gelSphere, lat, lon, h);
  EXPECT_NEAR(lat, std::atan2(4500000, std::hypot(4000000, 1000000)) * 180 / 3.14159265358979323846, 1e-12);
  // On a sphere the latitude is geocentric, and the height is the radius to the point, √37.25e12 ≈
  // 6103278 m, less 6370997, about −267.7 km.
  EXPECT_NEAR(h, std::sqrt(16e12 + 1e12 + 20.25e12) - 6370997, 1e-6);
  for (double v : {kNaN, kInf})
    EXPECT_NO_THROW(CartesianToGeo(v, 0, 1, gelWGS84, lat, lon, h));
  // On the axis a NaN Z gives no pole.
  CartesianToGeo(0, 0, kNaN, gelWGS84, lat, lon, h);
  EXPECT_TRUE(std::isnan(lat));
  EXPECT_TRUE(std::isnan(h));
}

#ifdef ZOP_HAVE_GEOGRAPHICLIB

TEST(UPSOracle, AgreesWithGeographicLibWithinAMillimetre) {
  double worstForward = 0, worstInverse = 0;
  for (double lat = 60; lat <= 90; lat += 0.37)
    for (double lon = -180; lon < 180; lon += 7.3)
      for (double sign : {1.0, -1.0}) {
        const double la = sign * lat;
        double e, n, xe, ye, lat2, lon2;
        LatLongToUPS(la, lon, gelWGS84, e, n);
        GeographicLib::PolarStereographic::UPS().Forward(la > 0, la, lon, xe, ye);
        // GeographicLib's UPS coordinates are relative to the pole, so the 2000000 m false easting
        // and northing are added before comparing.
        xe += 2000000;
        ye += 2000000;
        worstForward = std::max({worstForward, std::fabs(e - xe), std::fabs(n - ye)});
        UPSToLatLong(xe, ye, la < 0, gelWGS84, lat2, lon2);
        const double coslat = std::cos(la * 3.14159265358979323846 / 180);
        // Converts the angular difference to metres at 111320 m per degree, with longitude shrunk
        // by cos(lat).
        worstInverse = std::max(worstInverse, 111320 * std::hypot(lat2 - la, std::remainder(lon2 - lon, 360.0) * coslat));
      }
  EXPECT_LT(worstForward, 1e-3);
  EXPECT_LT(worstInverse, 1e-3);
}

TEST(UTMUPSOracle, ZonesAgreeWithGeographicLib) {
  // The sweep runs over the whole UTM latitude range, so the Norway and Svalbard exception zones
  // are compared too.
  for (double lat = -80; lat <= 84; lat += 0.9)
    for (double lon = -180; lon < 180; lon += 1.1) {
      int32_t zone;
      double e, n;
      LatLongToUTM(lat, lon, gelWGS84, zone, e, n);
      int gzone;
      bool northp;
      double ge, gn;
      GeographicLib::UTMUPS::Forward(lat, lon, gzone, northp, ge, gn);
      EXPECT_EQ(zone, gzone) << lat << ", " << lon;
      EXPECT_NEAR(e, ge, 1e-3) << lat << ", " << lon;
      EXPECT_NEAR(n, gn, 1e-3) << lat << ", " << lon;
    }
}

TEST(CartesianOracle, AgreesWithGeographicLibWithinAMillimetre) {
  const GeographicLib::Geocentric& g = GeographicLib::Geocentric::WGS84();
  double worst = 0;
  for (double lat = -90; lat <= 90; lat += 0.83)
    for (double lon = -180; lon <= 180; lon += 9.7)
      for (double h : {-11000.0, -100.0, 0.0, 1500.0, 10000.0, 100000.0}) {
        double X, Y, Z, gx, gy, gz, lat2, lon2, h2, glat, glon, gh;
        GeoToCartesian(lat, lon, h, gelWGS84, X, Y, Z);
        g.Forward(lat, lon, h, gx, gy, gz);
        worst = std::max({worst, std::fabs(X - gx), std::fabs(Y - gy), std::fabs(Z - gz)});
        // The inverse is fed GeographicLib's own Cartesian point, so forward and inverse errors
        // are measured independently.
        CartesianToGeo(gx, gy, gz, gelWGS84, lat2, lon2, h2);
        g.Reverse(gx, gy, gz, glat, glon, gh);
        const double coslat = std::cos(glat * 3.14159265358979323846 / 180);
        // Angular differences become metres on a 6.4e6 m radius, and longitude is scaled by
        // cos(lat).
        worst = std::max({worst, std::fabs(h2 - gh), 6.4e6 * std::fabs(lat2 - glat) * 3.14159265358979323846 / 180,
                          6.4e6 * coslat * std::fabs(std::remainder(lon2 - glon, 360.0)) * 3.14159265358979323846 / 180});
      }
  EXPECT_LT(worst, 1e-3);
  std::printf("Earth-centred conversions against GeographicLib: largest difference %.3g m\n", worst);
}

#endif  // ZOP_HAVE_GEOGRAPHICLIB
