// Random primitives with coordinates anywhere in the 32-bit range: nothing
// may be written outside the bitmap (run under AddressSanitizer to see
// stray writes), and nothing may hang on far-away coordinates.
#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/canvas.h"
#include "test_support.h"

namespace Zop_platform {
namespace {

// Picks each coordinate with equal odds from four ranges: the whole 32-bit range, -30..49 around
// the bitmap, within 2 of INT32_MAX or INT32_MIN, and -1000..999.
int32_t Coordinate(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return static_cast<int32_t>(rng());                          // anywhere
    case 1: return static_cast<int32_t>(rng() % 80) - 30;                // around the bitmap
    case 2: return rng() % 2 ? INT32_MAX - static_cast<int32_t>(rng() % 3) : INT32_MIN + static_cast<int32_t>(rng() % 3);
    default: return static_cast<int32_t>(rng() % 2000) - 1000;
  }
}

TEST(Robustness, RandomPrimitivesStayInsideTheBitmap) {
  std::mt19937 rng(2024);
  TBitmap bmp(17, 13), other(9, 7);
  testing::FillPattern(other);
  TCanvas& c = bmp.Canvas();
  // The fixed seed makes all 4000 steps the same on every run, so a failure can be replayed.
  for (int step = 0; step < 4000; ++step) {
    c.Pen().SetWidth(1 + static_cast<int32_t>(rng() % 3 == 0 ? rng() % 9 : 0));
    // Raw values 0..6 and 0..9 are cast straight to pen style and pen mode.
    c.Pen().SetStyle(static_cast<TPenStyle>(rng() % 7));
    c.Pen().SetMode(static_cast<TPenMode>(rng() % 10));
    if (rng() % 2) c.Brush().SetColor(rng() & 0xFFFFFF); else c.Brush().SetStyle(bsClear);
    c.SetStretchBltMode(rng() % 2 ? HALFTONE : COLORONCOLOR);
    const int32_t a = Coordinate(rng), b = Coordinate(rng), d = Coordinate(rng), e = Coordinate(rng);
    switch (rng() % 9) {
      case 0: c.MoveTo(a, b); c.LineTo(d, e); break;
      case 1: c.Rectangle(a, b, d, e); break;
      // The remainder keeps the sign and limits each corner to ±4999.
      case 2: c.Ellipse(a % 5000, b % 5000, d % 5000, e % 5000); break;
      case 3: c.Polygon({{a, b}, {d, e}, {b, d}, {e, a}}); break;
      case 4: c.FillRect(Rect(a, b, d, e)); break;
      case 5: c.CopyRect(Rect(a % 100, b % 100, d % 100, e % 100), other.Canvas(), Rect(b % 50, a % 50, e % 50, d % 50)); break;
      // Source and destination are the same canvas, so the two rectangles may overlap.
      case 6: c.CopyRect(Rect(a % 40, b % 40, d % 40, e % 40), c, Rect(b % 40, a % 40, e % 40, d % 40)); break;
      case 7: c.Font().SetEscapement(static_cast<int32_t>(rng() % 3600)); c.TextOut(a % 100, b % 100, "Wg"); break;
      default: c.SetPixels(a % 30, b % 30, clRed); break;
    }
  }
  // Besides keeping its size, every pixel's top byte must still be zero after the drawing.
  EXPECT_EQ(bmp.Width(), 17);
  EXPECT_EQ(bmp.Height(), 13);
  for (int32_t y = 0; y < 13; ++y)
    for (int32_t x = 0; x < 17; ++x) EXPECT_EQ(bmp.ScanLine(y)[x] & 0xFF000000u, 0u);
}

}  // namespace
}  // namespace Zop_platform
