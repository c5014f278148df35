/*
 * The free functions behind TMouseView's conversions, computed per axis in double precision.
 */
#include "geomap/mouse/viewgeometry.h"

#include <algorithm>

namespace Zop_geomap {

using Zop_platform::TPoint;

TPoint ControlToMapImage(TPoint control, TPoint topLeft, double magnify) {
  return TPoint{SaturatedSum(RoundToPixelSaturated(control.X / magnify), topLeft.X),
                SaturatedSum(RoundToPixelSaturated(control.Y / magnify), topLeft.Y)};
}

TPoint ConfinedTopLeft(TPoint topLeft, double magnify, int32_t width, int32_t height, int32_t imageWidth,
                       int32_t imageHeight) {
  // The largest top-left X that still lets the image fill the control; for example, an image 1000
  // wide and a control 400 wide at magnify 2 give 1000 - 400 / 2 = 800.
  const double a = imageWidth - width / magnify;
  if (topLeft.X > a) topLeft.X = RoundToPixelSaturated(a);
  const double b = imageHeight - height / magnify;
  if (topLeft.Y > b) topLeft.Y = RoundToPixelSaturated(b);
  return TPoint{std::max(topLeft.X, 0), std::max(topLeft.Y, 0)};
}

}  // namespace Zop_geomap
