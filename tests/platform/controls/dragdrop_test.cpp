// Drag and drop and context menus, driven through the application's message
// loop as a host drives them: automatic and manual drags, the drag-over
// states and answers, the drop, the end with its target, cancelling, the
// threshold of a deferred drag, and the popup menu of a context-menu
// request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/control.h"
#include "platform/controls/cursors.h"
#include "platform/controls/menus.h"

using namespace Zop_platform;

namespace {

// Formats a point as "x,y", the form every log entry uses.
std::string At(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// Any state other than enter and leave is logged as "move".
const char* StateName(TDragState s) {
  return s == dsDragEnter ? "enter" : s == dsDragLeave ? "leave" : "move";
}

// A control that logs its drag faces and its mouse handlers under its name.
class Probe : public TCustomControl {
 public:
  // The probe has no owner and joins parent only when one is given.
  Probe(const std::string& name, std::vector<std::string>& log, TWinControl* parent) : TCustomControl(nullptr), FLog(log) {
    SetName(name);
    if (parent) SetParent(parent);
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) { Log("down " + At(x, y)); };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) { Log("up " + At(x, y)); };
    OnClick = [this](TObject*) { Log("click"); };
    // Leaving the drag object untouched makes the control itself the source that takers see.
    OnStartDrag = [this](TObject* s, TDragObject*&) {
      EXPECT_EQ(s, this);
      Log("start");
    };
    // The end point is given in the target's coordinates, or 0,0 when the drag ended without a
    // target, as the expected logs show.
    OnEndDrag = [this](TObject*, TObject* target, int32_t x, int32_t y) {
      const auto* c = dynamic_cast<const TComponent*>(target);
      Log("end " + (c ? c->Name() : std::string("none")) + " " + At(x, y));
    };
  }
  // Takes drops (Accept as given) and logs what comes.
  void Accepting(bool accept) {
    // Only a control with OnDragOver is asked whether it takes the drop; a Probe without these
    // handlers takes nothing.
    OnDragOver = [this, accept](TObject*, TObject* source, int32_t x, int32_t y, TDragState st, bool& a) {
      EXPECT_TRUE(a) << "a control with a handler is asked with Accept true";
      const auto* c = dynamic_cast<const TComponent*>(source);
      Log(std::string(StateName(st)) + " " + (c ? c->Name() : std::string("object")) + " " + At(x, y));
      a = accept;
    };
    OnDragDrop = [this](TObject*, TObject* source, int32_t x, int32_t y) {
      const auto* c = dynamic_cast<const TComponent*>(source);
      Log("drop " + (c ? c->Name() : std::string("object")) + " " + At(x, y));
    };
  }
  void Log(const std::string& s) { FLog.push_back(Name() + ": " + s); }

 private:
  std::vector<std::string>& FLog;
};

// A form of 300 x 100 with a source at (0, 0) and a target at (200, 0),
// each 100 x 100.
class DragDropTest : public ::testing::Test {
 protected:
  // With these bounds, a source x maps into target coordinates as x minus 200. For example, a
  // release at 230,50 reports 30,50.
  void SetUp() override {
    Application().ClearMessages();
    form.SetBounds(0, 0, 300, 100);
    source.SetBounds(0, 0, 100, 100);
    target.SetBounds(200, 0, 100, 100);
    target.Accepting(true);
  }
  void TearDown() override {
    // Ends a drag still running after a failed test, so the shared Application does not carry it
    // into later tests.
    if (Application().DragSource()) Application().DragSource()->EndDrag(false);
    Application().ClearMessages();
    // Drags change the shared screen cursor, so it is reset.
    Screen().SetCursor(crDefault);
  }
  void Run() { Application().ProcessMessages(); }

  std::vector<std::string> log;
  // Declared before the probes, so it is constructed before they join it as parent and destroyed
  // after them.
  TCustomControl form{nullptr};
  Probe source{"Source", log, &form};
  Probe target{"Target", log, &form};
};

TEST_F(DragDropTest, AnAutomaticDragTakesThePressAndDropsOnTheAcceptingControl) {
  source.SetDragMode(dmAutomatic);
  source.SetDragCursor(crHandPoint);
  // With dmAutomatic, the press starts the drag at once and is taken by it, so no "down" entry
  // appears.
  Application().PostMouseDown(&source, mbLeft, {ssLeft}, 10, 20);
  Run();
  EXPECT_TRUE(source.Dragging());
  EXPECT_EQ(Screen().Cursor(), crNoDrop) << "the source takes nothing";
  // Moves posted to the source, as a captured mouse sends them, find the
  // control under the pointer.
  Application().PostMouseMove(&source, {ssLeft}, 150, 20);
  Application().PostMouseMove(&source, {ssLeft}, 210, 30);
  Run();
  EXPECT_EQ(Screen().Cursor(), crHandPoint) << "the source's DragCursor over a taker";
  Application().PostMouseMove(&source, {ssLeft}, 220, 40);
  // The release first sends a last move at its point, 30,50, then the drop, then OnEndDrag with
  // the target.
  Application().PostMouseUp(&source, mbLeft, {}, 230, 50);
  Run();
  const std::vector<std::string> expected = {
      "Source: start",          "Target: enter Source 10,30", "Target: move Source 20,40",
      "Target: move Source 30,50", "Target: drop Source 30,50", "Source: end Target 30,50"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(source.Dragging());
  EXPECT_EQ(Screen().Cursor(), crDefault) << "the screen's cursor is given back";
}

TEST_F(DragDropTest, ARefusedOrMissedDropEndsWithoutTarget) {
  struct Case {
    const char* name;
    bool accept;
    int32_t x;  // of the release, in the source's coordinates
    std::vector<std::string> expected;
  };
  // When refused, the target is entered and then, on release, left at the same point. Outside the
  // form or over it, no control takes the drag, so only start and end appear.
  const Case cases[] = {
      {"refused", false, 250, {"Source: start", "Target: enter Source 50,50", "Target: leave Source 50,50",
                               "Source: end none 0,0"}},
      {"outside every control", true, 400, {"Source: start", "Source: end none 0,0"}},
      {"on the form between them", true, 150, {"Source: start", "Source: end none 0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    target.Accepting(c.accept);
    source.SetDragMode(dmAutomatic);
    Application().PostMouseDown(&source, mbLeft, {ssLeft}, 50, 50);
    // An x of 400 lies beyond the 300-wide form.
    Application().PostMouseMove(&source, {ssLeft}, c.x, 50);
    Application().PostMouseUp(&source, mbLeft, {}, c.x, 50);
    Run();
    EXPECT_EQ(log, c.expected);
    EXPECT_FALSE(source.Dragging());
  }
}

TEST_F(DragDropTest, ARightPressOrEndDragFalseCancelsAndEndDragTrueDrops) {
  source.SetDragMode(dmAutomatic);
  Application().PostMouseDown(&source, mbLeft, {ssLeft}, 50, 50);
  Application().PostMouseMove(&source, {ssLeft}, 250, 50);
  // A right press during a left drag cancels it: the current taker is left before OnEndDrag
  // reports no target.
  Application().PostMouseDown(&source, mbRight, {ssLeft, ssRight}, 250, 50);
  Run();
  EXPECT_EQ(log.back(), "Source: end none 0,0");
  EXPECT_EQ(log[log.size() - 2], "Target: leave Source 50,50");
  EXPECT_FALSE(source.Dragging());

  log.clear();
  source.SetDragMode(dmManual);
  // The last pointer position is 250,50 from the cancelled drag, 50,50 in the target, so the
  // target is entered there before any new move.
  source.BeginDrag(true);
  Application().PostMouseMove(&source, {ssLeft}, 260, 60);
  Run();
  // EndDrag(true) drops at the last position, 60,60 in the target.
  source.EndDrag(true);
  // Begun by code, the drag starts where the pointer last was.
  const std::vector<std::string> expected = {"Source: start", "Target: enter Source 50,50",
                                             "Target: move Source 60,60", "Target: drop Source 60,60",
                                             "Source: end Target 60,60"};
  EXPECT_EQ(log, expected);
}

TEST_F(DragDropTest, AManualDragStartsPastItsThresholdAndTheControlKeepsTheMouseTillThen) {
  // The application's usual way: BeginDrag(false) from OnMouseDown.
  source.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) {
    source.Log("down " + At(x, y));
    // OnStartDrag runs at once, but taking over the mouse waits until the pointer has moved 8
    // pixels.
    source.BeginDrag(false, 8);
  };
  source.OnMouseMove = [this](TObject*, TShiftState, int32_t x, int32_t y) { source.Log("move " + At(x, y)); };
  Application().PostMouseDown(&source, mbLeft, {ssLeft}, 10, 10);
  // Here dx is 7 and dy is -7. A straight-line distance of about 9.9 would pass 8, so the
  // threshold is checked per axis, and this move still reaches the control.
  Application().PostMouseMove(&source, {ssLeft}, 17, 3);  // 7 pixels: not yet
  // This move is taken by the drag and is not logged as the control's move.
  Application().PostMouseMove(&source, {ssLeft}, 18, 10);  // 8: the drag starts
  Application().PostMouseMove(&source, {ssLeft}, 205, 10);
  Application().PostMouseUp(&source, mbLeft, {}, 205, 10);
  Run();
  const std::vector<std::string> expected = {
      "Source: down 10,10",         "Source: start",             "Source: move 17,3",
      "Target: enter Source 5,10", "Target: drop Source 5,10", "Source: end Target 5,10"};
  EXPECT_EQ(log, expected) << "no click: the release belonged to the drag";

  // Released before the threshold: the drag ends unstarted, the control
  // gets its release and click.
  log.clear();
  Application().PostMouseDown(&source, mbLeft, {ssLeft}, 10, 10);
  // Released at a distance of 2, under the threshold, the drag ends unstarted with no target, and
  // the control then gets its click before its release.
  Application().PostMouseUp(&source, mbLeft, {}, 12, 10);
  Run();
  const std::vector<std::string> clicked = {"Source: down 10,10", "Source: start", "Source: end none 0,0",
                                            "Source: click", "Source: up 12,10"};
  EXPECT_EQ(log, clicked);
}

TEST_F(DragDropTest, ADragObjectTravelsAsTheSourceAndHandlersMayEndTheDrag) {
  TDragObject object;
  TObject* seen = nullptr;
  // The returned object, not the control, becomes the source seen by OnDragOver.
  source.OnStartDrag = [&](TObject*, TDragObject*& d) { d = &object; };
  source.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) { source.Log("up " + At(x, y)); };
  target.OnDragOver = [&](TObject*, TObject* s, int32_t, int32_t, TDragState, bool& a) {
    seen = s;
    a = true;
    source.EndDrag(false);  // from inside the drag
  };
  // No "start" or "enter" entries appear, because this test replaced both logging handlers.
  source.BeginDrag(true);
  Application().PostMouseMove(&source, {ssLeft}, 250, 50);
  Application().PostMouseUp(&source, mbLeft, {}, 250, 50);
  Run();
  EXPECT_EQ(seen, &object);
  EXPECT_FALSE(source.Dragging());
  // Over once the handler ended it: the release is the control's again.
  const std::vector<std::string> expected = {"Source: end none 0,0", "Source: up 250,50"};
  EXPECT_EQ(log, expected);
}

TEST_F(DragDropTest, AControlWithoutDragOverTakesNothing) {
  Probe plain("Plain", log, &form);
  plain.SetBounds(100, 0, 100, 100);
  // Plain is a Probe without Accepting, so it has no OnDragOver.
  source.BeginDrag(true);
  Application().PostMouseMove(&source, {ssLeft}, 150, 50);
  Run();
  // The cursor is crNoDrop while the control under the pointer takes nothing.
  EXPECT_EQ(Screen().Cursor(), crNoDrop);
  Application().PostMouseUp(&source, mbLeft, {}, 150, 50);
  Run();
  EXPECT_EQ(log.back(), "Source: end none 0,0");
}

// ------------------------------------------------------------ context menus

TEST_F(DragDropTest, AContextRequestPopsUpThePopupMenuAtItsPointUnlessHandled) {
  TPopupMenu menu(nullptr);
  int chosen = 0;
  menu.Add("Fit", [&](TObject*) { ++chosen; });
  menu.Add("-");
  TPoint shown{-9, -9};
  // OnShowMenu is a static hook that receives the popped-up menu and its point. It is reset at the
  // end so that later tests do not call into this test's locals.
  TPopupMenu::OnShowMenu = [&](TPopupMenu& m, TPoint at) {
    EXPECT_EQ(&m, &menu);
    shown = at;
  };
  target.SetPopupMenu(&menu);
  // The point 30,40 in the target becomes 230,40 by adding the target's left of 200.
  Application().PostContextPopup(&target, 30, 40);
  Run();
  EXPECT_EQ(menu.PopupCount(), 1);
  EXPECT_EQ(menu.PopupComponent(), &target);
  EXPECT_EQ(shown, Point(230, 40)) << "in the coordinates of the top-level control";
  menu.Find("Fit")->Click();
  menu.Items(1)->Click();  // a line does nothing
  EXPECT_EQ(chosen, 1);

  // From the keyboard: the control's centre.
  Application().PostContextPopup(&target, -1, -1);
  Run();
  EXPECT_EQ(shown, Point(250, 50));

  // A handler that takes the request; a menu that does not pop up by itself.
  target.OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
  Application().PostContextPopup(&target, 30, 40);
  target.OnContextPopup = nullptr;
  menu.SetAutoPopup(false);
  Application().PostContextPopup(&target, 30, 40);
  Run();
  // Neither of the last two requests pops up the menu, so the count stays at the two from above.
  EXPECT_EQ(menu.PopupCount(), 2);
  TPopupMenu::OnShowMenu = nullptr;
}

TEST_F(DragDropTest, WithoutAMenuTheParentIsAskedAndADestroyedMenuIsForgotten) {
  TPoint asked{-9, -9};
  // Without a popup menu, the request goes to the parent's OnContextPopup, with the point again in
  // the top-level form's coordinates.
  form.OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
    asked = p;
    handled = true;
  };
  Application().PostContextPopup(&target, 30, 40);
  Run();
  EXPECT_EQ(asked, Point(230, 40));
  {
    TPopupMenu menu(nullptr);
    source.SetPopupMenu(&menu);
    EXPECT_EQ(source.PopupMenu(), &menu);
  }
  // Destroying the menu clears the control's reference to it.
  EXPECT_EQ(source.PopupMenu(), nullptr);
  form.OnContextPopup = nullptr;
}

}  // namespace
