// The map image copy of a view, read from a level of the image pyramid
// where the image has one and the view lies below full resolution.
#pragma once

#include "geomap/render/mapscene.h"
#include "geomap/render/stretch.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

// Makes the averaging copy `copy` of the full-resolution image of `image`
// from the coarsest pyramid level that still has the view's resolution on
// both axes, and returns true; returns false, copying nothing, where the
// copy is to be made as it is: an image without pyramid, a copy from
// anything but the image, one that picks pixels (COLORONCOLOR) or maps
// corners, and a view at full resolution or above on either axis.
bool StretchFromPyramid(Zop_platform::TCanvas& target, const TStretchCopy& copy, const TSceneImage& image);

}  // namespace Zop_geomap
