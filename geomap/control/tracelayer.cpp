// The mouse trace as a layer of the render: every stroke redrawn from its
// stored map-image points, so strokes follow zoom and pan.
#include <algorithm>
#include <cmath>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/control/renderview.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;

void DEreVuv::DrawMouseTrace(int32_t /*Reserved1*/, int32_t /*Reserved2*/, TBitmap& Bitmap) {
  DrawTrace(Bitmap.Canvas(), ControlView());
}

void DEreVuv::DrawTrace(TCanvas& canvas, const TRenderView& view) const {
  const int32_t n = std::clamp(FTrace.FNumMTrace, 0, static_cast<int32_t>(FTrace.FMTrace.size()));
  if (n == 0) return;
  Zop_platform::TPen& pen = canvas.Pen();
  const Zop_platform::TColor oldColor = pen.Color();
  const int32_t oldWidth = pen.Width();
  const Zop_platform::TPenStyle oldStyle = pen.Style();
  const Zop_platform::TBrushStyle oldBrush = canvas.Brush().Style();
  // Points are drawn at their rounded map-image pixels.
  const auto viewX = [&](double x) { return view.ViewX(std::isnan(x) ? x : RoundToPixelSaturated(x)); };
  const auto viewY = [&](double y) { return view.ViewY(std::isnan(y) ? y : RoundToPixelSaturated(y)); };
  TViewPath path(canvas, view);
  for (int32_t i = 1; i < n; ++i) {
    const Zop_zopbase::TColoredPoint& from = FTrace.FMTrace[static_cast<size_t>(i - 1)];
    const Zop_zopbase::TColoredPoint& to = FTrace.FMTrace[static_cast<size_t>(i)];
    if (from.Flags & Zop_zopbase::cpEndOfStroke) continue;  // strokes are not joined
    pen.SetColor(to.Color);
    pen.SetMode((to.Flags & Zop_zopbase::cpInverted) ? Zop_platform::pmXor : Zop_platform::pmCopy);
    path.Line(viewX(from.X), viewY(from.Y), viewX(to.X), viewY(to.Y));
    pen.SetMode(Zop_platform::pmCopy);
  }
  pen.SetColor(oldColor);
  pen.SetWidth(oldWidth);
  pen.SetStyle(oldStyle);
  canvas.Brush().SetStyle(oldBrush);
}

}  // namespace Zop_geomap
