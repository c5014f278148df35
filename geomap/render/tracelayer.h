// The mouse trace as a layer of the render: every stroke redrawn from its
// stored map-image points, so strokes follow zoom and pan.
#pragma once

#include <span>

#include "geomap/render/renderview.h"
#include "platform/graphics/canvas.h"
#include "support/zopbase.h"

namespace Zop_geomap {

// Draws the strokes of `trace` (points in map-image pixels, drawn at their
// rounded pixels) in `view`: each segment in the colour of its end point,
// exclusive-or when that point says so; a point that ends a stroke is not
// joined to the next. The pen colour, width and style and the brush style
// are left as they were.
void DrawTraceLayer(Zop_platform::TCanvas& canvas, const TRenderView& view,
                    std::span<const Zop_zopbase::TColoredPoint> trace);

}  // namespace Zop_geomap
