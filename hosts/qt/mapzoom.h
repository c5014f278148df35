// Zooming a map control about a pixel of its view (the wheel, the zoom
// keys): the map position under that pixel stays where it is.
#pragma once

#include "geomap/geomap.h"

namespace Zop_qt {

// The magnifications the wheel and the zoom keys reach.
inline constexpr double MinZoomMagnification = 1.0 / 64.0;
inline constexpr double MaxZoomMagnification = 64.0;

// Scales the magnification by `factor` (kept within the range above) about
// control pixel `pixel`: the map-image position under it stays put to
// within one map-image pixel (the view's top-left is a whole pixel), unless
// confinement to the image moves the view. Paints once (not while the
// caller suppresses painting) and raises OnZoomPan. Nothing without an image or for a factor that is not positive
// and finite.
void ZoomAbout(Zop_geomap::DEreVuv& map, Zop_platform::TPoint pixel, double factor);

// The magnification step of one wheel notch (WHEEL_DELTA) and of the keys.
inline constexpr double WheelZoomFactor = 1.25;
inline constexpr double KeyZoomFactor = 2.0;

}  // namespace Zop_qt
