/*
 * Turns the physical memory the platform reports into a map pixel limit, and falls back to
 * MaxMapImagePixels when it reports none.
 */
#include "geomap/control/pixellimit.h"

#include <algorithm>

#include "geomap/calibration/generated.h"
#include "platform/core/machine.h"

namespace Zop_geomap {

namespace {
constexpr int64_t kBitmapPixelLimit = int64_t{1} << 28;
constexpr int64_t kBytesPerPixel = 4;
}  // namespace

int64_t MachineSizedMapPixelLimit() {
  const int64_t memory = Zop_platform::PhysicalMemoryBytes();
  if (memory <= 0) return MaxMapImagePixels;
  // For example, 2^34 bytes gives 2^34 / 4 / 4 = 2^30 pixels, which is clamped down to 2^28.
  return std::clamp(memory / 4 / kBytesPerPixel, MaxMapImagePixels, kBitmapPixelLimit);
}

}  // namespace Zop_geomap
