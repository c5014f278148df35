// The line series of graticule and grid: automatic and fixed steps, the
// start at the truncated multiple, and the bounds that keep a paint short
// for zero, huge or non-finite spans and tiny steps.
#include "geomap/control/overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Zop_geomap;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct SeriesCase {
  double Lo, Hi, LineDist;
  double First, Step;
  int64_t Count;
};

TEST(GraticuleSeries, StepsAndStartsFollowTheSpanOrTheGivenSpacing) {
  const SeriesCase cases[] = {
      {50.0, 50.35, 0.0, 50.0, 0.1, 4},       // below 1°: the largest power of ten under the span
      {50.04, 50.39, 0.0, 50.0, 0.1, 4},      // starts at Trunc(LatLo × 10) / 10
      {9.2, 13.7, 0.0, 9.0, 1.0, 5},          // 1° from a span of 1° on
      {10.1, 11.3, 0.25, 10.0, 0.25, 6},      // multiples of a given spacing
      {-0.35, 0.0, 0.0, -0.3, 0.1, 3},        // Trunc goes toward zero
      {47.0, 47.004, 0.0, 47.0, 0.001, 4},
  };
  for (const SeriesCase& c : cases) {
    const TLineSeries s = GraticuleSeries(c.Lo, c.Hi, c.LineDist, 1000);
    ASSERT_EQ(s.Count, c.Count) << c.Lo << ".." << c.Hi;
    for (int64_t k = 0; k < s.Count; ++k) {
      EXPECT_NEAR(s.Value(k), c.First + k * c.Step, 1e-9) << c.Lo << ".." << c.Hi << " line " << k;
      EXPECT_LT(s.Value(k), c.Hi);
    }
  }
}

TEST(GraticuleSeries, ZeroOrNonFiniteSpansDrawNoLines) {
  EXPECT_EQ(GraticuleSeries(48.0, 48.0, 0.0, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(0.0, 0.0, 0.5, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(kNaN, 48.0, 0.0, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(10.0, kInf, 0.0, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(-1e308, 1e308, 0.0, 1000).Count, 0) << "the span overflows";
  EXPECT_EQ(GraticuleSeries(0.0, 5e-324, 0.0, 1000).Count, 0) << "the automatic step overflows";
}

TEST(GraticuleSeries, TooManyLinesCoarsenTheStepAlongOneTwoFive) {
  struct Case {
    double Lo, Hi, LineDist;
    int64_t Cap;
  } const cases[] = {
      {10.0, 11.0, 1e-9, 100}, {10.0, 11.0, 1e-20, 250}, {-1e30, 1e30, 0.0, 250}, {0.0, 60.0, 0.001, 7},
  };
  for (const Case& c : cases) {
    const TLineSeries s = GraticuleSeries(c.Lo, c.Hi, c.LineDist, c.Cap);
    EXPECT_GT(s.Count, 0) << c.Lo << ".." << c.Hi;
    EXPECT_LE(s.Count, c.Cap);
    // The step is the asked one times 1, 2 or 5 times a power of ten.
    const double asked = c.LineDist > 0 ? c.LineDist : 1.0;
    const double factor = s.Mult / s.Div / asked;
    const double mantissa = factor / std::pow(10.0, std::floor(std::log10(factor) + 1e-6));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
        << "factor " << factor;
    for (int64_t k = 0; k < s.Count; ++k) EXPECT_LT(s.Value(k), c.Hi);
  }
  // Coarsened only as far as needed: 1000 lines of 0.001° under a cap of
  // 400 become 200 lines of 0.005°.
  const TLineSeries s = GraticuleSeries(0.0, 1.0, 0.001, 400);
  EXPECT_EQ(s.Count, 200);
  EXPECT_NEAR(s.Value(1) - s.Value(0), 0.005, 1e-12);
}

TEST(LineSeries, UTMNorthingsRunFromTheTruncatedMultiple) {
  // Northings from Trunc(N_BL / s) × s while below N_TL + s.
  const TLineSeries s = LineSeries(5262345.0, 5373000.0 + 10000.0, 10000.0, 1.0, 1000);
  ASSERT_EQ(s.Count, 13);
  EXPECT_EQ(s.Value(0), 5260000.0);
  EXPECT_EQ(s.Value(12), 5380000.0);
  EXPECT_EQ(LineSeries(1.0, 2.0, 0.0, 1.0, 10).Count, 0) << "no step";
  EXPECT_EQ(LineSeries(1.0, 2.0, -5.0, 1.0, 10).Count, 0);
  EXPECT_EQ(LineSeries(5.0, 1.0, 1.0, 1.0, 10).Count, 0) << "an upper bound below the start";
}

TEST(OverlayLineCap, OneLinePerFourViewPixelsAcrossTheMap) {
  EXPECT_EQ(OverlayLineCap(1000, 800, 1.0), 250);
  EXPECT_EQ(OverlayLineCap(1000, 800, 0.25), 62);
  EXPECT_EQ(OverlayLineCap(1000, 800, 1e-9), 1);
  EXPECT_EQ(OverlayLineCap(0, 0, 1.0), 1);
  EXPECT_EQ(OverlayLineCap(2000, 1500, 1e6), MaxOverlayLines);
  EXPECT_EQ(OverlayLineCap(2000, 1500, kNaN), 1);
}

}  // namespace
