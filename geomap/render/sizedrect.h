// A rectangle given by its top-left corner and size, whose right and bottom
// edges stop at the largest 32-bit coordinate instead of overflowing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/graphics/geometry.h"

namespace Zop_geomap {

inline Zop_platform::TRect SizedRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  const auto edge = [](int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
  };
  return Zop_platform::Rect(left, top, edge(int64_t{left} + width), edge(int64_t{top} + height));
}

}  // namespace Zop_geomap
