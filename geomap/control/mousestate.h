// What the mouse is doing on the map control: the mode, and the state
// machine of its gestures (geomap/mouse/mousecontroller.h); and, apart
// from it, the mouse trace, which copying a control leaves alone.
#pragma once

#include <cstdint>
#include <vector>

#include "geomap/mouse/mousecontroller.h"
#include "platform/graphics/bitmap.h"
#include "support/zopbase.h"

namespace Zop_geomap {

inline constexpr int32_t MTraceCapacity = 5000;  // mouse-trace points, never grown

struct TMouseState {
  Zop_zopbase::TMouseActMode FMouseAction = Zop_zopbase::maPan;
  // The gesture in progress with its anchors, the mouse box, and the last
  // press and position.
  TMouseController FController;
};

// Free-hand strokes in map-image pixels.
struct TMouseTrace {
  std::vector<Zop_zopbase::TColoredPoint> FMTrace =
      std::vector<Zop_zopbase::TColoredPoint>(static_cast<size_t>(MTraceCapacity));
  int32_t FNumMTrace = 0;                        // points in use, 0..MTraceCapacity
  Zop_platform::TColor FColorMTrace = 0xFFFFFF;  // colour of points recorded from now on
  bool FMTraceInvert = true;                     // new segments are drawn exclusive-or
};

}  // namespace Zop_geomap
