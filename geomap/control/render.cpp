// Rendering of the map control. Every paint renders the whole view into the
// off-screen bitmap AuxBmp, which then reaches the control's surface in one
// copy. The layers, bottom to top:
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

}  // namespace

void DEreVuv::Paint() {
  if (FSuppressPaint) return;
  ConstructInternalMapImg();
  TCanvas& canvas = Canvas();
  canvas.SetCopyMode(Zop_platform::cmSrcCopy);
  const TRect view = ClientRect();
  canvas.CopyRect(view, AuxBmp->Canvas(), view);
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
  // The buffer grows with the control and is never shrunk.
  if (AuxBmp->Height() < Height()) AuxBmp->SetHeight(Height());
  if (AuxBmp->Width() < Width()) AuxBmp->SetWidth(Width());

  TCanvas& canvas = AuxBmp->Canvas();
  canvas.Pen().SetStyle(Zop_platform::psSolid);
  canvas.Pen().SetMode(Zop_platform::pmCopy);
  const TRenderView view = ControlView();

  const bool designing = ComponentState().Contains(Zop_platform::csDesigning);
  // The background: the whole view in the background colour.
  const auto fillBackground = [&] {
    canvas.Brush().SetColor(FStyle.FColorBakGnd);
    canvas.Pen().SetColor(FStyle.FColorBakGnd);
    canvas.Rectangle(0, 0, Width(), Height());
  };
  if (designing || FImage.Name().empty()) {
    fillBackground();
    canvas.Font().SetColor(FStyle.FFrameColor);
    canvas.TextOut(EmptyMsgLeft, EmptyMsgTop, FStyle.FEmptyMsg);
  } else if (Visible()) {
    fillBackground();
    UpdateImageCache();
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
  const TBitmap& image = FImage.Bitmap();
  // Below the limit (at most 2/3) the scaled image is smaller than the image.
  const int32_t w = RoundToPixelSaturated(image.Width() * mag), h = RoundToPixelSaturated(image.Height() * mag);
  cache.FImgCache->SetSize(w, h);
  if (w > 0 && h > 0 && !image.Empty())
    StretchWith(cache.FImgCache->Canvas(), StretchModeFor(FStyle.FAntiAlias),
                0, 0, w, h, FImage.SourceCanvas(), 0, 0, image.Width(), image.Height());
  cache.FCacheMag = mag;
  cache.FCacheAA = FStyle.FAntiAlias;
}

void DEreVuv::DrawMapImage(TCanvas& canvas, const TRenderView& view, bool mayUseCache) {
  const TBitmap& image = FImage.Bitmap();
  if (image.Empty()) return;
  const TMapImageCache& cache = FImage.FCache;
  // The view's rectangle on the canvas.
  const int32_t xd = -view.OriginX, yd = -view.OriginY;
  if (mayUseCache && cache.FCacheMag == view.Magnify && cache.FCacheAA == FStyle.FAntiAlias) {
    // A 1:1 copy from the scaled image.
    const int32_t xs = RoundToPixelSaturated(view.TopLeft.X * view.Magnify);
    const int32_t ys = RoundToPixelSaturated(view.TopLeft.Y * view.Magnify);
    StretchWith(canvas, Zop_platform::COLORONCOLOR, xd, yd, view.Width, view.Height, cache.FImgCache->Canvas(), xs,
                ys, view.Width, view.Height);
    return;
  }
  // The window of the full-resolution image that the view shows; at least
  // one pixel, so that a view far inside one image pixel still shows it.
  const auto extent = [&](int32_t from, int32_t size) {
    const int64_t to = RoundToPixelSaturated(from + size / view.Magnify);
    return SaturateToInt32(std::max<int64_t>(to - from, 1));
  };
  StretchWith(canvas, StretchModeFor(FStyle.FAntiAlias), xd, yd, view.Width,
              view.Height, FImage.SourceCanvas(), view.TopLeft.X, view.TopLeft.Y,
              extent(view.TopLeft.X, view.Width), extent(view.TopLeft.Y, view.Height));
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
