// Whether the points determine a model (the fit report), and conversions
// that answer only where the model maps back consistently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geomap/calibration/calfile.h"
#include "synthetic_maps.h"

using namespace calib_test;

namespace {

struct TPixelPos {
  int32_t X, Y;
  double Lat, Lon;
};

TCalibData Points(const std::vector<TPixelPos>& points) {
  TCalibData data;
  for (const TPixelPos& p : points) data.CalQuads[++data.NumCalQuads] = {p.Lat, p.Lon, p.X, p.Y};
  return data;
}

// Points of the affine map at the given pixels.
TCalibData AffinePoints(const std::vector<std::pair<int32_t, int32_t>>& pixels) {
  TCalibData data;
  const TSyntheticMap map = AffineMap();
  for (const auto& [x, y] : pixels) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = x;
    q.MapY = y;
    map.ToGeo(x, y, q.Latitude, q.Longitude);
  }
  return data;
}

struct TDegenerateCase {
  const char* Name;
  TCalibModel Model;
  TCalibData Data;
  int32_t Rank;      // expected rank of the least determined design
  int32_t Unknowns;  // and its columns
};

TEST(FitReport, DegeneratePointSetsAreReported) {
  const std::vector<TDegenerateCase> cases = {
      {"equirect, one point", cmEquiRect, AffinePoints({{100, 100}}), 1, 3},
      {"equirect, two points on one row", cmEquiRect, AffinePoints({{100, 300}, {900, 300}}), 2, 3},
      {"equirect, three points on one row", cmEquiRect, AffinePoints({{100, 300}, {500, 300}, {900, 300}}), 2, 3},
      {"equirect, three points on a slanted line", cmEquiRect, AffinePoints({{100, 100}, {300, 200}, {700, 400}}), 2, 3},
      {"utm, two points", cmUTM, Points({{0, 0, 5300000, 400000}, {1000, 800, 5292000, 410000}}), 2, 3},
      {"biquadratic, four points", cmBiquadraticPn, AffinePoints({{50, 50}, {950, 50}, {50, 750}, {950, 750}}), 4, 6},
      {"biquadratic, a 3 x 2 grid (two rows: no curvature across them)", cmBiquadraticPn,
       AffinePoints({{50, 50}, {500, 50}, {950, 50}, {50, 750}, {500, 750}, {950, 750}}), 5, 6},
      {"conic, two points", cmConicConformal, AffinePoints({{50, 50}, {950, 750}}), 2, 3},
      {"conic, three points on one column", cmConicConformal, AffinePoints({{500, 50}, {500, 400}, {500, 750}}), 2, 3},
      {"miller, two points", cmMillerCylindrical, AffinePoints({{50, 50}, {950, 750}}), 2, 2},
      {"miller, three points on one row", cmMillerCylindrical,
       Points({{50, 400, 45, 5}, {500, 400, 45, 10}, {950, 400, 45, 15}}), 1, 2},
      {"undefined model", cmUndefined, AffinePoints({{50, 50}, {950, 50}, {50, 750}}), 0, 1},
  };
  for (const TDegenerateCase& c : cases) {
    const TMapCalibration cal = Fitted(c.Model, c.Data);
    const TFitReport r = cal.FitReport();
    EXPECT_FALSE(r.Determined) << c.Name;
    EXPECT_EQ(r.Rank, c.Rank) << c.Name;
    EXPECT_EQ(r.Unknowns, c.Unknowns) << c.Name;
    EXPECT_EQ(r.Points, c.Data.NumCalQuads) << c.Name;
    EXPECT_EQ(std::isinf(r.Condition), r.Rank < r.Unknowns) << c.Name;
  }
}

TEST(FitReport, PointsSpreadOverRowsAndColumnsDetermineEveryModel) {
  for (const TCalibModel model : {cmEquiRect, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical}) {
    const TSyntheticMap map = model == cmMillerCylindrical ? MillerMap()
                              : model == cmConicConformal  ? LambertConicMap()
                                                           : AffineMap();
    const TFitReport r = Fitted(model, GridPoints(map, 3, 3)).FitReport();
    EXPECT_TRUE(r.Determined) << CalibModelNames[model];
    EXPECT_EQ(r.Rank, r.Unknowns) << CalibModelNames[model];
    EXPECT_GE(r.Condition, 1.0) << CalibModelNames[model];
    EXPECT_LT(r.Condition, 100.0) << CalibModelNames[model];
  }
  // Three points not on a line are the fewest the affine model takes.
  EXPECT_TRUE(Fitted(cmEquiRect, AffinePoints({{50, 50}, {950, 50}, {50, 750}})).FitReport().Determined);
}

TEST(FitReport, NearlyCollinearPointsAreIllConditioned) {
  // The third point one pixel off the line of two points 2000 pixels apart
  // the other way, in a design scaled to the points' spread: determined, but
  // far worse conditioned than a spread triangle.
  const TFitReport thin = Fitted(cmEquiRect, AffinePoints({{0, 0}, {1000, 0}, {2000, 1}})).FitReport();
  EXPECT_EQ(thin.Rank, 3);
  EXPECT_GT(thin.Condition, 1000.0);
  // One in ten billion off is as good as on the line.
  TCalibData data = Points({{0, 0, 50, 10}, {1000, 0, 50, 11}, {2000, 0, 50 + 1e-10, 12}});
  data.CalQuads[3].MapY = 1;
  EXPECT_FALSE(Fitted(cmEquiRect, data).FitReport().Determined);
}

TEST(FitReport, GraticuleLinesMustBeTracedAndDistinct) {
  const auto line = [](TGratLineKind kind, double value, std::vector<Zop_platform::TPoint> pts) {
    TCalibLine l;
    l.LineType = kind;
    l.LineValue = value;
    for (const auto& p : pts) l.CalPoints[++l.NumPoints] = p;
    return l;
  };
  TCalibData data;
  data.CalLines[++data.NumCalLines] = line(gtlParallel, 46, {{0, 700}, {500, 690}, {1000, 700}});
  data.CalLines[++data.NumCalLines] = line(gtlParallel, 48, {{0, 100}, {500, 90}, {1000, 100}});
  data.CalLines[++data.NumCalLines] = line(gtlMeridian, 6, {{100, 0}, {110, 400}, {100, 800}});
  data.CalLines[++data.NumCalLines] = line(gtlMeridian, 10, {{900, 0}, {890, 400}, {900, 800}});
  EXPECT_TRUE(Fitted(cmParabolicIp, data).FitReport().Determined);

  TCalibData columnTraced = data;  // a parallel traced on one pixel column
  columnTraced.CalLines[1] = line(gtlParallel, 46, {{500, 700}, {500, 690}, {500, 680}});
  const TFitReport r = Fitted(cmParabolicIp, columnTraced).FitReport();
  EXPECT_FALSE(r.Determined);
  EXPECT_EQ(r.Rank, 1);

  TCalibData oneMeridian = data;
  oneMeridian.NumCalLines = 3;
  EXPECT_FALSE(Fitted(cmParabolicIp, oneMeridian).FitReport().Determined);
  EXPECT_EQ(Fitted(cmParabolicIp, oneMeridian).FitReport().Points, 3);
}

TEST(FitReport, TheFitsKeepTheirResults) {
  // The report does not change what an undetermined fit gives.
  const TCalibData one = AffinePoints({{100, 100}});
  const TMapCalibration cal = Fitted(cmEquiRect, one);
  TMapCalibration again = cal;
  (void)again.FitReport();
  EXPECT_EQ(again, cal);
  bool valid = false;
  EXPECT_NEAR(cal.CalcLatitude(100, 100, valid), one.CalQuads[1].Latitude, 1e-9);
  EXPECT_TRUE(valid);
}

// ---- Conversions that map back -------------------------------------------------

TEST(MapsBack, AGoodFitMapsBackEverywhereOnTheMap) {
  const TSyntheticMap map = LambertConicMap();
  for (const TCalibModel model : {cmEquiRect, cmBiquadraticPn, cmConicConformal}) {
    const TMapCalibration cal = Fitted(model, GridPoints(map, 4, 4));
    for (const Zop_platform::TPoint& p : ProbePixels(map)) {
      double lat = 0, lon = 0;
      ASSERT_TRUE(cal.CalcConsistentPosition(p.X, p.Y, lat, lon)) << CalibModelNames[model] << " " << p.X << "," << p.Y;
      bool valid = false;
      EXPECT_EQ(lat, cal.CalcLatitude(p, valid));
      EXPECT_EQ(lon, cal.CalcLongitude(p, valid));
      double x = 0, y = 0;
      ASSERT_TRUE(cal.CalcConsistentPixel(lat, lon, x, y));
      int32_t rx = 0, ry = 0;
      ASSERT_TRUE(cal.CalcPixelCoords(lat, lon, rx, ry));
      // The rounded pixel of the Part's transform is the unrounded one rounded
      // (the conic model rounds y before it computes x: a pixel more at most).
      EXPECT_LE(std::fabs(x - rx), model == cmConicConformal ? 1.0 : 0.5);
      EXPECT_LE(std::fabs(y - ry), 0.5);
      EXPECT_LE(std::hypot(x - p.X, y - p.Y), MapsBackTolerance);
    }
  }
}

TEST(MapsBack, AnUndeterminedBiquadraticFitAnswersNothingAwayFromItsPoints) {
  // Four capitals clicked on a plate carrée world map of 3600 x 1800
  // pixels: the pixel -> position and the position -> pixel polynomials are
  // minimum-norm guesses that agree at the points and nowhere else.
  const TCalibData data = Points({{1823, 412, 48.8566, 2.3522},
                                  {1798, 385, 51.5074, -0.1278},
                                  {2176, 342, 55.7558, 37.6173},
                                  {3196, 544, 35.6762, 139.6503}});
  const TMapCalibration cal = Fitted(cmBiquadraticPn, data, 3600, 1800);
  bool valid = false;
  (void)cal.CalcLatitude(1800, 900, valid);
  EXPECT_TRUE(valid);  // the Part's transform answers
  double lat = 0, lon = 0;
  EXPECT_FALSE(cal.CalcConsistentPosition(1800, 900, lat, lon));
  double x = 0, y = 0;
  EXPECT_FALSE(cal.CalcConsistentPixel(0, 0, x, y));
  // At its own points it maps back.
  EXPECT_TRUE(cal.CalcConsistentPosition(1823, 412, lat, lon));
  EXPECT_NEAR(lat, 48.8566, 1e-6);
}

// A plate carrée world map, 10 pixels a degree, from 70°N to 50°S.
TSyntheticMap WorldMap() {
  TSyntheticMap m;
  m.Width = 3600;
  m.Height = 1200;
  m.ToGeo = [](double x, double y, double& lat, double& lon) {
    lat = 70.0 - y / 10.0;
    lon = -180.0 + x / 10.0;
  };
  m.ToPixel = [](double lat, double lon, double& x, double& y) {
    x = (lon + 180.0) * 10.0;
    y = (70.0 - lat) * 10.0;
  };
  return m;
}

TEST(MapsBack, TheConicModelAcrossTheEquatorGivesNoFarPixel) {
  // Points on both sides of the equator; the search puts the apex far off
  // the map. Whichever side it chose, every position keeps to the map's
  // side of the apex: never millions of pixels away.
  const TSyntheticMap map = WorldMap();
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(map, 4, 4), map.Width, map.Height);
  for (double lat = -45; lat <= 65; lat += 10) {
    for (double lon = -170; lon <= 170; lon += 40) {
      double tx = 0, ty = 0;
      map.ToPixel(lat, lon, tx, ty);
      int32_t x = 0, y = 0;
      ASSERT_TRUE(cal.CalcPixelCoords(lat, lon, x, y)) << lat << "," << lon;
      EXPECT_LT(std::hypot(x - tx, y - ty), 5.0) << lat << "," << lon;
      double fx = 0, fy = 0;
      ASSERT_TRUE(cal.CalcConsistentPixel(lat, lon, fx, fy)) << lat << "," << lon;
      EXPECT_LT(std::hypot(fx - tx, fy - ty), 5.0) << lat << "," << lon;
    }
  }
  // Beyond the apex row, and beyond a pole, there is nothing.
  const double apexRow = cal.ConicPars()[2];
  double lat = 0, lon = 0;
  EXPECT_FALSE(cal.CalcConsistentPosition(1800, 2 * apexRow - 600, lat, lon));
  EXPECT_FALSE(cal.CalcConsistentPosition(1800, apexRow > 0 ? -5e6 : 5e6, lat, lon));
}

TEST(MapsBack, ASouthernConicKeepsItsApexBelow) {
  // The apex below the map, as the sign of the latitude used to choose it:
  // the calibration points now choose, and agree.
  TSyntheticMap south = EquidistantConicMap();
  const auto toGeo = south.ToGeo;
  const auto toPixel = south.ToPixel;
  south.ToGeo = [=](double x, double y, double& la, double& lo) {
    toGeo(x, 800 - y, la, lo);
    la = -la;
  };
  south.ToPixel = [=](double la, double lo, double& x, double& y) {
    toPixel(-la, lo, x, y);
    y = 800 - y;
  };
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(south, 4, 4));
  ASSERT_GT(cal.ConicPars()[2], 800.0);
  for (const Zop_platform::TPoint& p : ProbePixels(south)) {
    double la = 0, lo = 0;
    south.ToGeo(p.X, p.Y, la, lo);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(cal.CalcPixelCoords(la, lo, x, y));
    EXPECT_LE(std::hypot(x - p.X, y - p.Y), 1.5);
  }
}

TEST(MapsBack, TheConicModelAnswersOnlyOnItsPointsSideOfTheApex) {
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(EquidistantConicMap(), 4, 4));
  const double apexRow = cal.ConicPars()[2];
  ASSERT_LT(apexRow, 0.0);
  double lat = 0, lon = 0;
  EXPECT_TRUE(cal.CalcConsistentPosition(500, 400, lat, lon));
  // The mirror image of a map pixel beyond the apex row gives the same
  // latitude, but it is not on the map's sheet of the cone.
  EXPECT_FALSE(cal.CalcConsistentPosition(500, 2 * apexRow - 400, lat, lon));
}

TEST(MapsBack, UnroundedPixelsOfEveryModel) {
  const TSyntheticMap affine = AffineMap();
  const TMapCalibration cal = Fitted(cmEquiRect, GridPoints(affine, 3, 3));
  double lat = 0, lon = 0;
  affine.ToGeo(100.25, 200.75, lat, lon);
  double x = 0, y = 0;
  ASSERT_TRUE(cal.CalcPixelPosition(lat, lon, x, y));
  EXPECT_NEAR(x, 100.25, 1e-6);
  EXPECT_NEAR(y, 200.75, 1e-6);
  // Before a fit the conic and Miller models have no unrounded pixel (the
  // Part's transform answers 0, 0 there).
  TMapCalibration empty;
  empty.StoreCalibModel(cmMillerCylindrical);
  EXPECT_FALSE(empty.CalcPixelPosition(50, 10, x, y));
  empty.StoreCalibModel(cmConicConformal);
  EXPECT_FALSE(empty.CalcPixelPosition(50, 10, x, y));
  EXPECT_FALSE(empty.CalcPixelPositionUTM(5e6, 4e5, x, y));
}

}  // namespace
