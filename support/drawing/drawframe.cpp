// Frame drawing of the base package.
#include "support/drawing/drawframe.h"

#include <algorithm>
#include <iterator>

#include "platform/graphics/canvas.h"

namespace Zop_zopbase {

using Zop_platform::TCanvas;
using Zop_platform::TColor;

namespace {

// Paints columns x0..x1 of row y (or nothing when x0 > x1); the canvas clips.
void Row(TCanvas& c, int64_t x0, int64_t x1, int64_t y, TColor color) {
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, int64_t{c.Bitmap().Width()} - 1);
  if (y < 0 || y >= c.Bitmap().Height() || x0 > x1) return;
  std::fill_n(c.Bitmap().ScanLine(static_cast<int32_t>(y)) + x0, x1 - x0 + 1, color & 0xFFFFFF);
}

void Column(TCanvas& c, int64_t x, int64_t y0, int64_t y1, TColor color) {
  if (x < 0 || x >= c.Bitmap().Width()) return;
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, int64_t{c.Bitmap().Height()} - 1);
  for (int64_t y = y0; y <= y1; ++y) c.Bitmap().ScanLine(static_cast<int32_t>(y))[x] = color & 0xFFFFFF;
}

// One ring of pixels round the rectangle l..r by t..b, inset by `inset`.
void Ring(TCanvas& c, int64_t l, int64_t t, int64_t r, int64_t b, int64_t inset, TColor topLeft,
          TColor bottomRight) {
  l += inset;
  t += inset;
  r -= inset;
  b -= inset;
  if (l > r || t > b) return;
  Row(c, l, r - 1, t, topLeft);          // top row, without the top-right corner
  Column(c, l, t + 1, b - 1, topLeft);   // left column, without the bottom-left corner
  Row(c, l, r, b, bottomRight);          // bottom row, with both corners
  Column(c, r, t, b - 1, bottomRight);   // right column, with the top-right corner
}

}  // namespace

void DrawFrame(TCanvas& Canvas, TFrameStyle FrameStyle, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
               TColor Highlight, TColor Light, TColor Shadow, TColor DarkShadow, TColor LineColor) {
  enum Colour : uint8_t { H, L, S, D, F };  // indices into `colours`
  struct RingSpec {
    int8_t inset;  // negative: no ring
    Colour topLeft, bottomRight;
  };
  static constexpr RingSpec kRings[][2] = {
      {{-1, H, H}, {-1, H, H}},  // fsNone
      {{0, S, H}, {1, D, L}},    // fsLowered
      {{0, L, D}, {1, H, S}},    // fsRaised
      {{0, H, S}, {1, S, H}},    // fsEmbossed
      {{0, S, H}, {1, H, S}},    // fsEngraved
      {{0, F, F}, {-1, F, F}},   // fsSimple
      {{0, F, F}, {2, F, F}},    // fsDouble
  };
  if (FrameStyle >= std::size(kRings)) return;
  const TColor colours[] = {Highlight, Light, Shadow, DarkShadow, LineColor};
  for (const RingSpec& ring : kRings[FrameStyle])
    if (ring.inset >= 0)
      Ring(Canvas, Left, Top, Right, Bottom, ring.inset, colours[ring.topLeft], colours[ring.bottomRight]);
}

}  // namespace Zop_zopbase
