// Rounding of computed pixel positions to integers: to the nearest integer,
// halves to the even neighbour (the default floating-point rounding mode).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Zop_geomap {

// False (and `pixel` untouched) when v is not a number, infinite, or rounds
// outside the 32-bit range.
inline bool RoundToPixel(double v, int32_t& pixel) {
  if (!(v >= -2147483648.5 && v < 2147483647.5)) return false;
  pixel = static_cast<int32_t>(std::nearbyint(v));
  return true;
}

// The rounded value, saturated to the 32-bit range; 0 for not-a-number.
inline int32_t RoundToPixelSaturated(double v) {
  int32_t pixel = 0;
  if (RoundToPixel(v, pixel)) return pixel;
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// v clamped to the 32-bit range: pixel arithmetic done in 64 bits comes
// back without wrapping round to the other side.
inline int32_t SaturateToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// a + b, saturated to the 32-bit range.
inline int32_t SaturatedSum(int64_t a, int64_t b) { return SaturateToInt32(a + b); }

}  // namespace Zop_geomap
