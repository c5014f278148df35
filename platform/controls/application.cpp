/*
 * Implements the single message loop. The Post methods pack mouse input or callbacks into TMessage
 * records and push them onto the FQueue deque. DeliverOne takes the front record off the queue and
 * hands it to Deliver, which routes it to the target control's handlers. InvalidateControl gathers
 * paint requests in FPaints, and PaintOne drains them only when the queue is empty, so posted
 * input always runs before paints. Targets are held as TComponentRef, so a control destroyed while
 * its message waits reads as null and the message is dropped. FPressed links a left press to its
 * release to decide clicks.
 */
#include "platform/controls/application.h"

#include <algorithm>
#include <utility>

#include "platform/controls/control.h"

namespace Zop_platform {

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::Enqueue(TMessage Msg) { FQueue.push_back(std::move(Msg)); }

void TApplication::PostMouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, int32_t X,
                                 int32_t Y) {
  Enqueue({mkMouseDown, Control, Button, Shift, X, Y, 0, {}});
}

void TApplication::PostMouseMove(TControl* Control, TShiftState Shift, int32_t X, int32_t Y) {
  // Moves carry no button; mbLeft only fills the field, and Deliver's move case never reads it.
  Enqueue({mkMouseMove, Control, mbLeft, Shift, X, Y, 0, {}});
}

void TApplication::PostMouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, int32_t X,
                               int32_t Y) {
  Enqueue({mkMouseUp, Control, Button, Shift, X, Y, 0, {}});
}

void TApplication::PostMouseWheel(TControl* Control, TShiftState Shift, int32_t WheelDelta, int32_t X,
                                  int32_t Y) {
  Enqueue({mkMouseWheel, Control, mbLeft, Shift, X, Y, WheelDelta, {}});
}

void TApplication::PostClick(TControl* Control) {
  if (!Control) return;
  // Centre by integer halving: a 145 x 21 control gets (72, 10).
  const int32_t x = Control->Width() / 2, y = Control->Height() / 2;
  // The press carries ssLeft because the button is down; the release carries an empty shift
  // because nothing is held after it.
  PostMouseDown(Control, mbLeft, {ssLeft}, x, y);
  PostMouseUp(Control, mbLeft, {}, x, y);
}

void TApplication::PostDblClick(TControl* Control) {
  if (!Control) return;
  const int32_t x = Control->Width() / 2, y = Control->Height() / 2;
  // Trace: the first press sets FPressed and its release clicks. The ssDouble press runs DblClick
  // and does not set FPressed, so the last release finds FPressed empty and gives no second Click.
  PostClick(Control);
  PostMouseDown(Control, mbLeft, {ssLeft, ssDouble}, x, y);
  PostMouseUp(Control, mbLeft, {}, x, y);
}

void TApplication::PostContextPopup(TControl* Control, int32_t X, int32_t Y) {
  Enqueue({mkContextPopup, Control, mbRight, {}, X, Y, 0, {}});
}

void TApplication::Post(std::function<void()> Fn) {
  // Empty functions are dropped here, so Deliver can call Fn unchecked; a free call has no target
  // and runs whatever state the controls are in.
  if (Fn) Enqueue({mkFreeCall, nullptr, mbLeft, {}, 0, 0, 0, std::move(Fn)});
}

void TApplication::Post(TControl* Control, std::function<void()> Fn) {
  if (Fn && Control) Enqueue({mkCall, Control, mbLeft, {}, 0, 0, 0, std::move(Fn)});
}

void TApplication::ProcessMessages() {
  // The empty body is deliberate: the loop ends only when both the queue and the paint list are
  // empty, including anything handlers posted.
  while (DeliverOne() || PaintOne()) {
  }
}

bool TApplication::HandleMessage() {
  if (DeliverOne() || PaintOne()) return true;
  if (OnIdle) {
    bool done = true;
    OnIdle(this, done);
    if (DeliverOne() || PaintOne()) return true;
  }
  // The window system's events (a paint, a timer) need not post anything
  // for us: waiting was still work done while the host lives on.
  if (!OnWaitForHostEvents || !OnWaitForHostEvents()) return false;
  // After the wait, only one item is handled: a message if one arrived, else a paint. The result
  // is true even when neither was there.
  if (!DeliverOne()) PaintOne();
  return true;
}

void TApplication::Run() {
  while (!FTerminated && HandleMessage()) {
  }
}

void TApplication::ClearMessages() {
  FQueue.clear();
  FPaints.clear();
}

bool TApplication::DeliverOne() {
  if (FQueue.empty()) return false;
  // Off the queue before delivery: a nested loop inside the handler goes on
  // with the next message, and this one is never delivered twice.
  TMessage msg = std::move(FQueue.front());
  FQueue.pop_front();
  Deliver(msg);
  return true;
}

void TApplication::Deliver(TMessage& Msg) {
  // The checks run in order: free calls always run, targeted calls need only a living target, and
  // input also needs the target showing and enabled up its parent chain.
  if (Msg.Kind == mkFreeCall) {
    Msg.Fn();
    return;
  }
  TControl* c = Msg.Target.Get();
  if (!c) return;
  if (Msg.Kind == mkCall) {
    Msg.Fn();
    return;
  }
  if (!c->Showing() || !c->EnabledInChain()) return;
  // A graphic control has no window, so its parent's window is created instead.
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    w->HandleNeeded();
  } else if (TWinControl* p = c->Parent()) {
    p->HandleNeeded();
  }
  // While a drag has the mouse, nothing below runs for this message.
  if (DeliverToDrag(Msg, c)) return;
  // Handlers may destroy the control: look at the reference after each
  // call into it.
  const TComponentRef<TControl> target = Msg.Target;
  switch (Msg.Kind) {
    case mkMouseDown:
      if (Msg.Shift.Contains(ssDouble)) {
        c->DblClick();
        if (!target) return;
      } else if (Msg.Button == mbLeft) {
        FPressed = target;
      }
      c->MouseDown(Msg.Button, Msg.Shift, Msg.X, Msg.Y);
      break;
    case mkMouseMove:
      c->MouseMove(Msg.Shift, Msg.X, Msg.Y);
      break;
    case mkMouseUp:
      if (Msg.Button == mbLeft) {
        // A release clicks only at the control that took the last left press. FPressed is cleared
        // either way, so a later release cannot click. With Width 145, X = 144 is inside and X =
        // 145 is not.
        const bool clicked = FPressed.Get() == c;
        FPressed = {};
        if (clicked && c->ClicksOnRelease() && Msg.X >= 0 && Msg.Y >= 0 && Msg.X < c->Width() &&
            Msg.Y < c->Height()) {
          c->Click();
          if (!target) return;
        }
      }
      c->MouseUp(Msg.Button, Msg.Shift, Msg.X, Msg.Y);
      break;
    case mkMouseWheel:
      c->DoMouseWheel(Msg.Shift, Msg.WheelDelta, Point(Msg.X, Msg.Y));
      break;
    case mkContextPopup: {
      // Unhandled, the request goes on to the parent, as a window system
      // passes it up.
      TPoint at = Point(Msg.X, Msg.Y);
      for (TComponentRef<TControl> asked = target; TControl* a = asked.Get();) {
        bool handled = false;
        a->DoContextPopup(at, handled);
        // A false `asked` means the handler destroyed the control, so it must not be touched
        // again.
        if (handled || !asked) break;
        // The point moves into the parent's coordinates: (10, 5) in a child at Left 20, Top 30
        // becomes (30, 35). The keyboard's (-1, -1) passes up unchanged.
        if (at.X != -1 || at.Y != -1) at = Point(at.X + a->Left(), at.Y + a->Top());
        asked = a->Parent();
      }
      break;
    }
    case mkCall:
    case mkFreeCall:
      break;
  }
}

void TApplication::InvalidateControl(TControl* Control) {
  if (!Control) return;
  // The linear scan keeps at most one entry per control, so repeated requests make one paint.
  for (const auto& p : FPaints)
    if (p.Get() == Control) return;
  FPaints.emplace_back(Control);
}

bool TApplication::TakePaintRequest(TControl* Control) {
  // Drops requests of destroyed controls on the way.
  auto dead = [](const TComponentRef<TControl>& r) { return !r; };
  FPaints.erase(std::remove_if(FPaints.begin(), FPaints.end(), dead), FPaints.end());
  auto it = std::find_if(FPaints.begin(), FPaints.end(),
                         [Control](const TComponentRef<TControl>& r) { return r.Get() == Control; });
  if (it == FPaints.end()) return false;
  FPaints.erase(it);
  return true;
}

bool TApplication::PaintOne() {
  while (!FPaints.empty()) {
    TControl* c = FPaints.front().Get();
    // An entry whose control is gone is skipped and the loop goes on. The result is false only
    // when the list ran out without a living control.
    FPaints.erase(FPaints.begin());
    if (c) {
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
      c->Repaint();
      return true;
    }
  }
  return false;
}

TApplication& Application() {
  // Never destroyed: controls with static storage may still post or drop
  // requests while the process ends.
  static TApplication* application = new TApplication;
  return *application;
}

}  // namespace Zop_platform
