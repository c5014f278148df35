// The view changes of the mouse drags: pan, drag zoom and zoom window.
//
// Pixel positions are computed in double precision and saturated to the
// 32-bit range when rounded, so that a far view or an extreme
// magnification cannot wrap a coordinate round.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "geomap/mouse/mousecontroller.h"

namespace Zop_geomap {

using Zop_platform::TPoint;

namespace {

int32_t SatSub(int32_t a, int32_t b) { return SaturatedSum(a, -static_cast<int64_t>(b)); }

// The magnification after one drag-zoom move that scales it by `factor`:
// kept within [MinDragMagnification, MaxDragMagnification], or, for a view
// already outside that range, not moved further out of it.
double DragZoomMagnification(double mag, double factor) {
  const double lo = std::min(TMouseController::MinDragMagnification, mag);
  const double hi = std::max(TMouseController::MaxDragMagnification, mag);
  const double next = mag * factor;
  if (std::isnan(next)) return mag;
  return std::clamp(next, lo, hi);
}

}  // namespace

TViewChange PanStep(const TMouseView& view, const TPanGesture& pan, TPoint at) {
  const double mag = view.Magnify;
  // The image moves with the mouse: the view's top-left goes the other way.
  const int32_t x =
      SaturatedSum(RoundToPixelSaturated((pan.MouseAnchor.X - static_cast<double>(at.X)) / mag), pan.TopLeftAnchor.X);
  const int32_t y =
      SaturatedSum(RoundToPixelSaturated((pan.MouseAnchor.Y - static_cast<double>(at.Y)) / mag), pan.TopLeftAnchor.Y);
  TPoint topLeft = view.TopLeft;
  if (view.Mode != Zop_zopbase::maPanVert) topLeft.X = x;
  if (view.Mode != Zop_zopbase::maPanHoriz) topLeft.Y = y;
  if (view.ConfinePan) topLeft = view.Confined(topLeft);
  return TViewChange{topLeft, mag};
}

bool DragZoomStep(const TMouseView& view, const TPanGesture& pan, TPoint at, TViewChange& change) {
  const int32_t w = view.Width, h = view.Height;
  if (w <= 0 || h <= 0) return false;
  double mag = view.Magnify;
  // The centre of the view stays where it is.
  const TPoint centre{SaturatedSum(view.TopLeft.X, HalfSpan(w, mag)), SaturatedSum(view.TopLeft.Y, HalfSpan(h, mag))};
  // The anchor stays at the drag start, so the factor applies again on
  // every move: up zooms in, down zooms out; sideways counts a twentieth.
  const double factor = 1.0 - 0.05 * (pan.MouseAnchor.X - static_cast<double>(at.X)) / w +
                        (pan.MouseAnchor.Y - static_cast<double>(at.Y)) / h;
  mag = DragZoomMagnification(mag, factor);
  change = TViewChange{TPoint{SatSub(centre.X, HalfSpan(w, mag)), SatSub(centre.Y, HalfSpan(h, mag))}, mag};
  return true;
}

bool ZoomWindowStep(const TMouseView& view, TPoint p1, TPoint p2, TViewChange& change) {
  const double dx = std::abs(static_cast<double>(p2.X) - p1.X);
  const double dy = std::abs(static_cast<double>(p2.Y) - p1.Y);
  // The smaller of the two ratios, so that all of the window is shown: the
  // larger one would crop the side that is relatively longer.
  const double mag = std::min(view.Width / dx, view.Height / dy);
  if (!(mag > 0.0) || !std::isfinite(mag)) return false;
  // The window is centred in the control.
  const double spanX = static_cast<double>(p2.X) - p1.X, spanY = static_cast<double>(p2.Y) - p1.Y;
  change = TViewChange{TPoint{SaturatedSum(p1.X, RoundToPixelSaturated((spanX - view.Width / mag) / 2)),
                              SaturatedSum(p1.Y, RoundToPixelSaturated((spanY - view.Height / mag) / 2))},
                       mag};
  return true;
}

}  // namespace Zop_geomap
