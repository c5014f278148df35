/*
 * Checks the canvas shape calls (Rectangle, Ellipse, Polygon, FillRect) by drawing on new bitmaps
 * and examining the result pixel by pixel. Tests locate the painted pixels with Changed and
 * measure their extent with BoundsOf. They check which edges a shape covers, how the pen outline
 * and the brush fill split the shape, and what happens with clear pens and brushes. Further tests
 * cover XOR pens drawn twice, wide pens, and coordinates far outside the bitmap or at the 32-bit
 * limits.
 */
#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"
#include "test_support.h"

namespace Zop_platform {
namespace {

using testing::BoundsOf;
using testing::Changed;
using testing::PixelSet;

TEST(Rectangle, ExcludesRightAndBottomEdges) {
  TBitmap bmp(20, 20);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clRed);
  // Corners (2,3) and (8,10) cover x 2..7 and y 3..9, which is 6 by 7 = 42 pixels: the default
  // black pen on the border and the brush inside.
  c.Rectangle(2, 3, 8, 10);
  const auto b = BoundsOf(Changed(bmp));
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.top, 3);
  EXPECT_EQ(b.right, 7);
  EXPECT_EQ(b.bottom, 9);
  EXPECT_EQ(c.Pixels(2, 3), clBlack);   // outline
  EXPECT_EQ(c.Pixels(7, 9), clBlack);
  EXPECT_EQ(c.Pixels(3, 4), clRed);     // fill
  EXPECT_EQ(c.Pixels(6, 8), clRed);
  EXPECT_EQ(Changed(bmp).size(), 6u * 7u);
}

TEST(Rectangle, ClearBrushLeavesTheInteriorUntouched) {
  TBitmap bmp(20, 20);
  testing::FillPattern(bmp);
  TBitmap before;
  before.Assign(bmp);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetStyle(bsClear);
  c.Rectangle(2, 2, 15, 12);
  c.Ellipse(2, 2, 15, 12);
  // The region x 5..11, y 4..9 lies inside both outlines, so each of its pixels must keep the
  // pattern.
  for (int y = 4; y < 10; ++y)
    for (int x = 5; x < 12; ++x) {
      EXPECT_EQ(c.Pixels(x, y), before.ScanLine(y)[x]) << x << "," << y;
    }
  // Setting the colour makes the brush solid again.
  c.Brush().SetColor(clGreen);
  // Setting a colour on a clear brush switches its style back to bsSolid.
  EXPECT_EQ(c.Brush().Style(), bsSolid);
  c.Rectangle(2, 2, 15, 12);
  EXPECT_EQ(c.Pixels(8, 6), clGreen);
}

TEST(Rectangle, OrderOfCornersDoesNotMatterAndEmptyDrawsNothing) {
  TBitmap a(20, 20), b(20, 20), e(20, 20);
  a.Canvas().Rectangle(2, 3, 8, 10);
  b.Canvas().Rectangle(8, 10, 2, 3);
  EXPECT_TRUE(testing::SamePixels(a, b));
  // A zero-width box (x from 5 to 5) paints no pixel, not even outline.
  e.Canvas().Rectangle(5, 5, 5, 12);
  EXPECT_TRUE(Changed(e).empty());
}

TEST(Ellipse, ExcludesRightAndBottomEdgesAndIsSymmetric) {
  const struct { int x1, y1, x2, y2; } boxes[] = {{2, 3, 18, 12}, {0, 0, 7, 7}, {4, 4, 5, 9}, {1, 1, 30, 4}};
  for (const auto& k : boxes) {
    TBitmap bmp(40, 40);
    TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(clRed);
    c.Ellipse(k.x1, k.y1, k.x2, k.y2);
    const PixelSet s = Changed(bmp);
    const auto b = BoundsOf(s);
    EXPECT_EQ(b.left, k.x1);
    EXPECT_EQ(b.top, k.y1);
    EXPECT_EQ(b.right, k.x2 - 1);
    EXPECT_EQ(b.bottom, k.y2 - 1);
    for (auto [x, y] : s) {
      // A box spans x1..x2-1, so the mirror of x is x1+x2-1-x; for box 2..18, pixel 2 pairs with
      // 17.
      EXPECT_TRUE(s.count({k.x1 + k.x2 - 1 - x, y})) << "mirror in x";
      EXPECT_TRUE(s.count({x, k.y1 + k.y2 - 1 - y})) << "mirror in y";
    }
  }
}

TEST(Ellipse, OutlineIsThinAndClosed) {
  TBitmap bmp(40, 40);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clRed);
  c.Ellipse(5, 5, 35, 35);
  // Along the middle row: outline, fill, outline.
  EXPECT_EQ(c.Pixels(5, 20), clBlack);
  EXPECT_EQ(c.Pixels(6, 20), clRed);
  EXPECT_EQ(c.Pixels(34, 20), clBlack);
  EXPECT_EQ(c.Pixels(33, 20), clRed);
  EXPECT_EQ(c.Pixels(20, 5), clBlack);
  EXPECT_EQ(c.Pixels(20, 34), clBlack);
  // The fill never touches the outside: every red pixel has four non-white neighbours.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (c.Pixels(x, y) == clRed) {
        // Red pixels lie inside the outline, so these neighbours never fall outside the 40 by 40
        // bitmap.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          EXPECT_NE(c.Pixels(x + dx, y + dy), clWhite);
        }
      }
}

TEST(Shapes, XorPenTwiceRestoresTheSurface) {
  TBitmap bmp(50, 50), before;
  testing::FillPattern(bmp);
  before.Assign(bmp);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  for (TPenStyle style : {psSolid, psDot}) {
    c.Pen().SetStyle(style);
    for (bool clear : {true, false}) {
      if (clear) c.Brush().SetStyle(bsClear); else c.Brush().SetColor(clAqua);
      // Each style and brush combination is drawn twice, and the second pass must undo the first
      // exactly, the aqua fill included.
      for (int pass = 0; pass < 2; ++pass) {
        c.Rectangle(3, 4, 40, 30);
        // A one-pixel-wide rectangle has both vertical sides on the same column, so the test also
        // needs that column to come back.
        c.Rectangle(10, 10, 11, 40);  // one pixel wide
        c.Ellipse(5, 6, 44, 47);
        c.Polygon({{2, 2}, {45, 10}, {20, 48}});
      }
      EXPECT_TRUE(testing::SamePixels(bmp, before)) << int(style) << clear;
    }
  }
}

TEST(Polygon, FilledWithTheBrushAndOutlinedWithThePen) {
  TBitmap bmp(30, 30);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clYellow);
  c.Pen().SetColor(clBlue);
  c.Polygon({{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  EXPECT_EQ(c.Pixels(5, 5), clBlue);
  EXPECT_EQ(c.Pixels(25, 25), clBlue);  // every vertex is painted by the closed outline
  EXPECT_EQ(c.Pixels(25, 5), clBlue);
  EXPECT_EQ(c.Pixels(15, 15), clYellow);
  EXPECT_EQ(c.Pixels(26, 15), clWhite);
  // Unlike Rectangle, the polygon's closed outline covers vertex 25, so the square spans 5..25 on
  // both axes: 21 × 21 = 441 pixels.
  EXPECT_EQ(Changed(bmp).size(), 21u * 21u);
  // A triangle covers the pixels whose centres lie inside it.
  TBitmap tri(10, 10);
  tri.Canvas().Pen().SetStyle(psClear);
  tri.Canvas().Brush().SetColor(clRed);
  tri.Canvas().Polygon({{0, 0}, {8, 0}, {0, 8}});
  // Centres lie strictly below the line when x + y ≤ 6, which gives 7+6+5+4+3+2+1 = 28 pixels.
  EXPECT_EQ(Changed(tri).size(), 28u);  // centres (x + 0.5, y + 0.5) strictly below x + y = 8
}

TEST(Shapes, OutOfBoundsAndHugeShapesAreClipped) {
  TBitmap bmp(20, 20);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clRed);
  c.Rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(c.Pixels(10, 10), clRed);
  // These calls have nothing to check beyond finishing without stray writes; the FillRect then
  // repaints (0,0) red.
  c.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  c.Polygon({{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}});
  c.Rectangle(100, 100, 200, 200);
  c.Ellipse(-50, -50, -10, -10);
  c.FillRect(Rect(-5, -5, 3, 3));
  EXPECT_EQ(c.Pixels(0, 0), clRed);
  c.Pen().SetWidth(7);
  c.Rectangle(-30, -30, 25, 25);
  c.Ellipse(-30, -30, 25, 25);
  TBitmap empty;
  // Drawing on an empty bitmap must leave it empty.
  empty.Canvas().Rectangle(0, 0, 5, 5);
  empty.Canvas().Ellipse(0, 0, 5, 5);
  empty.Canvas().TextOut(0, 0, "x");
  EXPECT_TRUE(empty.Empty());
}

TEST(Shapes, FillRectUsesTheBrushAndIgnoresThePen) {
  TBitmap bmp(10, 10);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clNavy);
  c.Pen().SetMode(pmXor);
  // The rectangle covers x 2..4 and y 2..3, 3 × 2 = 6 pixels, in plain navy even though the pen is
  // in XOR mode.
  c.FillRect(Rect(2, 2, 5, 4));
  EXPECT_EQ(Changed(bmp).size(), 6u);
  EXPECT_EQ(c.Pixels(4, 3), clNavy);
  c.Brush().SetStyle(bsClear);
  // With a clear brush FillRect paints nothing, so the count stays at 6.
  c.FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(Changed(bmp).size(), 6u);
}

TEST(Shapes, ClearPenFillsTheWholeBox) {
  TBitmap bmp(10, 10);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetStyle(psClear);
  c.Brush().SetColor(clRed);
  // With no outline, the brush covers the whole box, x 1..3 by y 1..4: 12 pixels.
  c.Rectangle(1, 1, 4, 5);
  EXPECT_EQ(Changed(bmp).size(), 12u);
}

TEST(Shapes, WidePenRectangleBand) {
  TBitmap bmp(30, 30);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetWidth(3);
  c.Brush().SetColor(clRed);
  c.Rectangle(5, 5, 20, 20);
  // A 3-wide band is centred on the edge at x = 5, so it covers 4..6; the fill starts at 7 and x =
  // 3 stays white.
  EXPECT_EQ(c.Pixels(4, 10), clBlack);
  EXPECT_EQ(c.Pixels(6, 10), clBlack);
  EXPECT_EQ(c.Pixels(7, 10), clRed);
  EXPECT_EQ(c.Pixels(3, 10), clWhite);
}

TEST(Shapes, WidePenShapesLeaveNoGapBetweenBandAndFill) {
  // Every pen width, odd and even: the band and the fill together cover the
  // shape without an unpainted ring between them.
  for (int32_t w = 2; w <= 7; ++w) {
    TBitmap bmp(40, 40);
    TCanvas& c = bmp.Canvas();
    c.Pen().SetWidth(w);
    c.Brush().SetColor(clRed);
    c.Rectangle(8, 8, 30, 30);
    for (int32_t y = 8; y < 30; ++y)
      for (int32_t x = 8; x < 30; ++x) ASSERT_NE(c.Pixels(x, y), clWhite) << "rectangle, width " << w << " at " << x << "," << y;
    // A white FillRect clears the whole bitmap, so the ellipse is judged on its own.
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 40, 40));
    c.Brush().SetColor(clRed);
    c.Ellipse(8, 8, 30, 30);
    for (int32_t y = 8; y < 30; ++y) {
      // Each row's painted pixels form one run.
      int32_t runs = 0;
      for (int32_t x = 0; x < 40; ++x)
        if (c.Pixels(x, y) != clWhite && (x == 0 || c.Pixels(x - 1, y) == clWhite)) ++runs;
      ASSERT_EQ(runs, 1) << "ellipse, width " << w << " row " << y;
    }
  }
}

}  // namespace
}  // namespace Zop_platform
