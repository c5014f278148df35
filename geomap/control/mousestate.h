// What the mouse is doing on the map control: the mode, the drags in
// progress (pan, zoom window, mouse box, rubber band, selection rectangle)
// with their anchors, the last press and position; and, apart from it,
// the mouse trace, which copying a control leaves alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "support/zopbase.h"

namespace Zop_geomap {

inline constexpr int32_t MTraceCapacity = 5000;  // mouse-trace points, never grown

struct TMouseState {
  Zop_zopbase::TMouseActMode FMouseAction = Zop_zopbase::maPan;
  bool FLButtonWasDown = false;  // a pan or drag-zoom drag is in progress
  // The modal mouse box, control pixels.
  Zop_zopbase::TMouseBoxState FMouseBoxState = Zop_zopbase::mbsIdle;
  int32_t FMouseBoxX1 = 0, FMouseBoxX2 = 0, FMouseBoxY1 = 0, FMouseBoxY2 = 0;
  // A rubber rectangle (zoom window, selection).
  int32_t FWindOldCornerX = 0, FWindOldCornerY = 0;  // last drawn corner
  int32_t FWindAnchorX = 0, FWindAnchorY = 0;        // anchor corner
  bool FRubberBandOn = false;  // a rubber-band polyline is active
  bool FSelectRectOn = false;  // a selection rectangle is being dragged
  int32_t FRubberBAnchorX = 0, FRubberBAnchorY = 0;  // start of the current segment, control pixels
  int32_t FRubberBandOldX = 0, FRubberBandOldY = 0;  // end of the last drawn segment
  // Where a drag began: the view's top-left (map-image pixels) and the
  // mouse (control pixels).
  int32_t FTopLeftXAnchor = 0, FTopLeftYAnchor = 0;
  int32_t MouseAnchorX = 0, MouseAnchorY = 0;
  int32_t FLastMClickPosX = 0, FLastMClickPosY = 0;  // last press, map-image pixels
  int32_t FLastMMousePosX = 0, FLastMMousePosY = 0;  // last position, map-image pixels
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
