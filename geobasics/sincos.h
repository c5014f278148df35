// Sine and cosine together for the angles of geodesy (|x| <= 4 radians:
// latitudes, longitudes, footpoint angles), about three times faster than
// the library's general sincos and within about one unit in the last place
// of it. Larger arguments and NaNs take the general route.
#pragma once

#include <cmath>

namespace Zop_geobasics::detail {

// Taylor coefficients 1/n! with alternating signs; on |r| <= pi/4 the first
// omitted terms (r^17/17!, r^18/18!) are below 5e-17.
inline constexpr double kInvFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1 / f;
}

inline void SinCos(double x, double& s, double& c) {
  if (!(std::fabs(x) <= 4)) {
    s = std::sin(x);
    c = std::cos(x);
    return;
  }
  // x = k pi/2 + r with |r| <= pi/4. pi/2 is split into the double nearest
  // to it and the remainder, so that r keeps full relative accuracy where x
  // is close to a multiple of pi/2 (the poles).
  constexpr double kPio2Hi = 1.5707963267948966;       // nearest double to pi/2
  constexpr double kPio2Lo = 6.123233995736766e-17;    // pi/2 - kPio2Hi
  constexpr double kTwoOverPi = 0.63661977236758134;
  const int k = static_cast<int>(x * kTwoOverPi + (x < 0 ? -0.5 : 0.5));
  const double r = (x - k * kPio2Hi) - k * kPio2Lo;
  const double z = r * r;
  constexpr double s3 = -kInvFactorial(3), s5 = kInvFactorial(5), s7 = -kInvFactorial(7),
                   s9 = kInvFactorial(9), s11 = -kInvFactorial(11), s13 = kInvFactorial(13),
                   s15 = -kInvFactorial(15);
  constexpr double c4 = kInvFactorial(4), c6 = -kInvFactorial(6), c8 = kInvFactorial(8),
                   c10 = -kInvFactorial(10), c12 = kInvFactorial(12), c14 = -kInvFactorial(14),
                   c16 = kInvFactorial(16);
  // The two polynomials in z = r^2 by Estrin's scheme: independent pairs
  // first, so that the chain of dependent operations stays short.
  const double z2 = z * z, z4 = z2 * z2;
  const double ps = (s3 + s5 * z) + (s7 + s9 * z) * z2 + ((s11 + s13 * z) + s15 * z2) * z4;
  const double pc = (c4 + c6 * z) + (c8 + c10 * z) * z2 + ((c12 + c14 * z) + c16 * z2) * z4;
  const double sr = r + r * z * ps;
  const double cr = 1 - 0.5 * z + z2 * pc;
  switch (k & 3) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
}

}  // namespace Zop_geobasics::detail
