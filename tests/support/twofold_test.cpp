/*
 * Checks that TCompensatedSum keeps the low-order bits a plain double sum loses: a cancelling sum,
 * exact products of two and three factors, and an overflowing product that still keeps its sign.
 */
#include "support/twofold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zop_math2::TCompensatedSum;

namespace {

TEST(TCompensatedSum, KeepsWhatCancellationWouldLose) {
  TCompensatedSum s(1e16);
  s.Add(1.0);
  s.Add(-1e16);
  EXPECT_EQ(s.Value(), 1.0);  // a plain sum gives 0
}

TEST(TCompensatedSum, ProductsEnterExactly) {
  // (1 + 2^-30)^2 - 1 - 2^-29 = 2^-60, which the rounded square drops.
  const double a = 1.0 + std::ldexp(1.0, -30);
  TCompensatedSum s(-1.0);
  s.AddProduct(a, a);
  s.Add(-std::ldexp(1.0, -29));
  EXPECT_EQ(s.Value(), std::ldexp(1.0, -60));

  // The same through a triple product: (1 + 2^-30)^2 · 2 - 2 - 2^-28 = 2^-59.
  TCompensatedSum t(-2.0);
  t.AddProduct(a, a, 2.0);
  t.Add(-std::ldexp(1.0, -28));
  EXPECT_EQ(t.Value(), std::ldexp(1.0, -59));
}

TEST(TCompensatedSum, OverflowKeepsItsSign) {
  TCompensatedSum s(1.0);
  // 1e300 times -1e300 overflows to negative infinity, and adding it to 1.0 leaves that infinity.
  s.AddProduct(1e300, -1e300);
  EXPECT_EQ(s.Value(), -std::numeric_limits<double>::infinity());
}

}  // namespace
