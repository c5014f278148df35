// Stretch copies between bitmaps, shared by the block-copy entry points.
// Internal to the graphics unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_platform::detail {

// What raster operation `rop` makes of destination pixel `d` under source
// pixel `s`.
inline TColor ApplyRop(uint32_t rop, TColor s, TColor d) {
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
// source span s0 + [(2 j sn + phase) / (2 dn), (2 (j + 1) sn + phase) / (2 dn)),
// where the slot j is i, or dn - 1 - i when `flip` mirrors the copy.
// Lengths are positive. The phase shifts the spans of an average by a
// fraction of a source pixel; the nearest-pixel copy takes none.
struct StretchAxis {
  int64_t d0, dn, s0, sn;
  bool flip;
  int64_t phase;
  // A copy from a pyramid level (StretchAverageLevel): s0, sn and the
  // phase still count full-resolution pixels, the source bitmap holds one
  // pixel for each `divisor` of them, and the full-resolution picture ends
  // at `fullSize`.
  int64_t divisor = 1;
  int64_t fullSize = 0;
};

// The phase that centres destination pixel slot 0 on source pixel s0, and
// slot j on source position s0 + j sn / dn: half a destination pixel's span
// less half a source pixel.
inline int64_t CentredPhase(const StretchAxis& a) { return a.dn - a.sn; }

// COLORONCOLOR: each destination pixel takes the source pixel under its
// centre (the phase is not looked at); pixels whose centre falls outside
// the source bitmap are left.
void StretchNearest(TBitmap& dst, const TBitmap& src, const StretchAxis& ax, const StretchAxis& ay, uint32_t rop);

// HALFTONE: each destination pixel takes the area average of the source
// under it (only what lies inside the source bitmap counts); whole shrink
// factors of at most 256 pixels per block take the rounded block mean.
void StretchAverage(TBitmap& dst, const TBitmap& src, const StretchAxis& ax, const StretchAxis& ay, uint32_t rop);

// The rounded means (halves up) of the 2 x 2 blocks of rows s0 and s1
// (2 cols pixels each) into d (cols pixels) by the raster operation: a
// halving, and pyramid level 1.
void HalveRow(const TColor* s0, const TColor* s1, TColor* d, size_t cols, uint32_t rop);

// HALFTONE from a pyramid level: each destination pixel takes the average
// of the level's pixels weighted by the part of each that its span covers
// (the span and the level pixels both measured in full-resolution pixels,
// a level pixel cut off where the picture ends).
void StretchAverageLevel(TBitmap& dst, const TBitmap& level, const StretchAxis& ax, const StretchAxis& ay,
                         uint32_t rop);

}  // namespace Zop_platform::detail
