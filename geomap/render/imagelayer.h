// The map image as a layer of the render: the window of the image that a
// view shows, stretched over the view, from the scaled copy when it fits
// the view's magnification.
#pragma once

#include <cstdint>

#include "geomap/render/mapscene.h"
#include "geomap/render/renderview.h"
#include "geomap/render/stretch.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"

namespace Zop_geomap {

// The block copy that shows the image of `image` in `view` (from the
// scaled copy when `mayUseCache` and the copy was made for the view's
// magnification and `antiAlias`, else from the full-resolution image with
// the stretch mode of `antiAlias`). The image must have a source canvas.
TStretchCopy MapImageCopy(const TSceneImage& image, bool antiAlias, const TRenderView& view, bool mayUseCache);

// Draws the image of `view` on `canvas` (nothing when there are no pixels).
void DrawMapImage(Zop_platform::TCanvas& canvas, const TSceneImage& image, bool antiAlias, const TRenderView& view,
                  bool mayUseCache);

// A part of the width x height view that the copy `b` surely overwrites,
// so that the background need not be filled there; empty when the copy is
// mirrored or too large to reckon exactly.
Zop_platform::TRect SurelyCovered(const TStretchCopy& b, int32_t width, int32_t height);

// Whether the scene's image has pixels to copy.
inline bool HasPixels(const TSceneImage& image) { return image.Source && !image.Source->Bitmap().Empty(); }

}  // namespace Zop_geomap
