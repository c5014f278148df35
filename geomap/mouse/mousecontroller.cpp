// The mouse state machine of the map control: press, move and release for
// every mouse mode, and the modal mouse box.
#include "geomap/mouse/mousecontroller.h"

#include <algorithm>
#include <utility>

namespace Zop_geomap {

using Zop_platform::TMouseButton;
using Zop_platform::TPoint;
using Zop_platform::TShiftState;
using Zop_zopbase::TMouseActMode;

namespace {

bool IsDragMode(TMouseActMode mode) {
  return mode == Zop_zopbase::maPan || mode == Zop_zopbase::maPanHoriz || mode == Zop_zopbase::maPanVert ||
         mode == Zop_zopbase::maZoomDrag;
}

// `p` held within [lo, side] each way (a control of no size gives lo).
TPoint ClampTo(TPoint p, int32_t lo, int32_t width, int32_t height) {
  // std::clamp needs its low bound no greater than its high one, hence max(lo, side). For example,
  // with lo 1 and width 0 the range is [1, 1], so an X of -5 becomes 1.
  return TPoint{std::clamp(p.X, lo, std::max(lo, width)), std::clamp(p.Y, lo, std::max(lo, height))};
}

}  // namespace

// ---------------------------------------------------------------------------
// Press

TMouseOutput TMouseController::Press(const TMouseView& view, TMouseButton button, TShiftState shift, TPoint at) {
  // FLastClick is taken before any early return, so a press that the box consumes, or one of
  // another button, still records the click in map-image pixels.
  TMouseOutput out(at);
  const TPoint mapPoint = view.ControlToMapImage(at);
  FLastClick = mapPoint;

  // While a box is in place, it takes every press and the other gestures wait. Only an armed box
  // reacts; a press while it is dragging, finished or aborted changes nothing.
  if (auto* box = std::get_if<TMouseBoxGesture>(&FGesture)) {
    if (box->State == Zop_zopbase::mbsArmed) {
      if (button == Zop_platform::mbRight) {
        // A right press aborts the armed box, but the box stays in FGesture until EndBox removes
        // it.
        box->State = Zop_zopbase::mbsIdle;
      } else {
        // Corner starts at the anchor, so the first move's erase and redraw both start from First.
        box->First = box->Corner = at;
        box->State = Zop_zopbase::mbsDragging;
      }
    }
    return out;
  }

  // Only the left button drives the gestures of the modes. Other presses just record the click.
  if (button != Zop_platform::mbLeft) return out;
  switch (view.Mode) {
    case Zop_zopbase::maPan:
    case Zop_zopbase::maPanHoriz:
    case Zop_zopbase::maPanVert:
    case Zop_zopbase::maZoomDrag:
      // A press starts a new drag: its anchors are taken at the first move,
      // never left over from a drag whose release went elsewhere.
      if (std::holds_alternative<TPanGesture>(FGesture)) FGesture = TIdleGesture{};
      break;
    case Zop_zopbase::maZoomWindow:
      // A press while a window is already being dragged does not re-anchor it, and a press outside
      // the control starts nothing.
      if (!std::holds_alternative<TZoomWindowGesture>(FGesture) && view.Contains(at))
        FGesture = TZoomWindowGesture{at, at};
      break;
    case Zop_zopbase::maSelectRect:
      // The selection replaces whatever gesture was held, because the variant holds one gesture at
      // a time.
      FGesture = TSelectionGesture{at, at};
      out.Add(TRubberBandNote{TRubberBandNote::rbBegin, mapPoint});
      break;
    case Zop_zopbase::maRubberBand:
      PressRubberBand(shift, at, mapPoint, out);
      break;
    case Zop_zopbase::maMouseTrace:
      // Whatever happened to the last release, a press never continues a
      // stroke.
      out.Add(TTraceStrokeEnd{});
      FGesture = TTraceGesture{};
      break;
    default:
      break;
  }
  return out;
}

void TMouseController::PressRubberBand(TShiftState shift, TPoint at, TPoint mapPoint, TMouseOutput& out) {
  auto* band = std::get_if<TRubberBandGesture>(&FGesture);
  if (!band) {
    FGesture = TRubberBandGesture{at, at};
    out.Add(TRubberBandNote{TRubberBandNote::rbBegin, mapPoint});
  } else if (shift.Contains(Zop_platform::ssCtrl)) {
    out.Add(TRubberBandNote{TRubberBandNote::rbContinue, mapPoint});
    // The segment drawn so far stays; the next one starts here.
    *band = TRubberBandGesture{at, at};
  } else {
    // The gesture is copied first: `band` points into FGesture's storage, and that storage is
    // destroyed when FGesture is assigned.
    const TRubberBandGesture ended = *band;
    FGesture = TIdleGesture{};
    // XOR drawing the current segment once more erases it before the end is reported.
    out.Add(TXorOutline{TXorOutline::xoLine, ended.Anchor, ended.End});
    out.Add(TRubberBandNote{TRubberBandNote::rbEnd, mapPoint});
  }
}

// ---------------------------------------------------------------------------
// Move

TMouseOutput TMouseController::Move(const TMouseView& view, TShiftState shift, TPoint at) {
  TMouseOutput out(at);
  // FLastMouse follows every move, even while a box runs.
  FLastMouse = view.ControlToMapImage(at);

  if (auto* box = std::get_if<TMouseBoxGesture>(&FGesture)) {
    if (box->State == Zop_zopbase::mbsDragging) {
      // The box is clamped from 1, while the other rectangles are clamped from 0. For example,
      // (-3, 500) on a 400×300 control gives (1, 300).
      out.At = ClampTo(at, 1, view.Width, view.Height);
      // Both outlines are XOR drawn: the first erases the outline drawn last, the second draws the
      // new one.
      out.Add(TXorOutline{TXorOutline::xoBox, box->First, box->Corner});
      out.Add(TXorOutline{TXorOutline::xoBox, box->First, out.At});
      box->Corner = out.At;
    }
    return out;
  }

  // Whether the left button is held comes from the move's own shift state, not from a press seen
  // earlier.
  const bool left = shift.Contains(Zop_platform::ssLeft);
  switch (view.Mode) {
    case Zop_zopbase::maPan:
    case Zop_zopbase::maPanHoriz:
    case Zop_zopbase::maPanVert:
    case Zop_zopbase::maZoomDrag:
      DragMove(view, left, at, out);
      break;
    case Zop_zopbase::maRubberBand:
      if (auto* band = std::get_if<TRubberBandGesture>(&FGesture)) {
        out.Add(TXorOutline{TXorOutline::xoLine, band->Anchor, band->End});
        out.Add(TXorOutline{TXorOutline::xoLine, band->Anchor, at});
        band->End = at;
      }
      break;
    case Zop_zopbase::maZoomWindow:
      if (auto* window = std::get_if<TZoomWindowGesture>(&FGesture))
        MoveDragRectangle(view, window->Anchor, window->Corner, TXorOutline::xoBox, out);
      break;
    case Zop_zopbase::maSelectRect:
      if (auto* selection = std::get_if<TSelectionGesture>(&FGesture); selection && left)
        MoveDragRectangle(view, selection->Anchor, selection->Corner, TXorOutline::xoDottedBox, out);
      break;
    case Zop_zopbase::maMouseTrace:
      // No point while a zoom window is dragged (one left over from a mode
      // changed in the middle of its drag).
      if (left && !std::holds_alternative<TZoomWindowGesture>(FGesture)) {
        out.At = ClampTo(at, 0, view.Width, view.Height);
        out.Add(TTracePoint{out.At});
      }
      break;
    default:
      break;
  }
  return out;
}

void TMouseController::DragMove(const TMouseView& view, bool left, TPoint at, TMouseOutput& out) {
  auto* pan = std::get_if<TPanGesture>(&FGesture);
  if (!left) {
    // A move without the left button ends a pan. A release alone does not.
    if (pan) FGesture = TIdleGesture{};
    return;
  }
  if (!pan) {
    // The first move of a drag takes the anchors.
    FGesture = TPanGesture{at, view.TopLeft};
    // The anchoring move changes nothing on screen.
    return;
  }
  // Moves outside the control are skipped, but the anchors stay, so the next move inside steps
  // from them.
  if (!view.Contains(at)) return;
  if (view.Mode != Zop_zopbase::maZoomDrag) {
    out.Add(PanStep(view, *pan, at));
    return;
  }
  TViewChange change;
  if (DragZoomStep(view, *pan, at, change)) out.Add(change);
}

// A rubber rectangle from the anchor, following the mouse within the
// control: the old outline goes, the new one comes.
void TMouseController::MoveDragRectangle(const TMouseView& view, TPoint& anchor, TPoint& corner,
                                         TXorOutline::TShape shape, TMouseOutput& out) const {
  // The clamp starts from out.At, which the output was built with (the move's `at`). `corner`
  // refers into the gesture held in FGesture, so the new corner persists.
  out.At = ClampTo(out.At, 0, view.Width, view.Height);
  out.Add(TXorOutline{shape, anchor, corner});
  out.Add(TXorOutline{shape, anchor, out.At});
  corner = out.At;
}

// ---------------------------------------------------------------------------
// Release

TMouseOutput TMouseController::Release(const TMouseView& view, TMouseButton button, TPoint at) {
  TMouseOutput out(at);

  if (auto* box = std::get_if<TMouseBoxGesture>(&FGesture)) {
    // Both ways the outline is erased at the stored Corner, while Last takes the unclamped release
    // point. A release of an armed box does nothing.
    if (box->State == Zop_zopbase::mbsDragging) {
      if (button == Zop_platform::mbRight) {
        box->State = Zop_zopbase::mbsIdle;
      } else {
        box->Last = at;
        box->State = Zop_zopbase::mbsFinished;
      }
      out.Add(TXorOutline{TXorOutline::xoBox, box->First, box->Corner});
    }
    return out;
  }

  const bool left = button == Zop_platform::mbLeft;
  switch (view.Mode) {
    case Zop_zopbase::maSelectRect:
      // Only a rectangle begun by a press in this mode is selected.
      if (auto* selection = std::get_if<TSelectionGesture>(&FGesture); selection && left) {
        const TSelectionGesture ended = *selection;
        FGesture = TIdleGesture{};
        out.Add(TXorOutline{TXorOutline::xoDottedBox, ended.Anchor, ended.Corner});
        // The selection is reported from the anchor to the release point, not to the clamped
        // corner drawn last.
        out.Add(TSelectRectNote{view.ControlToMapImage(ended.Anchor), view.ControlToMapImage(at)});
      }
      break;
    case Zop_zopbase::maZoomWindow:
      ReleaseZoomWindow(view, button, at, out);
      break;
    case Zop_zopbase::maMouseTrace:
      // Every release in mode 17, of any button, ends a stroke, even when no stroke was begun.
      out.Add(TTraceStrokeEnd{});
      if (std::holds_alternative<TTraceGesture>(FGesture)) FGesture = TIdleGesture{};
      break;
    default:
      break;
  }
  // This runs after the switch for a release of any button. The pan gesture itself is left in
  // place.
  if (IsDragMode(view.Mode)) out.Add(TZoomHistoryPush{});
  return out;
}

void TMouseController::ReleaseZoomWindow(const TMouseView& view, TMouseButton button, TPoint at,
                                         TMouseOutput& out) {
  const auto* window = std::get_if<TZoomWindowGesture>(&FGesture);
  // A middle release leaves the window being dragged. A right release erases it and ends it with
  // no zoom.
  if (!window || button == Zop_platform::mbMiddle) return;
  TZoomWindowGesture ended = *window;
  // The rectangle goes in every case; a zoom paints anew anyway.
  out.Add(TXorOutline{TXorOutline::xoBox, ended.Anchor, ended.Corner});
  FGesture = TIdleGesture{};
  // The check for a zero-width or zero-height rectangle uses the corner drawn last. The zoom
  // itself uses the release point.
  if (button != Zop_platform::mbLeft || ended.Anchor.X == ended.Corner.X || ended.Anchor.Y == ended.Corner.Y) return;
  // From either corner: the anchor becomes the smaller one.
  if (ended.Anchor.X > at.X) std::swap(ended.Anchor.X, at.X);
  if (ended.Anchor.Y > at.Y) std::swap(ended.Anchor.Y, at.Y);
  const TPoint p1 = view.ControlToMapImage(ended.Anchor);
  const TPoint p2 = view.ControlToMapImage(at);
  TViewChange change;
  // ZoomWindowStep requires map-image points that differ in both coordinates, so equal ones zoom
  // nothing.
  if (p1.X != p2.X && p1.Y != p2.Y && ZoomWindowStep(view, p1, p2, change)) out.Add(change);
}

// ---------------------------------------------------------------------------
// The modal mouse box

void TMouseController::ArmBox() {
  // Re-arming a running box resets it to armed and leaves FBeneathBox alone, so the interrupted
  // gesture is not replaced by the old box.
  if (auto* box = std::get_if<TMouseBoxGesture>(&FGesture)) {
    *box = TMouseBoxGesture{};
    return;
  }
  // The gesture in progress is saved to be taken up again by EndBox.
  FBeneathBox = std::exchange(FGesture, TMouseBoxGesture{});
}

void TMouseController::AbortBox() {
  // An aborted box stays in place, and BoxState reports mbsIdle until EndBox removes it.
  if (auto* box = std::get_if<TMouseBoxGesture>(&FGesture)) box->State = Zop_zopbase::mbsIdle;
}

void TMouseController::EndBox() {
  if (!Box()) return;
  // FBeneathBox is reset to idle, so a later box cannot restore a stale gesture.
  FGesture = std::exchange(FBeneathBox, TIdleGesture{});
}

Zop_zopbase::TMouseBoxState TMouseController::BoxState() const {
  const TMouseBoxGesture* box = Box();
  return box ? box->State : Zop_zopbase::mbsIdle;
}

Zop_zopbase::TZoomState TMouseController::ZoomState() const {
  // Beneath a box, the interrupted gesture decides whether a zoom window is being dragged.
  const TGesture& gesture = Box() ? FBeneathBox : FGesture;
  return std::holds_alternative<TZoomWindowGesture>(gesture) ? Zop_zopbase::zsDraggingWindow : Zop_zopbase::zsIdle;
}

}  // namespace Zop_geomap
