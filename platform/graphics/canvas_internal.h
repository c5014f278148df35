// Drawing steps shared by the canvas source files. Internal to the graphics
// unit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/canvas.h"

namespace Zop_platform::detail {

// Exact products of 32-bit coordinate differences.
__extension__ typedef __int128 Wide;

struct PointF {
  double X;
  double Y;
};

// Strokes from (x0, y0) towards (x1, y1) with the canvas's pen, the first
// pixel painted and the last not. `phase` is the position in the dash
// pattern and advances by the pixels stepped.
void StrokeSegment(TCanvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t& phase);

// Paints the pixels whose centres lie inside the polygon (even-odd rule);
// vertices are in pixel-corner coordinates (pixel (x, y) covers
// [x, x+1) by [y, y+1)).
void FillPolygon(TBitmap& bitmap, const std::vector<PointF>& vertices, TColor color, TPenMode mode);

// Whether the pen paints the pixel at `phase` of its dash pattern.
bool PenDashOn(TPenStyle style, int32_t phase);

}  // namespace Zop_platform::detail
