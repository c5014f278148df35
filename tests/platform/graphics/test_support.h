// Helpers of the canvas tests: small bitmaps and pixel counts.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_platform::testing {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The pixels of `bmp` that differ from `background`.
inline PixelSet Changed(const TBitmap& bmp, TColor background = clWhite) {
  PixelSet s;
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x)
      if (bmp.ScanLine(y)[x] != background) s.insert({x, y});
  return s;
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

// A bitmap filled with a pattern that no shape colour matches, so xor
// round trips are checked on varied pixels.
inline void FillPattern(TBitmap& bmp) {
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x)
      bmp.ScanLine(y)[x] = RGB(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y));
}

struct Bounds {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // inclusive
};
inline Bounds BoundsOf(const PixelSet& s) {
  Bounds b;
  for (auto [x, y] : s) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

}  // namespace Zop_platform::testing
