// The mouse of the map control as a state machine: events go in with the
// view they happen in, the gesture in progress moves on, and what the
// control has to do comes out (mouseeffects.h). No bitmap, no control:
// the control forwards its mouse handlers here and carries the effects
// out, raising its events.
//
// By mouse mode (TMouseView::Mode):
//   1, 2, 3  pan: the first move with the left button held anchors the
//            drag, each further one within the control moves the view
//            against the mouse (mode 2 across only, mode 3 up and down
//            only), confined to the image when the view says so
//   9        drag zoom: as pan, but each move scales the magnification by
//            1 - 0.05 * dx / Width + dy / Height (dx, dy from the anchor),
//            the centre of the view staying put
//   5        rubber band: a left press begins a polyline, the next ends it,
//            a Ctrl+left press continues it with a new segment
//   7        zoom window: a left press inside the control anchors a
//            rectangle, the left release shows it as large as it fits,
//            centred; the right release cancels it
//   16       select rectangle: a left press anchors a dotted rectangle, the
//            left release reports it
//   17       mouse trace: moves with the left button held add points
// A release in the modes 1, 2, 3 and 9 stores the view in the zoom history.
// The modal mouse box works in any mode; while it runs the mouse is its
// own, and the gesture it interrupted goes on afterwards.
#pragma once

#include <cstdint>

#include "geomap/mouse/gestures.h"
#include "geomap/mouse/mouseeffects.h"
#include "geomap/mouse/viewgeometry.h"
#include "platform/controls/input.h"
#include "platform/graphics/geometry.h"
#include "support/zopbase.h"

namespace Zop_geomap {

class TMouseController {
 public:
  using TPoint = Zop_platform::TPoint;

  // The magnifications a drag zoom can reach: every move scales the
  // magnification by a factor, which would reach 0 or infinity within a
  // few hundred moves. A view already outside the range is not pushed
  // further out.
  static constexpr double MinDragMagnification = 1.0 / 64.0;
  static constexpr double MaxDragMagnification = 64.0;

  // A button pressed, the mouse moved, a button released at control pixel
  // `at`. The second press of a double click is a press with ssDouble.
  TMouseOutput Press(const TMouseView& view, Zop_platform::TMouseButton button, Zop_platform::TShiftState shift,
                     TPoint at);
  TMouseOutput Move(const TMouseView& view, Zop_platform::TShiftState shift, TPoint at);
  TMouseOutput Release(const TMouseView& view, Zop_platform::TMouseButton button, TPoint at);

  // ---- The modal mouse box ----
  // Arms a box: the next press (not of the right button, which aborts)
  // anchors it, moves drag it, the release finishes it (the right one
  // aborts). The gesture in progress waits.
  void ArmBox();
  // A running box ends unfinished.
  void AbortBox();
  // Removes the box and takes the gesture it interrupted up again.
  void EndBox();
  // mbsIdle when no box runs (or it was aborted).
  Zop_zopbase::TMouseBoxState BoxState() const;
  // The box, or nullptr when none is in place.
  const TMouseBoxGesture* Box() const { return std::get_if<TMouseBoxGesture>(&FGesture); }

  // ---- State ----
  const TGesture& Gesture() const { return FGesture; }
  // zsDraggingWindow while a zoom window is dragged (also beneath a box).
  Zop_zopbase::TZoomState ZoomState() const;
  // The last press and the last position, map-image pixels.
  TPoint LastClick() const { return FLastClick; }
  TPoint LastMouse() const { return FLastMouse; }

  friend bool operator==(const TMouseController&, const TMouseController&) = default;

 private:
  void DragMove(const TMouseView& view, bool left, TPoint at, TMouseOutput& out);
  void MoveDragRectangle(const TMouseView& view, TPoint& anchor, TPoint& corner, TXorOutline::TShape shape,
                         TMouseOutput& out) const;
  void PressRubberBand(Zop_platform::TShiftState shift, TPoint at, TPoint mapPoint, TMouseOutput& out);
  void ReleaseZoomWindow(const TMouseView& view, Zop_platform::TMouseButton button, TPoint at, TMouseOutput& out);

  TGesture FGesture;
  TGesture FBeneathBox;  // the gesture a box interrupted
  TPoint FLastClick, FLastMouse;
};

// The view steps of the drags, as pure functions of the view (they give the
// new top-left and magnification; nothing when the step cannot be taken).
// A pan from the anchors to control pixel `at`.
TViewChange PanStep(const TMouseView& view, const TPanGesture& pan, Zop_platform::TPoint at);
// A drag-zoom step from the anchors to `at`; false for a control of no size.
bool DragZoomStep(const TMouseView& view, const TPanGesture& pan, Zop_platform::TPoint at, TViewChange& change);
// The map-image rectangle spanned by p1 and p2 (differing in both
// coordinates) shown as large as it fits, centred; false when no
// magnification fits.
bool ZoomWindowStep(const TMouseView& view, Zop_platform::TPoint p1, Zop_platform::TPoint p2, TViewChange& change);

}  // namespace Zop_geomap
