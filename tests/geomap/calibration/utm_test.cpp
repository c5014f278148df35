// UTM-calibrated maps: an affine map between pixels and UTM metres, checked
// against an independent Transverse Mercator (GeographicLib when installed).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <limits>

#include "geobasics/geobasics.h"
#include "synthetic_maps.h"

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/UTMUPS.hpp>
#endif

using namespace calib_test;

namespace {

// UTM easting and northing of (lat, lon) in a given zone, WGS 84.
void ForwardInZone(int zone, bool south, double lat, double lon, double& easting, double& northing) {
#ifdef ZOP_HAVE_GEOGRAPHICLIB
  int z = 0;
  bool northp = false;
  GeographicLib::UTMUPS::Forward(lat, lon, z, northp, easting, northing, zone);
  if (northp == south) northing += south ? 10000000 : -10000000;  // the map's hemisphere decides
#else
  double x = 0, y = 0;
  Zop_geobasics::LatLongToTM(lat * kDeg, (lon - (6.0 * zone - 183.0)) * kDeg, 0, Zop_geobasics::gelWGS84, x, y);
  easting = x * 0.9996 + 500000;
  northing = y * 0.9996 + (south ? 10000000 : 0);
#endif
}

void ReverseInZone(int zone, bool south, double easting, double northing, double& lat, double& lon) {
#ifdef ZOP_HAVE_GEOGRAPHICLIB
  double gamma = 0, k = 0;
  GeographicLib::UTMUPS::Reverse(zone, !south, easting, northing, lat, lon, gamma, k);
#else
  Zop_geobasics::UTMToLatLong(easting, northing, zone, south, Zop_geobasics::gelWGS84, lat, lon);
#endif
}

// A map 1000 × 800 pixels at about 25 m per pixel, slightly rotated, whose
// UTM origin (pixel 0, 0) is given.
TSyntheticMap UTMMap(double northing0, double easting0) {
  TSyntheticMap m;
  m.ToGeo = [=](double x, double y, double& n, double& e) {
    n = northing0 - 25.0 * y + 0.8 * x;
    e = easting0 + 25.0 * x + 0.8 * y;
  };
  m.ToPixel = [=](double n, double e, double& x, double& y) {
    const double a = n - northing0, b = e - easting0, det = 0.8 * 0.8 + 25.0 * 25.0;
    x = (0.8 * a + 25.0 * b) / det;
    y = (0.8 * b - 25.0 * a) / det;
  };
  return m;
}

// The fitted calibration of a UTM map in a zone of the northern hemisphere.
TMapCalibration FittedUTM(const TSyntheticMap& map, int32_t zone, TCalibModel model = cmUTM) {
  TCalibData data = GridPoints(map, 3, 3);
  data.UTMZone = zone;
  return Fitted(model, data);
}

struct TUTMCase {
  const char* Name;
  int Zone;
  bool South;
  double Northing0, Easting0;
  friend void PrintTo(const TUTMCase& c, std::ostream* os) { *os << c.Name; }
};

class UTMMapFit : public ::testing::TestWithParam<TUTMCase> {};

TEST_P(UTMMapFit, PixelsMatchTheProjection) {
  const TUTMCase& c = GetParam();
  const TSyntheticMap map = UTMMap(c.Northing0, c.Easting0);
  TCalibData data = GridPoints(map, 3, 3);
  data.UTMZone = c.Zone;
  data.UTMSouth = c.South;
  const TMapCalibration cal = Fitted(cmUTM, data);

  for (const Zop_platform::TPoint& p : ProbePixels(map)) {
    double n = 0, e = 0, lat = 0, lon = 0;
    map.ToGeo(p.X, p.Y, n, e);
    ReverseInZone(c.Zone, c.South, e, n, lat, lon);
    bool valid = false;
    EXPECT_NEAR(cal.CalcLatitude(p, valid), lat, 1e-7);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(cal.CalcLongitude(p, valid), lon, 1e-7);

    // The true position of the pixel maps back onto it.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(cal.CalcPixelCoords(lat, lon, x, y));
    EXPECT_EQ(x, p.X);
    EXPECT_EQ(y, p.Y);
    // The UTM position too.
    ASSERT_TRUE(cal.CalcPixelCoordsUTM(n, e, x, y));
    EXPECT_EQ(x, p.X);
    EXPECT_EQ(y, p.Y);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, UTMMapFit,
    ::testing::Values(TUTMCase{"Vienna", 33, false, 5360000, 580000},
                      // Across the zone boundary at 18°E (eastings beyond 720 km).
                      TUTMCase{"ZoneBoundary", 33, false, 5360000, 700000},
                      TUTMCase{"Sydney", 56, true, 6260000, 320000}),
    [](const ::testing::TestParamInfo<TUTMCase>& info) { return std::string(info.param.Name); });

// At latitude 48.2° on a zone-33 map, longitudes just west and just east of
// the zone boundary at 18°E land on neighbouring pixels, not in another zone.
TEST(UTMMapPixels, ProjectInTheCalibrationsZone) {
  const TSyntheticMap map = UTMMap(5360000, 700000);
  const TMapCalibration cal = FittedUTM(map, 33);
  for (double lon : {17.99, 18.0, 18.01}) {
    double e = 0, n = 0, tx = 0, ty = 0;
    ForwardInZone(33, false, 48.2, lon, e, n);
    map.ToPixel(n, e, tx, ty);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(cal.CalcPixelCoords(48.2, lon, x, y));
    EXPECT_LE(std::fabs(x - tx), 0.5 + 1e-6) << lon;
    EXPECT_LE(std::fabs(y - ty), 0.5 + 1e-6) << lon;
  }
  int32_t xWest = 0, xEast = 0, y = 0;
  cal.CalcPixelCoords(48.2, 17.99, xWest, y);
  cal.CalcPixelCoords(48.2, 18.01, xEast, y);
  EXPECT_NEAR(xEast - xWest, 59, 2);  // 0.02° of longitude ≈ 1484 m ≈ 59 pixels
}

// Without a zone, a position is projected in its own zone.
TEST(UTMMapPixels, WithoutAZoneUseThePositionsOwnZone) {
  const TSyntheticMap map = UTMMap(5360000, 580000);
  const TMapCalibration cal = FittedUTM(map, -1);
  double e = 0, n = 0, tx = 0, ty = 0;
  int32_t zone = 0;
  Zop_geobasics::LatLongToUTM(48.3, 16.2, Zop_geobasics::gelWGS84, zone, e, n);
  ASSERT_EQ(zone, 33);
  map.ToPixel(n, e, tx, ty);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(cal.CalcPixelCoords(48.3, 16.2, x, y));
  EXPECT_EQ(x, std::nearbyint(tx));
  EXPECT_EQ(y, std::nearbyint(ty));
}

TEST(UTMMapPixels, PixelCoordsUTMNeedTheUTMModel) {
  const TMapCalibration cal = FittedUTM(UTMMap(5360000, 580000), 33, cmEquiRect);
  int32_t x = 7, y = 7;
  EXPECT_FALSE(cal.CalcPixelCoordsUTM(5350000, 590000, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(UTMGridHelpers, CrossingsLieOnTheirLines) {
  const TSyntheticMap map = UTMMap(5360000, 580000);
  const TMapCalibration cal = FittedUTM(map, 33);
  for (int32_t px : {0, 333, 999}) {
    const double northing = 5350000;
    const int32_t py = cal.CalcUTMyFromNorthingX(northing, px);
    double n = 0, e = 0;
    map.ToGeo(px, py, n, e);
    EXPECT_LE(std::fabs(n - northing), 12.5 + 1e-6) << px;  // within half a pixel of 25 m
  }
  for (int32_t py : {0, 400, 799}) {
    const double easting = 590000;
    const int32_t px = cal.CalcUTMxFromEastingY(easting, py);
    double n = 0, e = 0;
    map.ToGeo(px, py, n, e);
    EXPECT_LE(std::fabs(e - easting), 12.5 + 1e-6) << py;
  }
}

TEST(UTMGridHelpers, ZeroCoefficientsGiveDocumentedValues) {
  TMapCalibration cal;  // all parameters zero: 0/0 is not a number
  EXPECT_EQ(cal.CalcUTMyFromNorthingX(5000000, 10), 0);
  EXPECT_EQ(cal.CalcUTMxFromEastingY(500000, 10), 0);
  // A zero divisor with a non-zero factor after it: an infinite crossing.
  cal.EquRectSPPL()[2][3] = 1.0;
  EXPECT_EQ(cal.CalcUTMyFromNorthingX(5000000, 10), std::numeric_limits<int32_t>::max());
}

}  // namespace
