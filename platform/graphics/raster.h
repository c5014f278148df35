// Clipped pixel and span writing shared by the canvas primitives. Internal
// to the graphics unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_platform::raster {

// The pixel that `mode` makes of pixel `d` under colour `p`.
constexpr TColor Mix(TPenMode mode, TColor d, TColor p) {
  switch (mode) {
    case pmBlack: return clBlack;
    case pmWhite: return clWhite;
    case pmNop: return d;
    case pmNot: return ~d & 0xFFFFFF;
    case pmCopy: return p;
    case pmNotCopy: return ~p & 0xFFFFFF;
    case pmMerge: return (p | d) & 0xFFFFFF;
    case pmMask: return p & d;
    case pmXor: return (p ^ d) & 0xFFFFFF;
    case pmNotXor: return ~(p ^ d) & 0xFFFFFF;
  }
  return p;
}

// Writes pixels of one bitmap in one colour and mode, dropping everything
// outside the bitmap. Coordinates are 64-bit so that callers can pass the
// sums and differences of 32-bit coordinates unchecked.
class Painter {
 public:
  Painter(TBitmap& bitmap, TColor color, TPenMode mode)
      : FBitmap(bitmap), FW(bitmap.Width()), FH(bitmap.Height()), FColor(color & 0xFFFFFF), FMode(mode) {}

  int64_t Width() const { return FW; }
  int64_t Height() const { return FH; }
  TColor Color() const { return FColor; }
  TPenMode Mode() const { return FMode; }
  ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(FW); }
  // The pixel at (x, y), which the caller has checked to be inside.
  TColor* Pixel(int64_t x, int64_t y) const { return FBitmap.ScanLine(static_cast<int32_t>(y)) + x; }

  void Plot(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= FW || y >= FH) return;
    TColor& d = FBitmap.ScanLine(static_cast<int32_t>(y))[x];
    d = Mix(FMode, d, FColor);
  }

  // Pixels x0..x1 (both included) of row y.
  void Span(int64_t x0, int64_t x1, int64_t y) const {
    if (y < 0 || y >= FH) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, FW - 1);
    if (x0 > x1) return;
    TColor* row = FBitmap.ScanLine(static_cast<int32_t>(y));
    if (FMode == pmCopy) {
      std::fill(row + x0, row + x1 + 1, FColor);
    } else {
      for (int64_t x = x0; x <= x1; ++x) row[x] = Mix(FMode, row[x], FColor);
    }
  }

  // The rectangle x0..x1 by y0..y1, all included.
  void Box(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, FH - 1);
    for (int64_t y = y0; y <= y1; ++y) Span(x0, x1, y);
  }

 private:
  TBitmap& FBitmap;
  int64_t FW, FH;
  TColor FColor;
  TPenMode FMode;
};

}  // namespace Zop_platform::raster
