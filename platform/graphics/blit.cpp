// Block copies: CopyRect, Draw, StretchDraw, BitBlt and StretchBlt. The
// stretching itself (COLORONCOLOR and HALFTONE) is in stretch.cpp.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/stretch.h"

namespace Zop_platform {

namespace {

using detail::ApplyRop;

// These three operations only overwrite or change the destination, so they run without a source
// bitmap.
bool NeedsSource(uint32_t rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

bool KnownRop(uint32_t rop) {
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case NOTSRCCOPY:
    case DSTINVERT: case BLACKNESS: case WHITENESS: return true;
    default: return false;
  }
}

// Normalises an extent that may be negative (a mirrored copy); returns the
// start and the positive length.
void Normalise(int64_t& start, int64_t& length) {
  // Example: start 20 with length -10 becomes start 10 with length 10, the same span of pixels.
  if (length < 0) {
    start += length;
    length = -length;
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
  // Example: xd = -3, xs = 0, w = 10, into a 100-pixel-wide destination from a 5-pixel-wide
  // source, gives left 3 and right 5: 2 pixels per row, from source columns 3 and 4 to destination
  // columns 0 and 1.
  if (left >= right || top >= bottom) return;
  const size_t n = static_cast<size_t>(right - left);
  // Within one bitmap, copy rows in the order that reads each before it is overwritten.
  const bool upward = &dst == &src && yd > ys;
  for (int64_t k = 0; k < bottom - top; ++k) {
    const int64_t r = upward ? bottom - 1 - k : top + k;
    const TColor* s = src.ScanLine(static_cast<int32_t>(ys + r)) + xs + left;
    TColor* d = dst.ScanLine(static_cast<int32_t>(yd + r)) + xd + left;
    if (rop == SRCCOPY) {
      // memmove copes with a source and destination that overlap within one row.
      std::memmove(d, s, n * sizeof(TColor));
    } else if (&dst == &src) {
      // Other operations read the destination too, so within one bitmap the source row is copied
      // first.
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
    // The source argument is 0 because these operations never read it.
    for (int64_t c = x0; c < x1; ++c) d[c] = ApplyRop(rop, 0, d[c]);
  }
}

bool Blit(TBitmap& dst, int64_t xd, int64_t yd, int64_t wd, int64_t hd, const TBitmap* src,
          int64_t xs, int64_t ys, int64_t ws, int64_t hs, uint32_t rop, int32_t mode, bool centred = false) {
  // A false result means nothing was drawn: the raster operation is unknown, or it needs a source
  // and none was given. An empty extent counts as done.
  if (!KnownRop(rop)) return false;
  if (NeedsSource(rop) && !src) return false;
  if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return true;
  // An axis is mirrored when exactly one of its two extents is negative: wd = -10 with ws = 10
  // flips, and both negative does not.
  const bool flipX = (wd < 0) != (ws < 0), flipY = (hd < 0) != (hs < 0);
  Normalise(xd, wd);
  Normalise(yd, hd);
  Normalise(xs, ws);
  Normalise(ys, hs);
  if (!NeedsSource(rop)) {
    FillDest(dst, xd, yd, wd, hd, rop);
    return true;
  }
  // Same size and no mirroring take the 1:1 path, which clips and never resamples.
  if (wd == ws && hd == hs && !flipX && !flipY) {
    CopyDirect(dst, *src, xd, yd, wd, hd, xs, ys, rop);
    return true;
  }
  // A stretch within one bitmap reads from a copy of it.
  std::optional<TBitmap> copy;
  // The stretch reads from a separate copy, so it never reads pixels it has already written.
  if (src == &dst) {
    copy.emplace();
    copy->Assign(dst);
    src = &*copy;
  }
  detail::StretchAxis ax{xd, wd, xs, ws, flipX, 0}, ay{yd, hd, ys, hs, flipY, 0};
  if (mode == HALFTONE) {
    // The centred phase applies only to HALFTONE; StretchBltCentred differs from StretchBlt in
    // nothing else.
    if (centred) {
      ax.phase = detail::CentredPhase(ax);
      ay.phase = detail::CentredPhase(ay);
    }
    detail::StretchAverage(dst, *src, ax, ay, rop);
  } else {
    detail::StretchNearest(dst, *src, ax, ay, rop);
  }
  return true;
}

}  // namespace

bool StretchBlt(HDC dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, HDC source, int32_t xs,
                int32_t ys, int32_t ws, int32_t hs, uint32_t rop) {
  if (!dest) return false;
  return Blit(dest->Bitmap(), xd, yd, wd, hd, source ? &source->Bitmap() : nullptr, xs, ys, ws, hs, rop,
              dest->StretchBltMode(), false);
}

bool StretchBltCentred(HDC dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, HDC source, int32_t xs,
                       int32_t ys, int32_t ws, int32_t hs, uint32_t rop) {
  if (!dest) return false;
  return Blit(dest->Bitmap(), xd, yd, wd, hd, source ? &source->Bitmap() : nullptr, xs, ys, ws, hs, rop,
              dest->StretchBltMode(), true);
}

bool BitBlt(HDC dest, int32_t xd, int32_t yd, int32_t w, int32_t h, HDC source, int32_t xs, int32_t ys,
            uint32_t rop) {
  // One extent serves source and destination, so the copy is never mirrored or stretched.
  return StretchBlt(dest, xd, yd, w, h, source, xs, ys, w, h, rop);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  // Right and Bottom are exclusive: a rectangle from 10 to 30 is 20 pixels wide. The widths are
  // taken in 64 bits.
  Blit(*FBitmap, dest.Left, dest.Top, int64_t{dest.Right} - dest.Left, int64_t{dest.Bottom} - dest.Top,
       &source.Bitmap(), src.Left, src.Top, int64_t{src.Right} - src.Left, int64_t{src.Bottom} - src.Top,
       FCopyMode, FStretchMode);
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source) {
  // Draws the whole source at its own size; the result of Blit is not reported.
  Blit(*FBitmap, x, y, source.Width(), source.Height(), &source, 0, 0, source.Width(), source.Height(),
       FCopyMode, FStretchMode);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source) {
  Blit(*FBitmap, dest.Left, dest.Top, int64_t{dest.Right} - dest.Left, int64_t{dest.Bottom} - dest.Top,
       &source, 0, 0, source.Width(), source.Height(), FCopyMode, FStretchMode);
}

}  // namespace Zop_platform
