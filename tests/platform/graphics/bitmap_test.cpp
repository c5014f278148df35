/*
 * Tests TBitmap's sizing, copying, moving and swapping, and how its one Canvas stays tied to it.
 * Pixels are read and written through ScanLine(row)[column]. Resizing keeps the pixels that
 * overlap the old size and fills new ones with white. The Canvas object obtained earlier keeps
 * drawing on its bitmap across resizes, MoveFrom and SwapPixels.
 */
#include "platform/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/graphics/canvas.h"

namespace Zop_platform {
namespace {

TEST(Bitmap, ResizeKeepsOverlapAndWhitensNewPixels) {
  TBitmap bmp(3, 2);
  bmp.ScanLine(0)[0] = clRed;
  bmp.ScanLine(1)[2] = clBlue;
  bmp.SetSize(5, 4);
  EXPECT_EQ(bmp.ScanLine(0)[0], clRed);
  EXPECT_EQ(bmp.ScanLine(1)[2], clBlue);
  EXPECT_EQ(bmp.ScanLine(1)[3], clWhite);
  EXPECT_EQ(bmp.ScanLine(3)[0], clWhite);
  bmp.SetWidth(2);
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.ScanLine(0)[0], clRed);
  // A negative height is clamped to 0, which leaves the bitmap empty.
  bmp.SetHeight(-5);
  EXPECT_EQ(bmp.Height(), 0);
  EXPECT_TRUE(bmp.Empty());
}

TEST(Bitmap, AssignCopiesSizeFormatAndPixels) {
  TBitmap a(4, 3), b;
  a.SetPixelFormat(pf4bit);
  a.ScanLine(2)[3] = clLime;
  b.Assign(a);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.ScanLine(2)[3], clLime);
  // Writing to a after Assign leaves b unchanged, so the pixels were copied.
  a.ScanLine(2)[3] = clRed;  // a deep copy
  EXPECT_EQ(b.ScanLine(2)[3], clLime);
}

TEST(Bitmap, MoveFromTakesThePixelsAndEmptiesTheSource) {
  TBitmap a(4, 3), b(1, 1);
  a.SetPixelFormat(pf4bit);
  a.ScanLine(2)[3] = clLime;
  // Takes b's canvas before the move, to show that it still draws on b afterwards.
  TCanvas& canvas = b.Canvas();
  b.MoveFrom(a);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.ScanLine(2)[3], clLime);
  EXPECT_TRUE(a.Empty());
  canvas.SetPixels(0, 0, clRed);  // the canvas drawn on before still draws on b
  EXPECT_EQ(b.ScanLine(0)[0], clRed);
}

TEST(Bitmap, SwapPixelsExchangesSizesAndPixelsButNotFormatsOrCanvases) {
  TBitmap a(4, 3), b(2, 5);
  a.SetPixelFormat(pf15bit);
  a.ScanLine(2)[3] = clLime;
  b.ScanLine(4)[1] = clBlue;
  TCanvas& canvasA = a.Canvas();
  TCanvas& canvasB = b.Canvas();
  a.SwapPixels(b);
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(a.Height(), 5);
  EXPECT_EQ(a.ScanLine(4)[1], clBlue);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.ScanLine(2)[3], clLime);
  EXPECT_EQ(a.PixelFormat(), pf15bit);
  // The formats stay put: b keeps pf24bit, the format of a bitmap whose format was never set.
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  canvasA.SetPixels(1, 4, clRed);  // each canvas still draws on its own bitmap
  canvasB.SetPixels(3, 2, clRed);
  EXPECT_EQ(a.ScanLine(4)[1], clRed);
  EXPECT_EQ(b.ScanLine(2)[3], clRed);
}

TEST(Bitmap, CanvasDrawsOnTheResizedBitmap) {
  TBitmap bmp(2, 2);
  TCanvas& canvas = bmp.Canvas();
  bmp.SetSize(10, 10);
  canvas.SetPixels(9, 9, clRed);
  EXPECT_EQ(bmp.ScanLine(9)[9], clRed);
  EXPECT_EQ(&bmp.Canvas(), &canvas);
}

TEST(Bitmap, AbsurdSizeIsRefused) {
  TBitmap bmp;
  // 100000 x 100000 is 10^10 pixels. It is refused with length_error, and the bitmap stays at
  // width 0.
  EXPECT_THROW(bmp.SetSize(100000, 100000), std::length_error);
  EXPECT_EQ(bmp.Width(), 0);
}

}  // namespace
}  // namespace Zop_platform
