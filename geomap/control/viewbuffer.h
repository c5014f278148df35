// The map control's off-screen view. A paint hands the render to the
// control's surface by exchanging the two bitmaps' pixels instead of
// copying them; the render then lives only in the surface, and the buffer
// takes a copy of it back the first time it is used again. A render that
// rewrites every pixel of the view draws into the buffer as it is.
#pragma once

#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

class TViewBuffer {
 public:
  explicit TViewBuffer(std::unique_ptr<Zop_platform::TBitmap> bitmap) : FBitmap(std::move(bitmap)) {}

  // The buffer holding the last render.
  Zop_platform::TBitmap* operator->() const {
    CatchUp();
    return FBitmap.get();
  }
  Zop_platform::TBitmap& operator*() const { return *operator->(); }

  // The buffer for a render that rewrites every pixel of the view: its
  // pixels may be older than the last render.
  Zop_platform::TBitmap& ForWholeRender() const {
    FShownIn = nullptr;
    return *FBitmap;
  }

  // Shows the render in `surface` by exchanging pixels with it; false
  // (nothing done) when the two differ in size.
  bool HandOver(Zop_platform::TBitmap& surface) {
    if (FShownIn || surface.Width() != FBitmap->Width() || surface.Height() != FBitmap->Height()) return false;
    FBitmap->SwapPixels(surface);
    FShownIn = &surface;
    return true;
  }

  // Takes the render back from the surface it was handed to; due before
  // that surface is drawn on or resized.
  void CatchUp() const {
    if (!FShownIn) return;
    Zop_platform::TBitmap& surface = *FShownIn;
    FShownIn = nullptr;
    Zop_platform::BitBlt(FBitmap->Canvas().Handle(), 0, 0, surface.Width(), surface.Height(),
                         surface.Canvas().Handle(), 0, 0, Zop_platform::SRCCOPY);
  }

 private:
  std::unique_ptr<Zop_platform::TBitmap> FBitmap;
  mutable Zop_platform::TBitmap* FShownIn = nullptr;  // the surface holding the render, if any
};

}  // namespace Zop_geomap
