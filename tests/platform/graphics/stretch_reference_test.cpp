// Stretch copies against a plain per-pixel implementation of the same pixel
// rules, over random sizes, ratios from 1/8 to 8, mirroring, clipping on
// both bitmaps and every raster operation. The fast paths (separable
// passes, vector kernels, reused rows) must give every pixel the value the
// rule gives it, not merely a close one.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "platform/graphics/canvas.h"

namespace Zop_platform {
namespace {

TColor Rop(uint32_t rop, TColor s, TColor d) {
  switch (rop) {
    case SRCPAINT: return (s | d) & 0xFFFFFF;
    case SRCAND: return s & d & 0xFFFFFF;
    case SRCINVERT: return (s ^ d) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    default: return s & 0xFFFFFF;
  }
}

// One axis of a stretch, normalised: destination pixels d0 .. d0+dn-1 take
// the source span s0 + [j sn / dn, (j + 1) sn / dn), j = i or, mirrored,
// dn - 1 - i. A centred copy moves the spans by (dn - sn) / (2 dn) source
// pixels, so that the span of slot j is centred on source position
// s0 + j sn / dn in pixel centres.
struct RefAxis {
  int64_t d0, dn, s0, sn;
  bool flip;
  bool centred = false;
  int64_t Slot(int64_t i) const { return flip ? dn - 1 - i : i; }
  int64_t Phase() const { return centred ? dn - sn : 0; }
};

RefAxis MakeAxis(int64_t d0, int64_t dn, int64_t s0, int64_t sn, bool centred) {
  const bool flip = (dn < 0) != (sn < 0);
  if (dn < 0) d0 += dn, dn = -dn;
  if (sn < 0) s0 += sn, sn = -sn;
  return {d0, dn, s0, sn, flip, centred};
}

int64_t Floor(int64_t n, int64_t d) { return n / d - (n % d != 0 && n < 0); }

// Area weights of destination index i: (source pixel, weight) pairs summing
// to 4096. Overlaps are counted in 1/(2 dn) of a source pixel; each weight
// is the step of the rounded running sum of the overlaps.
std::vector<std::pair<int64_t, uint64_t>> Weights(const RefAxis& a, int64_t i, int64_t size) {
  const int64_t du = 2 * a.dn, su = 2 * a.sn;
  const int64_t from = a.Slot(i) * su + a.Phase(), to = from + su;
  std::vector<std::pair<int64_t, int64_t>> overlaps;
  int64_t total = 0;
  for (int64_t k = Floor(from, du); k * du < to; ++k) {
    const int64_t s = a.s0 + k;
    if (s < 0 || s >= size) continue;
    const int64_t o = std::min((k + 1) * du, to) - std::max(k * du, from);
    overlaps.emplace_back(s, o);
    total += o;
  }
  std::vector<std::pair<int64_t, uint64_t>> w;
  int64_t running = 0;
  uint64_t previous = 0;
  for (const auto& [s, o] : overlaps) {
    running += o;
    const auto cumulative = static_cast<uint64_t>((running * 4096 + total / 2) / total);
    w.emplace_back(s, cumulative - previous);
    previous = cumulative;
  }
  return w;
}

// Whole shrink factors with every visible block inside the source take the
// rounded mean of the block instead of the area weights.
bool BlockRule(const RefAxis& x, const RefAxis& y, const TBitmap& dst, const TBitmap& src) {
  if (x.Phase() || y.Phase() || x.flip || y.flip || x.sn % x.dn || y.sn % y.dn) return false;
  const int64_t fx = x.sn / x.dn, fy = y.sn / y.dn;
  if (fx * fy > 256) return false;
  const int64_t xlo = std::clamp<int64_t>(-x.d0, 0, x.dn), xhi = std::clamp<int64_t>(dst.Width() - x.d0, 0, x.dn);
  const int64_t ylo = std::clamp<int64_t>(-y.d0, 0, y.dn), yhi = std::clamp<int64_t>(dst.Height() - y.d0, 0, y.dn);
  if (xlo >= xhi || ylo >= yhi) return true;
  return x.s0 + xlo * fx >= 0 && x.s0 + xhi * fx <= src.Width() && y.s0 + ylo * fy >= 0 &&
         y.s0 + yhi * fy <= src.Height();
}

void ReferenceStretch(TBitmap& dst, const TBitmap& source, int64_t xd, int64_t yd, int64_t wd, int64_t hd,
                      int64_t xs, int64_t ys, int64_t ws, int64_t hs, uint32_t rop, bool halftone, bool centred) {
  if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return;
  TBitmap src;
  src.Assign(source);
  const RefAxis ax = MakeAxis(xd, wd, xs, ws, centred), ay = MakeAxis(yd, hd, ys, hs, centred);
  const bool block = halftone && BlockRule(ax, ay, dst, src);
  for (int64_t j = 0; j < ay.dn; ++j) {
    const int64_t y = ay.d0 + j;
    if (y < 0 || y >= dst.Height()) continue;
    for (int64_t i = 0; i < ax.dn; ++i) {
      const int64_t x = ax.d0 + i;
      if (x < 0 || x >= dst.Width()) continue;
      TColor value = 0;
      if (!halftone) {
        const int64_t sx = ax.s0 + (2 * ax.Slot(i) + 1) * ax.sn / (2 * ax.dn);
        const int64_t sy = ay.s0 + (2 * ay.Slot(j) + 1) * ay.sn / (2 * ay.dn);
        if (sx < 0 || sx >= src.Width() || sy < 0 || sy >= src.Height()) continue;
        value = src.ScanLine(static_cast<int32_t>(sy))[sx];
      } else if (block) {
        const int64_t fx = ax.sn / ax.dn, fy = ay.sn / ay.dn, n = fx * fy;
        for (int shift = 0; shift < 24; shift += 8) {
          int64_t sum = 0;
          for (int64_t r = 0; r < fy; ++r)
            for (int64_t c = 0; c < fx; ++c)
              sum += (src.ScanLine(static_cast<int32_t>(ay.s0 + j * fy + r))[ax.s0 + i * fx + c] >> shift) & 0xFF;
          value |= static_cast<TColor>((sum + n / 2) / n) << shift;
        }
      } else {
        const auto wx = Weights(ax, i, src.Width()), wy = Weights(ay, j, src.Height());
        if (wx.empty() || wy.empty()) continue;
        for (int shift = 0; shift < 24; shift += 8) {
          uint64_t sum = 1u << 23;
          for (const auto& [sy, v] : wy)
            for (const auto& [sx, u] : wx) sum += u * v * ((src.ScanLine(static_cast<int32_t>(sy))[sx] >> shift) & 0xFF);
          value |= static_cast<TColor>(sum >> 24) << shift;
        }
      }
      TColor& d = dst.ScanLine(static_cast<int32_t>(y))[x];
      d = Rop(rop, value, d);
    }
  }
}

void FillRandom(TBitmap& b, std::mt19937& rng) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.ScanLine(y)[x] = rng() & 0xFFFFFF;
}

// Destination extent for a source extent at a ratio drawn from 1/8 .. 8,
// mirrored now and then.
int32_t Scaled(int32_t source, std::mt19937& rng) {
  static const double kRatios[] = {0.125, 0.2, 0.25, 0.3, 1.0 / 3, 0.5, 0.6, 0.7, 2.0 / 3, 0.75,
                                   1.0,   1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.5, 7.0, 8.0};
  const double r = kRatios[rng() % std::size(kRatios)];
  const int32_t d = std::max(1, static_cast<int32_t>(source * r + static_cast<int>(rng() % 3) - 1));
  return rng() % 8 == 0 ? -d : d;
}

struct Case {
  int32_t xd, yd, wd, hd, xs, ys, ws, hs;
  uint32_t rop;
  bool halftone;
  bool centred = false;  // StretchBltCentred
};

void Check(TBitmap& dst, TBitmap& src, const Case& c) {
  TBitmap expected;
  expected.Assign(dst);
  ReferenceStretch(expected, src, c.xd, c.yd, c.wd, c.hd, c.xs, c.ys, c.ws, c.hs, c.rop, c.halftone, c.centred);
  dst.Canvas().SetStretchBltMode(c.halftone ? HALFTONE : COLORONCOLOR);
  const auto copy = c.centred ? StretchBltCentred : StretchBlt;
  ASSERT_TRUE(copy(dst.Canvas().Handle(), c.xd, c.yd, c.wd, c.hd, src.Canvas().Handle(), c.xs, c.ys, c.ws, c.hs,
                   c.rop));
  for (int32_t y = 0; y < dst.Height(); ++y)
    for (int32_t x = 0; x < dst.Width(); ++x)
      ASSERT_EQ(dst.ScanLine(y)[x], expected.ScanLine(y)[x])
          << (c.halftone ? "HALFTONE" : "COLORONCOLOR") << (c.centred ? " centred" : "") << " pixel " << x << ","
          << y << " of " << c.wd << "x" << c.hd
          << " at " << c.xd << "," << c.yd << " from " << c.ws << "x" << c.hs << " at " << c.xs << "," << c.ys
          << " of " << src.Width() << "x" << src.Height() << ", rop " << c.rop;
}

void RandomCases(uint32_t seed, int count, bool centred = false) {
  std::mt19937 rng(seed);
  const uint32_t rops[] = {SRCCOPY, SRCCOPY, SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY};
  for (int n = 0; n < count; ++n) {
    const int32_t sw = 1 + static_cast<int32_t>(rng() % 90), sh = 1 + static_cast<int32_t>(rng() % 60);
    TBitmap src(sw, sh);
    FillRandom(src, rng);
    // A sub-rectangle of the source, now and then reaching past its edges.
    const int32_t ws = std::max(1, sw - static_cast<int32_t>(rng() % (sw / 2 + 1)) + (rng() % 5 == 0 ? 4 : 0));
    const int32_t hs = std::max(1, sh - static_cast<int32_t>(rng() % (sh / 2 + 1)) + (rng() % 5 == 0 ? 4 : 0));
    const int32_t xs = static_cast<int32_t>(rng() % (sw - std::min(ws, sw) + 1)) - (rng() % 6 == 0 ? 3 : 0);
    const int32_t ys = static_cast<int32_t>(rng() % (sh - std::min(hs, sh) + 1)) - (rng() % 6 == 0 ? 3 : 0);
    const int32_t wd = Scaled(ws, rng), hd = Scaled(hs, rng);
    // The destination bitmap sometimes cuts the stretched image on any side.
    const int32_t dw = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::abs(wd) + 20));
    const int32_t dh = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::abs(hd) + 20));
    TBitmap dst(dw, dh);
    FillRandom(dst, rng);
    const int32_t xd = static_cast<int32_t>(rng() % 21) - 10 + (wd < 0 ? -wd : 0);
    const int32_t yd = static_cast<int32_t>(rng() % 21) - 10 + (hd < 0 ? -hd : 0);
    const Case c{xd, yd, wd, hd, xs, ys, ws, hs, rops[rng() % std::size(rops)], rng() % 3 != 0, centred};
    Check(dst, src, c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Area averages at whole enlargements (every destination pixel inside one
// source pixel) on one axis or both, 1:1 among them, with source windows
// past the image, offsets, clipping on every side and mirroring. The
// source pixels' unused top byte is set: no average keeps it.
void WholeEnlargementCases(uint32_t seed, int count, bool centred = false) {
  std::mt19937 rng(seed);
  const uint32_t rops[] = {SRCCOPY, SRCCOPY, SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY};
  for (int n = 0; n < count; ++n) {
    const int32_t sw = 1 + static_cast<int32_t>(rng() % 70), sh = 1 + static_cast<int32_t>(rng() % 40);
    const int32_t ws = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(sw + 4));
    const int32_t hs = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(sh + 4));
    const int32_t xs = static_cast<int32_t>(rng() % static_cast<uint32_t>(sw + 4)) - 3;
    const int32_t ys = static_cast<int32_t>(rng() % static_cast<uint32_t>(sh + 4)) - 3;
    // Whole factors on both axes, or now and then on one axis only.
    const int32_t kx = 1 + static_cast<int32_t>(rng() % 5), ky = 1 + static_cast<int32_t>(rng() % 5);
    int32_t wd = kx * ws, hd = ky * hs;
    if (rng() % 6 == 0) (rng() % 2 ? wd : hd) += 1;
    if (rng() % 5 == 0) wd = -wd;
    if (rng() % 5 == 0) hd = -hd;
    TBitmap src(sw, sh);
    FillRandom(src, rng);
    // The plain 1:1 copy takes pixels as they are; averages drop the top byte.
    if (wd != ws || hd != hs)
      for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) src.ScanLine(y)[x] |= (rng() & 0xFFu) << 24;
    TBitmap dst(1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::abs(wd) + 20)),
                1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::abs(hd) + 20)));
    FillRandom(dst, rng);
    const int32_t xd = static_cast<int32_t>(rng() % 21) - 10 + (wd < 0 ? -wd : 0);
    const int32_t yd = static_cast<int32_t>(rng() % 21) - 10 + (hd < 0 ? -hd : 0);
    Check(dst, src, {xd, yd, wd, hd, xs, ys, ws, hs, rops[rng() % std::size(rops)], true, centred});
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void ViewSizedCases() {
  // Rows long enough for every vector width, at 1/8 and 8 and between,
  // with odd sizes, a source window past the image and a mirrored copy.
  std::mt19937 rng(7);
  TBitmap src(803, 411);
  FillRandom(src, rng);
  const Case cases[] = {
      {0, 0, 100, 51, 0, 0, 800, 408, SRCCOPY, true},      {0, 0, 101, 52, 1, 2, 802, 409, SRCCOPY, true},
      {0, 0, 333, 161, 0, 0, 803, 411, SRCCOPY, true},    {0, 0, 401, 205, 0, 0, 803, 411, SRCCOPY, true},
      {0, 0, 562, 287, 0, 0, 803, 411, SRCCOPY, true},    {0, 0, 500, 300, 500, 300, 1000, 600, SRCCOPY, true},
      {-7, -5, 803, 411, 0, 0, 100, 51, SRCCOPY, true},   {0, 0, 799, 403, 3, 1, 100, 51, SRCINVERT, true},
      {0, 0, 613, 337, 100, 50, 409, 225, SRCCOPY, true}, {612, 0, -613, 337, 100, 50, 409, 225, SRCCOPY, true},
      {0, 0, 100, 51, 0, 0, 800, 408, SRCCOPY, false},     {0, 0, 803, 411, 0, 0, 101, 52, SRCCOPY, false},
      {0, 0, 613, 337, 100, 50, 409, 225, SRCCOPY, false}, {612, 336, -613, -337, 100, 50, 409, 225, SRCPAINT, false},
      {0, 0, 803, 411, 0, 0, 1606, 822, SRCCOPY, false},
      // The map view at magnification 2: a window doubled, over the image's
      // edge and mirrored.
      {0, 0, 1000, 800, 400, 300, 500, 400, SRCCOPY, true}, {-3, -1, 1000, 800, 700, -20, 500, 400, SRCCOPY, true},
      {699, 0, -1000, 800, 17, 5, 500, 400, SRCCOPY, true}, {0, 0, 1200, 400, 1, 2, 400, 400, SRCAND, true},
      // The same, centred: every other pixel between two source pixels,
      // over the image's edges, with a raster operation and mirrored.
      {0, 0, 1000, 800, 400, 300, 500, 400, SRCCOPY, true, true}, {-3, -1, 1000, 800, 700, -20, 500, 400, SRCCOPY, true, true},
      {0, 0, 1000, 800, 305, 11, 500, 400, SRCINVERT, true, true}, {5, 7, 60, 40, -4, 400, 30, 20, SRCCOPY, true, true},
      {699, 0, -1000, 800, 17, 5, 500, 400, SRCCOPY, true, true},
  };
  for (const Case& c : cases) {
    TBitmap dst(700, 400);
    FillRandom(dst, rng);
    Check(dst, src, c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(StretchReference, RandomRatiosSizesAndClipping) { RandomCases(20261213, 1500); }

TEST(StretchReference, ViewSizedCopiesAtTheRatioEnds) { ViewSizedCases(); }

TEST(StretchReference, WholeEnlargementsAverageToTheSourcePixel) { WholeEnlargementCases(4711, 1500); }

// The kernels exist once per instruction set (vector widths 128 to 512
// bits and a plain form); each must give the same pixels.
TEST(StretchReference, EveryInstructionSetGivesTheSamePixels) {
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    RandomCases(static_cast<uint32_t>(target), 300);
    WholeEnlargementCases(static_cast<uint32_t>(target), 300);
    ViewSizedCases();
    hwy::SetSupportedTargetsForTest(0);
    if (HasFatalFailure()) return;
  }
}

TEST(StretchReference, StretchWithinOneBitmap) {
  std::mt19937 rng(11);
  for (const bool halftone : {true, false}) {
    TBitmap bmp(57, 43);
    FillRandom(bmp, rng);
    Check(bmp, bmp, {3, 2, 41, 29, 0, 0, 57, 43, SRCCOPY, halftone});
    if (HasFatalFailure()) return;
  }
}

// The centred copies, with the same sizes, ratios, clipping and mirroring:
// halvings and whole enlargements among them take the general averages.
TEST(StretchReference, CentredCopiesAtRandomRatios) { RandomCases(20261214, 1500, true); }

TEST(StretchReference, CentredWholeEnlargements) { WholeEnlargementCases(815, 800, true); }

// At twice the size a centred average puts source pixel k on destination
// pixel 2k and the mean of k and k + 1 on 2k + 1; the last pixel lies half
// beyond the source and keeps only what is inside (pixel 3).
TEST(StretchReference, CentredDoublingTakesTheMeanBetweenPixels) {
  TBitmap src(4, 1), dst(8, 1);
  const TColor row[] = {0x000000, 0x646464, 0xC8C8C8, 0x0A141E};
  for (int32_t x = 0; x < 4; ++x) src.ScanLine(0)[x] = row[x];
  dst.Canvas().SetStretchBltMode(HALFTONE);
  ASSERT_TRUE(StretchBltCentred(dst.Canvas().Handle(), 0, 0, 8, 1, src.Canvas().Handle(), 0, 0, 4, 1, SRCCOPY));
  const TColor expected[] = {0x000000, 0x323232, 0x646464, 0x969696, 0xC8C8C8, 0x696E73, 0x0A141E, 0x0A141E};
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dst.ScanLine(0)[x], expected[x]) << "pixel " << x;
}

}  // namespace
}  // namespace Zop_platform
