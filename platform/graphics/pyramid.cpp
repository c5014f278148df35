#include "platform/graphics/pyramid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/stretch.h"

namespace Zop_platform {

namespace {

// A level row is summed in two steps: first the rows of its blocks column
// by column, then the columns of each block. Column sums of up to 257 rows
// fit 16 bits a channel, so red and blue share one 32-bit word and green
// has another: adding a row is plain 32-bit arithmetic the compiler
// vectorises, and the full-resolution picture, the bulk of the work, is
// read once with a few operations a pixel. Taller blocks are summed in
// bands of this many rows.
constexpr int32_t kBandRows = 256;
constexpr uint32_t kRedBlue = 0x00FF00FF;

void AddRowToColumns(const TColor* __restrict row, int32_t w, uint32_t* __restrict redBlue,
                     uint32_t* __restrict green) {
  for (int32_t x = 0; x < w; ++x) {
    redBlue[x] += row[x] & kRedBlue;
    green[x] += (row[x] >> 8) & 0xFF;
  }
}

// Four rows in one pass over the column sums: the picture streams from
// memory in four runs at once, and the sums are read and written a
// quarter as often.
void AddFourRowsToColumns(const TColor* __restrict r0, const TColor* __restrict r1, const TColor* __restrict r2,
                          const TColor* __restrict r3, int32_t w, uint32_t* __restrict redBlue,
                          uint32_t* __restrict green) {
  for (int32_t x = 0; x < w; ++x) {
    redBlue[x] += (r0[x] & kRedBlue) + (r1[x] & kRedBlue) + (r2[x] & kRedBlue) + (r3[x] & kRedBlue);
    green[x] += ((r0[x] >> 8) & 0xFF) + ((r1[x] >> 8) & 0xFF) + ((r2[x] >> 8) & 0xFF) + ((r3[x] >> 8) & 0xFF);
  }
}

// Rows [y0, y1) of the columns from x0 on.
void AddRowsToColumns(const TBitmap& image, int32_t x0, int32_t y0, int32_t y1, uint32_t* redBlue, uint32_t* green) {
  const int32_t w = image.Width() - x0;
  const auto row = [&](int32_t y) { return image.ScanLine(y) + x0; };
  int32_t y = y0;
  for (; y + 4 <= y1; y += 4) AddFourRowsToColumns(row(y), row(y + 1), row(y + 2), row(y + 3), w, redBlue, green);
  for (; y < y1; ++y) AddRowToColumns(row(y), w, redBlue, green);
}

// The means of the whole blocks of a level row of levels 1 to 4 (blocks of
// at most 256 pixels, whose sums fit 16 bits a channel), from the column
// sums of all its rows, straight into the level: the bulk of a level's
// pixels. The block width is a constant of the loop, so that the compiler
// unrolls it. Returns the number of level pixels written.
constexpr int32_t kSmallBlockLevels = 4;

template <int32_t K>
int32_t MeansOfWholeBlocks(const uint32_t* __restrict redBlue, const uint32_t* __restrict green, int32_t w,
                           TColor* __restrict out) {
  constexpr int32_t f = int32_t{1} << K;
  constexpr uint32_t half = uint32_t{1} << (2 * K - 1);  // rounds halves up
  const int32_t whole = w >> K;
  for (int32_t lx = 0; lx < whole; ++lx, redBlue += f, green += f) {
    uint32_t rb = half | (half << 16), g = half;
    for (int32_t i = 0; i < f; ++i) {
      rb += redBlue[i];
      g += green[i];
    }
    out[lx] = ((rb >> (2 * K)) & 0xFF) | ((g >> (2 * K)) << 8) | (((rb >> (16 + 2 * K)) & 0xFF) << 16);
  }
  return whole;
}

int32_t MeansOfWholeBlocks(int32_t k, const uint32_t* redBlue, const uint32_t* green, int32_t w, TColor* out) {
  switch (k) {
    case 1: return MeansOfWholeBlocks<1>(redBlue, green, w, out);
    case 2: return MeansOfWholeBlocks<2>(redBlue, green, w, out);
    case 3: return MeansOfWholeBlocks<3>(redBlue, green, w, out);
    default: return MeansOfWholeBlocks<4>(redBlue, green, w, out);
  }
}

// Adds the column sums of a band of `rows` rows to the channel sums of
// each block of f columns (sums: red, green, blue of each block).
void AddColumnsToBlocks(const uint32_t* redBlue, const uint32_t* green, int32_t w, int32_t f, int32_t rows,
                        uint64_t* sums) {
  for (int32_t x0 = 0, lx = 0; x0 < w; x0 += f, ++lx) {
    const int32_t x1 = std::min(w, x0 + f);
    uint64_t* s = &sums[3 * static_cast<size_t>(lx)];
    if (static_cast<int64_t>(x1 - x0) * rows <= 257) {  // the block's sums still fit 16 bits a channel
      uint32_t rb = 0, g = 0;
      for (int32_t x = x0; x < x1; ++x) {
        rb += redBlue[x];
        g += green[x];
      }
      s[0] += rb & 0xFFFF;
      s[1] += g;
      s[2] += rb >> 16;
      continue;
    }
    for (int32_t x = x0; x < x1; ++x) {
      s[0] += redBlue[x] & 0xFFFF;
      s[1] += green[x];
      s[2] += redBlue[x] >> 16;
    }
  }
}

int64_t CeilShift(int64_t v, int32_t k) { return (v + (int64_t{1} << k) - 1) >> k; }

// The rounded mean (halves up) of `sum` over n pixels; a shift where n is a
// power of two, as for every block inside the picture.
TColor MeanOf(const uint64_t* s, uint64_t n) {
  if ((n & (n - 1)) == 0) {
    const int shift = std::countr_zero(n);
    const uint64_t half = n / 2;
    const auto mean = [&](uint64_t v) { return static_cast<TColor>((v + half) >> shift); };
    return mean(s[0]) | (mean(s[1]) << 8) | (mean(s[2]) << 16);
  }
  const auto mean = [n](uint64_t v) { return static_cast<TColor>((v + n / 2) / n); };
  return mean(s[0]) | (mean(s[1]) << 8) | (mean(s[2]) << 16);
}

}  // namespace

void BuildPyramidLevel(const TBitmap& image, int32_t k, TBitmap& level) {
  const int32_t w = image.Width(), h = image.Height();
  const int32_t f = int32_t{1} << k;
  const auto lw = static_cast<int32_t>(CeilShift(w, k)), lh = static_cast<int32_t>(CeilShift(h, k));
  level.SetSize(0, 0);
  level.SetSize(lw, lh);
  level.SetPixelFormat(image.PixelFormat());
  if (lw == 0 || lh == 0) return;
  std::vector<uint32_t> redBlue(static_cast<size_t>(w)), green(static_cast<size_t>(w));
  std::vector<uint64_t> sums(3 * static_cast<size_t>(lw));
  for (int32_t ly = 0; ly < lh; ++ly) {
    const int32_t y0 = ly * f, y1 = std::min(h, y0 + f);
    TColor* out = level.ScanLine(ly);
    int32_t written = 0;  // level pixels done before the general sums
    if (k == 1 && y1 - y0 == 2) {
      written = w / 2;
      detail::HalveRow(image.ScanLine(y0), image.ScanLine(y0 + 1), out, static_cast<size_t>(written), SRCCOPY);
    }
    for (int32_t band = y0; band < y1 && written < lw; band += kBandRows) {
      const int32_t bandEnd = std::min(y1, band + kBandRows), x0 = written << k, rest = w - x0;
      std::fill_n(redBlue.begin(), rest, 0);
      std::fill_n(green.begin(), rest, 0);
      AddRowsToColumns(image, x0, band, bandEnd, redBlue.data(), green.data());
      // Blocks of full height of levels 1 to 4 lie in a single band.
      const bool small = k <= kSmallBlockLevels && y1 - y0 == f;
      const int32_t more = small ? MeansOfWholeBlocks(k, redBlue.data(), green.data(), rest, out + written) : 0;
      const int32_t from = more << k;
      written += more;
      AddColumnsToBlocks(redBlue.data() + from, green.data() + from, rest - from, f, bandEnd - band,
                         sums.data() + 3 * static_cast<size_t>(written));
    }
    for (int32_t lx = written; lx < lw; ++lx) {
      const auto n = static_cast<uint64_t>(std::min(w, (lx + 1) * f) - lx * f) * static_cast<uint64_t>(y1 - y0);
      uint64_t* s = &sums[3 * static_cast<size_t>(lx)];
      out[lx] = MeanOf(s, n);
      std::fill_n(s, 3, 0);  // for the next level row
    }
  }
}

TImagePyramid::~TImagePyramid() = default;

void TImagePyramid::Reset(const TBitmap* image) {
  FImage = image;
  FLevels.clear();
  FLevels.resize(static_cast<size_t>(LevelCount()));
}

int32_t TImagePyramid::LevelCount() const {
  if (!FImage || FImage->Empty()) return 0;
  const int64_t longer = std::max(FImage->Width(), FImage->Height());
  int32_t k = 0;
  while (CeilShift(longer, k) > 1) ++k;
  return k;
}

bool TImagePyramid::Built(int32_t k) const {
  return k >= 1 && static_cast<size_t>(k) <= FLevels.size() && FLevels[static_cast<size_t>(k - 1)] != nullptr;
}

TBitmap& TImagePyramid::Level(int32_t k) {
  std::unique_ptr<TBitmap>& level = FLevels.at(static_cast<size_t>(k - 1));
  if (!level) {
    auto built = std::make_unique<TBitmap>();
    BuildPyramidLevel(*FImage, k, *built);
    level = std::move(built);
  }
  return *level;
}

size_t TImagePyramid::BytesHeld() const {
  size_t bytes = 0;
  for (const auto& level : FLevels)
    if (level) bytes += static_cast<size_t>(level->Width()) * static_cast<size_t>(level->Height()) * sizeof(TColor);
  return bytes;
}

int32_t TImagePyramid::LevelFor(double scale) const {
  if (!(scale > 0.0) || scale >= 1.0) return 0;
  const int32_t count = LevelCount();
  int32_t k = 0;
  while (k < count && std::ldexp(1.0, -(k + 1)) >= scale) ++k;
  return k;
}

bool StretchCentredFromLevel(TCanvas& dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, TImagePyramid& pyramid,
                             int32_t k, const TBitmap& image, int32_t xs, int32_t ys, int32_t ws, int32_t hs) {
  if (k < 1 || k > pyramid.LevelCount() || wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return false;
  const TBitmap& level = pyramid.Level(k);
  const int64_t f = int64_t{1} << k;
  detail::StretchAxis ax{xd, wd, xs, ws, false, 0, f, image.Width()};
  detail::StretchAxis ay{yd, hd, ys, hs, false, 0, f, image.Height()};
  ax.phase = detail::CentredPhase(ax);
  ay.phase = detail::CentredPhase(ay);
  detail::StretchAverageLevel(dest.Bitmap(), level, ax, ay, SRCCOPY);
  return true;
}

}  // namespace Zop_platform
