#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/graphics/canvas.h"
#include "test_support.h"

namespace Zop_platform {
namespace {

// A grey level as a colour.
constexpr TColor Grey(uint8_t v) { return RGB(v, v, v); }

TEST(StretchBlt, HalftoneShrinkGivesAreaAverages) {
  // 4 x 4 blocks of 2 x 2 pixels each with known values.
  TBitmap src(8, 8), dst(4, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) src.ScanLine(y)[x] = RGB(static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(x * y), static_cast<uint8_t>(200 - 3 * y));
  EXPECT_EQ(SetStretchBltMode(dst.Canvas().Handle(), HALFTONE), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dst.Canvas().Handle(), 0, 0, 4, 4, src.Canvas().Handle(), 0, 0, 8, 8, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      int sum[3] = {0, 0, 0};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          const TColor p = src.ScanLine(2 * y + j)[2 * x + i];
          sum[0] += GetRValue(p);
          sum[1] += GetGValue(p);
          sum[2] += GetBValue(p);
        }
      const TColor expected = RGB(static_cast<uint8_t>((sum[0] + 2) / 4), static_cast<uint8_t>((sum[1] + 2) / 4), static_cast<uint8_t>((sum[2] + 2) / 4));
      EXPECT_EQ(dst.ScanLine(y)[x], expected) << x << "," << y;
    }
}

TEST(StretchBlt, HalftoneFractionalRatioWeighsByArea) {
  // Three source pixels 0, 90, 180 into two: each destination pixel covers
  // 1.5 source pixels: (0 + 0.5 * 90) / 1.5 = 30 and (0.5 * 90 + 180) / 1.5 = 150.
  TBitmap src(3, 1), dst(2, 1);
  src.ScanLine(0)[0] = Grey(0);
  src.ScanLine(0)[1] = Grey(90);
  src.ScanLine(0)[2] = Grey(180);
  dst.Canvas().SetStretchBltMode(HALFTONE);
  dst.Canvas().CopyRect(Rect(0, 0, 2, 1), src.Canvas(), Rect(0, 0, 3, 1));
  EXPECT_EQ(dst.ScanLine(0)[0], Grey(30));
  EXPECT_EQ(dst.ScanLine(0)[1], Grey(150));
  // A 3:1 shrink of a checkerboard in both directions gives the mean of nine.
  TBitmap board(6, 3), small(2, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) board.ScanLine(y)[x] = (x + y) % 2 ? Grey(255) : Grey(0);
  small.Canvas().SetStretchBltMode(HALFTONE);
  small.Canvas().CopyRect(Rect(0, 0, 2, 1), board.Canvas(), Rect(0, 0, 6, 3));
  EXPECT_EQ(small.ScanLine(0)[0], Grey(113));  // 4 of 9 white: 4 * 255 / 9 = 113.3
  EXPECT_EQ(small.ScanLine(0)[1], Grey(142));  // 5 of 9 white
}

// The exact area average of the source under destination pixel (i, j).
double AreaMean(const TBitmap& src, int sw, int sh, int dw, int dh, int i, int j, int shift) {
  const double x0 = static_cast<double>(i) * sw / dw, x1 = static_cast<double>(i + 1) * sw / dw;
  const double y0 = static_cast<double>(j) * sh / dh, y1 = static_cast<double>(j + 1) * sh / dh;
  double sum = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      const double ox = std::max(0.0, std::min<double>(x + 1, x1) - std::max<double>(x, x0));
      const double oy = std::max(0.0, std::min<double>(y + 1, y1) - std::max<double>(y, y0));
      sum += ox * oy * ((src.ScanLine(y)[x] >> shift) & 0xFF);
    }
  return sum / ((x1 - x0) * (y1 - y0));
}

TEST(StretchBlt, HalftoneMatchesTheAreaAverageAtAnyRatio) {
  std::mt19937 rng(3);
  TBitmap src(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.ScanLine(y)[x] = rng() & 0xFFFFFF;
  const struct { int dw, dh; } sizes[] = {{3, 4}, {5, 3}, {11, 9}, {2, 13}, {7, 2}};
  for (const auto& sz : sizes) {
    TBitmap dst(sz.dw, sz.dh);
    dst.Canvas().SetStretchBltMode(HALFTONE);
    dst.Canvas().CopyRect(Rect(0, 0, sz.dw, sz.dh), src.Canvas(), Rect(0, 0, 7, 5));
    for (int j = 0; j < sz.dh; ++j)
      for (int i = 0; i < sz.dw; ++i)
        for (int shift : {0, 8, 16}) {
          const double exact = AreaMean(src, 7, 5, sz.dw, sz.dh, i, j, shift);
          EXPECT_NEAR((dst.ScanLine(j)[i] >> shift) & 0xFF, exact, 1.0) << sz.dw << "x" << sz.dh << " " << i << "," << j;
        }
  }
}

TEST(StretchBlt, HalftoneAveragesEvenWhenOnePixelCoversThousandsOfSource) {
  // Far more source pixels under one destination pixel than the weights
  // have steps: the result is still their mean, not any single one of them.
  const struct { int sw; int whiteFrom; int mean; } cases[] = {
      {5000, 2500, 128}, {10000, 2500, 191}, {4097, 0, 255}, {9000, 6000, 85}};
  for (const auto& c : cases) {
    TBitmap row(c.sw, 1), column(1, c.sw), dst(1, 1);
    for (int x = 0; x < c.sw; ++x) row.ScanLine(0)[x] = column.ScanLine(x)[0] = Grey(x < c.whiteFrom ? 0 : 255);
    dst.Canvas().SetStretchBltMode(HALFTONE);
    dst.Canvas().CopyRect(Rect(0, 0, 1, 1), row.Canvas(), Rect(0, 0, c.sw, 1));
    EXPECT_NEAR(GetGValue(dst.ScanLine(0)[0]), c.mean, 1) << c.sw << " wide";
    dst.Canvas().CopyRect(Rect(0, 0, 1, 1), column.Canvas(), Rect(0, 0, 1, c.sw));
    EXPECT_NEAR(GetGValue(dst.ScanLine(0)[0]), c.mean, 1) << c.sw << " high";
  }
}

TEST(StretchBlt, HalftoneShrinkOfATallImageWorksInBoundedMemory) {
  // Sixty thousand source rows under one destination row, widened to 600
  // columns: holding every filtered source row at once would take
  // 60000 x 600 x 12 bytes; the rows are summed as they come instead.
  TBitmap src(1, 60000), dst(600, 1);
  for (int y = 0; y < 60000; ++y) src.ScanLine(y)[0] = Grey(y % 3 == 0 ? 255 : 0);
  dst.Canvas().SetStretchBltMode(HALFTONE);
  dst.Canvas().CopyRect(Rect(0, 0, 600, 1), src.Canvas(), Rect(0, 0, 1, 60000));
  for (int x : {0, 299, 599}) EXPECT_NEAR(GetGValue(dst.ScanLine(0)[x]), 85, 1) << x;
}

TEST(StretchBlt, HalftoneAveragesOnlyWhatLiesInsideTheSource) {
  // The source rectangle reaches one pixel past the right edge: the last
  // destination pixel averages the one real source pixel it covers.
  TBitmap src(3, 1), dst(2, 1);
  src.ScanLine(0)[0] = Grey(10);
  src.ScanLine(0)[1] = Grey(20);
  src.ScanLine(0)[2] = Grey(100);
  dst.Canvas().SetStretchBltMode(HALFTONE);
  dst.Canvas().CopyRect(Rect(0, 0, 2, 1), src.Canvas(), Rect(0, 0, 4, 1));
  EXPECT_EQ(dst.ScanLine(0)[0], Grey(15));
  EXPECT_EQ(dst.ScanLine(0)[1], Grey(100));
}

TEST(StretchBlt, ColorOnColorPicksSourcePixels) {
  TBitmap src(4, 4), up(8, 8), down(2, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.ScanLine(y)[x] = RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77);
  StretchBlt(up.Canvas().Handle(), 0, 0, 8, 8, src.Canvas().Handle(), 0, 0, 4, 4, SRCCOPY);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(up.ScanLine(y)[x], src.ScanLine(y / 2)[x / 2]);
  // Shrinking takes the pixel under each destination centre: 1 and 3.
  StretchBlt(down.Canvas().Handle(), 0, 0, 2, 2, src.Canvas().Handle(), 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(down.ScanLine(0)[0], src.ScanLine(1)[1]);
  EXPECT_EQ(down.ScanLine(1)[1], src.ScanLine(3)[3]);
  EXPECT_EQ(down.ScanLine(0)[1], src.ScanLine(1)[3]);
}

TEST(CopyRect, OneToOneCopiesExactlyAndClips) {
  TBitmap src(10, 10), dst(6, 6);
  testing::FillPattern(src);
  dst.Canvas().CopyRect(Rect(-2, 1, 8, 11), src.Canvas(), Rect(3, 2, 13, 12));
  // Destination (0, 1) shows source (5, 2); source columns from 10 on do not exist.
  EXPECT_EQ(dst.ScanLine(1)[0], src.ScanLine(2)[5]);
  EXPECT_EQ(dst.ScanLine(5)[4], src.ScanLine(6)[9]);
  EXPECT_EQ(dst.ScanLine(5)[5], clWhite);
  EXPECT_EQ(dst.ScanLine(0)[0], clWhite);
  // A source wholly outside its bitmap copies nothing.
  dst.Canvas().CopyRect(Rect(0, 0, 6, 6), src.Canvas(), Rect(-100, -100, -90, -90));
  EXPECT_EQ(dst.ScanLine(5)[5], clWhite);
  // The widest destination: the middle of the source lands at the origin.
  dst.Canvas().CopyRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), src.Canvas(), Rect(0, 0, 10, 10));
  EXPECT_EQ(dst.ScanLine(0)[0], src.ScanLine(5)[5]);
  dst.Canvas().SetStretchBltMode(HALFTONE);
  dst.Canvas().CopyRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), src.Canvas(), Rect(0, 0, 10, 10));
  EXPECT_EQ(dst.ScanLine(0)[0], src.ScanLine(5)[5]);
  dst.Canvas().CopyRect(Rect(0, 0, 1, 1), src.Canvas(), Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
}

TEST(CopyRect, WithinOneBitmapReadsBeforeWriting) {
  TBitmap bmp(10, 10), orig;
  testing::FillPattern(bmp);
  orig.Assign(bmp);
  bmp.Canvas().CopyRect(Rect(2, 3, 10, 10), bmp.Canvas(), Rect(0, 0, 8, 7));
  for (int y = 3; y < 10; ++y)
    for (int x = 2; x < 10; ++x) EXPECT_EQ(bmp.ScanLine(y)[x], orig.ScanLine(y - 3)[x - 2]);
}

TEST(CopyRect, CopyModeAndMirroring) {
  TBitmap src(4, 1), dst(4, 1);
  for (int x = 0; x < 4; ++x) src.ScanLine(0)[x] = Grey(static_cast<uint8_t>(x * 50));
  dst.Canvas().CopyRect(Rect(4, 0, 0, 1), src.Canvas(), Rect(0, 0, 4, 1));  // negative width mirrors
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.ScanLine(0)[x], src.ScanLine(0)[3 - x]);
  dst.Canvas().SetCopyMode(cmSrcInvert);
  dst.Canvas().CopyRect(Rect(0, 0, 4, 1), dst.Canvas(), Rect(0, 0, 4, 1));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.ScanLine(0)[x], clBlack);
  EXPECT_FALSE(StretchBlt(dst.Canvas().Handle(), 0, 0, 1, 1, src.Canvas().Handle(), 0, 0, 1, 1, 0x12345678));
  EXPECT_FALSE(StretchBlt(nullptr, 0, 0, 1, 1, src.Canvas().Handle(), 0, 0, 1, 1, SRCCOPY));
}

TEST(Draw, CopiesABitmapAtAPosition) {
  TBitmap src(3, 2), dst(5, 5);
  src.Canvas().Brush().SetColor(clRed);
  src.Canvas().FillRect(Rect(0, 0, 3, 2));
  dst.Canvas().Draw(3, 4, src);
  EXPECT_EQ(testing::Changed(dst).size(), 2u);
  EXPECT_EQ(dst.Canvas().Pixels(4, 4), clRed);
}

TEST(Pixels, OutsideReadsInvalidAndIgnoresWrites) {
  TBitmap bmp(3, 3);
  bmp.Canvas().SetPixels(-1, 0, clRed);
  bmp.Canvas().SetPixels(3, 0, clRed);
  EXPECT_EQ(bmp.Canvas().Pixels(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 3), 0xFFFFFFFFu);
  EXPECT_TRUE(testing::Changed(bmp).empty());
}

}  // namespace
}  // namespace Zop_platform
