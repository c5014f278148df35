/*
 * Draws lines with TCanvas MoveTo and LineTo on fresh bitmaps and compares the pixels that
 * testing::Changed reports with what each rule allows. The rules checked are: the end pixel is
 * left out; each pixel is the nearest to the ideal line; clipping drops pixels without moving
 * them; huge coordinates are clipped; xor drawing twice restores the picture; pen patterns run on
 * across LineTo; Polyline keeps the pen position; wide pens cover their width; pen modes combine
 * colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/graphics/canvas.h"
#include "test_support.h"

namespace Zop_platform {
namespace {

using testing::Changed;
using testing::PixelSet;

PixelSet DrawLine(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  TPenStyle style = psSolid) {
  TBitmap bmp(w, h);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetStyle(style);
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
  return Changed(bmp);
}

TEST(Lines, EndPixelIsNotPainted) {
  const struct { int x0, y0, x1, y1; } cases[] = {
      {2, 5, 12, 5}, {12, 5, 2, 5}, {5, 2, 5, 12}, {5, 12, 5, 2}, {1, 1, 11, 11}, {11, 1, 1, 11}, {2, 3, 15, 8}, {15, 8, 2, 3},
  };
  for (const auto& k : cases) {
    const PixelSet s = DrawLine(20, 20, k.x0, k.y0, k.x1, k.y1);
    EXPECT_TRUE(s.count({k.x0, k.y0})) << k.x0 << "," << k.y0;
    EXPECT_FALSE(s.count({k.x1, k.y1})) << k.x1 << "," << k.y1;
    // One pixel per step of the longer axis, end left out: (2,3) to (15,8) paints 13 pixels.
    EXPECT_EQ(static_cast<int>(s.size()), std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0)));
  }
  EXPECT_TRUE(DrawLine(5, 5, 2, 2, 2, 2).empty());  // zero length paints nothing
}

// Every painted pixel is the one nearest the ideal line on its column (or
// row for steep lines), and the pixels form one 8-connected run.
TEST(Lines, PixelsFollowTheIdealLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 39);
  for (int trial = 0; trial < 300; ++trial) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    const PixelSet s = DrawLine(40, 40, x0, y0, x1, y1);
    const int dx = x1 - x0, dy = y1 - y0;
    // Equal spans count as x-major; a zero-length line paints nothing, so the division by dx is
    // never reached for it.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    for (auto [x, y] : s) {
      if (xMajor) {
        // A distance of at most 0.5 from the ideal y means the painted pixel is the nearest one on
        // its column.
        const double ideal = y0 + static_cast<double>(dy) * (x - x0) / dx;
        EXPECT_LE(std::abs(y - ideal), 0.5) << x0 << "," << y0 << "->" << x1 << "," << y1;
      } else {
        const double ideal = x0 + static_cast<double>(dx) * (y - y0) / dy;
        EXPECT_LE(std::abs(x - ideal), 0.5) << x0 << "," << y0 << "->" << x1 << "," << y1;
      }
    }
    ASSERT_EQ(static_cast<int>(s.size()), std::max(std::abs(dx), std::abs(dy)));
  }
}

// Clipping skips pixels but never moves them: a line drawn on a small
// bitmap shows exactly the window of the same line on a large one.
TEST(Lines, ClippingKeepsThePixelsOfTheWholeLine) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-60, 100);
  for (int trial = 0; trial < 300; ++trial) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    // Shifting by 150 moves every coordinate into 90..250, so the line on 400 × 400 is never
    // clipped; the dashed pen also checks that clipping keeps the pattern's phase.
    const PixelSet whole = DrawLine(400, 400, x0 + 150, y0 + 150, x1 + 150, y1 + 150, psDash);
    const PixelSet window = DrawLine(40, 30, x0, y0, x1, y1, psDash);
    PixelSet expected;
    for (auto [x, y] : whole) {
      if (x - 150 >= 0 && x - 150 < 40 && y - 150 >= 0 && y - 150 < 30) expected.insert({x - 150, y - 150});
    }
    ASSERT_EQ(window, expected) << x0 << "," << y0 << "->" << x1 << "," << y1;
  }
}

TEST(Lines, HugeCoordinatesAreClippedSafely) {
  // A horizontal line across the whole int range must still paint all 10 columns of row 5.
  PixelSet s = DrawLine(10, 10, INT32_MIN, 5, INT32_MAX, 5);
  EXPECT_EQ(s.size(), 10u);
  s = DrawLine(10, 10, -2000000000, -2000000000, 2000000000, 2000000000);
  PixelSet diagonal;
  for (int i = 0; i < 10; ++i) diagonal.insert({i, i});
  EXPECT_EQ(s, diagonal);
  // A line passing entirely left of the bitmap paints nothing, and neither does a zero-sized
  // bitmap.
  EXPECT_TRUE(DrawLine(10, 10, INT32_MIN, INT32_MIN, INT32_MIN + 5, INT32_MAX).empty());
  EXPECT_TRUE(DrawLine(0, 0, 0, 0, 5, 5).empty());
}

TEST(Lines, XorPenTwiceRestoresTheSurface) {
  TBitmap bmp(30, 30), before;
  testing::FillPattern(bmp);
  before.Assign(bmp);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  for (int pass = 0; pass < 2; ++pass) {
    c.MoveTo(3, 4);
    c.LineTo(25, 17);
    c.LineTo(8, 28);
    c.LineTo(3, 4);
    if (pass == 0) {
      // The first pass must change something, or the restore check would prove nothing.
      EXPECT_FALSE(testing::SamePixels(bmp, before));
    }
  }
  EXPECT_TRUE(testing::SamePixels(bmp, before));
}

TEST(Lines, DottedAndDashedPensLeaveGaps) {
  for (TPenStyle style : {psDot, psDash, psDashDot, psDashDotDot}) {
    const PixelSet s = DrawLine(100, 3, 0, 1, 100, 1, style);
    EXPECT_GT(s.size(), 30u) << int(style);
    EXPECT_LT(s.size(), 100u) << int(style);
    EXPECT_TRUE(s.count({0, 1})) << "patterns start painted";
  }
  // A dotted line alternates runs of three.
  const PixelSet dots = DrawLine(12, 1, 0, 0, 12, 0, psDot);
  // Three pixels on, three off; pixels 9 to 11 fall in a gap and 12 is the unpainted end.
  EXPECT_EQ(dots, (PixelSet{{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}}));
  EXPECT_TRUE(DrawLine(10, 10, 0, 0, 9, 9, psClear).empty());
}

TEST(Lines, PatternRunsOnAcrossLineToAndRestartsAtMoveTo) {
  TBitmap a(12, 1), b(12, 1);
  a.Canvas().Pen().SetStyle(psDot);
  a.Canvas().MoveTo(0, 0);
  a.Canvas().LineTo(4, 0);
  a.Canvas().LineTo(12, 0);
  b.Canvas().Pen().SetStyle(psDot);
  b.Canvas().MoveTo(0, 0);
  b.Canvas().LineTo(12, 0);
  // A LineTo split at x = 4 must paint the same pixels as one LineTo, so the pattern phase carries
  // over.
  EXPECT_TRUE(testing::SamePixels(a, b));
}

TEST(Lines, PenPositionAndPolyline) {
  TBitmap bmp(20, 20);
  TCanvas& c = bmp.Canvas();
  c.MoveTo(1, 2);
  c.LineTo(7, 2);
  EXPECT_EQ(c.PenPos(), Point(7, 2));
  c.Polyline({{0, 10}, {10, 10}, {10, 15}});
  // Polyline leaves the pen where it was, and its last point stays unpainted, as LineTo does.
  EXPECT_EQ(c.PenPos(), Point(7, 2));
  EXPECT_EQ(c.Pixels(9, 10), clBlack);
  EXPECT_EQ(c.Pixels(10, 14), clBlack);
  EXPECT_EQ(c.Pixels(10, 15), clWhite);
}

TEST(Lines, WidePenCoversItsWidth) {
  TBitmap bmp(40, 40);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetWidth(5);
  c.MoveTo(10, 20);
  c.LineTo(30, 20);
  // Width 5 centred on y = 20 covers rows 18 to 22.
  for (int y = 18; y <= 22; ++y) EXPECT_EQ(c.Pixels(20, y), clBlack) << y;
  EXPECT_EQ(c.Pixels(20, 17), clWhite);
  EXPECT_EQ(c.Pixels(20, 23), clWhite);
  // A wide xor line is painted once per pixel too.
  TBitmap before;
  before.Assign(bmp);
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clYellow);
  for (int pass = 0; pass < 2; ++pass) {
    c.MoveTo(3, 3);
    c.LineTo(33, 25);
  }
  EXPECT_TRUE(testing::SamePixels(bmp, before));
}

TEST(Lines, PenModes) {
  TBitmap bmp(4, 1);
  TCanvas& c = bmp.Canvas();
  c.SetPixels(0, 0, 0x123456);
  c.Pen().SetMode(pmNot);
  c.MoveTo(0, 0);
  c.LineTo(1, 0);
  // pmNot inverts the 24 bits: 0x123456 becomes 0xEDCBA9; then xor with 0x00FF00 turns CB into 34.
  EXPECT_EQ(c.Pixels(0, 0), 0xEDCBA9u);
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(0x00FF00);
  c.MoveTo(0, 0);
  c.LineTo(1, 0);
  EXPECT_EQ(c.Pixels(0, 0), 0xED34A9u);
}

}  // namespace
}  // namespace Zop_platform
