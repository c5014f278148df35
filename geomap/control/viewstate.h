// The view of the map control: which map-image pixel is at the control's
// top-left corner, the magnification, and the history of past views.
//
// Two pixel spaces: map-image pixels (origin at the top-left of the
// full-resolution image, independent of zoom) and control pixels.
// FMagnify is the number of control pixels per map-image pixel.
#pragma once

#include <cstdint>

#include "geomap/calibration/calibrecords.h"
#include "geomap/control/mapcontroltypes.h"
#include "platform/graphics/geometry.h"
#include "support/zopbase.h"

namespace Zop_geomap {

inline constexpr int32_t ZoomStackSize = 16;  // views kept by the zoom history

struct TMapViewState {
  Zop_platform::TPoint FTopLeft{0, 0};  // map-image pixel at the control's top-left corner
  double FMagnify = 1.0;                // positive and finite
  bool FConfinePan = true;              // panning keeps the image filling the window
  // Ring buffer of past views; entries (0, 0, 0.0) are empty.
  TArray1<TgmZoomStackEntry, ZoomStackSize> FZoomStack;
  int32_t FZStackPoi = 1;  // slot written next, 1..16
};

}  // namespace Zop_geomap
