// Programmatic view changes of the map control: fitting the image and
// centring a pixel or a position. (The mouse drags that pan and zoom are
// steps of the mouse controller, geomap/mouse/.)
//
// Pixel positions are computed in double precision and saturated to the
// 32-bit range when rounded, so that a far view or an extreme
// magnification cannot wrap a coordinate round.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/mouse/viewgeometry.h"

namespace Zop_geomap {

void DEreVuv::ZoomFitPage() {
  const int32_t w = FImage.Width(), h = FImage.Height();
  if (w <= 0 || h <= 0) return;
  const double mag = std::min(static_cast<double>(Width()) / w, static_cast<double>(Height()) / h);
  if (!(mag > 0.0) || !std::isfinite(mag)) return;
  FView.FMagnify = mag;
  SetTopLeft(TPoint{0, 0});
}

void DEreVuv::BringMapPixelToCenter(const TPoint& APoint) {
  FView.FTopLeft = TPoint{SaturatedSum(APoint.X, -static_cast<int64_t>(HalfSpan(Width(), FView.FMagnify))),
                          SaturatedSum(APoint.Y, -static_cast<int64_t>(HalfSpan(Height(), FView.FMagnify)))};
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

}  // namespace Zop_geomap
