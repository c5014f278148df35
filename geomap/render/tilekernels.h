// Laying many stamped symbols through a plane of colour numbers, in vector
// form for the instruction sets of this processor family (chosen once at
// run time) and in plain form elsewhere. Internal to the render unit.
//
// A crowd of symbols covers the view several times over, so most of the
// work is writing pixels that a later symbol overwrites. Written as rows of
// 32-bit pixels, a symbol of 17 x 17 pixels costs 17 to 21 stores, most of
// them across two cache lines. Here each symbol is first laid as one-byte
// numbers into its colour table, on a plane kept as tiles of 8 x 8 bytes,
// one cache line each: the same symbol is 9 whole-line stores, and the
// plane of a large view still fits the second-level cache. The symbols are
// laid in their order, so each byte ends with the number of the last
// symbol that set it; one pass then turns the tiles into pixels, leaving
// the pixels no symbol set as they were, and clears the tiles for the next
// time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geomap/render/stampkernels.h"
#include "platform/graphics/bitmap.h"

namespace Zop_geomap::stamp_kernels {

inline constexpr int32_t TileSide = 8;
inline constexpr int32_t TileBytes = TileSide * TileSide;
// Rows of zeros above a stamp's rows in its tile columns: a tile's eight
// rows can then start anywhere from seven rows above the stamp.
inline constexpr int32_t TilePadAbove = TileSide - 1;

// A stamp as colour numbers (0: pixel not set), Height rows whose top left
// lies at (Left, Top) from the centre. For each phase p = 0..7 of its left
// column within a tile it is cut into Columns columns of eight bytes per
// row: column c of phase p starts at Data + (p * Columns + c) * PaddedRows * 8
// and holds the stamp's columns 8c - p .. 8c - p + 7, with TilePadAbove rows
// of zeros above the stamp's first row and zeros below its last. A symbol
// is laid as Columns x Rows tiles whatever its phases, those it does not
// reach being zeros, so the loops run the same way for every place.
struct TTileStamp {
  const uint8_t* Data = nullptr;
  uint32_t Columns = 0, Rows = 0;
  uint32_t PaddedRows = 0;  // 8 * Rows + TilePadAbove
  int32_t Left = 0, Top = 0;
};

// Lays stamps[Symbol] of each place, in order, on the plane of
// tilesAcross x tilesDown tiles (tile (tx, ty) at byte
// (ty * tilesAcross + tx) * TileBytes, row r of it at 8 r): its non-zero
// bytes replace those there. Tiles outside the plane are cut. Positions lie
// within +-2^28.
void LayTiles(const TPlacedSymbol* places, size_t count, const TTileStamp* stamps, uint8_t* plane,
              int32_t tilesAcross, int32_t tilesDown);

// Sets each pixel of the w x h bitmap `pixels` whose byte on the plane is
// not zero to palette[byte], and clears the plane. The plane covers the
// bitmap (tilesAcross * 8 >= w, tilesDown * 8 >= h); every byte on it is
// below paletteSize.
void PaintTiles(uint8_t* plane, int32_t tilesAcross, int32_t tilesDown, const Zop_platform::TColor* palette,
                size_t paletteSize, Zop_platform::TColor* pixels, int32_t w, int32_t h);

}  // namespace Zop_geomap::stamp_kernels
