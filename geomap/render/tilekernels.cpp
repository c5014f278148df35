// The tile kernels, compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "geomap/render/tilekernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

#include "geomap/render/tilekernels.h"

HWY_BEFORE_NAMESPACE();
namespace Zop_geomap::stamp_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Zop_platform::TColor;

// The non-zero bytes of v over those at `to`. With byte masks the store
// leaves the other bytes alone; without them the bytes are read and
// blended, which is the same as the plane is only ours.
template <class V>
HWY_INLINE void StoreSet(V v, uint8_t* to) {
  const hn::DFromV<V> d;
  const auto set = hn::Ne(v, hn::Zero(d));
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
  hn::BlendedStore(v, set, d, to);
#else
  hn::StoreU(hn::IfThenElse(set, v, hn::LoadU(d, to)), d, to);
#endif
}

// One tile of a stamp over a tile of the plane.
HWY_INLINE void LayTile(const uint8_t* from, uint8_t* to) {
  const hn::CappedTag<uint8_t, TileBytes> d;
  for (size_t i = 0; i < static_cast<size_t>(TileBytes); i += hn::Lanes(d)) StoreSet(hn::LoadU(d, from + i), to + i);
}

// Lanes of d known at compile time (the vectors of these targets have a
// fixed width).
template <class D>
constexpr size_t MaxLanesOf() {
  return hn::MaxLanes(D());
}

// Columns x Rows tiles from source (its columns columnBytes apart) to
// target (its rows of tiles rowStride apart); fixed counts unroll fully.
template <int Columns, int Rows>
HWY_INLINE void LayBlock(const uint8_t* source, size_t columnBytes, uint8_t* target, int64_t rowStride) {
  const hn::CappedTag<uint8_t, TileBytes> d;
  constexpr size_t Parts = TileBytes / MaxLanesOf<decltype(d)>();
  using V = hn::Vec<decltype(d)>;
  // Every load before any store: a load issued after stores of the same
  // symbol would wait for them to be checked against its address.
  V tiles[Columns][Rows][Parts];
  for (int c = 0; c < Columns; ++c)
    for (int r = 0; r < Rows; ++r)
      for (size_t i = 0; i < Parts; ++i)
        tiles[c][r][i] = hn::LoadU(d, source + c * columnBytes + r * TileBytes + i * hn::Lanes(d));
  for (int c = 0; c < Columns; ++c)
    for (int r = 0; r < Rows; ++r)
      for (size_t i = 0; i < Parts; ++i) StoreSet(tiles[c][r][i], target + r * rowStride + c * TileBytes + i * hn::Lanes(d));
}

using TLayBlock = void (*)(const uint8_t*, size_t, uint8_t*, int64_t);

// The unrolled block for up to 4 x 4 tiles (symbols up to 25 pixels
// across), else null.
TLayBlock UnrolledBlock(uint32_t columns, uint32_t rows) {
  static constexpr TLayBlock blocks[4][4] = {
      {LayBlock<1, 1>, LayBlock<1, 2>, LayBlock<1, 3>, LayBlock<1, 4>},
      {LayBlock<2, 1>, LayBlock<2, 2>, LayBlock<2, 3>, LayBlock<2, 4>},
      {LayBlock<3, 1>, LayBlock<3, 2>, LayBlock<3, 3>, LayBlock<3, 4>},
      {LayBlock<4, 1>, LayBlock<4, 2>, LayBlock<4, 3>, LayBlock<4, 4>}};
  return columns >= 1 && columns <= 4 && rows >= 1 && rows <= 4 ? blocks[columns - 1][rows - 1] : nullptr;
}

void LayTiles(const TPlacedSymbol* places, size_t count, const TTileStamp* stamps, uint8_t* plane,
              int32_t tilesAcross, int32_t tilesDown) {
  const int64_t rowStride = int64_t{tilesAcross} * TileBytes;
  const TTileStamp* last = nullptr;
  TLayBlock block = nullptr;
  for (size_t k = 0; k < count; ++k) {
    const TTileStamp& stamp = stamps[places[k].Symbol];
    if (stamp.Columns == 0) continue;
    if (&stamp != last) block = UnrolledBlock(stamp.Columns, stamp.Rows), last = &stamp;
    const int64_t left = int64_t{places[k].X} + stamp.Left, top = int64_t{places[k].Y} + stamp.Top;
    // Floor division: a symbol may begin left of or above the plane.
    const int64_t phase = left & (TileSide - 1), rowPhase = top & (TileSide - 1);
    const int64_t tx = (left - phase) / TileSide, ty = (top - rowPhase) / TileSide;
    const int64_t columns = stamp.Columns, rows = stamp.Rows;
    const size_t columnBytes = size_t{stamp.PaddedRows} * TileSide;
    // Tile row r of the symbol shows its rows 8 r - rowPhase onwards.
    const uint8_t* source = stamp.Data + static_cast<size_t>(phase) * stamp.Columns * columnBytes +
                            static_cast<size_t>(TilePadAbove - rowPhase) * TileSide;
    if (tx >= 0 && ty >= 0 && tx + columns <= tilesAcross && ty + rows <= tilesDown) {
      uint8_t* target = plane + ty * rowStride + tx * TileBytes;
      if (block != nullptr) {
        block(source, columnBytes, target, rowStride);
        continue;
      }
      for (int64_t c = 0; c < columns; ++c)
        for (int64_t r = 0; r < rows; ++r)
          LayTile(source + c * columnBytes + r * TileBytes, target + r * rowStride + c * TileBytes);
      continue;
    }
    for (int64_t c = 0; c < columns; ++c) {
      if (tx + c < 0 || tx + c >= tilesAcross) continue;
      for (int64_t r = 0; r < rows; ++r)
        if (ty + r >= 0 && ty + r < tilesDown)
          LayTile(source + c * columnBytes + r * TileBytes, plane + (ty + r) * rowStride + (tx + c) * TileBytes);
    }
  }
}

// Row r of a tile over `row`, its first `columns` pixels: each number
// that is not zero as its colour.
template <class D, class Colours>
HWY_INLINE void PaintTileRow(D d, const uint8_t* numbers, TColor* row, size_t columns, const Colours& colours) {
  const hn::Rebind<uint8_t, D> dNumber;
  for (size_t i = 0; i < columns; i += hn::Lanes(d)) {
    const auto number = hn::PromoteTo(d, hn::LoadU(dNumber, numbers + i));
    auto set = hn::Ne(number, hn::Zero(d));
    if (columns < static_cast<size_t>(TileSide)) set = hn::And(set, hn::FirstN(d, columns - i));
    hn::BlendedStore(colours(number), set, d, row + i);
  }
}

template <class D, class Colours>
void PaintTilesWith(D d, uint8_t* plane, int32_t tilesAcross, int32_t tilesDown, TColor* pixels, int32_t w, int32_t h,
                    const Colours& colours) {
  const hn::CappedTag<uint8_t, TileBytes> d8;
  for (int32_t ty = 0; ty < tilesDown; ++ty) {
    const int32_t rows = std::min(TileSide, h - ty * TileSide);
    uint8_t* tile = plane + static_cast<size_t>(ty) * tilesAcross * TileBytes;
    TColor* origin = pixels + static_cast<size_t>(ty) * TileSide * w;
    for (int32_t tx = 0; tx < tilesAcross; ++tx, tile += TileBytes, origin += TileSide) {
      auto any = hn::Zero(d8);
      for (size_t i = 0; i < static_cast<size_t>(TileBytes); i += hn::Lanes(d8)) any = hn::Or(any, hn::LoadU(d8, tile + i));
      if (hn::AllTrue(d8, hn::Eq(any, hn::Zero(d8)))) continue;
      const int32_t columns = std::min(TileSide, w - tx * TileSide);
      // Whole tiles, nearly all of them, with loops of fixed length.
      if (rows == TileSide && columns == TileSide)
        for (int32_t r = 0; r < TileSide; ++r) PaintTileRow(d, tile + r * TileSide, origin + r * w, TileSide, colours);
      else
        for (int32_t r = 0; r < rows; ++r)
          PaintTileRow(d, tile + r * TileSide, origin + r * w, static_cast<size_t>(columns), colours);
      for (size_t i = 0; i < static_cast<size_t>(TileBytes); i += hn::Lanes(d8)) hn::StoreU(hn::Zero(d8), d8, tile + i);
    }
  }
}

void PaintTiles(uint8_t* plane, int32_t tilesAcross, int32_t tilesDown, const TColor* palette, size_t paletteSize,
                TColor* pixels, int32_t w, int32_t h) {
  const hn::CappedTag<uint32_t, TileSide> d;
  // A table held in one vector where the colours fit, else loads by number.
  if (paletteSize <= hn::Lanes(d)) {
    HWY_ALIGN uint32_t table[TileSide] = {};
    std::copy_n(palette, paletteSize, table);
    const auto tableVec = hn::Load(d, table);
    PaintTilesWith(d, plane, tilesAcross, tilesDown, pixels, w, h,
                   [&](auto number) { return hn::TableLookupLanes(tableVec, hn::IndicesFromVec(d, number)); });
    return;
  }
  const hn::RebindToSigned<decltype(d)> di;
  PaintTilesWith(d, plane, tilesAcross, tilesDown, pixels, w, h,
                 [&](auto number) { return hn::GatherIndex(d, palette, hn::BitCast(di, number)); });
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_geomap::stamp_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_geomap::stamp_kernels {

HWY_EXPORT(LayTiles);
HWY_EXPORT(PaintTiles);

void LayTiles(const TPlacedSymbol* places, size_t count, const TTileStamp* stamps, uint8_t* plane,
              int32_t tilesAcross, int32_t tilesDown) {
  HWY_DYNAMIC_DISPATCH(LayTiles)(places, count, stamps, plane, tilesAcross, tilesDown);
}

void PaintTiles(uint8_t* plane, int32_t tilesAcross, int32_t tilesDown, const Zop_platform::TColor* palette,
                size_t paletteSize, Zop_platform::TColor* pixels, int32_t w, int32_t h) {
  HWY_DYNAMIC_DISPATCH(PaintTiles)(plane, tilesAcross, tilesDown, palette, paletteSize, pixels, w, h);
}

}  // namespace Zop_geomap::stamp_kernels
#endif
