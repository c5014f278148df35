// Each calibration model fitted to a synthetic map of a known projection
// reproduces positions it was not fitted on, and pixel -> position -> pixel
// round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

struct TModelCase {
  const char* Name;
  TSyntheticMap (*Map)();
  TCalibModel Model;
  int GridX, GridY;
  double MaxPixelToGeo;  // pixels
  double MaxGeoToPixel;  // pixels, rounding included
  double MaxRoundTrip;   // pixels
  friend void PrintTo(const TModelCase& c, std::ostream* os) { *os << c.Name; }
};

class ModelFit : public ::testing::TestWithParam<TModelCase> {};

TEST_P(ModelFit, ReproducesUnfittedPositions) {
  const TModelCase& c = GetParam();
  const TSyntheticMap map = c.Map();
  const TMapCalibration cal = Fitted(c.Model, GridPoints(map, c.GridX, c.GridY));
  const TFitErrors e = Measure(cal, map);
  EXPECT_EQ(e.Invalid, 0);
  EXPECT_LE(e.PixelToGeo, c.MaxPixelToGeo);
  EXPECT_LE(e.GeoToPixel, c.MaxGeoToPixel);
  EXPECT_LE(e.RoundTrip, c.MaxRoundTrip);
}

INSTANTIATE_TEST_SUITE_P(
    SyntheticMaps, ModelFit,
    ::testing::Values(
        // Exact models: a pixel's position is right to far below a pixel,
        // and rounding the inverse gives the pixel back.
        TModelCase{"AffineEquiRect", AffineMap, cmEquiRect, 4, 3, 1e-6, 0, 0},
        TModelCase{"AffineBiquadratic", AffineMap, cmBiquadraticPn, 4, 3, 1e-5, 0, 0},
        TModelCase{"MillerMiller", MillerMap, cmMillerCylindrical, 3, 3, 1e-6, 0, 0},
        TModelCase{"EquidistantConic", EquidistantConicMap, cmConicConformal, 4, 4, 1e-3, 0, 0},
        // Approximating models within their assumptions: a Lambert conic
        // over 5° of latitude, also fitted by polynomials.
        TModelCase{"LambertConic", LambertConicMap, cmConicConformal, 5, 5, 0.1, 1.0, 1.0},
        TModelCase{"LambertBiquadratic", LambertConicMap, cmBiquadraticPn, 5, 5, 1.0, 1.0, 1.0}),
    [](const ::testing::TestParamInfo<TModelCase>& info) { return std::string(info.param.Name); });

TEST(ConicFit, FindsTheApexOfAnEquidistantConic) {
  const TMapCalibration cal = Fitted(cmConicConformal, GridPoints(EquidistantConicMap(), 4, 4));
  EXPECT_EQ(cal.ConicPars()[1], 520.0);
  EXPECT_EQ(cal.ConicPars()[2], -6000.0);
  EXPECT_NEAR(cal.ConicPars()[3], -1.0 / 110.0, 1e-9);  // degrees per pixel of radius
}

TEST(ConicFit, TooFewPointsKeepTheParameters) {
  TCalibData data = GridPoints(EquidistantConicMap(), 4, 4);
  TMapCalibration cal = Fitted(cmConicConformal, data);
  const TConicPars before = cal.ConicPars();
  data.NumCalQuads = 2;
  cal.SetCalibData(data);
  cal.RecalcCalibration();
  EXPECT_EQ(cal.ConicPars(), before);
}

TEST(ConicFit, NoUsableCandidateKeepsTheParameters) {
  // A latitude that is not a number makes every objective not a number.
  TCalibData data;
  for (int i = 1; i <= 3; ++i) data.CalQuads[i] = TCalQuad{10.0 * i, 0.0, 100 * i, 50 * i * i};
  data.CalQuads[2].Latitude = std::nan("");
  data.NumCalQuads = 3;
  TMapCalibration cal;
  cal.ConicPars()[1] = 7;
  const TConicPars before = cal.ConicPars();
  cal.SetCalibData(data);
  cal.CalcConicCalibration();
  EXPECT_EQ(cal.ConicPars(), before);
}

TEST(MillerFit, TwoPointsKeepTheOldParametersAndAThirdFits) {
  const TSyntheticMap map = MillerMap();
  TCalibData data = GridPoints(map, 3, 1);
  TMapCalibration cal;
  cal.MillercylPar()[1][1] = 42.0;
  data.NumCalQuads = 2;
  cal.SetCalibData(data);
  cal.SetCalibModel(cmMillerCylindrical);
  EXPECT_EQ(cal.MillercylPar()[1][1], 42.0);
  EXPECT_EQ(cal.MillercylPar()[2][1], 0.0);

  data.NumCalQuads = 3;
  cal.SetCalibData(data);
  cal.RecalcCalibration();
  EXPECT_NEAR(cal.MillercylPar()[2][1], 1000.0 / (120.0 * kDeg), 1e-6);  // pixels per radian
}

TEST(EquiRectFit, FourGridPointsReproduceThemselves) {
  // Four points on a regular grid: 1° per 100 pixels.
  TCalibData data;
  const int32_t px[4][2] = {{100, 100}, {300, 100}, {100, 300}, {300, 300}};
  for (int i = 0; i < 4; ++i) {
    data.CalQuads[i + 1] = TCalQuad{50.0 - (px[i][1] - 100) / 100.0, 10.0 + (px[i][0] - 100) / 100.0, px[i][0], px[i][1]};
  }
  data.NumCalQuads = 4;
  const TMapCalibration cal = Fitted(cmEquiRect, data);
  for (int i = 1; i <= 4; ++i) {
    const TCalQuad& q = data.CalQuads[i];
    bool valid = false;
    EXPECT_NEAR(cal.CalcLatitude(q.MapX, q.MapY, valid), q.Latitude, 1e-12);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(cal.CalcLongitude(q.MapX, q.MapY, valid), q.Longitude, 1e-12);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(cal.CalcPixelCoords(q.Latitude, q.Longitude, x, y));
    EXPECT_EQ(x, q.MapX);
    EXPECT_EQ(y, q.MapY);
  }
}

TEST(EquiRectFit, PointsOnOnePixelRowGiveTheMinimumNormSolution) {
  // The design (1, x, y) is singular when y is the same for every point:
  // the solver drops the zero singular value and returns the solution of
  // least norm, which shares the constant between columns 1 and 3.
  TCalibData data;
  for (int i = 1; i <= 3; ++i) data.CalQuads[i] = TCalQuad{40.0 + 0.01 * (200 * i), 5.0, 200 * i, 50};
  data.NumCalQuads = 3;
  const TMapCalibration cal = Fitted(cmEquiRect, data);
  const auto& p = cal.EquRectPLSP()[1];
  EXPECT_NEAR(p[1], 40.0 / 2501.0, 1e-9);
  EXPECT_NEAR(p[2], 0.01, 1e-12);
  EXPECT_NEAR(p[3], 50.0 * 40.0 / 2501.0, 1e-9);
  bool valid = false;
  EXPECT_NEAR(cal.CalcLatitude(1000, 50, valid), 50.0, 1e-9);
}

TEST(BiquadraticFit, FewerPointsThanUnknownsStillSolve) {
  TCalibData data = GridPoints(AffineMap(), 2, 2);  // four points, six unknowns
  const TMapCalibration cal = Fitted(cmBiquadraticPn, data);
  for (int i = 1; i <= 4; ++i) {
    const TCalQuad& q = data.CalQuads[i];
    bool valid = false;
    EXPECT_NEAR(cal.CalcLatitude(q.MapX, q.MapY, valid), q.Latitude, 1e-9);
    EXPECT_NEAR(cal.CalcLongitude(q.MapX, q.MapY, valid), q.Longitude, 1e-9);
  }
}

TEST(BiquadraticFit, AbortFlagLeavesAllParametersAtZero) {
  TMapCalibration cal = Fitted(cmBiquadraticPn, GridPoints(AffineMap(), 4, 3));
  ASSERT_NE(cal.CalParsPLSP()[1][1], 0.0);
  Zop_zopbase::AbortMathProc = true;
  cal.RecalcCalibration();
  Zop_zopbase::AbortMathProc = false;
  EXPECT_EQ(cal.CalParsPLSP(), TBiquadPars{});
  EXPECT_EQ(cal.CalParsSPPL(), TBiquadPars{});
}

TEST(PointFits, EachSolveStepsTheProgressCounterOncePerPassOfEachPhase) {
  // Four solves per fit, each of four phases with one pass per unknown,
  // however many points there are.
  struct TCase {
    TCalibModel Model;
    int32_t Unknowns;
  };
  for (const TCase c : {TCase{cmBiquadraticPn, 6}, TCase{cmEquiRect, 3}}) {
    for (int n : {3, 5}) {
      TMapCalibration cal = Fitted(cmUndefined, GridPoints(AffineMap(), n, n));
      cal.StoreCalibModel(c.Model);
      int calls = 0;
      Zop_zopbase::MathFeedBackProc = [&](int32_t) { ++calls; };
      const int32_t before = Zop_zopbase::ProcStat;
      cal.FitCalibModel();
      Zop_zopbase::MathFeedBackProc = nullptr;
      EXPECT_EQ(Zop_zopbase::ProcStat - before, 4 * 4 * c.Unknowns) << c.Model << " " << n;
      EXPECT_EQ(calls, 4 * 4 * c.Unknowns);
    }
  }
}

TEST(PointFits, NoPointsZeroTheAffineAndBiquadraticParameters) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  cal.CalParsPLSP()[2][3] = 1.0;
  cal.CalibData().NumCalQuads = 0;
  cal.CalcEquiRectCalibration();
  cal.CalcBiquadraticCalibration();
  EXPECT_EQ(cal.EquRectPLSP(), TEquRectPars{});
  EXPECT_EQ(cal.EquRectSPPL(), TEquRectPars{});
  EXPECT_EQ(cal.CalParsPLSP(), TBiquadPars{});
}

}  // namespace
