// The view of the map control as its mouse handling sees it: the map-image
// pixel at the control's top-left corner, the magnification, the sizes of
// the control and of the image, whether panning is confined to the image,
// and the mouse mode. A plain value: the control makes one for every mouse
// event, a test writes one down.
//
// Two pixel spaces: map-image pixels (origin at the top-left of the
// full-resolution image, independent of zoom) and control pixels. Magnify
// is the number of control pixels per map-image pixel.
#pragma once

#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "platform/graphics/geometry.h"
#include "support/zopbase.h"

namespace Zop_geomap {

// Control pixel -> map-image pixel:
//   (Round(X / magnify) + topLeft.X, Round(Y / magnify) + topLeft.Y),
// halves to even, saturated to the 32-bit range.
Zop_platform::TPoint ControlToMapImage(Zop_platform::TPoint control, Zop_platform::TPoint topLeft, double magnify);

// `topLeft` confined so that the image fills a control of width x height:
// X lowered to Round(imageWidth - width / magnify) when beyond it, Y alike,
// then negative coordinates raised to 0 (a view larger than the image
// shows it at the top-left).
Zop_platform::TPoint ConfinedTopLeft(Zop_platform::TPoint topLeft, double magnify, int32_t width, int32_t height,
                                     int32_t imageWidth, int32_t imageHeight);

// Half the number of map-image pixels a control side of `side` pixels
// shows, rounded.
inline int32_t HalfSpan(int32_t side, double magnify) { return RoundToPixelSaturated(side / magnify / 2); }

struct TMouseView {
  Zop_platform::TPoint TopLeft{0, 0};      // map-image pixel at the control's top-left corner
  double Magnify = 1.0;                    // positive and finite
  int32_t Width = 0, Height = 0;           // the control
  int32_t ImageWidth = 0, ImageHeight = 0;  // the map image in use, 0 x 0 without one
  bool ConfinePan = true;                  // pans keep the image filling the control
  Zop_zopbase::TMouseActMode Mode = Zop_zopbase::maPan;

  Zop_platform::TPoint ControlToMapImage(Zop_platform::TPoint control) const {
    return Zop_geomap::ControlToMapImage(control, TopLeft, Magnify);
  }
  Zop_platform::TPoint Confined(Zop_platform::TPoint topLeft) const {
    return ConfinedTopLeft(topLeft, Magnify, Width, Height, ImageWidth, ImageHeight);
  }
  // The control pixel lies within the control, its right and bottom edges
  // included.
  bool Contains(Zop_platform::TPoint p) const { return p.X >= 0 && p.X <= Width && p.Y >= 0 && p.Y <= Height; }
};

}  // namespace Zop_geomap
