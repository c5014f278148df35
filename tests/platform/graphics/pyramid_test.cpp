// The image pyramid: its levels against the plain rule (the rounded mean of
// each block of the full picture), the levels built only when asked for,
// their memory, the choice of level, and views read from a level against
// the exact area average of the full picture (StretchBltCentred).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/graphics/canvas.h"
#include "platform/graphics/pyramid.h"

namespace Zop_platform {
namespace {

void FillNoise(TBitmap& bmp, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.ScanLine(y)[x] = rng() & 0xFFFFFF;
}

// Like a scanned map: soft shading of land and sea over some kilometres,
// paper grain of a few levels, and here and there a thin dark line.
void FillMapTexture(TBitmap& bmp, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> grain(-3, 3);
  const int32_t w = bmp.Width(), h = bmp.Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double u = x / 97.0, v = y / 83.0;
      const double shade = 0.5 + 0.25 * std::sin(u) * std::cos(v) + 0.2 * std::sin(0.37 * u + 0.61 * v);
      const auto at = [&](double s) { return static_cast<uint8_t>(std::clamp<int>(static_cast<int>(255 * s) + grain(rng), 0, 255)); };
      bmp.ScanLine(y)[x] = RGB(at(shade * 0.9), at(shade), at(0.4 + 0.5 * shade));
    }
}

// The level pixel by the rule, from the full picture.
TColor PlainBlockMean(const TBitmap& image, int32_t k, int32_t lx, int32_t ly) {
  const int32_t f = 1 << k;
  uint64_t s[3] = {0, 0, 0}, n = 0;
  for (int32_t y = ly * f; y < std::min(image.Height(), (ly + 1) * f); ++y)
    for (int32_t x = lx * f; x < std::min(image.Width(), (lx + 1) * f); ++x, ++n)
      for (int c = 0; c < 3; ++c) s[c] += (image.ScanLine(y)[x] >> (8 * c)) & 0xFF;
  TColor out = 0;
  for (int c = 0; c < 3; ++c) out |= static_cast<TColor>((s[c] + n / 2) / n) << (8 * c);
  return out;
}

TEST(ImagePyramid, EveryLevelIsTheRoundedBlockMeanOfTheFullPicture) {
  const struct { int32_t w, h; } sizes[] = {{1, 1}, {2, 1}, {7, 5}, {33, 17}, {130, 65}, {300, 260}};
  uint32_t seed = 1;
  for (const auto& size : sizes) {
    TBitmap image(size.w, size.h);
    FillNoise(image, seed++);
    TImagePyramid pyramid;
    pyramid.Reset(&image);
    for (int32_t k = 1; k <= pyramid.LevelCount(); ++k) {
      const TBitmap& level = pyramid.Level(k);
      ASSERT_EQ(level.Width(), (size.w + (1 << k) - 1) >> k);
      ASSERT_EQ(level.Height(), (size.h + (1 << k) - 1) >> k);
      for (int32_t y = 0; y < level.Height(); ++y)
        for (int32_t x = 0; x < level.Width(); ++x)
          ASSERT_EQ(level.ScanLine(y)[x], PlainBlockMean(image, k, x, y))
              << size.w << "x" << size.h << " level " << k << " pixel " << x << "," << y;
    }
    if (pyramid.LevelCount() > 0) {
      const TBitmap& last = pyramid.Level(pyramid.LevelCount());
      EXPECT_EQ(std::max(last.Width(), last.Height()), 1);
    }
  }
}

TEST(ImagePyramid, DeepLevelsSumInWideLanesToo) {
  // Sums at the top of their lanes: blocks of 256 pixels fill 16 bits a
  // channel, larger ones are summed column by column, and blocks taller
  // than a band of column sums in several bands. A white picture must
  // stay white at every level.
  TBitmap image(300, 600);
  for (int32_t y = 0; y < 600; ++y) std::fill_n(image.ScanLine(y), 300, clWhite);
  TImagePyramid pyramid;
  pyramid.Reset(&image);
  ASSERT_EQ(pyramid.LevelCount(), 10);
  for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(pyramid.Level(k).ScanLine(0)[0], clWhite) << k;
}

TEST(ImagePyramid, LevelsAreBuiltWhenAskedForAndTogetherHoldAThird) {
  TBitmap image(1000, 700);
  FillNoise(image, 7);
  TImagePyramid pyramid;
  pyramid.Reset(&image);
  EXPECT_EQ(pyramid.BytesHeld(), 0u);
  pyramid.Level(3);
  EXPECT_TRUE(pyramid.Built(3));
  EXPECT_FALSE(pyramid.Built(1));
  EXPECT_FALSE(pyramid.Built(2));
  EXPECT_EQ(pyramid.BytesHeld(), 125u * 88u * 4u);
  for (int32_t k = 1; k <= pyramid.LevelCount(); ++k) pyramid.Level(k);
  // A third of the pixels, and the rounding up of odd sides.
  EXPECT_LE(pyramid.BytesHeld(), (1000u * 700u / 3u + 1000u + 700u) * 4u);
  pyramid.Reset(&image);
  EXPECT_EQ(pyramid.BytesHeld(), 0u);
}

TEST(ImagePyramid, LevelForTakesTheCoarsestLevelWithEnoughResolution) {
  TBitmap image(16200, 1);
  TImagePyramid pyramid;
  pyramid.Reset(&image);
  ASSERT_EQ(pyramid.LevelCount(), 14);
  const struct { double scale; int32_t level; } cases[] = {
      {4.0, 0},  {1.0, 0},      {0.99, 0},     {0.5, 1},  {0.4999, 1}, {0.25, 2}, {0.2, 2},
      {0.125, 3}, {1000.0 / 16200, 4}, {1.0 / 64, 6}, {1e-9, 14}, {0.0, 0}, {-1.0, 0}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(pyramid.LevelFor(c.scale), c.level) << c.scale;
}

// Where a view pixel's span cuts a level pixel, the level's mean stands in
// for the part of it the span covers; the result can then be off by as
// much as the picture varies inside that level pixel, times the share of
// the view pixel it makes. Elsewhere only roundings separate it from the
// exact average: the level's (half a step), the weights' and the two
// results' own. So each channel of each view pixel lies within
//   2 + sum over the level pixels its span cuts of
//       (covered area / view pixel area) * (max - min of the channel in it)
// of the exact average: within 2 wherever the cut level pixels are flat.
struct TBoundCheck {
  int Worst = 0;          // largest difference found
  int WorstExcess = -1;   // largest difference minus its bound (at most 0 when the bound holds)
  int WorstWhereFlat = 0; // largest difference where every cut level pixel is flat
};

struct TSpan {
  double From, To;
};

TSpan CentredSpan(int32_t i, int32_t s0, int32_t sn, int32_t dn) {
  const double from = s0 + (2.0 * i * sn + dn - sn) / (2.0 * dn);
  return {from, from + static_cast<double>(sn) / dn};
}

void CheckView(TBitmap& image, TImagePyramid& pyramid, int32_t xs, int32_t ys, int32_t ws, int32_t view,
               TBoundCheck& check) {
  TBitmap exact(view, view), fromLevel(view, view);
  SetStretchBltMode(exact.Canvas().Handle(), HALFTONE);
  StretchBltCentred(exact.Canvas().Handle(), 0, 0, view, view, image.Canvas().Handle(), xs, ys, ws, ws, SRCCOPY);
  const int32_t k = pyramid.LevelFor(static_cast<double>(view) / ws);
  ASSERT_GE(k, 1);
  ASSERT_TRUE(StretchCentredFromLevel(fromLevel.Canvas(), 0, 0, view, view, pyramid, k, image, xs, ys, ws, ws));
  const int32_t f = 1 << k;
  const auto channel = [](TColor p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); };
  for (int32_t vy = 0; vy < view; ++vy) {
    const TSpan sy = CentredSpan(vy, ys, ws, view);
    for (int32_t vx = 0; vx < view; ++vx) {
      const TSpan sx = CentredSpan(vx, xs, ws, view);
      const double fx0 = std::max(sx.From, 0.0), fx1 = std::min(sx.To, double(image.Width()));
      const double fy0 = std::max(sy.From, 0.0), fy1 = std::min(sy.To, double(image.Height()));
      if (fx1 <= fx0 || fy1 <= fy0) continue;
      const double area = (fx1 - fx0) * (fy1 - fy0);
      double bound[3] = {2, 2, 2};
      bool flat = true;
      for (int32_t ly = static_cast<int32_t>(fy0) / f; ly * f < fy1; ++ly)
        for (int32_t lx = static_cast<int32_t>(fx0) / f; lx * f < fx1; ++lx) {
          const double bx0 = lx * f, bx1 = std::min<double>((lx + 1) * f, image.Width());
          const double by0 = ly * f, by1 = std::min<double>((ly + 1) * f, image.Height());
          const double ox = std::min(bx1, fx1) - std::max(bx0, fx0), oy = std::min(by1, fy1) - std::max(by0, fy0);
          if (ox <= 0 || oy <= 0 || (ox == bx1 - bx0 && oy == by1 - by0)) continue;  // not cut
          int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
          for (int32_t y = static_cast<int32_t>(by0); y < by1; ++y)
            for (int32_t x = static_cast<int32_t>(bx0); x < bx1; ++x)
              for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], channel(image.ScanLine(y)[x], c));
                hi[c] = std::max(hi[c], channel(image.ScanLine(y)[x], c));
              }
          for (int c = 0; c < 3; ++c) {
            bound[c] += ox * oy / area * (hi[c] - lo[c]);
            flat = flat && hi[c] == lo[c];
          }
        }
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(channel(exact.ScanLine(vy)[vx], c) - channel(fromLevel.ScanLine(vy)[vx], c));
        check.Worst = std::max(check.Worst, d);
        check.WorstExcess = std::max(check.WorstExcess, d - static_cast<int>(std::floor(bound[c])));
        if (flat) check.WorstWhereFlat = std::max(check.WorstWhereFlat, d);
      }
    }
  }
}

struct Magnification {
  int32_t dn, sn;
};
constexpr Magnification kMagnifications[] = {{1, 2}, {2, 5}, {1, 3}, {3, 10}, {1, 4}, {1, 5},
                                             {1, 8}, {1, 10}, {1, 16}};

// A picture of flat fields with sharp edges: the fields of a land-use map.
void FillFields(TBitmap& bmp, uint32_t) {
  const TColor colours[] = {0xC8E6D2, 0x7FB3E8, 0xE0ECF4, 0x303030, 0x3C8C50};
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.ScanLine(y)[x] = colours[((x / 37) * 7 + (y / 29) * 3) % 5];
}

TEST(ImagePyramid, ViewsDifferFromTheExactAverageOnlyByWhatVariesInsideTheLevelPixelsTheirSpansCut) {
  const struct {
    const char* Name;
    void (*Fill)(TBitmap&, uint32_t);
  } pictures[] = {{"noise", FillNoise}, {"map texture", FillMapTexture}, {"fields", FillFields}};
  for (const auto& picture : pictures) {
    TBitmap image(700, 500);
    picture.Fill(image, 5);
    TImagePyramid pyramid;
    pyramid.Reset(&image);
    std::mt19937 rng(17);
    for (const auto& m : kMagnifications) {
      TBoundCheck check;
      constexpr int32_t view = 40;
      for (int trial = 0; trial < 4; ++trial) {
        const int32_t ws = view * m.sn / m.dn;
        const int32_t xs = static_cast<int32_t>(rng() % static_cast<uint32_t>(image.Width() - ws / 2));
        const int32_t ys = static_cast<int32_t>(rng() % static_cast<uint32_t>(image.Height() - ws / 2));
        CheckView(image, pyramid, xs, ys, ws, view, check);
      }
      EXPECT_LE(check.WorstExcess, 0) << picture.Name << " at " << m.dn << "/" << m.sn;
      EXPECT_LE(check.WorstWhereFlat, 2) << picture.Name << " at " << m.dn << "/" << m.sn;
      std::printf("%-12s magnification %2d/%-2d: largest difference %3d, %3d where the cut level pixels are flat\n",
                  picture.Name, m.dn, m.sn, check.Worst, check.WorstWhereFlat);
    }
  }
}

}  // namespace
}  // namespace Zop_platform
