// The geometry of one render of the map: which map-image pixel is at the
// view's top-left corner, the magnification, the size of the view, and
// which part of the view the canvas holds. The control's own render draws
// the whole view; a copy of a region (CopyToBMP, printing) may draw only the
// part of it that lands on its target.
//
// A map-image point (x, y) lies at view pixel
//   (Round((x - TopLeft.X) * Magnify), Round((y - TopLeft.Y) * Magnify))
// (halves to even), and view pixel (vx, vy) is drawn at canvas pixel
// (vx - OriginX, vy - OriginY). The layers work with unrounded view
// coordinates and round only where a pixel is drawn, through TViewPath:
// a coordinate beyond the 32-bit range saturates, and a point that is not
// a number is not drawn.
#pragma once

#include <cstdint>

#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"

namespace Zop_geomap {

struct TRenderView {
  Zop_platform::TPoint TopLeft{0, 0};  // map-image pixel at the view's top-left corner
  double Magnify = 1.0;                // view pixels per map-image pixel, positive and finite
  int32_t Width = 0, Height = 0;       // the view, pixels
  int32_t OriginX = 0, OriginY = 0;    // view pixel at the canvas's top-left corner

  // Unrounded view coordinates of a map-image coordinate.
  double ViewX(double mapX) const { return (mapX - TopLeft.X) * Magnify; }
  double ViewY(double mapY) const { return (mapY - TopLeft.Y) * Magnify; }

  // The canvas pixel of the view pixel (vx, vy) rounded; false when either
  // coordinate is not a number. Saturates to the 32-bit range.
  bool CanvasPixel(double vx, double vy, Zop_platform::TPoint& p) const;
  // The canvas pixel of a map-image pixel (MapImageToControl, shifted by
  // the origin).
  bool CanvasPixelOfMap(double mapX, double mapY, Zop_platform::TPoint& p) const {
    return CanvasPixel(ViewX(mapX), ViewY(mapY), p);
  }
};

// Polylines in view coordinates. A segment whose ends lie far beyond the
// canvas is clipped in floating point before its ends are rounded, so that
// huge coordinates neither overflow nor bend the line; a point that is not
// a number lifts the pen (the next point starts a new polyline).
class TViewPath {
 public:
  TViewPath(Zop_platform::TCanvas& canvas, const TRenderView& view) : FCanvas(canvas), FView(view) {}

  void MoveTo(double vx, double vy);
  void LineTo(double vx, double vy);
  // A line from (x1, y1) to (x2, y2): MoveTo and LineTo.
  void Line(double x1, double y1, double x2, double y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
  }

 private:
  Zop_platform::TCanvas& FCanvas;
  const TRenderView& FView;
  double FX = 0.0, FY = 0.0;
  bool FDown = false;  // (FX, FY) is a drawable start
};

}  // namespace Zop_geomap
