// The map image layer: the copy that shows a view's window of the image,
// and the part of the view it surely covers.
#include "geomap/render/imagelayer.h"

#include <algorithm>
#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "geomap/render/pyramidcopy.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TRect;

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The destination pixels [lo, hi) of one axis of a copy of `sn` source
// pixels from s0 over `dn` destination pixels from d0 whose source spans,
// s0 + [(2 i sn + phase) / (2 dn), (2 (i + 1) sn + phase) / (2 dn)), lie
// wholly inside a source of `size` pixels: every stretch mode writes those
// (the phase of a centred average is dn - sn, else 0).
void InsideSpan(int64_t d0, int64_t dn, int64_t s0, int64_t sn, int64_t phase, int64_t size, int64_t& lo,
                int64_t& hi) {
  lo = std::max<int64_t>(-FloorDiv(2 * s0 * dn + phase, 2 * sn), 0);  // ceil(-(2 s0 dn + phase) / (2 sn))
  hi = std::min<int64_t>(FloorDiv(2 * (size - s0) * dn - phase, 2 * sn), dn);
  lo += d0;
  hi += d0;
}

}  // namespace

TRect SurelyCovered(const TStretchCopy& b, int32_t width, int32_t height) {
  // A pixel's margin keeps the part off every rounding at the edges of the
  // image.
  constexpr int64_t Limit = int64_t{1} << 30;
  const auto fits = [&](int64_t v) { return v > -Limit && v < Limit; };
  if (b.WD <= 0 || b.HD <= 0 || b.WS <= 0 || b.HS <= 0) return TRect{};
  for (int64_t v : {b.XD, b.YD, b.WD, b.HD, b.XS, b.YS, b.WS, b.HS})
    if (!fits(v)) return TRect{};
  const Zop_platform::TBitmap& src = b.Source->Bitmap();
  int64_t x0, x1, y0, y1;
  const bool centred = b.Fit == TStretchFit::Centres && b.Mode == Zop_platform::HALFTONE;
  InsideSpan(b.XD, b.WD, b.XS, b.WS, centred ? b.WD - b.WS : 0, src.Width(), x0, x1);
  InsideSpan(b.YD, b.HD, b.YS, b.HS, centred ? b.HD - b.HS : 0, src.Height(), y0, y1);
  x0 = std::max<int64_t>(x0 + 1, 0);
  y0 = std::max<int64_t>(y0 + 1, 0);
  x1 = std::min<int64_t>(x1 - 1, width);
  y1 = std::min<int64_t>(y1 - 1, height);
  if (x1 <= x0 || y1 <= y0) return TRect{};
  return Zop_platform::Rect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                            static_cast<int32_t>(y1));
}

TStretchCopy MapImageCopy(const TSceneImage& image, bool antiAlias, const TRenderView& view, bool mayUseCache) {
  const TMapImageCache* cache = image.Cache;
  // The view's rectangle on the canvas.
  const int32_t xd = -view.OriginX, yd = -view.OriginY;
  if (mayUseCache && cache && cache->FCacheMag == view.Magnify && cache->FCacheAA == antiAlias) {
    // A 1:1 copy from the scaled image.
    const int32_t xs = RoundToPixelSaturated(view.TopLeft.X * view.Magnify);
    const int32_t ys = RoundToPixelSaturated(view.TopLeft.Y * view.Magnify);
    return {&cache->FImgCache->Canvas(), Zop_platform::COLORONCOLOR, xd, yd, view.Width, view.Height, xs, ys,
            view.Width, view.Height};
  }
  // The window of the full-resolution image that the view shows; at least
  // one pixel, so that a view far inside one image pixel still shows it.
  const auto extent = [&](int32_t from, int32_t size) {
    const int64_t to = RoundToPixelSaturated(from + size / view.Magnify);
    return SaturateToInt32(std::max<int64_t>(to - from, 1));
  };
  return {image.Source, StretchModeFor(antiAlias), xd, yd, view.Width, view.Height,
          view.TopLeft.X, view.TopLeft.Y, extent(view.TopLeft.X, view.Width), extent(view.TopLeft.Y, view.Height),
          TStretchFit::Centres};
}

void DrawMapImage(TCanvas& canvas, const TSceneImage& image, bool antiAlias, const TRenderView& view,
                  bool mayUseCache) {
  if (!HasPixels(image)) return;
  const TStretchCopy copy = MapImageCopy(image, antiAlias, view, mayUseCache);
  if (!StretchFromPyramid(canvas, copy, image)) StretchWith(canvas, copy);
}

}  // namespace Zop_geomap
