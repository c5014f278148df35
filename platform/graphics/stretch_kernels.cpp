// The stretch kernels, compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has.
#undef HWY_TARGET_INCLUDE
// Highway's foreach_target re-includes the file named here once per instruction set, so it must
// name this very file; each pass compiles the code between HWY_BEFORE_NAMESPACE and
// HWY_AFTER_NAMESPACE into its own target namespace.
#define HWY_TARGET_INCLUDE "platform/graphics/stretch_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

#include "platform/graphics/stretch_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace Zop_platform::stretch_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The vector forms rely on the x86 pairing of 16-bit multiply-adds
// (neighbouring lanes into one 32-bit lane); other targets take the plain
// loops, which give the same integers.
#undef ZOP_STRETCH_VECTORS
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
#define ZOP_STRETCH_VECTORS 1
#else
#define ZOP_STRETCH_VECTORS 0
#endif

// Pixels per 8-bit vector (four bytes each): 4 for a 128-bit vector, 8 for 256 bits. RowSums
// handles this many pixels per step, and RowSumLayout uses it to find where the block-interleaved
// order ends.
size_t RowSumGroup() {
#if ZOP_STRETCH_VECTORS
  return hn::Lanes(hn::ScalableTag<uint8_t>()) / 4;
#else
  return 1;
#endif
}

// Plain loop for the pixels past the last whole group (all of them on the scalar targets): pixel
// x's channel c lands at 4 x + c in natural order. All four bytes are summed, the top byte
// included.
void RowSumsTail(const TColor* const* rows, const int16_t* weights, size_t count, size_t x, size_t pixels,
                 int32_t* sums) {
  for (; x < pixels; ++x) {
    int32_t s[4] = {0, 0, 0, 0};
    for (size_t r = 0; r < count; ++r) {
      const TColor p = rows[r][x];
      for (int c = 0; c < 4; ++c) s[c] += weights[r] * static_cast<int32_t>((p >> (8 * c)) & 0xFF);
    }
    for (int c = 0; c < 4; ++c) sums[4 * x + c] = s[c];
  }
}

// Per pixel and channel, the sum of weights[r] times that channel over the `count` rows. Weights
// summing to 4096 keep each sum under 255 * 2^12.
void RowSums(const TColor* const* rows, const int16_t* weights, size_t count, size_t pixels, int32_t* sums) {
  size_t x = 0;
#if ZOP_STRETCH_VECTORS
  const hn::ScalableTag<uint8_t> d8;
  const hn::Repartition<int16_t, decltype(d8)> d16;
  const hn::Repartition<int32_t, decltype(d8)> d32;
  const size_t group = hn::Lanes(d8) / 4, n32 = hn::Lanes(d32);
  const auto zero = hn::Zero(d8);
  for (; x + group <= pixels; x += group) {
    // Two rows at a time: their bytes interleaved and widened to 16 bits,
    // each pair multiplied by the two row weights and added into 32 bits.
    auto s0 = hn::Zero(d32), s1 = s0, s2 = s0, s3 = s0, unused = s0;
    // With an odd count the last step pairs the row with itself and gives the copy weight 0 in the
    // high half of `w`, so it adds nothing.
    for (size_t r = 0; r < count; r += 2) {
      const bool pair = r + 1 < count;
      const auto* a = reinterpret_cast<const uint8_t*>(rows[r] + x);
      const auto* b = reinterpret_cast<const uint8_t*>(rows[pair ? r + 1 : r] + x);
      // Packs weight r into the low and weight r + 1 into the high 16 bits. Broadcast as 32-bit
      // lanes and viewed as 16-bit lanes, the weights alternate to match the interleaved bytes of
      // rows a and b.
      const uint32_t w = static_cast<uint16_t>(weights[r]) |
                         (static_cast<uint32_t>(pair ? static_cast<uint16_t>(weights[r + 1]) : 0) << 16);
      const auto wv = hn::BitCast(d16, hn::Set(d32, static_cast<int32_t>(w)));
      const auto va = hn::LoadU(d8, a), vb = hn::LoadU(d8, b);
      // Within each 128-bit block, `lo` interleaves the bytes of pixels 0 and 1 of both rows and
      // `hi` those of pixels 2 and 3. Widening against zero then gives each 32-bit lane a * w_r +
      // b * w_{r+1} for one channel.
      const auto lo = hn::InterleaveLower(d8, va, vb), hi = hn::InterleaveUpper(d8, va, vb);
      s0 = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::InterleaveLower(d8, lo, zero)), wv, s0, unused);
      s1 = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::InterleaveUpper(d8, lo, zero)), wv, s1, unused);
      s2 = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::InterleaveLower(d8, hi, zero)), wv, s2, unused);
      s3 = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::InterleaveUpper(d8, hi, zero)), wv, s3, unused);
    }
    // Within each 128-bit block s0 holds the first pixel of four, s1 the
    // second...: the order RowSumLayout describes.
    int32_t* out = sums + 4 * x;
    // Example with 256-bit vectors (group 8): the four stores lay out pixels 0, 4, 1, 5, 2, 6, 3,
    // 7, each as four channel sums.
    hn::StoreU(s0, d32, out);
    hn::StoreU(s1, d32, out + n32);
    hn::StoreU(s2, d32, out + 2 * n32);
    hn::StoreU(s3, d32, out + 3 * n32);
  }
#endif
  RowSumsTail(rows, weights, count, x, pixels, sums);
}

// Columns per 32-bit vector, one 128-bit block each. The stretch code pads its column count to a
// multiple of this and interleaves its tap tables by it.
size_t ColumnGroup() {
#if ZOP_STRETCH_VECTORS
  return hn::Lanes(hn::ScalableTag<uint32_t>()) / 4;
#else
  return 1;
#endif
}

#if ZOP_STRETCH_VECTORS
// One vector holds the four channel sums of `group` neighbouring columns,
// each 128-bit block one column. A fixed number of taps keeps the loop
// free of data-dependent branches.
template <size_t kTaps>
void ColumnSumsFixed(const uint32_t* s, const ColumnTaps& taps, size_t columns, TColor* out) {
  const hn::ScalableTag<uint32_t> d;
  const hn::Rebind<uint8_t, decltype(d)> d8;
  const hn::Repartition<uint32_t, decltype(d8)> dp;  // the packed pixels
  constexpr size_t kMaxGroup = HWY_MAX_BYTES / 16;
  const size_t group = hn::Lanes(d) / 4, n = kTaps ? kTaps : taps.perColumn;
  // Row and column weights each sum to 2^12, so the full weight is 2^24. Adding 2^23 before the
  // shift by 24 rounds to the nearest value.
  const auto half = hn::Set(d, 1u << 23);
  const auto rgb = hn::Set(dp, 0xFFFFFFu);
  // Lanes of block j and above, for j = 1 .. group - 1.
  hn::Mask<decltype(d)> from[kMaxGroup];
  // Block j's lanes are replaced in turn from j upward, so after the loop at 728 each block holds
  // the sums of its own column's slot.
  for (size_t j = 1; j < group; ++j) from[j] = hn::Not(hn::FirstN(d, 4 * j));
  const uint32_t* slot = taps.slot;
  const uint32_t* weight = taps.weight;
  for (size_t c = 0; c < columns; c += group) {
    auto acc = half;
    // The tables hold `group` slots per tap, contiguous per group of columns, and each weight
    // repeated four times (once per channel lane). One LoadU therefore gives every block its
    // column's weight.
    for (size_t t = 0; t < n; ++t, slot += group, weight += 4 * group) {
      auto v = hn::LoadDup128(d, s + 4 * size_t{slot[0]});
      for (size_t j = 1; j < group; ++j) v = hn::IfThenElse(from[j], hn::LoadDup128(d, s + 4 * size_t{slot[j]}), v);
      acc = hn::Add(acc, hn::Mul(v, hn::LoadU(d, weight)));
    }
    // Each lane's top byte is truncated to one byte, so a block's four channels pack into one
    // pixel. The mask clears the fourth channel, which RowSums summed from the pixels' top bytes.
    const auto pixels = hn::And(hn::BitCast(dp, hn::TruncateTo(d8, hn::ShiftRight<24>(acc))), rgb);
    if (c + group <= columns) {
      hn::StoreU(pixels, dp, out + c);
    } else {
      // The last partial group goes through a buffer, so no store reaches past out + columns.
      TColor last[kMaxGroup];
      hn::StoreU(pixels, dp, last);
      for (size_t j = 0; c + j < columns; ++j) out[c + j] = last[j];
    }
  }
}
#endif

void ColumnSums(const int32_t* sums, const ColumnTaps& taps, size_t columns, TColor* out) {
  const auto* s = reinterpret_cast<const uint32_t*>(sums);
#if ZOP_STRETCH_VECTORS
  // Tap counts 1 to 5 get an unrolled loop; larger counts use the runtime taps.perColumn (kTaps
  // 0).
  switch (taps.perColumn) {
    case 1: return ColumnSumsFixed<1>(s, taps, columns, out);
    case 2: return ColumnSumsFixed<2>(s, taps, columns, out);
    case 3: return ColumnSumsFixed<3>(s, taps, columns, out);
    case 4: return ColumnSumsFixed<4>(s, taps, columns, out);
    case 5: return ColumnSumsFixed<5>(s, taps, columns, out);
    default: return ColumnSumsFixed<0>(s, taps, columns, out);
  }
#else
  // With group 1 the tables are in plain order: column c's taps are c n .. c n + n - 1, and
  // weight[4 t] is the first of four equal copies. Only three channels are summed, so the top byte
  // is 0.
  const size_t n = taps.perColumn;
  for (size_t c = 0; c < columns; ++c) {
    uint32_t acc[3] = {1u << 23, 1u << 23, 1u << 23};
    for (size_t t = c * n; t < (c + 1) * n; ++t)
      for (int k = 0; k < 3; ++k) acc[k] += taps.weight[4 * t] * s[4 * size_t{taps.slot[t]} + k];
    out[c] = (acc[0] >> 24) | ((acc[1] >> 24) << 8) | ((acc[2] >> 24) << 16);
  }
#endif
}

#if ZOP_STRETCH_VECTORS
template <bool kBothPairs, size_t kRows>
void WindowSumsVector(const TColor* const* rows, const WindowTaps& taps, size_t columns, uint32_t* const* h) {
  const hn::ScalableTag<uint8_t> d8;
  const hn::Repartition<int16_t, decltype(d8)> d16;
  const hn::Repartition<int32_t, decltype(d8)> d32;
  const hn::Repartition<uint32_t, decltype(d8)> du32;
  // Columns per vector, one 128-bit block each holding that column's window of four pixels.
  const size_t group = hn::Lanes(d8) / 16;
  // Per 128-bit block (one column's four pixels): the colour channels of
  // pixels 0 and 1, then of 2 and 3, side by side and widened to 16 bits;
  // the fourth byte is left out, so its sum is 0.
  alignas(16) static constexpr uint8_t kFirstPair[16] = {0, 0x80, 4, 0x80, 1,    0x80, 5,    0x80,
                                                        2, 0x80, 6, 0x80, 0x80, 0x80, 0x80, 0x80};
  alignas(16) static constexpr uint8_t kSecondPair[16] = {8,  0x80, 12, 0x80, 9,    0x80, 13,   0x80,
                                                         10, 0x80, 14, 0x80, 0x80, 0x80, 0x80, 0x80};
  const auto first = hn::LoadDup128(d8, kFirstPair), second = hn::LoadDup128(d8, kSecondPair);
  const hn::RebindToSigned<decltype(du32)> di32;
  const uint32_t* base = taps.base;
  const uint32_t* window = taps.window;
  const int16_t* pairs = taps.pairs;
  const TColor* source[kRows];
  uint32_t* out[kRows];
  for (size_t r = 0; r < kRows; ++r) source[r] = rows[r], out[r] = h[r];
  // One load of the group's pixels and one lane permutation give each
  // block its column's four pixels.
  const auto sum = [&](const TColor* row, decltype(hn::IndicesFromVec(du32, hn::Zero(di32))) at,
                       decltype(hn::LoadU(d16, pairs)) w0, decltype(hn::LoadU(d16, pairs)) w1) {
    // One load of 4 group pixels from the group's base, then a lane permutation by `at` (window
    // positions), gives each block its column's four pixels. The stretch code clamps the base so
    // this load stays within the row.
    const auto v = hn::BitCast(d8, hn::TableLookupLanes(hn::LoadU(du32, row + *base), at));
    auto unused = hn::Zero(d32);
    auto acc = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::TableLookupBytesOr0(v, first)), w0,
                                             hn::Zero(d32), unused);
    // Skipped when no column has a tap at window position 2 or 3; those sums would only add
    // weight-0 terms.
    if (kBothPairs)
      acc = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, hn::TableLookupBytesOr0(v, second)), w1, acc, unused);
    return hn::BitCast(du32, acc);
  };
  // Per group the table pointers advance by one base, four window indices per column, and 16
  // weights per column (two pairs of eight).
  for (size_t c = 0; c < columns; c += group, ++base, window += 4 * group, pairs += 16 * group) {
    const auto at = hn::IndicesFromVec(du32, hn::LoadU(di32, reinterpret_cast<const int32_t*>(window)));
    const auto w0 = hn::LoadU(d16, pairs), w1 = hn::LoadU(d16, pairs + 8 * group);
    for (size_t r = 0; r < kRows; ++r) hn::StoreU(sum(source[r], at, w0, w1), du32, out[r] + 4 * c);
  }
}

// Counts 1 to 3 run that many rows; any other count runs four. Its caller batches at most four
// source rows.
template <bool kBothPairs>
void WindowSumsRows(const TColor* const* rows, size_t count, const WindowTaps& taps, size_t columns,
                    uint32_t* const* h) {
  switch (count) {
    case 1: return WindowSumsVector<kBothPairs, 1>(rows, taps, columns, h);
    case 2: return WindowSumsVector<kBothPairs, 2>(rows, taps, columns, h);
    case 3: return WindowSumsVector<kBothPairs, 3>(rows, taps, columns, h);
    default: return WindowSumsVector<kBothPairs, 4>(rows, taps, columns, h);
  }
}
#endif

void WindowSums(const TColor* const* rows, size_t count, const WindowTaps& taps, size_t columns,
                uint32_t* const* h) {
#if ZOP_STRETCH_VECTORS
  if (taps.secondPair) return WindowSumsRows<true>(rows, count, taps, columns, h);
  return WindowSumsRows<false>(rows, count, taps, columns, h);
#else
  for (size_t k = 0; k < count; ++k) {
    for (size_t c = 0; c < columns; ++c) {
      const TColor* p = rows[k] + taps.base[c] + taps.window[4 * c];
      const int16_t* w = taps.pairs + 16 * c;
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t s = 0;
        // Pixel i's weight sits at (i / 2) * 8 + i % 2, its channel-0 copy in the pair layout the
        // vector form reads.
        for (int i = 0; i < 4; ++i) s += static_cast<uint32_t>(w[(i / 2) * 8 + i % 2]) * ((p[i] >> (8 * ch)) & 0xFF);
        h[k][4 * c + ch] = s;
      }
      // A zero fourth sum keeps the top byte of RowsOfSums' output at 0, as in the vector form.
      h[k][4 * c + 3] = 0;
    }
  }
#endif
}

#if ZOP_STRETCH_VECTORS
// A fixed number of rows (0: `count`) keeps their pointers and weights in
// registers across the row.
template <size_t kRows>
size_t RowsOfSumsFixed(const uint32_t* const* h, const uint32_t* weights, size_t count, size_t columns,
                       TColor* out) {
  const hn::ScalableTag<uint32_t> d;
  const hn::Rebind<uint8_t, decltype(d)> d8;
  const hn::Repartition<uint32_t, decltype(d8)> dp;  // the packed pixels
  using V = decltype(hn::Zero(d));
  // kRows 0 means a runtime count; kMax of 1 keeps the arrays well-formed in that case.
  constexpr size_t kMax = kRows ? kRows : 1;
  const size_t group = hn::Lanes(d) / 4;
  const auto half = hn::Set(d, 1u << 23);
  // Rows and weights held outside the loop (the stores could alias them).
  const uint32_t* rows[kMax];
  V w[kMax];
  if (kRows) {
    for (size_t r = 0; r < kMax; ++r) rows[r] = h[r], w[r] = hn::Set(d, weights[r]);
  }
  size_t c = 0;
  for (; c + group <= columns; c += group) {
    auto acc = half;
    if (kRows) {
      for (size_t r = 0; r < kMax; ++r) acc = hn::Add(acc, hn::Mul(hn::LoadU(d, rows[r] + 4 * c), w[r]));
    } else {
      // Example for one channel of constant value 200: column sums are 200 * 4096, rows weighted
      // to 200 * 2^24, plus 2^23, shifted by 24, give 200.
      for (size_t r = 0; r < count; ++r) acc = hn::Add(acc, hn::Mul(hn::LoadU(d, h[r] + 4 * c), hn::Set(d, weights[r])));
    }
    // The fourth channel's sums are 0, so its byte comes out 0.
    hn::StoreU(hn::BitCast(dp, hn::TruncateTo(d8, hn::ShiftRight<24>(acc))), dp, out + c);
  }
  // Returns the first column not yet written; RowsOfSums finishes the remaining columns, fewer
  // than one group, in the scalar loop.
  return c;
}
#endif

void RowsOfSums(const uint32_t* const* h, const uint32_t* weights, size_t count, size_t columns, TColor* out) {
  size_t c = 0;
#if ZOP_STRETCH_VECTORS
  switch (count) {
    case 1: c = RowsOfSumsFixed<1>(h, weights, count, columns, out); break;
    case 2: c = RowsOfSumsFixed<2>(h, weights, count, columns, out); break;
    case 3: c = RowsOfSumsFixed<3>(h, weights, count, columns, out); break;
    case 4: c = RowsOfSumsFixed<4>(h, weights, count, columns, out); break;
    default: c = RowsOfSumsFixed<0>(h, weights, count, columns, out); break;
  }
#endif
  for (; c < columns; ++c) {
    uint32_t acc[3] = {1u << 23, 1u << 23, 1u << 23};
    for (size_t r = 0; r < count; ++r)
      for (size_t k = 0; k < 3; ++k) acc[k] += weights[r] * h[r][4 * c + k];
    out[c] = (acc[0] >> 24) | ((acc[1] >> 24) << 8) | ((acc[2] >> 24) << 16);
  }
}

// Pixels per 32-bit vector. CopyPicked sizes its per-vector lane tables by it.
size_t PickLanes() {
#if ZOP_STRETCH_VECTORS
  return hn::Lanes(hn::ScalableTag<uint32_t>());
#else
  return 1;
#endif
}

void PickRow(const TColor* row, const PickTaps& taps, size_t columns, TColor* out) {
  size_t c = 0;
#if ZOP_STRETCH_VECTORS
  // Each vector's lanes past `step` are overwritten by the next one.
  const hn::ScalableTag<uint32_t> d;
  const hn::RebindToSigned<decltype(d)> di;
  const size_t n = hn::Lanes(d);
  const auto keep = hn::Set(d, taps.keep);
  // Each vector loads n pixels at its base, permutes them by its lane indices, masks them with
  // `keep` and stores n pixels. c advances only by `step`. The stretch code adds a vector only
  // while c + n fits in the row, so stores stay inside it.
  for (size_t v = 0; v < taps.vectors; ++v, c += taps.step) {
    const auto at = hn::IndicesFromVec(d, hn::LoadU(di, taps.lane + v * n));
    hn::StoreU(hn::And(hn::TableLookupLanes(hn::LoadU(d, row + taps.base[v]), at), keep), d, out + c);
  }
#endif
  // The columns after the last vector take their source pixel one at a time through the full
  // column map.
  for (; c < columns; ++c) out[c] = row[taps.map[c]] & taps.keep;
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_platform::stretch_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_platform::stretch_kernels {

// The exports build per-target function tables; each HWY_DYNAMIC_DISPATCH call below picks the
// entry for the best target the processor supports.
HWY_EXPORT(RowSumGroup);
HWY_EXPORT(RowSums);
HWY_EXPORT(ColumnGroup);
HWY_EXPORT(ColumnSums);
HWY_EXPORT(WindowSums);
HWY_EXPORT(RowsOfSums);
HWY_EXPORT(PickLanes);
HWY_EXPORT(PickRow);

// FFull rounds the pixel count down to whole groups. For example, 21 pixels with group 8 give 16:
// pixels below 16 are in RowSums' block-interleaved order, the rest in natural order.
RowSumLayout::RowSumLayout(size_t pixels)
    : FGroup(HWY_DYNAMIC_DISPATCH(RowSumGroup)()), FFull(pixels - pixels % FGroup) {}

void RowSums(const TColor* const* rows, const int16_t* weights, size_t count, size_t pixels, int32_t* sums) {
  HWY_DYNAMIC_DISPATCH(RowSums)(rows, weights, count, pixels, sums);
}

size_t ColumnGroup() { return HWY_DYNAMIC_DISPATCH(ColumnGroup)(); }

void ColumnSums(const int32_t* sums, const ColumnTaps& taps, size_t columns, TColor* out) {
  HWY_DYNAMIC_DISPATCH(ColumnSums)(sums, taps, columns, out);
}

void WindowSums(const TColor* const* rows, size_t count, const WindowTaps& taps, size_t columns,
                uint32_t* const* h) {
  HWY_DYNAMIC_DISPATCH(WindowSums)(rows, count, taps, columns, h);
}

void RowsOfSums(const uint32_t* const* h, const uint32_t* weights, size_t count, size_t columns, TColor* out) {
  HWY_DYNAMIC_DISPATCH(RowsOfSums)(h, weights, count, columns, out);
}

// Lane and group counts come from the same dispatch as the kernels, so tables built from them
// match what the kernels read.
size_t PickLanes() { return HWY_DYNAMIC_DISPATCH(PickLanes)(); }

void PickRow(const TColor* row, const PickTaps& taps, size_t columns, TColor* out) {
  HWY_DYNAMIC_DISPATCH(PickRow)(row, taps, columns, out);
}

}  // namespace Zop_platform::stretch_kernels
#endif
