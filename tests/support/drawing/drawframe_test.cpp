/*
 * Checks DrawFrame by drawing on a 10 by 8 bitmap filled with one background colour and reading
 * pixels back, to see which of the five colours each ring gets for every style. The frame runs
 * from (0,0) to (9,7) with its right and bottom edges included. The outer ring therefore covers
 * columns 0 and 9 and rows 0 and 7, and the inner ring covers columns 1 and 8 and rows 1 and 6.
 * Further tests check that the pen and brush come back as they were, and what degenerate or
 * out-of-range rectangles leave on the bitmap.
 */
#include "support/drawing/drawframe.h"

#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"

namespace Zop_zopbase {
namespace {

using namespace Zop_platform;

constexpr TColor kHigh = 0xFFFFFF, kLight = 0xC0C0C0, kShadow = 0x808080, kDark = 0x000000, kLine = 0x0000FF;
constexpr TColor kBack = 0x123456;

struct Fixture {
  TBitmap bmp{10, 8};
  Fixture() {
    bmp.Canvas().Brush().SetColor(kBack);
    bmp.Canvas().FillRect(Rect(0, 0, 10, 8));
  }
  TColor At(int x, int y) { return bmp.Canvas().Pixels(x, y); }
  void Draw(TFrameStyle s) { DrawFrame(bmp.Canvas(), s, 0, 0, 9, 7, kHigh, kLight, kShadow, kDark, kLine); }
};

TEST(DrawFrame, LoweredIsTwoRingsLitFromTheTopLeft) {
  Fixture f;
  f.Draw(fsLowered);
  // Outer ring.
  EXPECT_EQ(f.At(0, 0), kShadow);
  EXPECT_EQ(f.At(5, 0), kShadow);
  EXPECT_EQ(f.At(0, 5), kShadow);
  EXPECT_EQ(f.At(9, 0), kHigh);  // the top-right corner belongs to the bottom-right part
  // The bottom-left corner also takes the bottom-right colour, so the shadow only covers the top
  // and left edges short of those far corners.
  EXPECT_EQ(f.At(0, 7), kHigh);
  EXPECT_EQ(f.At(9, 7), kHigh);
  EXPECT_EQ(f.At(5, 7), kHigh);
  // Inner ring.
  EXPECT_EQ(f.At(1, 1), kDark);
  EXPECT_EQ(f.At(4, 1), kDark);
  EXPECT_EQ(f.At(8, 6), kLight);
  EXPECT_EQ(f.At(8, 1), kLight);
  // The interior is untouched.
  for (int y = 2; y <= 5; ++y)
    for (int x = 2; x <= 7; ++x) EXPECT_EQ(f.At(x, y), kBack) << x << "," << y;
}

TEST(DrawFrame, EveryStyleColoursItsRings) {
  // Each row gives the colours expected at (3,0) for the top-left part of the outer ring, at (3,7)
  // and (9,3) for its bottom-right part, and at (3,1) and (8,3) for the inner ring; fsSimple draws
  // only the outer ring in the line colour, and fsNone draws nothing.
  const struct { TFrameStyle style; TColor outerTL, outerBR, innerTL, innerBR; } table[] = {
      {fsLowered, kShadow, kHigh, kDark, kLight},
      {fsRaised, kLight, kDark, kHigh, kShadow},
      {fsEmbossed, kHigh, kShadow, kShadow, kHigh},
      {fsEngraved, kShadow, kHigh, kHigh, kShadow},
      {fsSimple, kLine, kLine, kBack, kBack},
      {fsNone, kBack, kBack, kBack, kBack},
  };
  for (const auto& row : table) {
    Fixture f;
    f.Draw(row.style);
    EXPECT_EQ(f.At(3, 0), row.outerTL) << int(row.style);
    EXPECT_EQ(f.At(3, 7), row.outerBR) << int(row.style);
    EXPECT_EQ(f.At(3, 1), row.innerTL) << int(row.style);
    EXPECT_EQ(f.At(9, 3), row.outerBR) << int(row.style);
    EXPECT_EQ(f.At(8, 3), row.innerBR) << int(row.style);
    EXPECT_EQ(f.At(4, 4), kBack) << int(row.style);
  }
  Fixture d;
  // fsDouble draws two line-coloured rings at rows 0 and 2, with one untouched row between them.
  d.Draw(fsDouble);
  EXPECT_EQ(d.At(3, 0), kLine);
  EXPECT_EQ(d.At(3, 1), kBack);
  EXPECT_EQ(d.At(3, 2), kLine);
}

TEST(DrawFrame, LeavesPenAndBrushAlone) {
  Fixture f;
  TCanvas& c = f.bmp.Canvas();
  c.Pen().SetColor(clRed);
  c.Pen().SetMode(pmXor);
  c.MoveTo(3, 3);
  f.Draw(fsRaised);
  // Pen colour, pen mode, brush colour and pen position must all be as they were before the call.
  EXPECT_EQ(c.Pen().Color(), clRed);
  EXPECT_EQ(c.Pen().Mode(), pmXor);
  EXPECT_EQ(c.Brush().Color(), kBack);
  EXPECT_EQ(c.PenPos(), Point(3, 3));
}

TEST(DrawFrame, TinyInvertedAndOutOfBoundsRectanglesAreSafe) {
  Fixture f;
  DrawFrame(f.bmp.Canvas(), fsLowered, 4, 4, 4, 4, kHigh, kLight, kShadow, kDark, kLine);
  // A one-pixel rectangle shows only the bottom-right outer colour.
  EXPECT_EQ(f.At(4, 4), kHigh);
  DrawFrame(f.bmp.Canvas(), fsLowered, 6, 6, 2, 2, kHigh, kLight, kShadow, kDark, kLine);
  // With left beyond right and top below bottom, nothing is drawn at (3,3) inside the span.
  EXPECT_EQ(f.At(3, 3), kBack);
  // Coordinates at the ends of the int32 range must go through without arithmetic overflow; only
  // the absence of a failure is checked.
  DrawFrame(f.bmp.Canvas(), fsEngraved, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, kHigh, kLight, kShadow, kDark, kLine);
  DrawFrame(f.bmp.Canvas(), fsSimple, -3, -3, 20, 20, kHigh, kLight, kShadow, kDark, kLine);
  // None of this rectangle's edges lie on the bitmap, so its pixels keep the background.
  EXPECT_EQ(f.At(0, 0), kBack);
  TBitmap empty;
  DrawFrame(empty.Canvas(), fsLowered, 0, 0, -1, -1, kHigh, kLight, kShadow, kDark, kLine);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace Zop_zopbase
