// The mouse trace as a layer of the render.
#include "geomap/render/tracelayer.h"

#include <cmath>
#include <cstddef>

#include "geomap/calibration/pixelround.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;

// Each segment runs from point i-1 to point i, so a trace of one point draws nothing. The pen mode
// is set for every segment and put back to copy after it, so once any segment is drawn the canvas
// is left in copy mode. The pen colour, width and style and the brush style are read first and
// restored at the end.
void DrawTraceLayer(TCanvas& canvas, const TRenderView& view, std::span<const Zop_zopbase::TColoredPoint> trace) {
  // An empty trace returns before the pen is touched.
  if (trace.empty()) return;
  Zop_platform::TPen& pen = canvas.Pen();
  const Zop_platform::TColor oldColor = pen.Color();
  const int32_t oldWidth = pen.Width();
  const Zop_platform::TPenStyle oldStyle = pen.Style();
  const Zop_platform::TBrushStyle oldBrush = canvas.Brush().Style();
  // Points are drawn at their rounded map-image pixels.
  const auto viewX = [&](double x) { return view.ViewX(std::isnan(x) ? x : RoundToPixelSaturated(x)); };
  const auto viewY = [&](double y) { return view.ViewY(std::isnan(y) ? y : RoundToPixelSaturated(y)); };
  TViewPath path(canvas, view);
  for (size_t i = 1; i < trace.size(); ++i) {
    const Zop_zopbase::TColoredPoint& from = trace[i - 1];
    const Zop_zopbase::TColoredPoint& to = trace[i];
    // The flag on the earlier point drops the segment that would join it to the next. For points A
    // (flagged), B and C, only B to C is drawn.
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
