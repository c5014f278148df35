#include "platform/graphics/pyramid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/stretch.h"

namespace Zop_platform {

namespace {

// Blocks of up to 64 x 64 pixels sum each channel to at most
// 4096 * 255 < 2^21: the three channels of a pixel, spread 21 bits apart,
// are summed in one 64-bit word.
constexpr int32_t kPackedLevels = 6;
constexpr uint64_t SpreadChannels(TColor p) {
  return (p & 0xFF) | (uint64_t{p & 0xFF00} << 13) | (uint64_t{p & 0xFF0000} << 26);
}

// Adds the packed channel sums of each block of 2^K pixels of `row` (w
// pixels) to sums[block]. The block width is a constant of the loop, so
// that the compiler unrolls and vectorises it.
template <int32_t K>
void AddPackedRow(const TColor* row, int32_t w, uint64_t* sums) {
  constexpr int32_t f = int32_t{1} << K;
  const int32_t whole = w >> K;
  for (int32_t lx = 0; lx < whole; ++lx, row += f) {
    uint64_t s = 0;
    for (int32_t i = 0; i < f; ++i) s += SpreadChannels(row[i]);
    sums[lx] += s;
  }
  if (whole << K < w) {
    uint64_t s = 0;
    for (int32_t i = 0; i < w - (whole << K); ++i) s += SpreadChannels(row[i]);
    sums[whole] += s;
  }
}

void AddPackedRow(int32_t k, const TColor* row, int32_t w, uint64_t* sums) {
  switch (k) {
    case 1: return AddPackedRow<1>(row, w, sums);
    case 2: return AddPackedRow<2>(row, w, sums);
    case 3: return AddPackedRow<3>(row, w, sums);
    case 4: return AddPackedRow<4>(row, w, sums);
    case 5: return AddPackedRow<5>(row, w, sums);
    default: return AddPackedRow<6>(row, w, sums);
  }
}

int64_t CeilShift(int64_t v, int32_t k) { return (v + (int64_t{1} << k) - 1) >> k; }

// The rounded mean (halves up) of `sum` over n pixels.
TColor MeanOf(uint64_t r, uint64_t g, uint64_t b, uint64_t n) {
  const auto mean = [n](uint64_t s) { return static_cast<TColor>((s + n / 2) / n); };
  return mean(r) | (mean(g) << 8) | (mean(b) << 16);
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
  const bool packed = k <= kPackedLevels;
  std::vector<uint64_t> sums(packed ? static_cast<size_t>(lw) : 3 * static_cast<size_t>(lw));
  for (int32_t ly = 0; ly < lh; ++ly) {
    std::fill(sums.begin(), sums.end(), 0);
    const int32_t y0 = ly * f, y1 = std::min(h, y0 + f);
    for (int32_t y = y0; y < y1; ++y) {
      const TColor* row = image.ScanLine(y);
      if (packed) {
        AddPackedRow(k, row, w, sums.data());
        continue;
      }
      for (int32_t lx = 0; lx < lw; ++lx) {
        uint64_t* s = &sums[3 * static_cast<size_t>(lx)];
        for (int32_t x = lx * f; x < std::min(w, (lx + 1) * f); ++x) {
          s[0] += row[x] & 0xFF;
          s[1] += (row[x] >> 8) & 0xFF;
          s[2] += (row[x] >> 16) & 0xFF;
        }
      }
    }
    TColor* out = level.ScanLine(ly);
    for (int32_t lx = 0; lx < lw; ++lx) {
      const auto n = static_cast<uint64_t>(std::min(w, (lx + 1) * f) - lx * f) * static_cast<uint64_t>(y1 - y0);
      if (packed) {
        const uint64_t s = sums[static_cast<size_t>(lx)];
        constexpr uint64_t lane = (uint64_t{1} << 21) - 1;
        out[lx] = MeanOf(s & lane, (s >> 21) & lane, (s >> 42) & lane, n);
      } else {
        const uint64_t* s = &sums[3 * static_cast<size_t>(lx)];
        out[lx] = MeanOf(s[0], s[1], s[2], n);
      }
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
