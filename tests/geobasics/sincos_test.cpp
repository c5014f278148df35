/*
 * Compares SinCos with std::sin and std::cos. It checks about one ulp over [−4.5, 4.5], relative
 * accuracy beside multiples of π/2, bit-for-bit equality for large finite arguments, and NaN
 * results for non-finite ones.
 */
#include "geobasics/sincos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zop_geobasics::detail::SinCos;

TEST(SinCos, AgreesWithTheLibraryToAboutAnUlp) {
  double worst = 0;
  // The extra 1e-9 keeps the samples off a regular binary grid.
  for (double x = -4.5; x <= 4.5; x += 1.0 / 4096 + 1e-9) {
    double s, c;
    SinCos(x, s, c);
    worst = std::max({worst, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
  }
  EXPECT_LE(worst, 2.3e-16);
  // Near the multiples of pi/2 the small results keep their relative accuracy.
  for (double x : {1.5707963267948966, -1.5707963267948966, 3.141592653589793, 1.5707963267948966 + 1e-12}) {
    double s, c;
    SinCos(x, s, c);
    // cos(π/2) is about 6e-17, so the tolerance is relative to the result, with a 1e-30 floor for
    // exact zeros.
    EXPECT_NEAR(c, std::cos(x), 1e-30 + std::fabs(std::cos(x)) * 1e-15) << x;
    EXPECT_NEAR(s, std::sin(x), 1e-30 + std::fabs(std::sin(x)) * 1e-15) << x;
  }
}

TEST(SinCos, OtherArgumentsTakeTheGeneralRoute) {
  for (double x : {100.0, -1e10, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    double s, c;
    SinCos(x, s, c);
    if (std::isfinite(x)) {
      // Exact equality: for these arguments the result must be what the library itself returns.
      EXPECT_EQ(s, std::sin(x));
      EXPECT_EQ(c, std::cos(x));
    } else {
      EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    }
  }
  double s, c;
  SinCos(0.0, s, c);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(c, 1);
}
