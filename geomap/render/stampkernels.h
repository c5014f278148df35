// The inner loop of laying many stamped symbols, in vector form for the
// instruction sets of this processor family (chosen once at run time) and
// in plain form elsewhere. Internal to the render unit.
//
// A stamp is kept as chunks: sixteen pixels of one row with a lane mask,
// written by one masked store (or a few narrower ones), so a symbol costs a
// store per row whatever pattern its pixels form in that row. The symbols
// are laid band by band of the bitmap's rows, so that the pixels a band
// holds stay in the processor's cache while every symbol that reaches the
// band is laid there; within a band they are laid in their order, so each
// pixel ends as drawing them in turn leaves it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace Zop_geomap {

// A symbol to draw centred on (X, Y): Symbol indexes the table of symbols
// it comes with.
struct TPlacedSymbol {
  int32_t X = 0, Y = 0;
  uint32_t Symbol = 0;
};

}  // namespace Zop_geomap

namespace Zop_geomap::stamp_kernels {

inline constexpr int32_t ChunkWidth = 16;

// Pixels Dx .. Dx + 15 of row Dy (relative to the centre): lane i is set
// when Mask[i] is all ones (bit i of MaskBits, lowest bit of the first byte
// first), and takes Colors[i].
struct alignas(64) TStampChunk {
  Zop_platform::TColor Colors[ChunkWidth];
  uint32_t Mask[ChunkWidth];
  uint8_t MaskBits[ChunkWidth / 8];
  int32_t Dy, Dx;
};

// A stamp's chunks, in rows from top to bottom, and the offsets their
// sixteen lanes span: columns Left .. Right, rows Top .. Bottom. The chunks
// of row Top + r are RowStart[r] .. RowStart[r + 1] - 1. Offsets[c] is
// where chunk c starts, in pixels from the centre along the rows of the
// bitmap laid on (Dy * w + Dx). Count may be 0.
struct TStampShape {
  const TStampChunk* Chunks = nullptr;
  const uint32_t* RowStart = nullptr;
  const int64_t* Offsets = nullptr;
  uint32_t Count = 0;
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// The places sorted into bands of Height rows of the bitmap: band b holds
// the places Order[Start[b]] .. Order[Start[b + 1] - 1] (indices of places,
// ascending) whose stamps reach rows b * Height .. (b + 1) * Height - 1.
struct TBands {
  const uint32_t* Order = nullptr;
  const uint32_t* Start = nullptr;
  size_t Count = 0;
  int32_t Height = 1;
};

// Lays the stamp shapes[Symbol] of each place of each band, on the rows of
// that band, on the w x h pixels (rows of w pixels, one after the other);
// what falls outside the bitmap is cut. Positions lie within +-2^28, so no
// sum overflows.
void LayStamps(const TPlacedSymbol* places, const TBands& bands, const TStampShape* shapes,
               Zop_platform::TColor* pixels, int32_t w, int32_t h);

}  // namespace Zop_geomap::stamp_kernels
