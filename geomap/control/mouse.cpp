// The mouse on the map control: the handlers of press, move and release for
// every mouse mode, and the modal mouse box.
//
// Rubber lines and rectangles go straight onto the control's surface with
// an exclusive-or white pen: drawing the same shape a second time restores
// the pixels below, which is how the previous shape is removed before the
// next one is drawn. The next Paint replaces them all.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "geomap/control/erevuv.h"
#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TMouseButton;
using Zop_platform::TShiftState;
using Zop_zopbase::TMouseActMode;

namespace {

constexpr Zop_platform::TColor RubberColor = 0xFFFFFF;  // exclusive-or with white inverts

// Sets the canvas up for exclusive-or drawing with a white pen of `style`
// and no fill, and back to copying with a solid pen and brush when it goes.
class XorPen {
 public:
  explicit XorPen(TCanvas& canvas, Zop_platform::TPenStyle style = Zop_platform::psSolid) : FCanvas(canvas) {
    FCanvas.Pen().SetColor(RubberColor);
    FCanvas.Pen().SetMode(Zop_platform::pmXor);
    FCanvas.Pen().SetStyle(style);
    FCanvas.Brush().SetStyle(Zop_platform::bsClear);
  }
  ~XorPen() {
    FCanvas.Pen().SetMode(Zop_platform::pmCopy);
    FCanvas.Pen().SetStyle(Zop_platform::psSolid);
    FCanvas.Brush().SetStyle(Zop_platform::bsSolid);
  }
  XorPen(const XorPen&) = delete;
  XorPen& operator=(const XorPen&) = delete;

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    FCanvas.MoveTo(x1, y1);
    FCanvas.LineTo(x2, y2);
  }
  // The outline through both corners, whichever way round they are given.
  void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    FCanvas.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }

 private:
  TCanvas& FCanvas;
};

bool IsPanMode(TMouseActMode mode) {
  return mode == Zop_zopbase::maPan || mode == Zop_zopbase::maPanHoriz || mode == Zop_zopbase::maPanVert;
}

bool IsDragMode(TMouseActMode mode) { return IsPanMode(mode) || mode == Zop_zopbase::maZoomDrag; }

bool BoxRunning(Zop_zopbase::TMouseBoxState state) {
  return state == Zop_zopbase::mbsArmed || state == Zop_zopbase::mbsDragging;
}

}  // namespace

// ---------------------------------------------------------------------------
// Press

void DEreVuv::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TMouseState& m = FMouse;
  const TPoint mapPoint = ControlToMapImage(TPoint{X, Y});
  m.FLastMClickPosX = mapPoint.X;
  m.FLastMClickPosY = mapPoint.Y;
  const bool left = Button == Zop_platform::mbLeft;

  if (m.FMouseBoxState == Zop_zopbase::mbsArmed) {
    if (Button == Zop_platform::mbRight) {
      m.FMouseBoxState = Zop_zopbase::mbsIdle;
    } else {
      m.FMouseBoxX1 = X;
      m.FMouseBoxY1 = Y;
      m.FWindOldCornerX = X;
      m.FWindOldCornerY = Y;
      m.FMouseBoxState = Zop_zopbase::mbsDragging;
    }
  }

  switch (m.FMouseAction) {
    case Zop_zopbase::maPan:
    case Zop_zopbase::maPanHoriz:
    case Zop_zopbase::maPanVert:
    case Zop_zopbase::maZoomDrag:
      // A press starts a new drag: its anchors are taken at the first move,
      // never left over from a drag whose release went elsewhere.
      if (left) m.FLButtonWasDown = false;
      break;
    case Zop_zopbase::maZoomWindow:
      if (left && FView.FZoomState == Zop_zopbase::zsIdle && X >= 0 && X <= Width() && Y >= 0 && Y <= Height()) {
        FView.FZoomState = Zop_zopbase::zsDraggingWindow;
        m.FWindAnchorX = m.FWindOldCornerX = X;
        m.FWindAnchorY = m.FWindOldCornerY = Y;
      }
      break;
    case Zop_zopbase::maSelectRect:
      if (left) {
        m.FWindAnchorX = m.FWindOldCornerX = X;
        m.FWindAnchorY = m.FWindOldCornerY = Y;
        m.FSelectRectOn = true;
        if (OnBeginRubberBand) OnBeginRubberBand(this, mapPoint);
      }
      break;
    case Zop_zopbase::maRubberBand:
      if (!left) break;
      if (Shift.Contains(Zop_platform::ssCtrl) && m.FRubberBandOn) {
        if (OnContinueRubberBand) OnContinueRubberBand(this, mapPoint);
        // The segment drawn so far stays; the next one starts here.
        m.FRubberBAnchorX = m.FRubberBandOldX = X;
        m.FRubberBAnchorY = m.FRubberBandOldY = Y;
      } else if (m.FRubberBandOn) {
        m.FRubberBandOn = false;
        XorPen(Canvas()).Line(m.FRubberBAnchorX, m.FRubberBAnchorY, m.FRubberBandOldX, m.FRubberBandOldY);
        if (OnEndRubberBand) OnEndRubberBand(this, mapPoint);
      } else {
        m.FRubberBandOn = true;
        if (OnBeginRubberBand) OnBeginRubberBand(this, mapPoint);
        m.FRubberBAnchorX = m.FRubberBandOldX = X;
        m.FRubberBAnchorY = m.FRubberBandOldY = Y;
      }
      break;
    case Zop_zopbase::maMouseTrace:
      // Whatever happened to the last release, a press never continues a
      // stroke.
      if (left) EndTraceStroke();
      break;
    default:
      break;
  }
  Zop_platform::TCustomControl::MouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Move

void DEreVuv::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TMouseState& m = FMouse;
  const TPoint mapPoint = ControlToMapImage(TPoint{X, Y});
  m.FLastMMousePosX = mapPoint.X;
  m.FLastMMousePosY = mapPoint.Y;

  if (m.FMouseBoxState == Zop_zopbase::mbsDragging) {
    X = std::clamp(X, 1, std::max(1, Width()));
    Y = std::clamp(Y, 1, std::max(1, Height()));
    XorPen pen(Canvas());
    pen.Box(m.FMouseBoxX1, m.FMouseBoxY1, m.FWindOldCornerX, m.FWindOldCornerY);
    pen.Box(m.FMouseBoxX1, m.FMouseBoxY1, X, Y);
    m.FWindOldCornerX = X;
    m.FWindOldCornerY = Y;
  }

  // A rubber rectangle from the anchor, following the mouse within the
  // control.
  const auto dragRectangle = [&](Zop_platform::TPenStyle style) {
    X = std::clamp(X, 0, std::max(0, Width()));
    Y = std::clamp(Y, 0, std::max(0, Height()));
    XorPen pen(Canvas(), style);
    pen.Box(m.FWindAnchorX, m.FWindAnchorY, m.FWindOldCornerX, m.FWindOldCornerY);
    pen.Box(m.FWindAnchorX, m.FWindAnchorY, X, Y);
    m.FWindOldCornerX = X;
    m.FWindOldCornerY = Y;
  };

  switch (m.FMouseAction) {
    case Zop_zopbase::maPan:
    case Zop_zopbase::maPanHoriz:
    case Zop_zopbase::maPanVert:
    case Zop_zopbase::maZoomDrag:
      DragStep(Shift, X, Y);
      break;
    case Zop_zopbase::maRubberBand:
      if (m.FRubberBandOn) {
        XorPen pen(Canvas());
        pen.Line(m.FRubberBAnchorX, m.FRubberBAnchorY, m.FRubberBandOldX, m.FRubberBandOldY);
        pen.Line(m.FRubberBAnchorX, m.FRubberBAnchorY, X, Y);
        m.FRubberBandOldX = X;
        m.FRubberBandOldY = Y;
      }
      break;
    case Zop_zopbase::maZoomWindow:
      if (FView.FZoomState == Zop_zopbase::zsDraggingWindow) dragRectangle(Zop_platform::psSolid);
      break;
    case Zop_zopbase::maSelectRect:
      if (m.FSelectRectOn && Shift.Contains(Zop_platform::ssLeft)) dragRectangle(Zop_platform::psDot);
      break;
    case Zop_zopbase::maMouseTrace:
      RecordTracePoint(Shift, X, Y);
      break;
    default:
      break;
  }
  Zop_platform::TCustomControl::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Release

void DEreVuv::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Zop_platform::TCustomControl::MouseUp(Button, Shift, X, Y);
  TMouseState& m = FMouse;
  const bool left = Button == Zop_platform::mbLeft;

  if (m.FMouseBoxState == Zop_zopbase::mbsDragging) {
    if (Button == Zop_platform::mbRight) {
      m.FMouseBoxState = Zop_zopbase::mbsIdle;
    } else {
      m.FMouseBoxX2 = X;
      m.FMouseBoxY2 = Y;
      m.FMouseBoxState = Zop_zopbase::mbsFinished;
    }
    XorPen(Canvas()).Box(m.FMouseBoxX1, m.FMouseBoxY1, m.FWindOldCornerX, m.FWindOldCornerY);
  }

  switch (m.FMouseAction) {
    case Zop_zopbase::maSelectRect:
      // Only a rectangle begun by a press in this mode is selected.
      if (left && m.FSelectRectOn) FinishSelectRect(X, Y);
      break;
    case Zop_zopbase::maZoomWindow:
      if (FView.FZoomState != Zop_zopbase::zsDraggingWindow) break;
      if (Button == Zop_platform::mbRight || left) {
        // The rectangle goes in every case; a zoom paints anew anyway.
        XorPen(Canvas()).Box(m.FWindAnchorX, m.FWindAnchorY, m.FWindOldCornerX, m.FWindOldCornerY);
        FView.FZoomState = Zop_zopbase::zsIdle;
      }
      if (left && m.FWindAnchorX != m.FWindOldCornerX && m.FWindAnchorY != m.FWindOldCornerY) {
        // From either corner: the anchor becomes the smaller one.
        if (m.FWindAnchorX > X) std::swap(m.FWindAnchorX, X);
        if (m.FWindAnchorY > Y) std::swap(m.FWindAnchorY, Y);
        const TPoint p1 = ControlToMapImage(TPoint{m.FWindAnchorX, m.FWindAnchorY});
        const TPoint p2 = ControlToMapImage(TPoint{X, Y});
        if (p1.X != p2.X && p1.Y != p2.Y) ZoomToWindow(p1, p2);
      }
      break;
    case Zop_zopbase::maMouseTrace:
      EndTraceStroke();
      break;
    default:
      break;
  }
  if (IsDragMode(m.FMouseAction)) ZoomStateOnStack();
}

void DEreVuv::FinishSelectRect(int32_t X, int32_t Y) {
  TMouseState& m = FMouse;
  m.FSelectRectOn = false;
  XorPen(Canvas(), Zop_platform::psDot).Box(m.FWindAnchorX, m.FWindAnchorY, m.FWindOldCornerX, m.FWindOldCornerY);
  const TPoint p1 = ControlToMapImage(TPoint{m.FWindAnchorX, m.FWindAnchorY});
  const TPoint p2 = ControlToMapImage(TPoint{X, Y});
  // Degrees when the calibration converts all four values, else pixels.
  bool valid = false;
  const double long1 = CalcLongitude(p1, valid);
  double lat1 = 0, long2 = 0, lat2 = 0;
  if (valid) lat1 = CalcLatitude(p1, valid);
  if (valid) long2 = CalcLongitude(p2, valid);
  if (valid) lat2 = CalcLatitude(p2, valid);
  if (valid) {
    DoSelectRectEvent(1, long1, lat1, long2, lat2);
  } else {
    DoSelectRectEvent(0, p1.X, p1.Y, p2.X, p2.Y);
  }
}

void DEreVuv::DoSelectRectEvent(int32_t Kind, double A, double B, double C, double D) {
  if (OnSelectRect) OnSelectRect(this, Kind, A, B, C, D);
}

// ---------------------------------------------------------------------------
// The modal mouse box

bool DEreVuv::MouseBox(int32_t& xLo, int32_t& yLo, int32_t& xHi, int32_t& yHi) {
  // One box at a time: a second one would take over the first one's state.
  if (FMouse.FMouseBoxState != Zop_zopbase::mbsIdle) return false;
  Zop_platform::TApplication& app = Zop_platform::Application();
  // Handlers run inside the loop and may destroy this control: after every
  // message the reference tells whether it is still there.
  const Zop_platform::TComponentRef<DEreVuv> self(this);
  // The box ends idle and the mode comes back however the loop is left,
  // also by an exception from a handler.
  class TBoxScope {
   public:
    explicit TBoxScope(const Zop_platform::TComponentRef<DEreVuv>& map)
        : FMap(map), FSavedMode(map.Get()->FMouse.FMouseAction) {
      TMouseState& m = FMap.Get()->FMouse;
      m.FMouseAction = Zop_zopbase::maNone;
      m.FMouseBoxState = Zop_zopbase::mbsArmed;
    }
    ~TBoxScope() {
      if (DEreVuv* map = FMap.Get()) {
        map->FMouse.FMouseBoxState = Zop_zopbase::mbsIdle;
        map->FMouse.FMouseAction = FSavedMode;
      }
    }
    TBoxScope(const TBoxScope&) = delete;
    TBoxScope& operator=(const TBoxScope&) = delete;

   private:
    const Zop_platform::TComponentRef<DEreVuv>& FMap;
    TMouseActMode FSavedMode;
  } scope(self);

  while (BoxRunning(FMouse.FMouseBoxState)) {
    // A control that is hidden or disabled gets no mouse messages, so the
    // box could never be finished; a terminating application must not be
    // held up; and when nothing is queued and the host's idle handler
    // posts nothing, no input will come.
    if (app.Terminated() || !Showing() || !EnabledInChain() || !app.HandleMessage()) return false;
    if (!self) return false;  // destroyed by a handler: nothing of it may be touched
  }
  if (FMouse.FMouseBoxState != Zop_zopbase::mbsFinished) return false;
  xLo = std::min(FMouse.FMouseBoxX1, FMouse.FMouseBoxX2);
  xHi = std::max(FMouse.FMouseBoxX1, FMouse.FMouseBoxX2);
  yLo = std::min(FMouse.FMouseBoxY1, FMouse.FMouseBoxY2);
  yHi = std::max(FMouse.FMouseBoxY1, FMouse.FMouseBoxY2);
  return true;
}

void DEreVuv::MouseBoxAbort() { FMouse.FMouseBoxState = Zop_zopbase::mbsIdle; }

}  // namespace Zop_geomap
