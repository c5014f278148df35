// Drag and drop: the faces of a control (BeginDrag, DragOver, DragDrop,
// DoEndDrag and their events) and the drag session that the application
// runs with the mouse while a drag lasts.
#include <cstdlib>

#include "platform/controls/application.h"
#include "platform/controls/control.h"
#include "platform/controls/menus.h"

namespace Zop_platform {

namespace {

TControl* RootOf(TControl* c) {
  while (c->Parent()) c = c->Parent();
  return c;
}

// The control that a drop at `at` (in the coordinates of `root`) would go
// to: the innermost visible, enabled control there, or nullptr outside.
TControl* ControlUnder(TControl* root, TPoint at) {
  if (!root || !root->Showing() || !root->EnabledInChain()) return nullptr;
  if (at.X < 0 || at.Y < 0 || at.X >= root->Width() || at.Y >= root->Height()) return nullptr;
  if (const auto* w = dynamic_cast<const TWinControl*>(root))
    if (TControl* inner = w->ControlAtPos(at, false, true)) return inner;
  return root;
}

}  // namespace

// ------------------------------------------------------------ the control

void TControl::BeginDrag(bool Immediate, int32_t Threshold) { Application().BeginDrag(this, Immediate, Threshold); }

void TControl::EndDrag(bool Drop) { Application().EndDrag(this, Drop); }

bool TControl::Dragging() const { return Application().DragSource() == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int32_t X, int32_t Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int32_t X, int32_t Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

TPopupMenu* TControl::PopupMenu() const { return FPopupMenu.Get(); }

void TControl::SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
  if (Handled) return;
  TPopupMenu* menu = PopupMenu();
  if (!menu || !menu->AutoPopup()) return;
  if (MousePos.X == -1 && MousePos.Y == -1) MousePos = Point(Width() / 2, Height() / 2);
  Handled = true;
  menu->SetPopupComponent(this);
  const TPoint at = ClientToScreen(MousePos);
  menu->Popup(at.X, at.Y);
}

// ------------------------------------------------------------ the session

TControl* TApplication::DragSource() const { return FDrag ? FDrag->Source.Get() : nullptr; }

void TApplication::BeginDrag(TControl* Source, bool Immediate, int32_t Threshold) {
  if (!Source || DragSource()) return;
  TDragSession d;
  d.Source = Source;
  d.Serial = ++FDragSerial;
  d.Threshold = Threshold < 0 ? 5 : Threshold;
  // From where the pointer is, or from the source's centre when no mouse
  // message told that yet (a drag begun by code).
  d.Begin = FPointer;
  if (!d.Begin.Root) d.Begin = {RootOf(Source), Source->ClientToScreen(Point(Source->Width() / 2, Source->Height() / 2))};
  FPointer = d.Begin;
  FDrag = std::move(d);
  const uint64_t serial = FDrag->Serial;
  TDragObject* object = nullptr;
  Source->DoStartDrag(object);
  if (!DragIs(serial)) return;  // the handler ended it
  FDrag->Object = object;
  if (Immediate) StartDrag();
}

void TApplication::EndDrag(TControl* Source, bool Drop) {
  if (Source && DragSource() == Source) FinishDrag(Drop);
}

void TApplication::StartDrag() {
  FDrag->Started = true;
  FPressed = {};  // the release goes to the drag: no click
  FDrag->SavedCursor = Screen().Cursor();
  DragTo(FPointer);
}

void TApplication::DragTo(const TPointer& Pointer) {
  const uint64_t serial = FDrag->Serial;
  TControl* source = FDrag->Source.Get();
  if (!source) {  // destroyed during its drag: nothing is left to tell
    FinishDrag(false);
    return;
  }
  TObject* object = FDrag->Object ? static_cast<TObject*>(FDrag->Object) : source;
  TControl* hit = ControlUnder(Pointer.Root.Get(), Pointer.At);
  TControl* old = FDrag->Target.Get();
  const auto ask = [&](TControl* c, TDragState state) {
    const TPoint p = c->ScreenToClient(Pointer.At);
    bool accept = false;
    c->DragOver(object, p.X, p.Y, state, accept);
    return accept;
  };
  bool accepted = false;
  if (old != hit) {
    if (old) ask(old, dsDragLeave);
    if (!DragIs(serial)) return;
    FDrag->Target = hit;
    if (hit) accepted = ask(hit, dsDragEnter);
  } else if (hit) {
    accepted = ask(hit, dsDragMove);
  }
  if (!DragIs(serial)) return;
  FDrag->Accepted = hit && accepted;
  FDrag->Asked = Pointer;
  TControl* still = FDrag->Source.Get();
  Screen().SetCursor(FDrag->Accepted && still ? still->DragCursor() : crNoDrop);
}

void TApplication::FinishDrag(bool Drop) {
  // Off the session first: the handlers may begin the next drag.
  TDragSession d = std::move(*FDrag);
  FDrag.reset();
  if (d.Started) Screen().SetCursor(d.SavedCursor);
  TControl* source = d.Source.Get();
  TObject* object = d.Object ? static_cast<TObject*>(d.Object) : source;
  TObject* endTarget = nullptr;
  TPoint endAt = Point(0, 0);
  if (TControl* target = d.Started ? d.Target.Get() : nullptr) {
    const TPoint p = target->ScreenToClient(FPointer.At);
    const TComponentRef<TControl> targetRef = target;
    if (Drop && d.Accepted) {
      target->DragDrop(object, p.X, p.Y);
      if (targetRef) {
        endTarget = target;
        endAt = p;
      }
    } else {
      bool ignored = false;
      target->DragOver(object, p.X, p.Y, dsDragLeave, ignored);
    }
  }
  if ((source = d.Source.Get())) source->DoEndDrag(endTarget, endAt.X, endAt.Y);
}

bool TApplication::DeliverToDrag(const TMessage& Msg, TControl* Control) {
  if (Msg.Kind != mkMouseDown && Msg.Kind != mkMouseMove && Msg.Kind != mkMouseUp) return false;
  FPointer = {RootOf(Control), Control->ClientToScreen(Point(Msg.X, Msg.Y))};
  if (!FDrag) {
    // An automatic drag takes the left press instead of the control.
    if (Msg.Kind == mkMouseDown && Msg.Button == mbLeft && Control->DragMode() == dmAutomatic) {
      Control->BeginDrag(true);
      return true;
    }
    return false;
  }
  if (!FDrag->Started) {
    // Until the threshold the control has the mouse; its release ends the
    // drag unstarted before it gets the release.
    if (Msg.Kind == mkMouseUp) {
      FinishDrag(false);
      return false;
    }
    if (Msg.Kind != mkMouseMove || FDrag->Begin.Root.Get() != FPointer.Root.Get() ||
        (std::abs(FPointer.At.X - FDrag->Begin.At.X) < FDrag->Threshold &&
         std::abs(FPointer.At.Y - FDrag->Begin.At.Y) < FDrag->Threshold))
      return false;
    StartDrag();
    return true;
  }
  if (Msg.Kind == mkMouseMove) {
    DragTo(FPointer);
  } else if (Msg.Kind == mkMouseUp && Msg.Button == mbLeft) {
    // Released elsewhere than the last move: the control there answers first.
    if (FDrag->Asked.Root.Get() != FPointer.Root.Get() || FDrag->Asked.At != FPointer.At) DragTo(FPointer);
    if (FDrag) FinishDrag(true);
  } else if (Msg.Kind == mkMouseDown && Msg.Button == mbRight) {
    FinishDrag(false);
  }
  return true;
}

}  // namespace Zop_platform
