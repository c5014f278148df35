// The inner loops of the stretch copies, in vector form for the instruction
// sets of this processor family (chosen once at run time) and in plain form
// elsewhere. Internal to the graphics unit.
//
// Area averaging runs in two separable passes over integers, so the order
// of the sums does not change a single result: either source rows first
// (RowSums, then ColumnSums) or columns first (WindowSums, then
// RowsOfSums), whichever suits the ratio.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace Zop_platform::stretch_kernels {

// Where the row sums of source pixel x (of `pixels`) lie: the vector pass
// writes the four channel sums of a group of pixels in the order its
// instructions produce them, so a pixel's sums start at 4 * Slot(x).
class RowSumLayout {
 public:
  explicit RowSumLayout(size_t pixels);
  size_t Slot(size_t x) const {
    if (FGroup <= 4 || x >= FFull) return x;
    const size_t q = x % FGroup;
    return x - q + (q % 4) * (FGroup / 4) + q / 4;
  }

 private:
  size_t FGroup, FFull;
};

// sums[4 * Slot(x) + c] = sum over r < count of weights[r] * (channel c of
// rows[r][x]), for x < pixels and the four bytes c of a pixel. Weights are
// at most 4096 and sum to at most 4096.
void RowSums(const TColor* const* rows, const int16_t* weights, size_t count, size_t pixels, int32_t* sums);

// Destination columns are summed in groups of ColumnGroup(): the pixels
// whose four 32-bit channel sums one vector holds.
size_t ColumnGroup();

// The taps of the destination columns, the same number for every column
// (columns with fewer, and the columns that fill up the last group, are
// padded with zero weights). Tap t of column c = g * group + j:
// slot[(g * perColumn + t) * group + j] (a RowSumLayout slot) and its
// weight four times from weight[4 * ((g * perColumn + t) * group + j)].
struct ColumnTaps {
  size_t perColumn;
  const uint32_t* slot;
  const uint32_t* weight;
};

// out[c] = per colour channel (2^23 + sum of weight * row sum) >> 24, for
// c < columns; the top byte is zero.
void ColumnSums(const int32_t* sums, const ColumnTaps& taps, size_t columns, TColor* out);

// The other order, for ratios where a destination column takes at most
// four source pixels: each source row's column sums first, then per
// destination row the weighted sum of those rows. The columns
// c = g * group + j (group = ColumnGroup(), j < group) read the
// 4 * group pixels from base[g] on (within the row) and take the four
// pixels window[(g * group + j) * 4 + i], i = 0..3, of them, with 16-bit
// weights per pixel pair: pairs[((2 * g + h) * group + j) * 8 + 2 * i + e]
// is the weight of window pixel 2 * h + e (h, e in 0..1; i = 0..3 repeats
// it per channel).
struct WindowTaps {
  const uint32_t* base;
  const uint32_t* window;
  const int16_t* pairs;
  bool secondPair;  // false: window pixels 2 and 3 have weight 0 everywhere
};

// h[r][4 * c + ch] = sum of the weighted colour channel ch of column c's
// four pixels of rows[r], and h[r][4 * c + 3] = 0, for r < count (1 to 4:
// the rows share the loading of the taps) and c < ColumnGroup() *
// ceil(columns / ColumnGroup()).
void WindowSums(const TColor* const* rows, size_t count, const WindowTaps& taps, size_t columns,
                uint32_t* const* h);

// out[c] = per channel (2^23 + sum over r < count of weights[r] *
// h[r][4 * c + ch]) >> 24, for c < columns (the fourth channel's sums are
// 0, and so is the top byte).
void RowsOfSums(const uint32_t* const* h, const uint32_t* weights, size_t count, size_t columns, TColor* out);

// The number of pixels one vector of PickRow holds.
size_t PickLanes();

// Which source pixel each destination pixel takes: `vectors` times `step`
// destination pixels come from one vector of PickLanes() source pixels,
// vector v reading them from base[v] on and giving destination pixel
// v * step + i its lane lane[v * PickLanes() + i]; the pixels from
// vectors * step on take row[map[c]] one by one. Each pixel taken is
// masked with `keep`.
struct PickTaps {
  size_t step, vectors;
  const int32_t* base;
  const int32_t* lane;
  const int32_t* map;
  TColor keep;
};

// out[c] = the source pixel of destination pixel c of `row`, masked with
// taps.keep, for c < columns.
void PickRow(const TColor* row, const PickTaps& taps, size_t columns, TColor* out);

}  // namespace Zop_platform::stretch_kernels
