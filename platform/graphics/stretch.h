// Stretch copies between bitmaps, shared by the block-copy entry points.
// Internal to the graphics unit.
#pragma once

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
// source span s0 + [j * sn / dn, (j + 1) * sn / dn), where the slot j is i,
// or dn - 1 - i when `flip` mirrors the copy. Lengths are positive.
struct StretchAxis {
  int64_t d0, dn, s0, sn;
  bool flip;
};

// COLORONCOLOR: each destination pixel takes the source pixel under its
// centre; pixels whose centre falls outside the source bitmap are left.
void StretchNearest(TBitmap& dst, const TBitmap& src, const StretchAxis& ax, const StretchAxis& ay, uint32_t rop);

// HALFTONE: each destination pixel takes the area average of the source
// under it (only what lies inside the source bitmap counts); whole shrink
// factors of at most 256 pixels per block take the rounded block mean.
void StretchAverage(TBitmap& dst, const TBitmap& src, const StretchAxis& ax, const StretchAxis& ay, uint32_t rop);

}  // namespace Zop_platform::detail
