// The mouse on the map control: the handlers of press, move and release
// hand the event to the mouse controller (geomap/mouse/mousecontroller.h)
// and carry out what it asks for; and the modal mouse box.
//
// Rubber lines and rectangles go straight onto the control's surface with
// an exclusive-or white pen: drawing the same shape a second time restores
// the pixels below, which is how the previous shape is removed before the
// next one is drawn. The next Paint replaces them all.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <variant>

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

// Draws the outline with an exclusive-or white pen and no fill, then sets the
// canvas back to copying with a solid pen and brush.
void DrawXorOutline(TCanvas& canvas, const TXorOutline& o) {
  canvas.Pen().SetColor(RubberColor);
  canvas.Pen().SetMode(Zop_platform::pmXor);
  canvas.Pen().SetStyle(o.Shape == TXorOutline::xoDottedBox ? Zop_platform::psDot : Zop_platform::psSolid);
  canvas.Brush().SetStyle(Zop_platform::bsClear);
  if (o.Shape == TXorOutline::xoLine) {
    canvas.MoveTo(o.From.X, o.From.Y);
    canvas.LineTo(o.To.X, o.To.Y);
  } else {
    canvas.Rectangle(std::min(o.From.X, o.To.X), std::min(o.From.Y, o.To.Y), std::max(o.From.X, o.To.X),
                     std::max(o.From.Y, o.To.Y));
  }
  canvas.Pen().SetMode(Zop_platform::pmCopy);
  canvas.Pen().SetStyle(Zop_platform::psSolid);
  canvas.Brush().SetStyle(Zop_platform::bsSolid);
}

bool BoxRunning(Zop_zopbase::TMouseBoxState state) {
  return state == Zop_zopbase::mbsArmed || state == Zop_zopbase::mbsDragging;
}

}  // namespace

TMouseView DEreVuv::MouseView() const {
  TMouseView view;
  view.TopLeft = FView.FTopLeft;
  view.Magnify = FView.FMagnify;
  view.Width = Width();
  view.Height = Height();
  view.ImageWidth = FImage.Width();
  view.ImageHeight = FImage.Height();
  view.ConfinePan = FView.FConfinePan;
  view.Mode = FMouse.FMouseAction;
  return view;
}

void DEreVuv::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  ApplyMouseOutput(FMouse.FController.Press(MouseView(), Button, Shift, TPoint{X, Y}));
  Zop_platform::TCustomControl::MouseDown(Button, Shift, X, Y);
}

void DEreVuv::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const TMouseOutput out = FMouse.FController.Move(MouseView(), Shift, TPoint{X, Y});
  ApplyMouseOutput(out);
  // The control's own event gets the position a gesture held within the
  // control.
  Zop_platform::TCustomControl::MouseMove(Shift, out.At.X, out.At.Y);
}

void DEreVuv::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Zop_platform::TCustomControl::MouseUp(Button, Shift, X, Y);
  ApplyMouseOutput(FMouse.FController.Release(MouseView(), Button, TPoint{X, Y}));
}

void DEreVuv::ApplyMouseOutput(const TMouseOutput& out) {
  for (const TMouseEffect& effect : out) {
    std::visit(
        [this](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, TXorOutline>) {
            DrawXorOutline(Canvas(), e);
          } else if constexpr (std::is_same_v<E, TViewChange>) {
            FView.FTopLeft = e.TopLeft;
            FView.FMagnify = e.Magnify;
            Paint();
            DoZoomPanEvent();
          } else if constexpr (std::is_same_v<E, TZoomHistoryPush>) {
            ZoomStateOnStack();
          } else if constexpr (std::is_same_v<E, TRubberBandNote>) {
            const auto& event = e.Kind == TRubberBandNote::rbBegin      ? OnBeginRubberBand
                                : e.Kind == TRubberBandNote::rbContinue ? OnContinueRubberBand
                                                                        : OnEndRubberBand;
            if (event) event(this, e.MapPoint);
          } else if constexpr (std::is_same_v<E, TSelectRectNote>) {
            ReportSelectRect(e.P1, e.P2);
          } else if constexpr (std::is_same_v<E, TTracePoint>) {
            RecordTracePoint(e.Control);
          } else {
            static_assert(std::is_same_v<E, TTraceStrokeEnd>);
            EndTraceStroke();
          }
        },
        effect);
  }
}

void DEreVuv::ReportSelectRect(const TPoint& p1, const TPoint& p2) {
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
  if (FMouse.FController.BoxState() != Zop_zopbase::mbsIdle) return false;
  Zop_platform::TApplication& app = Zop_platform::Application();
  // Handlers run inside the loop and may destroy this control: after every
  // message the reference tells whether it is still there.
  const Zop_platform::TComponentRef<DEreVuv> self(this);
  // The box ends and the mode comes back however the loop is left, also
  // by an exception from a handler.
  class TBoxScope {
   public:
    explicit TBoxScope(const Zop_platform::TComponentRef<DEreVuv>& map)
        : FMap(map), FSavedMode(map.Get()->FMouse.FMouseAction) {
      TMouseState& m = FMap.Get()->FMouse;
      m.FMouseAction = Zop_zopbase::maNone;
      m.FController.ArmBox();
    }
    ~TBoxScope() {
      if (DEreVuv* map = FMap.Get()) {
        map->FMouse.FController.EndBox();
        map->FMouse.FMouseAction = FSavedMode;
      }
    }
    TBoxScope(const TBoxScope&) = delete;
    TBoxScope& operator=(const TBoxScope&) = delete;

   private:
    const Zop_platform::TComponentRef<DEreVuv>& FMap;
    TMouseActMode FSavedMode;
  } scope(self);

  while (BoxRunning(FMouse.FController.BoxState())) {
    // A control that is hidden or disabled gets no mouse messages, so the
    // box could never be finished; a terminating application must not be
    // held up; and when nothing is queued and the host's idle handler
    // posts nothing, no input will come.
    if (app.Terminated() || !Showing() || !EnabledInChain() || !app.HandleMessage()) return false;
    if (!self) return false;  // destroyed by a handler: nothing of it may be touched
  }
  const TMouseBoxGesture* box = FMouse.FController.Box();
  if (!box || box->State != Zop_zopbase::mbsFinished) return false;
  xLo = std::min(box->First.X, box->Last.X);
  xHi = std::max(box->First.X, box->Last.X);
  yLo = std::min(box->First.Y, box->Last.Y);
  yHi = std::max(box->First.Y, box->Last.Y);
  return true;
}

void DEreVuv::MouseBoxAbort() { FMouse.FController.AbortBox(); }

}  // namespace Zop_geomap
