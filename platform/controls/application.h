// The application object: one message queue for the user-interface thread.
//
// Hosts (a window system, a test, the command-line tool) post input for a
// control; the message loop delivers it in the order posted:
//
//   Application().PostMouseDown(&map, mbLeft, {ssLeft}, 10, 10);
//   Application().PostMouseMove(&map, {ssLeft}, 60, 40);
//   Application().PostMouseUp(&map, mbLeft, {}, 60, 40);
//   Application().ProcessMessages();
//
// The loop is re-entrant: a handler may itself run ProcessMessages or
// HandleMessage (a modal wait such as a mouse box does), and that nested
// loop delivers the messages that follow; each message is taken off the
// queue before it is delivered, so it is delivered exactly once.
//
// Paints asked for by TControl::Invalidate run when no other message is
// waiting, one paint per control however often it was asked.
//
// A message for a control that has been destroyed, or that is hidden or
// disabled (itself or through a parent) when the message comes up, is
// dropped. The window of the target is created (HandleNeeded) before a
// message or a requested paint is delivered to it.
//
// An exception thrown by a handler leaves the loop and reaches the caller
// of ProcessMessages / HandleMessage; the messages behind it stay queued.
//
// While a drag runs (TControl::BeginDrag, control.h) the mouse messages go
// to the drag, wherever they were posted: a message's control and point
// only tell where the pointer is (a host may post to the control that got
// the press, as a captured mouse, or to the one under the pointer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/controls/cursors.h"
#include "platform/controls/input.h"
#include "platform/graphics/geometry.h"

namespace Zop_platform {

class TControl;
class TDragObject;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TApplication : public TComponent {
 public:
  TApplication();

  // Mouse input for `Control`, in its client coordinates. Button messages
  // count as presses and releases of that button: a left press and a left
  // release delivered to the same control, the release inside it, make a
  // click (TControl::Click, before MouseUp). A press whose shift state holds
  // ssDouble is the second press of a double click (DblClick, then
  // MouseDown).
  void PostMouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PostMouseMove(TControl* Control, TShiftState Shift, int32_t X, int32_t Y);
  void PostMouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // A wheel turn over (X, Y); WheelDelta in WHEEL_DELTA steps per notch,
  // positive away from the user.
  void PostMouseWheel(TControl* Control, TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y);
  // A user's click in the middle of the control: left press and release.
  void PostClick(TControl* Control);
  // A user's double click in the middle of the control: press, release,
  // press with ssDouble, release.
  void PostDblClick(TControl* Control);
  // A context-menu request at (X, Y), or (-1, -1) from the keyboard
  // (TControl::DoContextPopup).
  void PostContextPopup(TControl* Control, int32_t X, int32_t Y);
  // Runs `Fn` from the message loop; with a control, only while that
  // control exists (it is not asked to be shown or enabled).
  void Post(std::function<void()> Fn);
  void Post(TControl* Control, std::function<void()> Fn);

  // Delivers messages (then pending paints) until none is left, including
  // the ones posted meanwhile. OnIdle is not called.
  void ProcessMessages();
  // Delivers one message or one pending paint. With nothing waiting it
  // calls OnIdle once (a host may post input there) and delivers what that
  // posted; when that was nothing either, it waits in OnWaitForHostEvents
  // (when set) and delivers the first message that came meanwhile. False
  // when there was nothing to do: a headless session has no further input,
  // so a modal wait should give up.
  bool HandleMessage();
  // HandleMessage until Terminated or until there is nothing to do.
  void Run();

  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // For hosts that run several sessions in one process (tests).
  void ResetTerminated() { FTerminated = false; }

  // Messages and paints waiting.
  size_t PendingMessages() const { return FQueue.size() + FPaints.size(); }
  // Drops everything waiting (messages and paints).
  void ClearMessages();

  // Called by HandleMessage when nothing is waiting.
  TIdleEvent OnIdle;
  // The hook of a host with a window system of its own (a Qt window): called
  // by HandleMessage when nothing is waiting and OnIdle posted nothing. It
  // waits for the window system's next events and handles them, posting the
  // input meant for controls, so that a modal wait (MouseBox) keeps the
  // windows alive. It returns false once no input can come any more (the
  // host is closing); HandleMessage then reports that there was nothing to
  // do. Unset (headless hosts and tests), HandleMessage does not wait.
  std::function<bool()> OnWaitForHostEvents;

  // Used by TControl::Invalidate and TControl::Update.
  void InvalidateControl(TControl* Control);
  bool TakePaintRequest(TControl* Control);

  // Used by TControl's drag operations (dragdrop.cpp).
  void BeginDrag(TControl* Source, bool Immediate, int32_t Threshold);
  void EndDrag(TControl* Source, bool Drop);
  // The control whose drag has begun and not ended, or nullptr.
  TControl* DragSource() const;
  // The drag has gone past its threshold: the mouse belongs to it.
  bool DragRunning() const { return FDrag && FDrag->Started; }

 private:
  enum TMessageKind : uint8_t {
    mkMouseDown, mkMouseMove, mkMouseUp, mkMouseWheel, mkContextPopup, mkCall, mkFreeCall
  };
  struct TMessage {
    TMessageKind Kind;
    TComponentRef<TControl> Target;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    int32_t X = 0, Y = 0, WheelDelta = 0;
    std::function<void()> Fn;
  };
  // Where the pointer is: a top-level control and a point in its
  // coordinates (the headless screen).
  struct TPointer {
    TComponentRef<TControl> Root;
    TPoint At{0, 0};
  };
  struct TDragSession {
    TComponentRef<TControl> Source;
    TDragObject* Object = nullptr;  // from OnStartDrag
    uint64_t Serial = 0;
    bool Started = false;           // past the threshold
    TPointer Begin;                 // where the drag began
    int32_t Threshold = 5;
    TComponentRef<TControl> Target; // the control under the pointer
    bool Accepted = false;          // its last answer
    TPointer Asked;                 // where it was asked
    TCursor SavedCursor = crDefault;
  };

  void Enqueue(TMessage Msg);
  bool DeliverOne();
  bool PaintOne();
  void Deliver(TMessage& Msg);
  // A mouse message that the drag takes; true when it did.
  bool DeliverToDrag(const TMessage& Msg, TControl* Control);
  void StartDrag();
  void DragTo(const TPointer& Pointer);
  void FinishDrag(bool Drop);
  bool DragIs(uint64_t Serial) const { return FDrag && FDrag->Serial == Serial; }

  std::deque<TMessage> FQueue;
  std::vector<TComponentRef<TControl>> FPaints;
  TComponentRef<TControl> FPressed;  // the control a left press went to
  bool FTerminated = false;
  TPointer FPointer;                 // of the last mouse message
  std::optional<TDragSession> FDrag;
  uint64_t FDragSerial = 0;
};

// The application object of the process.
TApplication& Application();

}  // namespace Zop_platform
