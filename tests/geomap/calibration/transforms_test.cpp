// Edge cases of the transforms: models without parameters, undefined
// values, corners and resolution, and the point-in-map test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// This is 2π·6378000, the equator of the sphere the resolution uses; each expected distance below
// is a fraction of it.
constexpr double kCircumference = 40074155.889191404;  // sphere of 6378000 m

TEST(Transforms, UndefinedModelConvertsNothing) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  // StoreCalibModel swaps the model on a calibration set up for cmEquiRect; with cmUndefined
  // neither direction converts.
  cal.StoreCalibModel(cmUndefined);
  ExpectNoPosition(cal, 10, 10);
  ExpectNoPixel(cal, 50, 10);
}

TEST(Transforms, MillerBeforeAnyFit) {
  TMapCalibration cal;
  cal.StoreCalibModel(cmMillerCylindrical);
  ExpectNoPosition(cal, 10, 10);
  int32_t x = 3, y = 4;
  // With no fit, the position-to-pixel direction still reports success and writes 0, 0, while the
  // pixel-to-position direction fails.
  EXPECT_TRUE(cal.CalcPixelCoords(50, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(Transforms, MillerLatitudesOutOfRangeHaveNoPixel) {
  const TMapCalibration cal = Fitted(cmMillerCylindrical, GridPoints(MillerMap(), 3, 3));
  for (double lat : {130.0, -200.0, kNaN}) ExpectNoPixel(cal, lat, 10);  // tan(0.4·φ + 45°) < 0: no logarithm
  int32_t x = 0, y = 0;
  // For 89.9°, 0.4·89.9 + 45 = 80.96°, whose tangent is positive, so the logarithm exists.
  EXPECT_TRUE(cal.CalcPixelCoords(89.9, 10, x, y));  // the poles are finite in Miller
}

TEST(Transforms, PixelsOutsideThe32BitRangeAreNotValid) {
  const TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  // A latitude of 1e300 maps far beyond the 32-bit range and NaN maps to no number; both are
  // refused, leaving x and y untouched.
  ExpectNoPixel(cal, 1e300, 10);
  ExpectNoPixel(cal, kNaN, 10);
}

TEST(Transforms, ConicWithoutSlopesGivesTheOrigin) {
  TMapCalibration cal;
  cal.StoreCalibModel(cmConicConformal);
  // With [3] still 0 the conversion succeeds but yields the origin, not a failure.
  cal.ConicPars()[5] = 2.0;  // [3] stays 0
  int32_t x = 3, y = 4;
  EXPECT_TRUE(cal.CalcPixelCoords(50, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(Transforms, ConicLongitudeOnTheApexRowIsNotValid) {
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(EquidistantConicMap(), 4, 4));
  bool valid = true;
  // y = −6000 is the synthetic apex row. The angle around the apex is reported not valid there,
  // while latitude, which depends only on distance, stays valid.
  EXPECT_EQ(cal.CalcLongitude(100, -6000, valid), 0.0);
  EXPECT_FALSE(valid);
  cal.CalcLatitude(100, -6000, valid);
  EXPECT_TRUE(valid);
}

// A southern equidistant conic: the apex lies below the map.
TEST(Transforms, SouthernConicRoundTrips) {
  TSyntheticMap map = EquidistantConicMap();
  TSyntheticMap south = map;
  south.ToGeo = [map](double x, double y, double& lat, double& lon) {
    // Mirroring y about 800 and negating latitude moves the apex to y = 6800, below the map.
    map.ToGeo(x, 800 - y, lat, lon);
    lat = -lat;
  };
  south.ToPixel = [map](double lat, double lon, double& x, double& y) {
    map.ToPixel(-lat, lon, x, y);
    y = 800 - y;
  };
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(south, 4, 4));
  const TFitErrors e = Measure(cal, south);
  EXPECT_EQ(e.Invalid, 0);
  EXPECT_LE(e.PixelToGeo, 1e-3);
  // Exact 0 means every true position rounds back to its own probe pixel.
  EXPECT_EQ(e.GeoToPixel, 0);
}

TEST(Extents, CornersAreThePositionsOfTheBorderPixels) {
  const TSyntheticMap map = AffineMap();
  const TMapCalibration cal = Fitted(cmEquiRect, GridPoints(map, 3, 3));
  const TCornerArray& c = cal.CalibData().Corners;
  const int32_t w = map.Width, h = map.Height;
  const std::pair<TCorners, Zop_platform::TPoint> expected[] = {
      {gcoTopLeft, {0, 0}}, {gcoBottomLeft, {0, h}}, {gcoBottomRight, {w, h}}, {gcoTopRight, {w, 0}}};
  for (const auto& [corner, pixel] : expected) {
    double lat = 0, lon = 0;
    map.ToGeo(pixel.X, pixel.Y, lat, lon);
    // Corners are taken at the image borders (0 and w, 0 and h), not at the last pixel w − 1.
    EXPECT_NEAR(c[corner].Latit, lat, 1e-9) << int(corner);
    EXPECT_NEAR(c[corner].Longit, lon, 1e-9) << int(corner);
  }
  // Along the middle row, by the haversine formula on the same sphere.
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  map.ToGeo(0, h / 2, lat1, lon1);
  map.ToGeo(w, h / 2, lat2, lon2);
  // The ends of the middle row y = h/2 = 400 are measured on the 6378000 m sphere, and the
  // resolution is that distance per pixel of width.
  const double a = std::pow(std::sin((lat2 - lat1) * kDeg / 2), 2) +
                   std::cos(lat1 * kDeg) * std::cos(lat2 * kDeg) * std::pow(std::sin((lon2 - lon1) * kDeg / 2), 2);
  const double distance = 2 * 6378000.0 * std::asin(std::sqrt(a));
  EXPECT_NEAR(cal.CalibData().Resolution, distance / w, 1e-6);
}

// An equatorial map of 1000 pixels across `span` degrees of longitude.
TMapCalibration EquatorialMap(double span) {
  TCalibData data;
  const double lonLeft = -span / 2;
  // CalQuads is filled from index 1, as in GridPoints. Latitudes ±10 at the top and bottom rows
  // put the equator on the middle row, and three points fix the affine model.
  data.CalQuads[1] = TCalQuad{10, lonLeft, 0, 0};
  data.CalQuads[2] = TCalQuad{-10, lonLeft, 0, 800};
  data.CalQuads[3] = TCalQuad{10, lonLeft + span, 1000, 0};
  data.NumCalQuads = 3;
  return Fitted(cmEquiRect, data);
}

TEST(Extents, ResolutionFollowsTheMiddleRowTheRightWayRound) {
  struct Case {
    double Span;      // degrees across the middle row (the equator)
    double Distance;  // metres along it
  } cases[] = {
      {90, kCircumference / 4},
      {180, kCircumference / 2},
      {200, kCircumference * 200 / 360},  // the long way round
      {340, kCircumference * 340 / 360},
      {400, kCircumference * 400 / 360},  // more than once round
  };
  for (const Case& c : cases) {
    // Resolution follows the span eastward rather than the shorter great circle: 200° yields
    // 200/360 of the circumference, not 160/360. For example, 90° gives 40074155.89/4/1000 ≈
    // 10018.54 m per pixel.
    const TMapCalibration cal = EquatorialMap(c.Span);
    EXPECT_NEAR(cal.CalibData().Resolution, c.Distance / 1000, 1e-3) << c.Span;
  }
}

TEST(Extents, NoWidthNoResolution) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  // A width of 0 after the fit makes the recomputation leave Resolution at 0.
  cal.SetMapImageSize(0, 800);
  cal.CalcExtentsAndResolution();
  EXPECT_EQ(cal.CalibData().Resolution, 0.0);
}

TEST(PositionInMap, InsideStrictlyBetweenTheEdges) {
  // A rotated quadrilateral given clockwise and counter-clockwise.
  const TCornerArray clockwise = {TCoords{50, 10}, TCoords{48, 10.5}, TCoords{48.2, 14}, TCoords{50.3, 13.4}};
  // The same quadrilateral in reverse order shows that orientation does not change the result.
  const TCornerArray counter = {clockwise[0], clockwise[3], clockwise[2], clockwise[1]};
  struct Case {
    double Lat, Lon;
    bool Inside;
  } cases[] = {
      {49.1, 12.0, true},                           // centre
      {50, 10, false},        {48, 10.5, false},    // corners
      {48.2, 14, false},      {50.3, 13.4, false},
      {49, 10.25, false},     {48.1, 12.25, false},  // edge midpoints
      {51, 12, false},        {49, 9, false},       // outside
  };
  for (const TCornerArray& corners : {clockwise, counter}) {
    // Corners and edge midpoints count as outside, so only points strictly inside pass.
    for (const Case& c : cases) EXPECT_EQ(PositionInMap(c.Lat, c.Lon, corners), c.Inside) << c.Lat << " " << c.Lon;
  }
  // A first edge of length 0 leaves no inside.
  TCornerArray degenerate = clockwise;
  // Moving the top-right corner onto the top-left gives a zero-length first edge.
  degenerate[gcoTopRight] = degenerate[gcoTopLeft];
  EXPECT_FALSE(PositionInMap(49.1, 12.0, degenerate));
}

TEST(PositionInMap, IsPositionWithinMapUsesTheFittedCorners) {
  const TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  bool valid = false;
  // The centre pixel lies inside the fitted corners, while a point 10° further north does not.
  const double lat = cal.CalcLatitude(500, 400, valid), lon = cal.CalcLongitude(500, 400, valid);
  EXPECT_TRUE(cal.IsPositionWithinMap(lat, lon));
  EXPECT_FALSE(cal.IsPositionWithinMap(lat + 10, lon));
}

}  // namespace
