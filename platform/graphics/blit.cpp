// Block copies: CopyRect, Draw, StretchDraw, BitBlt and StretchBlt with the
// nearest-pixel (COLORONCOLOR) and area-averaging (HALFTONE) modes.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_internal.h"

namespace Zop_platform {

namespace {

bool NeedsSource(uint32_t rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

bool KnownRop(uint32_t rop) {
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case NOTSRCCOPY:
    case DSTINVERT: case BLACKNESS: case WHITENESS: return true;
    default: return false;
  }
}

TColor ApplyRop(uint32_t rop, TColor s, TColor d) {
  switch (rop) {
    case SRCPAINT: return (s | d) & 0xFFFFFF;
    case SRCAND: return s & d & 0xFFFFFF;
    case SRCINVERT: return (s ^ d) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return clBlack;
    case WHITENESS: return clWhite;
    default: return s & 0xFFFFFF;
  }
}

// One axis of a copy: destination pixels d0 + i (i = 0..dn-1) take the
// source span s0 + [i * sn / dn, (i + 1) * sn / dn), mirrored when `flip`.
struct Axis {
  int64_t d0, dn, s0, sn;
  bool flip;
};

// Normalises an extent that may be negative (a mirrored copy); returns the
// start and the positive length.
void Normalise(int64_t& start, int64_t& length) {
  if (length < 0) {
    start += length;
    length = -length;
  }
}

// Visible destination indices of an axis: i in [lo, hi).
std::pair<int64_t, int64_t> VisibleRange(const Axis& a, int64_t destSize) {
  return {std::clamp<int64_t>(-a.d0, 0, a.dn), std::clamp<int64_t>(destSize - a.d0, 0, a.dn)};
}

// Position within the source rectangle (before mirroring) of destination index i.
int64_t SourceSlot(const Axis& a, int64_t i) { return a.flip ? a.dn - 1 - i : i; }

// Source pixel under the centre of destination index i, or -1 outside the source bitmap.
int64_t NearestSource(const Axis& a, int64_t i, int64_t sourceSize) {
  const detail::Wide j = SourceSlot(a, i);
  const int64_t s = a.s0 + static_cast<int64_t>((2 * j + 1) * a.sn / (2 * a.dn));
  return s >= 0 && s < sourceSize ? s : -1;
}

// Area weights of one axis. Destination index i covers the source interval
// [j sn / dn, (j + 1) sn / dn) (j its slot). Measured in units of 1/dn of a
// source pixel (reduced by the common divisor) the overlaps are exact
// integers; they are then scaled to sum to kWeightOne for every destination
// pixel that meets the source, so the averaging runs in 32-bit integers
// without division.
constexpr uint32_t kWeightBits = 12, kWeightOne = 1u << kWeightBits;

struct AreaWeights {
  std::vector<int64_t> first;   // first source pixel, per visible destination index
  std::vector<uint32_t> count;  // number of source pixels (0: nothing to copy)
  std::vector<uint32_t> offset; // into weight
  std::vector<uint32_t> weight; // kWeightOne in all per destination pixel
};

AreaWeights BuildAreaWeights(const Axis& a, int64_t lo, int64_t hi, int64_t sourceSize) {
  AreaWeights w;
  const int64_t g = std::gcd(a.sn, a.dn);
  const int64_t dUnit = a.dn / g, sUnit = a.sn / g;  // a source pixel spans dUnit, a destination pixel sUnit
  std::vector<int64_t> overlaps;
  for (int64_t i = lo; i < hi; ++i) {
    const detail::Wide j = SourceSlot(a, i);
    const detail::Wide from = j * sUnit, to = from + sUnit;  // in units
    const int64_t k0 = static_cast<int64_t>(from / dUnit), k1 = static_cast<int64_t>((to - 1) / dUnit);
    const int64_t base = a.s0;
    overlaps.clear();
    int64_t first = -1;
    detail::Wide total = 0;
    for (int64_t k = std::max(k0, -base); k <= k1 && base + k < sourceSize; ++k) {
      const detail::Wide ps = detail::Wide{k} * dUnit, pe = ps + dUnit;
      overlaps.push_back(static_cast<int64_t>(std::min(pe, to) - std::max(ps, from)));
      total += overlaps.back();
      if (first < 0) first = base + k;
    }
    w.first.push_back(first);
    w.offset.push_back(static_cast<uint32_t>(w.weight.size()));
    w.count.push_back(static_cast<uint32_t>(overlaps.size()));
    if (overlaps.empty()) continue;
    // Each weight is the step of the rounded running sum, so the weights
    // add up to kWeightOne exactly and a run of many small overlaps keeps
    // its share even when each alone rounds to nothing.
    detail::Wide running = 0;
    uint32_t previous = 0;
    for (const int64_t overlap : overlaps) {
      running += overlap;
      const auto cumulative = static_cast<uint32_t>((running * kWeightOne + total / 2) / total);
      w.weight.push_back(cumulative - previous);
      previous = cumulative;
    }
  }
  return w;
}

void CopyNearest(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, uint32_t rop) {
  const auto [xlo, xhi] = VisibleRange(ax, dst.Width());
  const auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  if (xlo >= xhi || ylo >= yhi) return;
  std::vector<int64_t> column(static_cast<size_t>(xhi - xlo));
  for (int64_t i = xlo; i < xhi; ++i) column[static_cast<size_t>(i - xlo)] = NearestSource(ax, i, src.Width());
  // Columns outside the source come only at the ends of the run.
  int64_t runLo = 0, runHi = xhi - xlo;
  while (runLo < runHi && column[static_cast<size_t>(runLo)] < 0) ++runLo;
  while (runHi > runLo && column[static_cast<size_t>(runHi - 1)] < 0) --runHi;
  const int64_t* map = column.data();
  for (int64_t i = ylo; i < yhi; ++i) {
    const int64_t sy = NearestSource(ay, i, src.Height());
    if (sy < 0) continue;
    const TColor* s = src.ScanLine(static_cast<int32_t>(sy));
    TColor* d = dst.ScanLine(static_cast<int32_t>(ay.d0 + i)) + ax.d0 + xlo;
    if (rop == SRCCOPY) {
      for (int64_t c = runLo; c < runHi; ++c) d[c] = s[map[c]];
    } else {
      for (int64_t c = runLo; c < runHi; ++c) d[c] = ApplyRop(rop, s[map[c]], d[c]);
    }
  }
}

// Halves in both directions: the rounded mean of each 2 x 2 block, red and
// blue summed side by side in one 32-bit word, green in another.
void HalveRow(const TColor* s0, const TColor* s1, TColor* d, size_t cols, uint32_t rop) {
  const auto mean = [](const TColor* a, const TColor* b) {
    const uint32_t rb = (a[0] & 0xFF00FF) + (a[1] & 0xFF00FF) + (b[0] & 0xFF00FF) + (b[1] & 0xFF00FF);
    const uint32_t g = (a[0] & 0xFF00) + (a[1] & 0xFF00) + (b[0] & 0xFF00) + (b[1] & 0xFF00);
    return static_cast<TColor>((((rb + 0x20002) >> 2) & 0xFF00FF) | (((g + 0x200) >> 2) & 0xFF00));
  };
  if (rop == SRCCOPY) {
    for (size_t c = 0; c < cols; ++c) d[c] = mean(s0 + 2 * c, s1 + 2 * c);
  } else {
    for (size_t c = 0; c < cols; ++c) d[c] = ApplyRop(rop, mean(s0 + 2 * c, s1 + 2 * c), d[c]);
  }
}

// Shrinking by whole factors fx by fy: every destination pixel is the
// rounded mean of an fx by fy block, summed with the channels side by side
// in one 64-bit word.
bool CopyBlockMean(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, uint32_t rop) {
  if (ax.flip || ay.flip || ax.sn % ax.dn != 0 || ay.sn % ay.dn != 0) return false;
  const int64_t fx = ax.sn / ax.dn, fy = ay.sn / ay.dn;
  if (fx > 256 || fy > 256 || fx * fy > 256) return false;  // 16-bit lanes hold 256 sums of 255
  const int64_t n = fx * fy;
  // Plain variables, not a structured binding: the row lambdas below
  // capture xlo, which clang before version 16 refuses for bindings.
  const std::pair<int64_t, int64_t> xRange = VisibleRange(ax, dst.Width());
  const int64_t xlo = xRange.first, xhi = xRange.second;
  auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  // Whole blocks inside the source only; the area path handles the rest.
  if (ax.s0 + xlo * fx < 0 || ax.s0 + xhi * fx > src.Width() || ay.s0 + ylo * fy < 0 ||
      ay.s0 + yhi * fy > src.Height())
    return false;
  if (xlo >= xhi || ylo >= yhi) return true;
  const size_t cols = static_cast<size_t>(xhi - xlo);
  auto sourceRow = [&](int64_t i, int64_t r) {
    return src.ScanLine(static_cast<int32_t>(ay.s0 + i * fy + r)) + ax.s0 + xlo * fx;
  };
  auto destRow = [&](int64_t i) { return dst.ScanLine(static_cast<int32_t>(ay.d0 + i)) + ax.d0 + xlo; };
  if (fx == 2 && fy == 2) {
    for (int64_t i = ylo; i < yhi; ++i) HalveRow(sourceRow(i, 0), sourceRow(i, 1), destRow(i), cols, rop);
    return true;
  }
  std::vector<uint64_t> acc(cols);
  const uint64_t half = static_cast<uint64_t>(n / 2);
  const uint64_t halfLanes = half | (half << 16) | (half << 32);
  // Exact division of sums below 2^16 by n (at most 256) through a 24-bit reciprocal.
  const uint64_t reciprocal = ((uint64_t{1} << 24) + static_cast<uint64_t>(n) - 1) / static_cast<uint64_t>(n);
  for (int64_t i = ylo; i < yhi; ++i) {
    std::fill(acc.begin(), acc.end(), halfLanes);
    for (int64_t r = 0; r < fy; ++r) {
      const TColor* s = sourceRow(i, r);
      for (size_t c = 0; c < cols; ++c) {
        uint64_t sum = 0;
        for (int64_t k = 0; k < fx; ++k, ++s) {
          const uint64_t p = *s;
          sum += (p & 0xFF) | ((p & 0xFF00) << 8) | ((p & 0xFF0000) << 16);
        }
        acc[c] += sum;
      }
    }
    TColor* d = destRow(i);
    for (size_t c = 0; c < cols; ++c) {
      const uint64_t a = acc[c];
      const auto div = [&](uint64_t v) { return static_cast<TColor>((v * reciprocal) >> 24); };
      const TColor out = div(a & 0xFFFF) | (div((a >> 16) & 0xFFFF) << 8) | (div((a >> 32) & 0xFFFF) << 16);
      d[c] = rop == SRCCOPY ? out : ApplyRop(rop, out, d[c]);
    }
  }
  return true;
}

void CopyAreaMean(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, uint32_t rop) {
  const auto [xlo, xhi] = VisibleRange(ax, dst.Width());
  const auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  if (xlo >= xhi || ylo >= yhi) return;
  const AreaWeights wx = BuildAreaWeights(ax, xlo, xhi, src.Width());
  const AreaWeights wy = BuildAreaWeights(ay, ylo, yhi, src.Height());
  const size_t cols = static_cast<size_t>(xhi - xlo);

  // Source rows filtered horizontally (red, green and blue sums of at most
  // 255 * kWeightOne per column), kept in a ring so that each row is
  // filtered once while the vertical windows move through the source.
  // Neighbouring windows share at most their boundary rows, so a few slots
  // suffice; a window of thousands of rows (a strong shrink) must not hold
  // all of them at once.
  constexpr uint32_t kMaxRingRows = 8;
  const uint32_t ringSize =
      std::clamp<uint32_t>(*std::max_element(wy.count.begin(), wy.count.end()), 1, kMaxRingRows);
  struct FilteredRow {
    int64_t source = -1;
    std::vector<uint32_t> rgb;
  };
  std::vector<FilteredRow> ring(ringSize);
  const auto filtered = [&](int64_t sy) -> const uint32_t* {
    FilteredRow& f = ring[static_cast<size_t>(sy % ringSize)];
    if (f.source == sy) return f.rgb.data();
    f.source = sy;
    f.rgb.assign(3 * cols, 0);
    const TColor* s = src.ScanLine(static_cast<int32_t>(sy));
    uint32_t* out = f.rgb.data();
    for (size_t c = 0; c < cols; ++c, out += 3) {
      const TColor* p = s + wx.first[c];
      const uint32_t* w = wx.weight.data() + wx.offset[c];
      uint32_t red = 0, green = 0, blue = 0;
      for (uint32_t k = 0; k < wx.count[c]; ++k) {
        red += w[k] * (p[k] & 0xFF);
        green += w[k] * ((p[k] >> 8) & 0xFF);
        blue += w[k] * ((p[k] >> 16) & 0xFF);
      }
      out[0] = red;
      out[1] = green;
      out[2] = blue;
    }
    return f.rgb.data();
  };

  // Sums of at most 255 * kWeightOne^2 < 2^32.
  constexpr uint32_t kHalf = 1u << (2 * kWeightBits - 1);
  std::vector<uint32_t> acc(3 * cols);
  for (int64_t i = ylo; i < yhi; ++i) {
    const size_t row = static_cast<size_t>(i - ylo);
    if (wy.count[row] == 0) continue;
    std::fill(acc.begin(), acc.end(), kHalf);
    for (uint32_t r = 0; r < wy.count[row]; ++r) {
      const uint32_t w = wy.weight[wy.offset[row] + r];
      const uint32_t* h = filtered(wy.first[row] + r);
      for (size_t k = 0; k < 3 * cols; ++k) acc[k] += w * h[k];
    }
    TColor* d = dst.ScanLine(static_cast<int32_t>(ay.d0 + i)) + ax.d0 + xlo;
    for (size_t c = 0; c < cols; ++c) {
      if (wx.count[c] == 0) continue;
      const uint32_t* a = acc.data() + 3 * c;
      const TColor out = (a[0] >> (2 * kWeightBits)) | ((a[1] >> (2 * kWeightBits)) << 8) |
                         ((a[2] >> (2 * kWeightBits)) << 16);
      d[c] = rop == SRCCOPY ? out : ApplyRop(rop, out, d[c]);
    }
  }
}

// A 1:1 copy: row by row, clipped to both bitmaps.
void CopyDirect(TBitmap& dst, const TBitmap& src, int64_t xd, int64_t yd, int64_t w, int64_t h,
                int64_t xs, int64_t ys, uint32_t rop) {
  // Clip against the source and the destination together.
  const int64_t left = std::max({int64_t{0}, -xd, -xs});
  const int64_t top = std::max({int64_t{0}, -yd, -ys});
  const int64_t right = std::min({w, int64_t{dst.Width()} - xd, int64_t{src.Width()} - xs});
  const int64_t bottom = std::min({h, int64_t{dst.Height()} - yd, int64_t{src.Height()} - ys});
  if (left >= right || top >= bottom) return;
  const size_t n = static_cast<size_t>(right - left);
  // Within one bitmap, copy rows in the order that reads each before it is overwritten.
  const bool upward = &dst == &src && yd > ys;
  for (int64_t k = 0; k < bottom - top; ++k) {
    const int64_t r = upward ? bottom - 1 - k : top + k;
    const TColor* s = src.ScanLine(static_cast<int32_t>(ys + r)) + xs + left;
    TColor* d = dst.ScanLine(static_cast<int32_t>(yd + r)) + xd + left;
    if (rop == SRCCOPY) {
      std::memmove(d, s, n * sizeof(TColor));
    } else if (&dst == &src) {
      std::vector<TColor> tmp(s, s + n);
      for (size_t c = 0; c < n; ++c) d[c] = ApplyRop(rop, tmp[c], d[c]);
    } else {
      for (size_t c = 0; c < n; ++c) d[c] = ApplyRop(rop, s[c], d[c]);
    }
  }
}

// Raster operations that do not read a source, over the visible part of the rectangle.
void FillDest(TBitmap& dst, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t rop) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + w, dst.Width());
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + h, dst.Height());
  for (int64_t r = y0; r < y1; ++r) {
    TColor* d = dst.ScanLine(static_cast<int32_t>(r));
    for (int64_t c = x0; c < x1; ++c) d[c] = ApplyRop(rop, 0, d[c]);
  }
}

bool Blit(TBitmap& dst, int64_t xd, int64_t yd, int64_t wd, int64_t hd, const TBitmap* src,
          int64_t xs, int64_t ys, int64_t ws, int64_t hs, uint32_t rop, int32_t mode) {
  if (!KnownRop(rop)) return false;
  if (NeedsSource(rop) && !src) return false;
  if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return true;
  const bool flipX = (wd < 0) != (ws < 0), flipY = (hd < 0) != (hs < 0);
  Normalise(xd, wd);
  Normalise(yd, hd);
  Normalise(xs, ws);
  Normalise(ys, hs);
  if (!NeedsSource(rop)) {
    FillDest(dst, xd, yd, wd, hd, rop);
    return true;
  }
  if (wd == ws && hd == hs && !flipX && !flipY) {
    CopyDirect(dst, *src, xd, yd, wd, hd, xs, ys, rop);
    return true;
  }
  // A stretch within one bitmap reads from a copy of it.
  std::optional<TBitmap> copy;
  if (src == &dst) {
    copy.emplace();
    copy->Assign(dst);
    src = &*copy;
  }
  const Axis ax{xd, wd, xs, ws, flipX}, ay{yd, hd, ys, hs, flipY};
  if (mode == HALFTONE) {
    if (!CopyBlockMean(dst, *src, ax, ay, rop)) CopyAreaMean(dst, *src, ax, ay, rop);
  } else {
    CopyNearest(dst, *src, ax, ay, rop);
  }
  return true;
}

}  // namespace

bool StretchBlt(HDC dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, HDC source, int32_t xs,
                int32_t ys, int32_t ws, int32_t hs, uint32_t rop) {
  if (!dest) return false;
  return Blit(dest->Bitmap(), xd, yd, wd, hd, source ? &source->Bitmap() : nullptr, xs, ys, ws, hs, rop,
              dest->StretchBltMode());
}

bool BitBlt(HDC dest, int32_t xd, int32_t yd, int32_t w, int32_t h, HDC source, int32_t xs, int32_t ys,
            uint32_t rop) {
  return StretchBlt(dest, xd, yd, w, h, source, xs, ys, w, h, rop);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  Blit(*FBitmap, dest.Left, dest.Top, int64_t{dest.Right} - dest.Left, int64_t{dest.Bottom} - dest.Top,
       &source.Bitmap(), src.Left, src.Top, int64_t{src.Right} - src.Left, int64_t{src.Bottom} - src.Top,
       FCopyMode, FStretchMode);
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source) {
  Blit(*FBitmap, x, y, source.Width(), source.Height(), &source, 0, 0, source.Width(), source.Height(),
       FCopyMode, FStretchMode);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source) {
  Blit(*FBitmap, dest.Left, dest.Top, int64_t{dest.Right} - dest.Left, int64_t{dest.Bottom} - dest.Top,
       &source, 0, 0, source.Width(), source.Height(), FCopyMode, FStretchMode);
}

}  // namespace Zop_platform
