// What the mouse is doing on the map control: one gesture at a time, each
// with its own anchors, all in control pixels except where a field says
// otherwise.
//
// A gesture outlives a change of the mouse mode: a rubber band begun in
// mode 5 is ended by the next left press in mode 5, whatever was done in
// other modes meanwhile, unless a gesture of another mode has begun and
// taken its place.
#pragma once

#include <variant>

#include "platform/graphics/geometry.h"
#include "support/zopbase.h"

namespace Zop_geomap {

struct TIdleGesture {
  friend bool operator==(const TIdleGesture&, const TIdleGesture&) = default;
};

// A drag in the modes 1, 2, 3 (pan) and 9 (drag zoom), from the first move
// with the left button held on: where the mouse and the view's top-left
// (map-image pixels) were then. A press or a move without the left button
// ends it; a release does not.
struct TPanGesture {
  Zop_platform::TPoint MouseAnchor;
  Zop_platform::TPoint TopLeftAnchor;
  friend bool operator==(const TPanGesture&, const TPanGesture&) = default;
};

// Mode 7: a rectangle from the anchor to the corner drawn last.
struct TZoomWindowGesture {
  Zop_platform::TPoint Anchor;
  Zop_platform::TPoint Corner;
  friend bool operator==(const TZoomWindowGesture&, const TZoomWindowGesture&) = default;
};

// Mode 5: a polyline whose current segment runs from the anchor to the end
// drawn last.
struct TRubberBandGesture {
  Zop_platform::TPoint Anchor;
  Zop_platform::TPoint End;
  friend bool operator==(const TRubberBandGesture&, const TRubberBandGesture&) = default;
};

// Mode 16: a dotted rectangle from the anchor to the corner drawn last.
struct TSelectionGesture {
  Zop_platform::TPoint Anchor;
  Zop_platform::TPoint Corner;
  friend bool operator==(const TSelectionGesture&, const TSelectionGesture&) = default;
};

// Mode 17: a stroke of the trace, from the left press to the release.
struct TTraceGesture {
  friend bool operator==(const TTraceGesture&, const TTraceGesture&) = default;
};

// The modal mouse box: armed, dragged from First with the outline drawn to
// Corner, finished at Last (or aborted: State mbsIdle).
struct TMouseBoxGesture {
  Zop_zopbase::TMouseBoxState State = Zop_zopbase::mbsArmed;
  Zop_platform::TPoint First;
  Zop_platform::TPoint Corner;
  Zop_platform::TPoint Last;
  friend bool operator==(const TMouseBoxGesture&, const TMouseBoxGesture&) = default;
};

using TGesture = std::variant<TIdleGesture, TPanGesture, TZoomWindowGesture, TRubberBandGesture, TSelectionGesture,
                              TTraceGesture, TMouseBoxGesture>;

}  // namespace Zop_geomap
