#include "support/math2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

using Zop_math2::SphereGreatCircleDist;
using Zop_math2::TCurveFit;

namespace {
constexpr double kRadius = 6378000.0;
constexpr double kCircumference = 40074155.889191404;
}  // namespace

TEST(SphereGreatCircleDist, KnownDistances) {
  struct Case {
    double lat1, long1, lat2, long2, expected;
  } cases[] = {
      {0, 0, 0, 90, kCircumference / 4},
      {0, 0, 0, 180, kCircumference / 2},         // antipodal on the equator
      {90, 0, -90, 0, kCircumference / 2},        // pole to pole
      {48.2, 16.37, 48.2, 16.37, 0.0},            // same point
      {0, 170, 0, -170, kCircumference / 18},     // across the date line, short way
      {10, 0, 10, 360, 0.0},                      // same meridian, written twice
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SphereGreatCircleDist(kRadius, c.lat1, c.long1, c.lat2, c.long2), c.expected, 1e-6)
        << c.lat1 << " " << c.long1 << " " << c.lat2 << " " << c.long2;
}

TEST(SphereGreatCircleDist, SmallDistancesStayAccurate) {
  // 1 mm apart along a meridian
  const double dLat = 0.001 / (kRadius * std::numbers::pi / 180.0);
  EXPECT_NEAR(SphereGreatCircleDist(kRadius, 47.0, 16.0, 47.0 + dLat, 16.0), 0.001, 1e-9);
}

#ifdef ZOP_HAVE_GEOGRAPHICLIB
TEST(SphereGreatCircleDist, AgreesWithGeodesicOnASphere) {
  const GeographicLib::Geodesic sphere(kRadius, 0.0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  for (int i = 0; i < 2000; ++i) {
    const double a = lat(rng), b = lon(rng), c = lat(rng), d = lon(rng);
    double s12 = 0.0;
    sphere.Inverse(a, b, c, d, s12);
    EXPECT_NEAR(SphereGreatCircleDist(kRadius, a, b, c, d), s12, 1e-6) << a << " " << b << " " << c << " " << d;
  }
}
#endif

TEST(TCurveFit, LinFitRecoversAnExactLine) {
  TCurveFit f;
  f.Init();
  for (int x = -3; x <= 5; ++x) f.EnterStatValue(x, 2.5 * x - 7.0);
  double k, d, q;
  f.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2.5, 1e-12);
  EXPECT_NEAR(d, -7.0, 1e-12);
  EXPECT_NEAR(q, 0.0, 1e-12);
}

TEST(TCurveFit, LinFitLeastSquaresAndRmsQuality) {
  // points (0,0), (1,1), (2,0): line y = 1/3, residuals -1/3, 2/3, -1/3
  TCurveFit f;
  f.EnterStatValue(0, 0);
  f.EnterStatValue(1, 1);
  f.EnterStatValue(2, 0);
  double k, d, q;
  f.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 0.0, 1e-15);
  EXPECT_NEAR(d, 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(q, std::sqrt(6.0 / 9.0 / 3.0), 1e-15);
}

TEST(TCurveFit, DegenerateInputGivesDocumentedValues) {
  TCurveFit f;
  double k = 9, d = 9, q = 9, a = 9, b = 9, c = 9;
  f.CalcLinFit(k, d, q);  // no pairs
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(q, 0.0);
  f.CalcParabolFit(a, b, c, q);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 0.0);
  f.EnterStatValue(4, 1);  // one x value only: horizontal line through the mean
  f.EnterStatValue(4, 3);
  f.CalcLinFit(k, d, q);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(d, 2.0);
  EXPECT_NEAR(q, 1.0, 1e-15);
  f.EnterStatValue(6, 4);  // two distinct x: the parabola is the straight line
  f.CalcParabolFit(a, b, c, q);
  EXPECT_EQ(c, 0.0);
  EXPECT_NEAR(b, 1.0, 1e-12);
  EXPECT_NEAR(a, -2.0, 1e-12);
  EXPECT_TRUE(std::isfinite(q));
}

TEST(TCurveFit, ParabolaFarFromOriginIsExact) {
  // A graticule line across pixel columns 4000..6000: naive normal equations
  // lose most digits here.
  TCurveFit f;
  const double a = 812.25, b = -0.031, c = 2.5e-6;
  for (int x = 4000; x <= 6000; x += 250) f.EnterStatValue(x, a + b * x + c * x * x);
  double fa, fb, fc, q;
  f.CalcParabolFit(fa, fb, fc, q);
  for (int x = 3000; x <= 7000; x += 500)
    EXPECT_NEAR(fa + fb * x + fc * x * x, a + b * x + c * x * x, 1e-6) << x;
  EXPECT_NEAR(fc, c, 1e-15);
  EXPECT_LT(q, 1e-9);
}

TEST(TCurveFit, InitStartsAFreshSet) {
  TCurveFit f;
  f.EnterStatValue(0, 100);
  f.EnterStatValue(1, 100);
  f.Init();
  EXPECT_EQ(f.NumData(), 0);
  f.EnterStatValue(0, 0);
  f.EnterStatValue(1, 2);
  double k, d, q;
  f.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2.0, 1e-15);
  EXPECT_NEAR(d, 0.0, 1e-15);
}

TEST(TCurveFit, StatisticsSixthRealIsRmsDifference) {
  // pairs (observed, predicted) with differences 3, -4, 0, 1
  TCurveFit f;
  const double xs[] = {10, 20, 30, 40}, ys[] = {7, 24, 30, 39};
  for (int i = 0; i < 4; ++i) f.EnterStatValue(xs[i], ys[i]);
  int32_t n;
  double mx, my, sx, sy, r, rms, maxd;
  f.CalcStatistics(n, mx, my, sx, sy, r, rms, maxd);
  EXPECT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(mx, 25.0);
  EXPECT_DOUBLE_EQ(my, 25.0);
  EXPECT_NEAR(sx, std::sqrt(500.0 / 3.0), 1e-12);
  EXPECT_NEAR(sy, std::sqrt((18 * 18 + 1 + 25 + 14 * 14) / 3.0), 1e-12);
  EXPECT_GT(r, 0.9);
  EXPECT_LE(r, 1.0);
  EXPECT_NEAR(rms, std::sqrt((9.0 + 16.0 + 0.0 + 1.0) / 4.0), 1e-12);
  EXPECT_EQ(maxd, 4.0);
}

TEST(TCurveFit, StatisticsOfAnEmptySetAreZero) {
  TCurveFit f;
  int32_t n = -1;
  double v[7] = {1, 1, 1, 1, 1, 1, 1};
  f.CalcStatistics(n, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_EQ(n, 0);
  for (double e : v) EXPECT_EQ(e, 0.0);
}

TEST(TCurveFit, LineFarFromItsInterceptKeepsItsDigits) {
  // x near 0.76 (a Miller ordinate), 2^22 pixels per unit: the intercept is
  // -3.2e6 while the data are pixels in the thousands. Symmetric x values
  // and residuals that cancel in both normal equations make the
  // least-squares line exactly y = 2^22·x - 3187671.375.
  const double k = std::ldexp(1.0, 22), d = -3187671.375, h = std::ldexp(1.0, -12);
  TCurveFit f;
  const double xs[] = {0.76 - 2 * h, 0.76 - h, 0.76, 0.76 + h, 0.76 + 2 * h};
  const double residual[] = {0.25, -0.25, 0.0, -0.25, 0.25};
  for (int i = 0; i < 5; ++i) f.EnterStatValue(xs[i], k * xs[i] + d + residual[i]);
  double fk, fd, q;
  f.CalcLinFit(fk, fd, q);
  EXPECT_EQ(fk, k);
  EXPECT_EQ(fd, d);
}
