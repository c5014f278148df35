// The stamp kernels, compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "geomap/render/stampkernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

#include "geomap/render/stampkernels.h"

HWY_BEFORE_NAMESPACE();
namespace Zop_geomap::stamp_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Zop_platform::TColor;

// A chunk on columns x .. x + 15 of a row of w pixels: a vector store when they all lie in the row, else lane by lane (few
// symbols lie so near the edge, and a vector there could reach outside the
// bitmap).
HWY_INLINE void LayChunk(const TStampChunk& chunk, TColor* row, int64_t x, int32_t w) {
  const hn::CappedTag<uint32_t, ChunkWidth> d;
  const size_t step = hn::Lanes(d);
  if (x >= 0 && x + ChunkWidth <= w) {
    for (size_t i = 0; i < static_cast<size_t>(ChunkWidth); i += step)
      hn::BlendedStore(hn::Load(d, chunk.Colors + i), hn::MaskFromVec(hn::Load(d, chunk.Mask + i)), d, row + x + i);
    return;
  }
  for (int32_t i = 0; i < ChunkWidth; ++i)
    if (chunk.Mask[i] != 0 && x + i >= 0 && x + i < w) row[x + i] = chunk.Colors[i];
}

void LayStamps(const TPlacedSymbol* places, const TBands& bands, const TStampShape* shapes, TColor* pixels,
               int32_t w, int32_t h) {
  const hn::CappedTag<uint32_t, ChunkWidth> d;
  const size_t step = hn::Lanes(d);
  for (size_t b = 0; b < bands.Count; ++b) {
    const int64_t bandTop = static_cast<int64_t>(b) * bands.Height;
    const int64_t bandBottom = std::min<int64_t>(bandTop + bands.Height, h) - 1;
    for (uint32_t k = bands.Start[b]; k < bands.Start[b + 1]; ++k) {
      const TPlacedSymbol& place = places[bands.Order[k]];
      const TStampShape& shape = shapes[place.Symbol];
      const int64_t x = place.X, y = place.Y;
      // The stamp's rows on this band.
      const int64_t first = std::max(y + shape.Top, bandTop), last = std::min(y + shape.Bottom, bandBottom);
      if (first > last) continue;
      const uint32_t begin = shape.RowStart[first - (y + shape.Top)];
      const uint32_t end = shape.RowStart[last + 1 - (y + shape.Top)];
      if (x + shape.Left >= 0 && x + shape.Right < w) {
        // Every lane of every chunk lies in its row: a store per chunk,
        // its mask read straight from the bits where the vector takes
        // eight lanes or more.
        TColor* centre = pixels + y * w + x;
        const TStampChunk* chunks = shape.Chunks;
        const int64_t* offsets = shape.Offsets;
        for (uint32_t c = begin; c < end; ++c) {
          const TStampChunk& chunk = chunks[c];
          TColor* to = centre + offsets[c];
          for (size_t i = 0; i < static_cast<size_t>(ChunkWidth); i += step) {
            const auto mask = step >= 8 ? hn::LoadMaskBits(d, chunk.MaskBits + i / 8)
                                        : hn::MaskFromVec(hn::Load(d, chunk.Mask + i));
            hn::BlendedStore(hn::Load(d, chunk.Colors + i), mask, d, to + i);
          }
        }
        continue;
      }
      for (uint32_t c = begin; c < end; ++c) {
        const TStampChunk& chunk = shape.Chunks[c];
        LayChunk(chunk, pixels + (y + chunk.Dy) * w, x + chunk.Dx, w);
      }
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_geomap::stamp_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_geomap::stamp_kernels {

HWY_EXPORT(LayStamps);

void LayStamps(const TPlacedSymbol* places, const TBands& bands, const TStampShape* shapes,
               Zop_platform::TColor* pixels, int32_t w, int32_t h) {
  HWY_DYNAMIC_DISPATCH(LayStamps)(places, bands, shapes, pixels, w, h);
}

}  // namespace Zop_geomap::stamp_kernels
#endif
