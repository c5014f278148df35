/*
 * Implements the base controls. TControl keeps bounds, flags and its surface bitmap. Each setter
 * compares with the old value, stores the new one, then asks for layout and a paint. Invalidate
 * reaches the application's paint list only while the control is showing and not being destroyed.
 * SetParent changes the child's FParent and the old and new parent's FControls together, and
 * realigns both parents. PaintTo composes the surfaces of a control tree recursively, clipping
 * each child to its parent. The mouse, click and resize virtuals only raise their events.
 */
#include "platform/controls/control.h"

#include <algorithm>

#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

namespace Zop_platform {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  // The flag goes up first, so Invalidate calls made while the control is removed queue no paint
  // for a dying control.
  SetComponentStateFlag(csDestroying, true);
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Walks up from the new parent; finding this control there would make a cycle in the tree.
  for (const TWinControl* p = AParent; p; p = p->Parent())
    if (p == this) return;  // a control cannot hold its own ancestor
  if (FParent) {
    TWinControl* old = FParent;
    auto& list = old->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    FParent = nullptr;
    old->Realign();
    old->Invalidate();
  }
  if (AParent) {
    AParent->FControls.push_back(this);
    FParent = AParent;
    // A windowed child gets its window at once only when the parent already has one.
    if (AParent->HandleAllocated())
      if (auto* w = dynamic_cast<TWinControl*>(this)) w->HandleNeeded();
    AParent->Realign();
  }
  Invalidate();
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // CanResize is asked only about size changes. It may rewrite the size through its references; a
  // refusal keeps the old size but still lets the move happen.
  if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  // Clamped again because OnCanResize may have set a negative size.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  const bool moved = ALeft != FLeft || ATop != FTop;
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  if (!moved && !resized) return;
  // The surface first: a size it cannot take raises and leaves the control
  // as it was.
  if (resized) FSurface.SetSize(AWidth, AHeight);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  RequestParentLayout();
  if (resized) Resize();
  Invalidate();
  if (FParent) FParent->Invalidate();
}

void TControl::RequestParentLayout() {
  // While the parent is already laying out (FAligning), no nested Realign starts.
  if (FParent && FAlign != alNone && FAlign != alCustom && !FParent->FAligning) FParent->Realign();
}

TPoint TControl::ClientToScreen(TPoint P) const {
  // Offsets are summed up to, but not including, the top-level control. A point (1, 1) in a child
  // at (10, 20) inside a panel at (5, 5) on a form becomes (16, 26).
  for (const TControl* c = this; c->FParent; c = c->FParent) {
    P.X += c->FLeft;
    P.Y += c->FTop;
  }
  return P;
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const TPoint origin = ClientToScreen(Point(0, 0));
  return Point(P.X - origin.X, P.Y - origin.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  const TAlign old = FAlign;
  FAlign = Value;
  // Realign only when the control is aligned before or after the change.
  if (FParent && (old != alNone || Value != alNone)) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FParent) {
    if (FAlign != alNone && FAlign != alCustom) FParent->Realign();
    FParent->Invalidate();
  }
  Invalidate();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Invalidate();
}

bool TControl::EnabledInChain() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FEnabled) return false;
  return true;
}

void TControl::SetColor(TColor Value) {
  // Only the low 24 bits are kept, before the comparison.
  Value &= 0xFFFFFF;
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Invalidate();
}

TCanvas& TControl::Canvas() { return FSurface.Canvas(); }

void TControl::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetColor(FColor);
  c.FillRect(ClientRect());
}

void TControl::Invalidate() {
  if (Showing() && !ComponentState().Contains(csDestroying)) Application().InvalidateControl(this);
}

void TControl::Repaint() {
  if (Showing()) Paint();
}

void TControl::Update() {
  // Repaints only if a request was pending; taking it off the list stops the loop from painting
  // again.
  if (Application().TakePaintRequest(this)) Repaint();
}

namespace {

// Copies `source` with its top-left at (x, y) into `dest`, only inside
// `clip` (destination coordinates).
void BlitClipped(TCanvas& dest, int32_t x, int32_t y, TBitmap& source, TRect clip) {
  // The source rect at (x, y) is intersected with the clip. A 100 x 50 source at (-10, 0) with
  // clip (0, 0, 80, 80) gives (0, 0, 80, 50), read from source offset (10, 0).
  const TRect to{std::max(x, clip.Left), std::max(y, clip.Top), std::min(x + source.Width(), clip.Right),
                 std::min(y + source.Height(), clip.Bottom)};
  if (to.Width() <= 0 || to.Height() <= 0) return;
  BitBlt(dest.Handle(), to.Left, to.Top, to.Width(), to.Height(), source.Canvas().Handle(), to.Left - x,
         to.Top - y, SRCCOPY);
}

void PaintTree(TControl& control, TCanvas& dest, int32_t x, int32_t y, TRect clip) {
  BlitClipped(dest, x, y, control.Surface(), clip);
  const auto* w = dynamic_cast<const TWinControl*>(&control);
  if (!w) return;
  // Children are clipped to this control's rect within the incoming clip.
  const TRect inner{std::max(clip.Left, x), std::max(clip.Top, y), std::min(clip.Right, x + control.Width()),
                    std::min(clip.Bottom, y + control.Height())};
  if (inner.Width() <= 0 || inner.Height() <= 0) return;
  for (int32_t i = 0; i < w->ControlCount(); ++i) {
    TControl* child = w->Controls(i);
    // Children go in list order, so later ones cover earlier ones.
    if (child->Visible()) PaintTree(*child, dest, x + child->Left(), y + child->Top(), inner);
  }
}

}  // namespace

void TControl::PaintTo(TCanvas& Dest, int32_t X, int32_t Y) {
  const TBitmap& target = Dest.Bitmap();
  PaintTree(*this, Dest, X, Y, Rect(0, 0, target.Width(), target.Height()));
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    // A zero WheelDelta raises neither, leaving the wheel unhandled.
    if (WheelDelta > 0 && OnMouseWheelUp)
      OnMouseWheelUp(this, Shift, MousePos, handled);
    else if (WheelDelta < 0 && OnMouseWheelDown)
      OnMouseWheelDown(this, Shift, MousePos, handled);
  }
  return handled;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::CanResize(int32_t& NewWidth, int32_t& NewHeight) {
  bool resize = true;
  // Without a handler every resize is allowed.
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
  return resize;
}

}  // namespace Zop_platform
