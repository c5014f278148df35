// Rendering of the map control. Every paint renders the whole view into the
// off-screen bitmap AuxBmp, which then reaches the control's surface by an
// exchange of pixels (viewbuffer.h), or one copy when the two differ in
// size. The layers, bottom to top:
//   1. the background, and the empty-map message when no map is loaded;
//   2. the map image, from the scaled-image cache below CacheMagLimit,
//      else stretched from the full-resolution image;
//   3. OnBeforeRenderData;
//   4. graticule, UTM grid and calibration points (overlays.cpp);
//   5. the landmarks, OnDataRendered, the highlighted landmark
//      (landmarklayer.cpp);
//   6. the mouse trace (tracelayer.cpp);
//   7. the frame.
// A hidden control gets only the trace and the frame; an empty one (or one
// at design time) the background, the message, the trace and the frame.
//
// CopyToBMP renders layers 2 to 6 of any view (top-left pixel,
// magnification, size) into a rectangle of another bitmap: the printing
// operations use it for the map image region at their scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/control/overlays.h"
#include "geomap/control/pyramidcopy.h"
#include "geomap/control/renderview.h"
#include "geomap/control/sizedrect.h"
#include "geomap/control/stretch.h"
#include "platform/graphics/canvas.h"
#include "support/drawing/drawframe.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TRect;

namespace {

// Where the empty-map message is written.
constexpr int32_t EmptyMsgLeft = 10;
constexpr int32_t EmptyMsgTop = 10;

// The light colour of the bevelled frame styles.
constexpr Zop_platform::TColor FrameLightColor = 0xC0C0C0;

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

// A part of the view (width x height) that the map image copy `b` surely
// overwrites, so that the background need not be filled there; empty when
// the copy is mirrored or too large to reckon exactly. A pixel's margin
// keeps the part off every rounding at the edges of the image.
TRect SurelyCovered(const TStretchCopy& b, int32_t width, int32_t height) {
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

}  // namespace

void DEreVuv::Paint() {
  if (FSuppressPaint) return;
  ConstructInternalMapImg();
  TCanvas& canvas = TMapControlState::Canvas();
  canvas.SetCopyMode(Zop_platform::cmSrcCopy);
  // A buffer of the surface's size changes places with it.
  if (AuxBmp.HandOver(Surface())) return;
  const TRect view = ClientRect();
  canvas.CopyRect(view, AuxBmp->Canvas(), view);
}

TCanvas& DEreVuv::Canvas() {
  AuxBmp.CatchUp();
  return TMapControlState::Canvas();
}

void DEreVuv::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AuxBmp.CatchUp();
  TMapControlState::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TRenderView DEreVuv::ControlView() const {
  TRenderView view;
  view.TopLeft = FView.FTopLeft;
  view.Magnify = FView.FMagnify;
  view.Width = Width();
  view.Height = Height();
  return view;
}

void DEreVuv::ConstructInternalMapImg() {
  const bool designing = ComponentState().Contains(Zop_platform::csDesigning);
  // Every case but the hidden view rewrites the whole view, whatever the
  // buffer held before.
  TBitmap& buffer = designing || FImage.Name().empty() || Visible() ? AuxBmp.ForWholeRender() : *AuxBmp;
  // The buffer grows with the control and is never shrunk.
  if (buffer.Height() < Height()) buffer.SetHeight(Height());
  if (buffer.Width() < Width()) buffer.SetWidth(Width());

  TCanvas& canvas = buffer.Canvas();
  canvas.Pen().SetStyle(Zop_platform::psSolid);
  canvas.Pen().SetMode(Zop_platform::pmCopy);
  const TRenderView view = ControlView();

  // The background: the view in the background colour, but for the part
  // that the map image then covers anyway.
  const auto fillBackground = [&](const TRect& covered) {
    canvas.Brush().SetColor(FStyle.FColorBakGnd);
    canvas.Pen().SetColor(FStyle.FColorBakGnd);
    // Only a solid one-pixel outline in the fill colour makes the bands
    // the same pixels as the one rectangle.
    const bool plain = canvas.Pen().Width() == 1 && canvas.Brush().Style() == Zop_platform::bsSolid;
    if (!plain || covered.Right <= covered.Left || covered.Bottom <= covered.Top) {
      canvas.Rectangle(0, 0, Width(), Height());
      return;
    }
    canvas.Rectangle(0, 0, Width(), covered.Top);
    canvas.Rectangle(0, covered.Bottom, Width(), Height());
    canvas.Rectangle(0, covered.Top, covered.Left, covered.Bottom);
    canvas.Rectangle(covered.Right, covered.Top, Width(), covered.Bottom);
  };
  if (designing || FImage.Name().empty()) {
    fillBackground(TRect{});
    canvas.Font().SetColor(FStyle.FFrameColor);
    canvas.TextOut(EmptyMsgLeft, EmptyMsgTop, FStyle.FEmptyMsg);
  } else if (Visible()) {
    UpdateImageCache();
    fillBackground(FImage.Bitmap().Empty() ? TRect{} : SurelyCovered(MapImageCopy(view, true), Width(), Height()));
    DrawMapImage(canvas, view, true);
    if (OnBeforeRenderData) OnBeforeRenderData(this, canvas);
    DrawMapOverlay(canvas, view, FCalib, FStyle, FImage.Bitmap().Width(), FImage.Bitmap().Height());
    DrawLandMarkLayer(canvas, view, true);
  }
  DrawTrace(canvas, view);

  // The frame is drawn in every case, also round an empty or hidden view.
  Zop_zopbase::DrawFrame(canvas, FStyle.FFrameStyle, 0, 0, Width() - 1, Height() - 1, FStyle.FColWhiteLine,
                         FrameLightColor, FStyle.FColGrayLine, FStyle.FColBlackLine, 0x000000);
}

void DEreVuv::UpdateImageCache() {
  TMapImageCache& cache = FImage.FCache;
  const double mag = FView.FMagnify;
  if ((cache.FCacheMag == mag && cache.FCacheAA == FStyle.FAntiAlias) || !(cache.FCacheMagLimit > mag)) return;
  if (FImage.UsesPyramid()) return;  // its levels serve instead
  const TBitmap& image = FImage.Bitmap();
  // Below the limit (at most 2/3) the scaled image is smaller than the image.
  const int32_t w = RoundToPixelSaturated(image.Width() * mag), h = RoundToPixelSaturated(image.Height() * mag);
  cache.FImgCache->SetSize(w, h);
  if (w > 0 && h > 0 && !image.Empty())
    StretchWith(cache.FImgCache->Canvas(), StretchModeFor(FStyle.FAntiAlias), 0, 0, w, h, FImage.SourceCanvas(), 0,
                0, image.Width(), image.Height(), TStretchFit::Centres);
  cache.FCacheMag = mag;
  cache.FCacheAA = FStyle.FAntiAlias;
}

TStretchCopy DEreVuv::MapImageCopy(const TRenderView& view, bool mayUseCache) {
  const TMapImageCache& cache = FImage.FCache;
  // The view's rectangle on the canvas.
  const int32_t xd = -view.OriginX, yd = -view.OriginY;
  if (mayUseCache && cache.FCacheMag == view.Magnify && cache.FCacheAA == FStyle.FAntiAlias) {
    // A 1:1 copy from the scaled image.
    const int32_t xs = RoundToPixelSaturated(view.TopLeft.X * view.Magnify);
    const int32_t ys = RoundToPixelSaturated(view.TopLeft.Y * view.Magnify);
    return {&cache.FImgCache->Canvas(), Zop_platform::COLORONCOLOR, xd, yd, view.Width, view.Height, xs, ys,
            view.Width, view.Height};
  }
  // The window of the full-resolution image that the view shows; at least
  // one pixel, so that a view far inside one image pixel still shows it.
  const auto extent = [&](int32_t from, int32_t size) {
    const int64_t to = RoundToPixelSaturated(from + size / view.Magnify);
    return SaturateToInt32(std::max<int64_t>(to - from, 1));
  };
  return {&FImage.SourceCanvas(), StretchModeFor(FStyle.FAntiAlias), xd, yd, view.Width, view.Height,
          view.TopLeft.X, view.TopLeft.Y, extent(view.TopLeft.X, view.Width), extent(view.TopLeft.Y, view.Height),
          TStretchFit::Centres};
}

void DEreVuv::DrawMapImage(TCanvas& canvas, const TRenderView& view, bool mayUseCache) {
  if (FImage.Bitmap().Empty()) return;
  const TStretchCopy copy = MapImageCopy(view, mayUseCache);
  if (!StretchFromPyramid(canvas, copy, FImage)) StretchWith(canvas, copy);
}

void DEreVuv::CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert,
                        int32_t Width, int32_t Height) {
  if (!(MagFact > 0.0) || !std::isfinite(MagFact) || Width <= 0 || Height <= 0) return;
  // Only the part of the rectangle that lies on DestBmp is rendered.
  const TRect whole = SizedRect(PosHoriz, PosVert, Width, Height);
  const TRect part = Zop_platform::Rect(std::max(whole.Left, 0), std::max(whole.Top, 0),
                                        std::min(whole.Right, DestBmp.Width()), std::min(whole.Bottom, DestBmp.Height()));
  if (part.Right <= part.Left || part.Bottom <= part.Top) return;

  TRenderView view;
  view.TopLeft = TopLeft;
  view.Magnify = MagFact;
  view.Width = whole.Width();
  view.Height = whole.Height();
  view.OriginX = part.Left - whole.Left;
  view.OriginY = part.Top - whole.Top;

  TBitmap region(part.Width(), part.Height());
  TCanvas& canvas = region.Canvas();
  canvas.Brush().SetColor(FStyle.FColorBakGnd);
  canvas.FillRect(Zop_platform::Rect(0, 0, part.Width(), part.Height()));
  if (FImage.Width() > 0 && FImage.Height() > 0) {
    DrawMapImage(canvas, view, false);
    DrawMapOverlay(canvas, view, FCalib, FStyle, FImage.Bitmap().Width(), FImage.Bitmap().Height());
    DrawLandMarkLayer(canvas, view, false);
  }
  DrawTrace(canvas, view);
  Zop_platform::BitBlt(DestBmp.Canvas().Handle(), part.Left, part.Top, part.Width(), part.Height(), canvas.Handle(), 0,
                       0, Zop_platform::SRCCOPY);
}

void DEreVuv::DrawRenderedView(TCanvas& dest, const TRect& destRect) {
  ConstructInternalMapImg();
  StretchWith(dest, StretchModeFor(FStyle.FAntiAlias), destRect.Left,
              destRect.Top, destRect.Width(), destRect.Height(), AuxBmp->Canvas(), 0, 0, Width(), Height());
}

}  // namespace Zop_geomap
