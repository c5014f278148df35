// The line series of graticule and grid: automatic and fixed steps, the
// start at the truncated multiple, and the bounds that keep a paint short
// for zero, huge or non-finite spans and tiny steps.
#include "geomap/render/overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Zop_geomap;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// A degree 100 view pixels long: room for 1-degree lines.
constexpr double kRoomy = 100.0;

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
      {46.8, 47.8 - 1e-12, 0.0, 46.0, 1.0, 2},   // a degree to the rounding of fitted corners
      {50.0, 50.1 - 1e-13, 0.0, 50.0, 0.1, 1},
  };
  for (const SeriesCase& c : cases) {
    const TLineSeries s = GraticuleSeries(c.Lo, c.Hi, c.LineDist, kRoomy, 1000);
    ASSERT_EQ(s.Count, c.Count) << c.Lo << ".." << c.Hi;
    for (int64_t k = 0; k < s.Count; ++k) {
      EXPECT_NEAR(s.Value(k), c.First + k * c.Step, 1e-9) << c.Lo << ".." << c.Hi << " line " << k;
      EXPECT_LT(s.Value(k), c.Hi);
    }
  }
}

// The automatic step from a span of a degree on: 1 degree while 1-degree
// lines lie 50 view pixels apart, else the first of 2, 5, 10, 15, 30, 45
// and 90 degrees whose lines do.
TEST(GraticuleSeries, TheAutomaticStepCoarsensWhereDegreesAreFewPixelsLong) {
  const struct {
    double PixelsPerDegree, Step;
  } steps[] = {{50.0, 1}, {49.9, 2}, {25.0, 2}, {24.9, 5}, {10.0, 5}, {9.9, 10}, {5.0, 10}, {4.9, 15},
               {3.34, 15}, {3.3, 30}, {1.67, 30}, {1.6, 45}, {1.12, 45}, {1.1, 90}, {0.01, 90},
               {0.0, 1}, {-3.0, 1}, {kNaN, 1}, {kInf, 1}};
  for (const auto& c : steps) EXPECT_EQ(CoarseGraticuleStep(c.PixelsPerDegree), c.Step) << c.PixelsPerDegree;

  struct Case {
    const char* Name;
    double Lo, Hi, PixelsPerDegree, First, Step;
    int64_t Count;
  } const cases[] = {
      // A world map 1000 pixels wide: 2.8 pixels a degree of longitude.
      {"world, meridians", -180.0, 180.0, 1000.0 / 360.0, -180.0, 30.0, 12},
      {"world, parallels", -90.0, 90.0, 500.0 / 180.0, -90.0, 30.0, 6},
      // A continent, 40 degrees over 800 pixels: 20 pixels a degree.
      {"continent", 35.0, 71.0, 20.0, 35.0, 5.0, 8},
      // A 1-degree sheet at 0.25: 200 pixels a degree keep the Part's 1 degree.
      {"1-degree sheet", 47.0, 48.0, 200.0, 47.0, 1.0, 1},
      {"a few degrees at 1:1", 9.2, 13.7, 222.0, 9.0, 1.0, 5},
      // Below a degree the Part's rule stands, however few pixels a degree has.
      {"0.35 degrees, crowded", 50.0, 50.35, 1.0, 50.0, 0.1, 4},
      {"0.35 degrees from 50.04", 50.04, 50.39, 1.0, 50.0, 0.1, 4},
  };
  for (const Case& c : cases) {
    const TLineSeries s = GraticuleSeries(c.Lo, c.Hi, 0.0, c.PixelsPerDegree, 1000);
    ASSERT_EQ(s.Count, c.Count) << c.Name;
    for (int64_t k = 0; k < s.Count; ++k) EXPECT_NEAR(s.Value(k), c.First + k * c.Step, 1e-9) << c.Name << " line " << k;
  }
  // A spacing given is kept, also where its lines crowd: 0.25 degrees at
  // 2 pixels a degree.
  const TLineSeries given = GraticuleSeries(10.1, 11.3, 0.25, 2.0, 1000);
  ASSERT_EQ(given.Count, 6);
  EXPECT_NEAR(given.Value(1) - given.Value(0), 0.25, 1e-12);
}

TEST(GraticuleSeries, ZeroOrNonFiniteSpansDrawNoLines) {
  EXPECT_EQ(GraticuleSeries(48.0, 48.0, 0.0, kRoomy, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(0.0, 0.0, 0.5, kRoomy, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(kNaN, 48.0, 0.0, kRoomy, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(10.0, kInf, 0.0, kRoomy, 1000).Count, 0);
  EXPECT_EQ(GraticuleSeries(-1e308, 1e308, 0.0, kRoomy, 1000).Count, 0) << "the span overflows";
  EXPECT_EQ(GraticuleSeries(0.0, 5e-324, 0.0, kRoomy, 1000).Count, 0) << "the automatic step overflows";
}

TEST(GraticuleSeries, TooManyLinesCoarsenTheStepAlongOneTwoFive) {
  struct Case {
    double Lo, Hi, LineDist;
    int64_t Cap;
  } const cases[] = {
      {10.0, 11.0, 1e-9, 100}, {10.0, 11.0, 1e-20, 250}, {-1e30, 1e30, 0.0, 250}, {0.0, 60.0, 0.001, 7},
  };
  for (const Case& c : cases) {
    const TLineSeries s = GraticuleSeries(c.Lo, c.Hi, c.LineDist, kRoomy, c.Cap);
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
  const TLineSeries s = GraticuleSeries(0.0, 1.0, 0.001, kRoomy, 400);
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
