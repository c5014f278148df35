// Rounding of view coordinates to canvas pixels, and polylines that stay
// exact for every coordinate a calibration can produce.
#include "geomap/render/renderview.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "geomap/calibration/pixelround.h"
#include "support/sline.h"

namespace Zop_geomap {

namespace {

// Segments whose ends lie within this distance of the view are drawn as
// they are; beyond it they are clipped first. The canvas clips exactly
// within the 32-bit range, so any bound well inside it would do.
constexpr double GuardDistance = 16777216.0;  // 2^24 pixels

}  // namespace

bool TRenderView::CanvasPixel(double vx, double vy, Zop_platform::TPoint& p) const {
  if (std::isnan(vx) || std::isnan(vy)) return false;
  // Rounded in view pixels first: halves go to the even view pixel.
  p.X = SaturateToInt32(int64_t{RoundToPixelSaturated(vx)} - OriginX);
  p.Y = SaturateToInt32(int64_t{RoundToPixelSaturated(vy)} - OriginY);
  return true;
}

void TViewPath::MoveTo(double vx, double vy) {
  FX = vx;
  FY = vy;
  FDown = !std::isnan(vx) && !std::isnan(vy);
}

void TViewPath::LineTo(double vx, double vy) {
  const bool valid = !std::isnan(vx) && !std::isnan(vy);
  if (FDown && valid) {
    double x1 = FX, y1 = FY, x2 = vx, y2 = vy;
    const double left = static_cast<double>(FView.OriginX) - GuardDistance;
    const double top = static_cast<double>(FView.OriginY) - GuardDistance;
    const double right = static_cast<double>(FView.OriginX) + FView.Width + GuardDistance;
    const double bottom = static_cast<double>(FView.OriginY) + FView.Height + GuardDistance;
    const auto inside = [&](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; };
    bool draw = true;
    if (!inside(x1, y1) || !inside(x2, y2)) {
      Zop_sline::TSLine line;
      line.LineFrom2Points(x1, y1, x2, y2);
      draw = line.ClipBox(Zop_zopbase::TRectDouble{left, top, right, bottom}, x1, y1, x2, y2);
    }
    Zop_platform::TPoint a, b;
    if (draw && FView.CanvasPixel(x1, y1, a) && FView.CanvasPixel(x2, y2, b)) {
      FCanvas.MoveTo(a.X, a.Y);
      FCanvas.LineTo(b.X, b.Y);
    }
  }
  MoveTo(vx, vy);
}

}  // namespace Zop_geomap
