// Stretch copies: nearest pixel (COLORONCOLOR) and area averaging
// (HALFTONE). The per-axis work (which source pixels, which weights) is
// done once into tables; the per-pixel work runs in the vector kernels.
#include "platform/graphics/stretch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/graphics/canvas_internal.h"
#include "platform/graphics/stretch_kernels.h"

namespace Zop_platform::detail {

namespace {

using Axis = StretchAxis;

// Visible destination indices of an axis: i in [lo, hi).
std::pair<int64_t, int64_t> VisibleRange(const Axis& a, int64_t destSize) {
  return {std::clamp<int64_t>(-a.d0, 0, a.dn), std::clamp<int64_t>(destSize - a.d0, 0, a.dn)};
}

// Position within the source rectangle (before mirroring) of destination index i.
int64_t SourceSlot(const Axis& a, int64_t i) { return a.flip ? a.dn - 1 - i : i; }

// Source pixel under the centre of destination index i, or -1 outside the source bitmap.
int64_t NearestSource(const Axis& a, int64_t i, int64_t sourceSize) {
  const Wide j = SourceSlot(a, i);
  const int64_t s = a.s0 + static_cast<int64_t>((2 * j + 1) * a.sn / (2 * a.dn));
  return s >= 0 && s < sourceSize ? s : -1;
}

// Source pixel that destination index i lies in, for a whole enlargement
// (dn a multiple of sn), or -1 outside the source bitmap.
int64_t EnlargedSource(const Axis& a, int64_t i, int64_t sourceSize) {
  const int64_t s = a.s0 + SourceSlot(a, i) / (a.dn / a.sn);
  return s >= 0 && s < sourceSize ? s : -1;
}

// Writes one computed destination row segment through the raster operation.
void PutRow(TColor* d, const TColor* row, size_t n, uint32_t rop) {
  if (rop == SRCCOPY) {
    std::memcpy(d, row, n * sizeof(TColor));
  } else {
    for (size_t c = 0; c < n; ++c) d[c] = ApplyRop(rop, row[c], d[c]);
  }
}

// A copy in which every destination pixel takes one source pixel: column
// x + c takes source column columns[c], row y + r source row rows[r] (-1:
// none, the pixel is left; columns without come only at the ends of the
// row). `keep` masks the pixels taken.
struct PickedCopy {
  TBitmap& dst;
  const TBitmap& src;
  int64_t x, y;
  std::vector<int32_t> columns;
  std::vector<int64_t> rows;
  uint32_t rop;
  TColor keep;
};

void CopyPicked(const PickedCopy& p) {
  size_t runLo = 0, runHi = p.columns.size();
  while (runLo < runHi && p.columns[runLo] < 0) ++runLo;
  while (runHi > runLo && p.columns[runHi - 1] < 0) --runHi;
  if (runLo == runHi) return;
  const size_t cols = runHi - runLo;
  const int32_t* columns = p.columns.data() + runLo;
  // The most destination pixels whose source pixels always lie within one
  // vector (every one for a widening); the vectors are worth it from four.
  const size_t lanes = stretch_kernels::PickLanes();
  size_t step = std::min(lanes, cols);
  const auto fits = [&](size_t k) {
    for (size_t c = 0; c + k <= cols; ++c)
      if (static_cast<size_t>(std::abs(columns[c + k - 1] - columns[c])) >= lanes) return false;
    return true;
  };
  while (step > 1 && !fits(step)) --step;
  std::vector<int32_t> base, lane;
  for (size_t c = 0; step >= 4 && c + lanes <= cols; c += step) {
    const int32_t from = std::min(columns[c], columns[c + step - 1]);
    if (static_cast<size_t>(from) + lanes > static_cast<size_t>(p.src.Width())) break;
    base.push_back(from);
    for (size_t i = 0; i < lanes; ++i)
      lane.push_back(std::clamp<int32_t>(columns[c + i] - from, 0, static_cast<int32_t>(lanes - 1)));
  }
  const stretch_kernels::PickTaps taps{step, base.size(), base.data(), lane.data(), columns, p.keep};
  // The last row taken: in the destination itself for a plain copy, else
  // in `line` before the raster operation.
  std::vector<TColor> line(p.rop == SRCCOPY ? 0 : cols);
  const TColor* last = nullptr;
  int64_t lastSource = -1;
  // Picks far apart (a shrinking by 8 and more) touch a cache line each,
  // fetched from memory: the lines of the next source row are asked for
  // while this one is taken, so that the waits overlap.
  const bool sparse = static_cast<size_t>(std::abs(columns[cols - 1] - columns[0])) >= 8 * cols;
  size_t ahead = 0;
  for (size_t r = 0; r < p.rows.size(); ++r) {
    const int64_t sy = p.rows[r];
    if (sy < 0) continue;
    if (sparse && sy != lastSource) {
      ahead = std::max(ahead, r + 1);
      while (ahead < p.rows.size() && (p.rows[ahead] < 0 || p.rows[ahead] == sy)) ++ahead;
      if (ahead < p.rows.size()) {
        const TColor* next = p.src.ScanLine(static_cast<int32_t>(p.rows[ahead]));
        for (size_t c = 0; c < cols; ++c)
          if (columns[c] >= 0) __builtin_prefetch(next + columns[c]);
      }
    }
    TColor* d = p.dst.ScanLine(static_cast<int32_t>(p.y + static_cast<int64_t>(r))) + p.x + static_cast<int64_t>(runLo);
    if (sy != lastSource) {
      const TColor* s = p.src.ScanLine(static_cast<int32_t>(sy));
      TColor* out = p.rop == SRCCOPY ? d : line.data();
      stretch_kernels::PickRow(s, taps, cols, out);
      last = out;
      lastSource = sy;
      if (p.rop == SRCCOPY) continue;
    }
    PutRow(d, last, cols, p.rop);
  }
}

// Area weights of one axis. Destination index i covers the source interval
// [(2 j sn + phase) / (2 dn), (2 (j + 1) sn + phase) / (2 dn)) (j its slot).
// Measured in units of 1/(2 dn) of a source pixel (reduced by the common
// divisor) the overlaps are exact integers; they are then scaled to sum to
// kWeightOne for every destination pixel that meets the source, so the
// averaging runs in 32-bit integers without division.
constexpr uint32_t kWeightBits = 12, kWeightOne = 1u << kWeightBits;

struct AreaWeights {
  std::vector<int64_t> first;   // first source pixel, per visible destination index
  std::vector<uint32_t> count;  // number of source pixels (0: nothing to copy)
  std::vector<uint32_t> offset; // into weight
  std::vector<uint32_t> weight; // kWeightOne in all per destination pixel
};

// Turns the overlaps of one destination pixel with its source pixels into
// weights that sum to kWeightOne: each weight is the step of the rounded
// running sum, so the weights add up exactly and a run of many small
// overlaps keeps its share even when each alone rounds to nothing.
void AddWeights(AreaWeights& w, int64_t first, const std::vector<int64_t>& overlaps) {
  w.first.push_back(first);
  w.offset.push_back(static_cast<uint32_t>(w.weight.size()));
  w.count.push_back(static_cast<uint32_t>(overlaps.size()));
  if (overlaps.empty()) return;
  Wide total = 0;
  for (const int64_t overlap : overlaps) total += overlap;
  Wide running = 0;
  uint32_t previous = 0;
  for (const int64_t overlap : overlaps) {
    running += overlap;
    const auto cumulative = static_cast<uint32_t>((running * kWeightOne + total / 2) / total);
    w.weight.push_back(cumulative - previous);
    previous = cumulative;
  }
}

// Floor division: a phase may put a span's start before the source rectangle.
int64_t FloorDivWide(Wide n, int64_t d) { return static_cast<int64_t>(n / d - (n % d != 0 && n < 0)); }

// The weights of a copy from a pyramid level. Measured in units of
// 1/(2 dn) of a full-resolution pixel, destination slot j spans
// [2 dn s0 + 2 j sn + phase, ... + 2 sn) and level pixel k spans
// [2 dn divisor k, 2 dn divisor (k + 1)), cut at 2 dn fullSize.
AreaWeights BuildLevelWeights(const Axis& a, int64_t lo, int64_t hi, int64_t levelSize) {
  AreaWeights w;
  const Wide unit = 2 * Wide{a.dn}, levelUnit = unit * a.divisor, end = unit * a.fullSize;
  std::vector<int64_t> overlaps;
  for (int64_t i = lo; i < hi; ++i) {
    const Wide j = SourceSlot(a, i);
    const Wide from = unit * a.s0 + 2 * j * a.sn + a.phase, to = from + 2 * Wide{a.sn};
    const int64_t k0 = std::max<int64_t>(FloorDivWide(from, static_cast<int64_t>(levelUnit)), 0);
    const int64_t k1 = std::min<int64_t>(FloorDivWide(to - 1, static_cast<int64_t>(levelUnit)), levelSize - 1);
    overlaps.clear();
    for (int64_t k = k0; k <= k1; ++k) {
      const Wide ps = levelUnit * k, pe = std::min(ps + levelUnit, end);
      const Wide overlap = std::min(pe, to) - std::max(ps, from);
      if (overlap <= 0) break;
      overlaps.push_back(static_cast<int64_t>(overlap));
    }
    AddWeights(w, overlaps.empty() ? -1 : k0, overlaps);
  }
  return w;
}

AreaWeights BuildAreaWeights(const Axis& a, int64_t lo, int64_t hi, int64_t sourceSize) {
  if (a.divisor > 1) return BuildLevelWeights(a, lo, hi, sourceSize);
  AreaWeights w;
  const int64_t g = std::gcd(std::gcd(2 * a.sn, 2 * a.dn), a.phase);
  const int64_t dUnit = 2 * a.dn / g, sUnit = 2 * a.sn / g;  // a source pixel spans dUnit, a destination pixel sUnit
  const int64_t shift = a.phase / g;
  std::vector<int64_t> overlaps;
  for (int64_t i = lo; i < hi; ++i) {
    const Wide j = SourceSlot(a, i);
    const Wide from = j * sUnit + shift, to = from + sUnit;  // in units
    const int64_t k0 = FloorDivWide(from, dUnit), k1 = FloorDivWide(to - 1, dUnit);
    const int64_t base = a.s0;
    overlaps.clear();
    int64_t first = -1;
    for (int64_t k = std::max(k0, -base); k <= k1 && base + k < sourceSize; ++k) {
      const Wide ps = Wide{k} * dUnit, pe = ps + dUnit;
      overlaps.push_back(static_cast<int64_t>(std::min(pe, to) - std::max(ps, from)));
      if (first < 0) first = base + k;
    }
    AddWeights(w, first, overlaps);
  }
  return w;
}

// Destination indices [lo, hi) of one axis.
struct Range {
  int64_t lo, hi;
  bool Empty() const { return lo >= hi; }
};

// Shrinking by whole factors fx by fy (the axis lengths' ratios, at most
// 256 source pixels per block, no mirroring), over destination ranges whose
// blocks lie inside the source: every destination pixel is the rounded
// mean of its block, summed with the channels side by side in one 64-bit
// word.
void CopyBlockMean(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, Range xr, Range yr,
                   uint32_t rop) {
  const int64_t fx = ax.sn / ax.dn, fy = ay.sn / ay.dn;
  const int64_t n = fx * fy;
  // Plain variables, not a structured binding: the row lambdas below
  // capture xlo, which clang before version 16 refuses for bindings.
  const int64_t xlo = xr.lo, xhi = xr.hi, ylo = yr.lo, yhi = yr.hi;
  const size_t cols = static_cast<size_t>(xhi - xlo);
  auto sourceRow = [&](int64_t i, int64_t r) {
    return src.ScanLine(static_cast<int32_t>(ay.s0 + i * fy + r)) + ax.s0 + xlo * fx;
  };
  auto destRow = [&](int64_t i) { return dst.ScanLine(static_cast<int32_t>(ay.d0 + i)) + ax.d0 + xlo; };
  if (fx == 2 && fy == 2) {
    for (int64_t i = ylo; i < yhi; ++i) HalveRow(sourceRow(i, 0), sourceRow(i, 1), destRow(i), cols, rop);
    return;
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
}

// The destination pixels of one area copy and their weights on both axes.
struct AreaCopy {
  TBitmap& dst;
  const TBitmap& src;
  int64_t x0, y0;  // destination position of column cLo and of row index 0
  AreaWeights wx, wy;
  size_t cLo, cols;
  uint32_t rop;
  TColor* Row(size_t row) const { return dst.ScanLine(static_cast<int32_t>(y0 + static_cast<int64_t>(row))) + x0; }
  // Whether row `row` has the source rows and weights of the row before.
  bool Repeats(size_t row) const {
    const uint32_t* w = wy.weight.data() + wy.offset[row];
    return row > 0 && wy.first[row] == wy.first[row - 1] && wy.count[row] == wy.count[row - 1] &&
           std::equal(w, w + wy.count[row], wy.weight.data() + wy.offset[row - 1]);
  }
};

// Walks the destination rows that meet the source: compute(row, out)
// writes a row's pixels to `out` (the destination itself for a plain copy);
// a row that repeats the one before is copied from it.
template <class Compute>
void ForEachAreaRow(const AreaCopy& a, Compute&& compute) {
  std::vector<TColor> line(a.rop == SRCCOPY ? 0 : a.cols);
  const TColor* last = nullptr;
  for (size_t row = 0; row < a.wy.count.size(); ++row) {
    if (a.wy.count[row] == 0) continue;
    TColor* d = a.Row(row);
    if (!last || !a.Repeats(row)) {
      TColor* out = a.rop == SRCCOPY ? d : line.data();
      compute(row, out);
      last = out;
      if (a.rop == SRCCOPY) continue;
    }
    PutRow(d, last, a.cols, a.rop);
  }
}

// Source rows first: per destination row the weighted sum of its source
// rows over the source columns it needs, then each pixel's weighted sum of
// those columns.
void AreaMeanRowsFirst(const AreaCopy& a) {
  const AreaWeights& wx = a.wx;
  const AreaWeights& wy = a.wy;
  const size_t cLo = a.cLo, cHi = a.cLo + a.cols, cols = a.cols;
  int64_t spanLo = std::numeric_limits<int64_t>::max(), spanHi = 0;
  for (size_t c = cLo; c < cHi; ++c) {
    spanLo = std::min(spanLo, wx.first[c]);
    spanHi = std::max(spanHi, wx.first[c] + int64_t{wx.count[c]});
  }
  const auto span = static_cast<size_t>(spanHi - spanLo);
  const stretch_kernels::RowSumLayout layout(span);
  // Every column gets as many taps as the widest; the padding repeats a
  // column's last slot with weight 0.
  uint32_t perColumn = 0;
  for (size_t c = cLo; c < cHi; ++c) perColumn = std::max(perColumn, wx.count[c]);
  const size_t group = stretch_kernels::ColumnGroup();
  const size_t padded = (cols + group - 1) / group * group;
  std::vector<uint32_t> slot(padded * perColumn), weight(4 * padded * perColumn);
  for (size_t c = cLo; c < cHi; ++c) {
    const size_t i = c - cLo;
    const auto first = static_cast<size_t>(wx.first[c] - spanLo);
    for (uint32_t k = 0; k < perColumn; ++k) {
      const bool real = k < wx.count[c];
      const size_t at = (i / group * perColumn + k) * group + i % group;
      slot[at] = static_cast<uint32_t>(layout.Slot(first + (real ? k : wx.count[c] - 1)));
      std::fill_n(weight.begin() + static_cast<ptrdiff_t>(4 * at), 4, real ? wx.weight[wx.offset[c] + k] : 0);
    }
  }
  const stretch_kernels::ColumnTaps taps{perColumn, slot.data(), weight.data()};

  std::vector<int32_t> sums(4 * span);
  std::vector<const TColor*> rows;
  std::vector<int16_t> rowWeights;
  ForEachAreaRow(a, [&](size_t row, TColor* out) {
    rows.clear();
    rowWeights.clear();
    for (uint32_t r = 0; r < wy.count[row]; ++r) {
      rows.push_back(a.src.ScanLine(static_cast<int32_t>(wy.first[row] + r)) + spanLo);
      rowWeights.push_back(static_cast<int16_t>(wy.weight[wy.offset[row] + r]));
    }
    stretch_kernels::RowSums(rows.data(), rowWeights.data(), rows.size(), span, sums.data());
    stretch_kernels::ColumnSums(sums.data(), taps, cols, out);
  });
}

// Columns first, where a destination column takes at most four source
// pixels (the window one 128-bit block holds): each source row's column
// sums once, kept in a ring while the destination rows move down, then per
// destination row the weighted sum of those rows, all lanes busy. The
// windows of a group of neighbouring columns lie within one vector's
// pixels, as a column advances at most four pixels on the one before.
constexpr uint32_t kRingRows = 8;

void AreaMeanColumnsFirst(const AreaCopy& a) {
  const AreaWeights& wx = a.wx;
  const AreaWeights& wy = a.wy;
  const size_t cols = a.cols;
  const size_t group = stretch_kernels::ColumnGroup();
  const size_t padded = (cols + group - 1) / group * group;
  const auto width = static_cast<int64_t>(a.src.Width());
  const auto lanes = static_cast<int64_t>(4 * group);  // pixels one load of a group reads
  std::vector<uint32_t> base(padded / group, 0), window(4 * padded, 0);
  std::vector<int16_t> pairs(16 * padded, 0);
  bool secondPair = false;
  for (size_t g = 0; g < padded / group; ++g) {
    // Each column's four pixels start at its first tap, or end at the row's
    // end; the group's load starts at the lowest of them, or ends there.
    const size_t c0 = a.cLo + g * group, c1 = a.cLo + std::min(cols, (g + 1) * group);
    int64_t lowest = width;
    for (size_t c = c0; c < c1; ++c) lowest = std::min(lowest, std::min(wx.first[c], width - 4));
    const int64_t from = std::min(lowest, width - lanes);
    base[g] = static_cast<uint32_t>(from);
    for (size_t c = c0; c < c1; ++c) {
      const size_t i = c - a.cLo;
      const int64_t start = std::min(wx.first[c], width - 4);
      for (uint32_t k = 0; k < 4; ++k) window[4 * i + k] = static_cast<uint32_t>(start - from + k);
      for (uint32_t k = 0; k < wx.count[c]; ++k) {
        const auto p = static_cast<size_t>(wx.first[c] + k - start);  // 0..3 in the window
        secondPair = secondPair || p >= 2;
        int16_t* at = pairs.data() + ((2 * g + p / 2) * group + i % group) * 8 + p % 2;
        for (size_t ch = 0; ch < 4; ++ch) at[2 * ch] = static_cast<int16_t>(wx.weight[wx.offset[c] + k]);
      }
    }
  }
  const stretch_kernels::WindowTaps taps{base.data(), window.data(), pairs.data(), secondPair};
  struct SummedRow {
    int64_t source = -1;
    std::vector<uint32_t> sums;
  };
  std::vector<SummedRow> ring(kRingRows);
  std::vector<const uint32_t*> rows;
  ForEachAreaRow(a, [&](size_t row, TColor* out) {
    rows.clear();
    for (uint32_t r = 0; r < wy.count[row]; ++r) {
      const int64_t sy = wy.first[row] + r;
      SummedRow& h = ring[static_cast<size_t>(sy % kRingRows)];
      if (h.source != sy) {
        // The source rows below are summed along (the rows below need them)
        // while they are in the source, not yet there and evict no row of
        // this destination row.
        const TColor* batch[4];
        uint32_t* sums[4];
        size_t n = 0;
        for (int64_t y = sy; n < 4 && y < a.src.Height() && y - wy.first[row] < int64_t{kRingRows}; ++y, ++n) {
          SummedRow& s = ring[static_cast<size_t>(y % kRingRows)];
          if (y > sy && s.source == y) break;
          s.sums.resize(4 * padded);
          s.source = y;
          batch[n] = a.src.ScanLine(static_cast<int32_t>(y));
          sums[n] = s.sums.data();
        }
        stretch_kernels::WindowSums(batch, n, taps, cols, sums);
      }
      rows.push_back(h.sums.data());
    }
    stretch_kernels::RowsOfSums(rows.data(), wy.weight.data() + wy.offset[row], rows.size(), cols, out);
  });
}

// The general area average, in two separable integer passes. With 12-bit
// weights on both axes every sum is exact in 32 bits (at most 255 * 2^24
// plus the rounding half), so either order of the passes gives the very
// integers of a per-pixel sum.
void CopyAreaMean(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, Range xr, Range yr,
                  uint32_t rop) {
  if (xr.Empty() || yr.Empty()) return;
  const int64_t xlo = xr.lo, xhi = xr.hi, ylo = yr.lo, yhi = yr.hi;
  AreaWeights wx = BuildAreaWeights(ax, xlo, xhi, src.Width());
  AreaWeights wy = BuildAreaWeights(ay, ylo, yhi, src.Height());
  // Columns that miss the source come only at the ends of the row.
  size_t cLo = 0, cHi = wx.count.size();
  while (cLo < cHi && wx.count[cLo] == 0) ++cLo;
  while (cHi > cLo && wx.count[cHi - 1] == 0) --cHi;
  if (cLo == cHi) return;
  const size_t cols = cHi - cLo;
  const uint32_t perColumn = *std::max_element(wx.count.begin() + static_cast<ptrdiff_t>(cLo),
                                               wx.count.begin() + static_cast<ptrdiff_t>(cHi));
  const uint32_t perRow = *std::max_element(wy.count.begin(), wy.count.end());
  const AreaCopy copy{dst,         src, ax.d0 + xlo + static_cast<int64_t>(cLo), ay.d0 + ylo, std::move(wx),
                      std::move(wy), cLo, cols,                                    rop};
  if (perColumn <= 4 && perRow < kRingRows && src.Width() >= 4 * static_cast<int32_t>(stretch_kernels::ColumnGroup())) {
    AreaMeanColumnsFirst(copy);
  } else {
    AreaMeanRowsFirst(copy);
  }
}

}  // namespace

// Red and blue are summed side by side in one 32-bit word, green in another.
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

void StretchAverageLevel(TBitmap& dst, const TBitmap& level, const Axis& ax, const Axis& ay, uint32_t rop) {
  const auto [xlo, xhi] = VisibleRange(ax, dst.Width());
  const auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  CopyAreaMean(dst, level, ax, ay, Range{xlo, xhi}, Range{ylo, yhi}, rop);
}

void StretchNearest(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, uint32_t rop) {
  const auto [xlo, xhi] = VisibleRange(ax, dst.Width());
  const auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  if (xlo >= xhi || ylo >= yhi) return;
  PickedCopy copy{dst, src, ax.d0 + xlo, ay.d0 + ylo, {}, {}, rop, ~TColor{0}};
  for (int64_t i = xlo; i < xhi; ++i) copy.columns.push_back(static_cast<int32_t>(NearestSource(ax, i, src.Width())));
  for (int64_t i = ylo; i < yhi; ++i) copy.rows.push_back(NearestSource(ay, i, src.Height()));
  CopyPicked(copy);
}

void StretchAverage(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay, uint32_t rop) {
  const auto [xlo, xhi] = VisibleRange(ax, dst.Width());
  const auto [ylo, yhi] = VisibleRange(ay, dst.Height());
  const Range xr{xlo, xhi}, yr{ylo, yhi};
  if (xr.Empty() || yr.Empty()) return;
  const bool aligned = ax.phase == 0 && ay.phase == 0;  // the spans start on whole source pixels
  if (aligned && !ax.flip && !ay.flip && ax.sn % ax.dn == 0 && ay.sn % ay.dn == 0) {
    const int64_t fx = ax.sn / ax.dn, fy = ay.sn / ay.dn;
    if (fx <= 256 && fy <= 256 && fx * fy <= 256) {  // 16-bit lanes hold 256 sums of 255
      // The destination indices whose whole block lies inside the source.
      const auto inside = [](const Axis& a, int64_t f, Range r, int64_t size) {
        return Range{std::max(r.lo, (std::max<int64_t>(-a.s0, 0) + f - 1) / f),
                     std::min(r.hi, std::max<int64_t>(size - a.s0, 0) / f)};
      };
      const Range xi = inside(ax, fx, xr, src.Width()), yi = inside(ay, fy, yr, src.Height());
      if (xi.lo == xr.lo && xi.hi == xr.hi && yi.lo == yr.lo && yi.hi == yr.hi) {
        CopyBlockMean(dst, src, ax, ay, xr, yr, rop);
        return;
      }
      // A halving's area weights are all 2048, so the area average of a
      // block inside the source is its block mean: the halving takes the
      // inside and the area path only the cut blocks round it.
      if (fx <= 2 && fy <= 2 && !xi.Empty() && !yi.Empty()) {
        CopyBlockMean(dst, src, ax, ay, xi, yi, rop);
        CopyAreaMean(dst, src, ax, ay, xr, {yr.lo, yi.lo}, rop);
        CopyAreaMean(dst, src, ax, ay, xr, {yi.hi, yr.hi}, rop);
        CopyAreaMean(dst, src, ax, ay, {xr.lo, xi.lo}, yi, rop);
        CopyAreaMean(dst, src, ax, ay, {xi.hi, xr.hi}, yi, rop);
        return;
      }
    }
  }
  // A whole enlargement on both axes puts every destination pixel inside a
  // single source pixel, whose weight is then the whole: the area average
  // is that pixel (the averages' top byte is 0).
  if (aligned && ax.dn % ax.sn == 0 && ay.dn % ay.sn == 0) {
    PickedCopy copy{dst, src, ax.d0 + xr.lo, ay.d0 + yr.lo, {}, {}, rop, 0xFFFFFF};
    for (int64_t i = xr.lo; i < xr.hi; ++i)
      copy.columns.push_back(static_cast<int32_t>(EnlargedSource(ax, i, src.Width())));
    for (int64_t i = yr.lo; i < yr.hi; ++i) copy.rows.push_back(EnlargedSource(ay, i, src.Height()));
    CopyPicked(copy);
    return;
  }
  CopyAreaMean(dst, src, ax, ay, xr, yr, rop);
}

}  // namespace Zop_platform::detail
