// Controls: rectangles on the screen that paint themselves and receive the
// mouse.
//
// TControl        position and size within its parent, visibility, enabled
//                 state, cursor, colour, caption, its own surface bitmap
//                 with a Canvas, Paint, the mouse handlers and events.
// TGraphicControl a control that cannot hold others (speed buttons).
// TWinControl     a windowed control: holds child controls, lays out
//                 aligned children, creates its window on demand (CreateWnd).
// TCustomControl  the windowed control that applications derive their own
//                 controls from, overriding Paint and the mouse handlers.
//
// Surfaces: every control owns a bitmap of its Width x Height, "what its
// window shows"; Canvas() draws on it. Resizing keeps the overlapping
// pixels. The picture of a control with its children, as a screen would
// show it, is composed by PaintTo (each visible child's surface at its
// bounds, clipped to the parent).
//
// Painting: Repaint paints at once (Paint on the surface, without creating
// the window, so that it is safe in constructors); Invalidate asks
// for a paint that the application runs from its message loop once no
// other message is waiting (several requests make one paint). Hidden
// controls are not painted. The default Paint fills the surface with Color.
//
// Mouse: the application delivers posted mouse messages (application.h) to
// the virtual handlers MouseDown, MouseMove, MouseUp and DoMouseWheel,
// whose base versions raise the On... events. A left press followed by a
// left release inside the same control is a click: Click runs after the
// release is delivered and before MouseUp. The second press of a double
// click carries ssDouble and runs DblClick before MouseDown. The handlers
// are public so that hosts and tests may also call them directly.
//
// Drag and drop (dragdrop.cpp): a drag starts with BeginDrag, or with a left
// press on a control whose DragMode is dmAutomatic (the press then goes to
// the drag, not to MouseDown). OnStartDrag may hand over a drag object,
// which travels as the drag's Source instead of the control. While the drag
// runs, the application gives the mouse to it: each move asks the control
// under the pointer (DragOver, OnDragOver) whether it would take the drop
// (dsDragEnter, dsDragMove, dsDragLeave as the pointer comes, stays and
// goes) and shows the source's DragCursor there, crNoDrop elsewhere. The
// left release drops: an accepting control gets DragDrop (OnDragDrop),
// then the source gets DoEndDrag (OnEndDrag) with that control as Target,
// or with nullptr when nothing took the drop. A right press or EndDrag
// (false) cancels. A control without OnDragOver takes nothing.
//
// Context menus: a host's context-menu request (a right click, the menu
// key) reaches DoContextPopup; OnContextPopup may handle it, else the
// PopupMenu (menus.h) pops up at the point, else the parent is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/controls/cursors.h"
#include "platform/controls/input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace Zop_platform {

class TCanvas;
class TWinControl;
class TPopupMenu;

// What OnStartDrag may hand to a drag instead of the control: the drop
// targets see it as Source. Its maker keeps it alive until OnEndDrag.
class TDragObject : public TObject {};

// Where the pointer of a drag is relative to the control asked.
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;
// MousePos in client coordinates, (-1, -1) for a request from the keyboard.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// How a control is placed in its parent: alTop/alBottom take the full
// width at the top/bottom edge, alLeft/alRight the remaining height at the
// left/right edge, alClient what is left; alNone and alCustom keep their
// bounds.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TDragMode : uint8_t { dmManual, dmAutomatic };

// Which parts of a control a visual style may draw; the headless controls
// store the setting for hosts that draw styled windows and draw alike
// either way.
enum TStyleElement : uint8_t { seFont, seClient, seBorder };
using TStyleElements = TEnumSet<TStyleElement>;

using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent =
    std::function<void(TObject* Sender, int32_t& NewWidth, int32_t& NewHeight, bool& Resize)>;

// One notch of a mouse wheel.
constexpr int32_t WHEEL_DELTA = 120;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // The parent holds this control in its child list; nullptr makes it a
  // top-level control.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  // Bounds in the parent's client coordinates. Negative sizes count as 0.
  // A size change asks CanResize first, then resizes the surface, lays out
  // aligned neighbours and children, calls Resize and asks for a paint.
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TRect BoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int32_t ClientWidth() const { return FWidth; }
  int32_t ClientHeight() const { return FHeight; }
  // Between this control's client coordinates and those of its top-level
  // control (the "screen" of a headless host).
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent.
  bool Showing() const;

  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // Enabled, and so is every parent: only then does the mouse reach it.
  bool EnabledInChain() const;

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  // Shown over a control that would take the drop.
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  // The menu of context-menu requests; nullptr for none. The control does
  // not own it and forgets it when it is destroyed.
  TPopupMenu* PopupMenu() const;
  void SetPopupMenu(TPopupMenu* Value);
  TStyleElements StyleElements() const { return FStyleElements; }
  void SetStyleElements(TStyleElements Value) { FStyleElements = Value; }

  // The control's own surface and the canvas that draws on it.
  TBitmap& Surface() { return FSurface; }
  const TBitmap& Surface() const { return FSurface; }
  TCanvas& Canvas();

  virtual void Paint();
  void Invalidate();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  // Runs a paint asked for by Invalidate now.
  void Update();
  // Draws this control's surface with (X, Y) as its top-left corner, then
  // the visible children at their bounds, each clipped to its parent.
  void PaintTo(TCanvas& Dest, int32_t X, int32_t Y);

  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // OnMouseWheel, then (unless handled) OnMouseWheelUp or OnMouseWheelDown
  // by the sign of WheelDelta; true when a handler took it.
  virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
  virtual void Click();
  virtual void DblClick();
  virtual void Resize();
  // OnCanResize may change or refuse the new size.
  virtual bool CanResize(int32_t& NewWidth, int32_t& NewHeight);

  // Starts a drag of this control, at once or (Immediate false) once the
  // pointer has moved Threshold pixels (-1: 5) from where it is; until
  // then the mouse reaches the control as before, and a release ends the
  // drag unstarted (OnEndDrag with no target). Nothing while a drag runs.
  void BeginDrag(bool Immediate, int32_t Threshold = -1);
  // Ends this control's drag: dropping where the pointer is (Drop) or
  // cancelling.
  void EndDrag(bool Drop);
  // This control's drag has begun and not yet ended.
  bool Dragging() const;
  // OnStartDrag.
  virtual void DoStartDrag(TDragObject*& DragObject);
  // Accept := false; with OnDragOver, Accept := true and the handler decides.
  virtual void DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept);
  // OnDragDrop.
  virtual void DragDrop(TObject* Source, int32_t X, int32_t Y);
  // OnEndDrag; Target nullptr when the drop was cancelled or refused.
  virtual void DoEndDrag(TObject* Target, int32_t X, int32_t Y);
  // OnContextPopup; unless handled, the PopupMenu (when AutoPopup) pops up
  // at MousePos (the control's centre for (-1, -1)) and Handled := true.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TContextPopupEvent OnContextPopup;

 protected:
  // A press-and-release pair makes the application call Click (default);
  // controls that decide about their clicks themselves turn this off.
  bool ClicksOnRelease() const { return FClicksOnRelease; }
  void SetClicksOnRelease(bool Value) { FClicksOnRelease = Value; }
  friend class TApplication;

 private:
  friend class TWinControl;
  void RequestParentLayout();

  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  bool FClicksOnRelease = true;
  TCursor FCursor = crDefault;
  TColor FColor = clBtnFace;
  std::string FCaption;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
  TComponentRef<TPopupMenu> FPopupMenu;
  TStyleElements FStyleElements{seFont, seClient, seBorder};
  TBitmap FSurface;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  // Children are taken off the list (they become top-level), not deleted:
  // deleting is the owner's business.
  ~TWinControl() override;

  int32_t ControlCount() const { return static_cast<int32_t>(FControls.size()); }
  // 0-based, in the order the children were added; nullptr out of range.
  TControl* Controls(int32_t Index) const;
  void InsertControl(TControl* AControl) { if (AControl) AControl->SetParent(this); }
  void RemoveControl(TControl* AControl);
  // The topmost visible child containing P (client coordinates): the last
  // added wins. AllLevels descends into windowed children. Disabled
  // children count only with AllowDisabled.
  TControl* ControlAtPos(TPoint P, bool AllowDisabled = false, bool AllLevels = false) const;

  // Lays out the aligned children (in the order they were added).
  void Realign();

  // The window exists from the first HandleNeeded on: it creates the
  // parent's window first, then this one (CreateWnd), then the children's.
  // Putting a control into a parent that has its window creates the
  // control's window too, and the application creates the window of a
  // control before it delivers a message to it.
  bool HandleAllocated() const { return FHandleAllocated; }
  void HandleNeeded();

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

 protected:
  // Window creation; overrides call the inherited CreateWnd first.
  virtual void CreateWnd();
  // Places the aligned children within `Rect` (the client area).
  virtual void AlignControls(TControl* AControl, TRect& Rect);

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
  bool FHandleAllocated = false;
  bool FAligning = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
};

}  // namespace Zop_platform
