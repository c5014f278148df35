// View changes of the map control: fitting the image, centring a pixel or a
// position, and the steps of the mouse drags that pan and zoom.
//
// Pixel positions are computed in double precision and saturated to the
// 32-bit range when rounded, so that a far view or an extreme
// magnification cannot wrap a coordinate round.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"

namespace Zop_geomap {

namespace {

// a + b and a - b without wrapping.
int32_t SatAdd(int32_t a, int32_t b) { return SaturateToInt32(static_cast<int64_t>(a) + b); }
int32_t SatSub(int32_t a, int32_t b) { return SaturateToInt32(static_cast<int64_t>(a) - b); }

// Half the number of map-image pixels a control side of `side` pixels shows.
int32_t HalfSpan(int32_t side, double mag) { return RoundToPixelSaturated(side / mag / 2); }

// The magnification after one drag-zoom move that scales it by `factor`:
// kept within [MinDragMagnification, MaxDragMagnification], or, for a view
// already outside that range, not moved further out of it.
double DragZoomMagnification(double mag, double factor) {
  const double lo = std::min(DEreVuv::MinDragMagnification, mag);
  const double hi = std::max(DEreVuv::MaxDragMagnification, mag);
  const double next = mag * factor;
  if (std::isnan(next)) return mag;
  return std::clamp(next, lo, hi);
}

}  // namespace

void DEreVuv::ZoomFitPage() {
  const int32_t w = FImage.Width(), h = FImage.Height();
  if (w <= 0 || h <= 0) return;
  const double mag = std::min(static_cast<double>(Width()) / w, static_cast<double>(Height()) / h);
  if (!(mag > 0.0) || !std::isfinite(mag)) return;
  FView.FMagnify = mag;
  SetTopLeft(TPoint{0, 0});
}

void DEreVuv::BringMapPixelToCenter(const TPoint& APoint) {
  FView.FTopLeft = TPoint{SatSub(APoint.X, HalfSpan(Width(), FView.FMagnify)),
                          SatSub(APoint.Y, HalfSpan(Height(), FView.FMagnify))};
  PanMapToFillWindow();
  Paint();
}

void DEreVuv::BringLocationToCenter(double Latitude, double Longitude) {
  int32_t x = 0, y = 0;
  if (!CalcPixelCoords(Latitude, Longitude, x, y)) return;
  const int64_t hw = HalfSpan(Width(), FView.FMagnify), hh = HalfSpan(Height(), FView.FMagnify);
  const int64_t left = std::min<int64_t>(x - hw, FImage.Bitmap().Width() - 2 * hw);
  const int64_t top = std::min<int64_t>(y - hh, FImage.Bitmap().Height() - 2 * hh);
  FView.FTopLeft = TPoint{SaturateToInt32(std::max<int64_t>(left, 0)), SaturateToInt32(std::max<int64_t>(top, 0))};
  Paint();
}

void DEreVuv::DoZoomPanEvent() {
  if (OnZoomPan) OnZoomPan(this);
}

void DEreVuv::DragStep(Zop_platform::TShiftState Shift, int32_t X, int32_t Y) {
  TMouseState& m = FMouse;
  if (!Shift.Contains(Zop_platform::ssLeft)) {
    m.FLButtonWasDown = false;
    return;
  }
  if (!m.FLButtonWasDown) {
    // The first move of a drag takes the anchors.
    m.MouseAnchorX = X;
    m.MouseAnchorY = Y;
    m.FTopLeftXAnchor = FView.FTopLeft.X;
    m.FTopLeftYAnchor = FView.FTopLeft.Y;
  } else if (X >= 0 && X <= Width() && Y >= 0 && Y <= Height()) {
    if (m.FMouseAction == Zop_zopbase::maZoomDrag) {
      DragZoomStep(X, Y);
    } else {
      PanStep(X, Y);
    }
  }
  m.FLButtonWasDown = true;
}

void DEreVuv::PanStep(int32_t X, int32_t Y) {
  const TMouseState& m = FMouse;
  const double mag = FView.FMagnify;
  // The image moves with the mouse: the view's top-left goes the other way.
  const int32_t x = SatAdd(RoundToPixelSaturated((m.MouseAnchorX - static_cast<double>(X)) / mag), m.FTopLeftXAnchor);
  const int32_t y = SatAdd(RoundToPixelSaturated((m.MouseAnchorY - static_cast<double>(Y)) / mag), m.FTopLeftYAnchor);
  if (m.FMouseAction != Zop_zopbase::maPanVert) FView.FTopLeft.X = x;
  if (m.FMouseAction != Zop_zopbase::maPanHoriz) FView.FTopLeft.Y = y;
  if (FView.FConfinePan) PanMapToFillWindow();
  Paint();
  DoZoomPanEvent();
}

void DEreVuv::DragZoomStep(int32_t X, int32_t Y) {
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  const TMouseState& m = FMouse;
  double mag = FView.FMagnify;
  // The centre of the view stays where it is.
  const TPoint centre{SatAdd(FView.FTopLeft.X, HalfSpan(w, mag)), SatAdd(FView.FTopLeft.Y, HalfSpan(h, mag))};
  // The anchor stays at the drag start, so the factor applies again on
  // every move: up zooms in, down zooms out; sideways counts a twentieth.
  const double factor = 1.0 - 0.05 * (m.MouseAnchorX - static_cast<double>(X)) / w +
                        (m.MouseAnchorY - static_cast<double>(Y)) / h;
  mag = DragZoomMagnification(mag, factor);
  FView.FMagnify = mag;
  FView.FTopLeft = TPoint{SatSub(centre.X, HalfSpan(w, mag)), SatSub(centre.Y, HalfSpan(h, mag))};
  Paint();
  DoZoomPanEvent();
}

void DEreVuv::ZoomToWindow(const TPoint& p1, const TPoint& p2) {
  const double dx = std::abs(static_cast<double>(p2.X) - p1.X);
  const double dy = std::abs(static_cast<double>(p2.Y) - p1.Y);
  // The smaller of the two ratios, so that all of the window is shown: the
  // larger one would crop the side that is relatively longer.
  const double mag = std::min(Width() / dx, Height() / dy);
  if (!(mag > 0.0) || !std::isfinite(mag)) return;
  FView.FMagnify = mag;
  // The window is centred in the control.
  const double spanX = static_cast<double>(p2.X) - p1.X, spanY = static_cast<double>(p2.Y) - p1.Y;
  FView.FTopLeft = TPoint{SatAdd(p1.X, RoundToPixelSaturated((spanX - Width() / mag) / 2)),
                          SatAdd(p1.Y, RoundToPixelSaturated((spanY - Height() / mag) / 2))};
  Paint();
  DoZoomPanEvent();
}

}  // namespace Zop_geomap
