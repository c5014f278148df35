/*
 * Keeps a container's child list, finds the child under a point, creates window handles lazily
 * (parent before child) and lays out aligned children. Realign runs AlignControls over the client
 * rectangle whenever SetBounds changes the size. A guard flag stops the layout from re-entering
 * itself.
 */
#include "platform/controls/control.h"

#include <algorithm>

namespace Zop_platform {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Children become top-level; the owner deletes what it owns afterwards.
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

TControl* TWinControl::Controls(int32_t Index) const {
  // Out-of-range indices return nullptr instead of throwing.
  if (Index < 0 || Index >= ControlCount()) return nullptr;
  return FControls[static_cast<size_t>(Index)];
}

void TWinControl::RemoveControl(TControl* AControl) {
  // The removal goes through SetParent, and only for a child of this control.
  if (AControl && AControl->Parent() == this) AControl->SetParent(nullptr);
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllLevels) const {
  // Walks from the last-added child backwards, so the topmost child is found first. The right and
  // bottom edges are outside the child.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) continue;
    if (P.X < c->Left() || P.Y < c->Top() || P.X >= c->Left() + c->Width() || P.Y >= c->Top() + c->Height())
      continue;
    if (AllLevels)
      if (auto* w = dynamic_cast<TWinControl*>(c))
        if (TControl* inner = w->ControlAtPos(Point(P.X - c->Left(), P.Y - c->Top()), AllowDisabled, true))
          return inner;
    return c;
  }
  return nullptr;
}

void TWinControl::HandleNeeded() {
  if (FHandleAllocated) return;
  if (Parent()) Parent()->HandleNeeded();
  if (FHandleAllocated) return;  // the parent created this one with its children
  // The flag is set before CreateWnd, so a nested HandleNeeded on this control returns at once.
  FHandleAllocated = true;
  CreateWnd();
  // A CreateWnd override may add children; walk by index.
  for (size_t i = 0; i < FControls.size(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(FControls[i])) w->HandleNeeded();
}

void TWinControl::CreateWnd() {}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  const int32_t oldW = Width(), oldH = Height();
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Moving without a size change does not lay out the children again.
  if (Width() != oldW || Height() != oldH) Realign();
}

void TWinControl::Realign() {
  if (FAligning) return;
  FAligning = true;
  TRect r = ClientRect();
  try {
    AlignControls(nullptr, r);
  } catch (...) {
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::AlignControls(TControl*, TRect& R) {
  // Edges first, in the order the children were added, then the client
  // child(ren) in what is left.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (size_t i = 0; i < FControls.size(); ++i) {
      TControl* c = FControls[i];
      if (c->Align() != pass || !c->Visible()) continue;
      // Clamped so that a used-up rectangle gives sizes of 0, not negative ones.
      const int32_t w = std::max(R.Width(), 0), h = std::max(R.Height(), 0);
      switch (pass) {
        case alTop:
          c->SetBounds(R.Left, R.Top, w, c->Height());
          // For a 100 x 50 client, a top child 10 high is placed at (0, 0, 100, 10) and leaves
          // R.Top at 10. A client child then gets (0, 10) with size 100 x 40. R never inverts.
          R.Top = std::min(R.Top + c->Height(), R.Bottom);
          break;
        case alBottom:
          c->SetBounds(R.Left, R.Bottom - c->Height(), w, c->Height());
          R.Bottom = std::max(R.Bottom - c->Height(), R.Top);
          break;
        case alLeft:
          c->SetBounds(R.Left, R.Top, c->Width(), h);
          R.Left = std::min(R.Left + c->Width(), R.Right);
          break;
        case alRight:
          c->SetBounds(R.Right - c->Width(), R.Top, c->Width(), h);
          R.Right = std::max(R.Right - c->Width(), R.Left);
          break;
        default:
          c->SetBounds(R.Left, R.Top, w, h);
          break;
      }
    }
  }
}

}  // namespace Zop_platform
