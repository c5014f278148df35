/*
 * Tests the control tree. The cases cover bounds and their effect on the drawing surface, the
 * OnCanResize veto, alignment of children inside the parent, parent links and cleanup on
 * destruction, lazy window creation, composed painting, coordinate conversion, hit testing and
 * cursor lookup through parents. Window counts its CreateWnd calls so that tests can show each
 * window is created only once.
 */
#include "platform/controls/control.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/cursors.h"
#include "platform/graphics/canvas.h"

using namespace Zop_platform;

namespace {

class Window : public TCustomControl {
 public:
  explicit Window(TComponent* owner = nullptr) : TCustomControl(owner) {}
  // Rises once per CreateWnd call.
  int CreateWndCalls = 0;

 protected:
  void CreateWnd() override {
    TCustomControl::CreateWnd();
    ++CreateWndCalls;
  }
};

class ControlTest : public ::testing::Test {
 protected:
  // Controls queue messages such as paints; clearing the queue keeps them from reaching later
  // tests.
  void TearDown() override { Application().ClearMessages(); }
};

}  // namespace

TEST_F(ControlTest, SizeChangesResizeTheSurfaceAndRaiseResize) {
  Window w;
  int resizes = 0;
  w.OnResize = [&](TObject*) { ++resizes; };
  w.SetBounds(10, 20, 500, 400);
  EXPECT_EQ(w.Surface().Width(), 500);
  EXPECT_EQ(w.Surface().Height(), 400);
  EXPECT_EQ(resizes, 1);
  w.SetLeft(30);  // a move is no resize
  EXPECT_EQ(resizes, 1);
  // An oversized request throws length_error and leaves both the bounds and the surface as they
  // were.
  EXPECT_THROW(w.SetBounds(0, 0, 100000, 100000), std::length_error);
  EXPECT_EQ(w.BoundsRect(), Rect(30, 20, 530, 420));  // unchanged
  EXPECT_EQ(w.Surface().Width(), 500);
  // A negative width is clamped to 0. The surface follows, and this counts as the second resize.
  w.SetWidth(-5);
  EXPECT_EQ(w.Width(), 0);
  EXPECT_EQ(w.Surface().Width(), 0);
  EXPECT_EQ(resizes, 2);
}

TEST_F(ControlTest, CanResizeMayAdjustOrRefuse) {
  Window w;
  w.SetBounds(0, 0, 100, 100);
  // The handler refuses widths over 300 and rounds other widths down to tens, so 257 becomes 250.
  w.OnCanResize = [](TObject*, int32_t& nw, int32_t&, bool& ok) {
    if (nw > 300) ok = false;
    nw = nw / 10 * 10;
  };
  w.SetWidth(257);
  EXPECT_EQ(w.Width(), 250);
  // Width 400 is refused, so the size stays 250 x 100 even though the handler rounded nw, while
  // the position still moves to left 5.
  w.SetBounds(5, 5, 400, 50);
  EXPECT_EQ(w.Left(), 5);
  EXPECT_EQ(w.Width(), 250);
  EXPECT_EQ(w.Height(), 100);
}

TEST_F(ControlTest, AlignedChildrenShareTheClientArea) {
  Window host;
  host.SetBounds(100, 50, 480, 320);
  auto* top = new Window(&host);
  auto* client = new Window(&host);
  auto* bottom = new Window(&host);
  top->SetHeight(33);
  bottom->SetHeight(20);
  top->SetParent(&host);
  client->SetParent(&host);
  bottom->SetParent(&host);
  top->SetAlign(alTop);
  client->SetAlign(alClient);
  bottom->SetAlign(alBottom);
  // In a 480 x 320 client area, alTop takes rows 0 to 33 and alBottom rows 300 to 320, and
  // alClient fills the 33 to 300 left between them.
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 480, 33));
  EXPECT_EQ(client->BoundsRect(), Rect(0, 33, 480, 300));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 300, 480, 320));

  host.SetBounds(0, 0, 600, 400);  // the layout follows the parent
  // At 600 x 400, the bottom control moves to rows 380 to 400, so the client control spans 33 to
  // 380.
  EXPECT_EQ(client->BoundsRect(), Rect(0, 33, 600, 380));
  top->SetVisible(false);  // hidden children take no room
  EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 600, 380));
  top->SetVisible(true);
  top->SetHeight(40);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 40, 600, 380));
  EXPECT_EQ(client->Surface().Width(), 600);
}

TEST_F(ControlTest, ParentsAndChildren) {
  Window host;
  auto* child = new Window(&host);
  child->SetParent(&host);
  EXPECT_EQ(host.ControlCount(), 1);
  EXPECT_EQ(host.Controls(0), child);
  host.SetParent(child);  // a control cannot be put into its own child
  // The refused SetParent leaves host without a parent rather than throwing.
  EXPECT_EQ(host.Parent(), nullptr);
  // Deleting a child removes it from its parent's list.
  delete child;
  EXPECT_EQ(host.ControlCount(), 0);

  // A parent destroyed first leaves its (unowned) children top-level.
  Window orphan;
  {
    Window shortLived;
    orphan.SetParent(&shortLived);
  }
  EXPECT_EQ(orphan.Parent(), nullptr);
}

TEST_F(ControlTest, WindowsAreCreatedOnceWhenNeeded) {
  Window host;
  auto* child = new Window(&host);
  child->SetParent(&host);
  EXPECT_FALSE(host.HandleAllocated());
  // Creation recurses into children, and a second HandleNeeded does nothing, so each count stays
  // at 1.
  host.HandleNeeded();
  host.HandleNeeded();
  EXPECT_EQ(host.CreateWndCalls, 1);
  EXPECT_EQ(child->CreateWndCalls, 1);
  auto* late = new Window(&host);
  late->SetParent(&host);  // joins a parent that has its window
  EXPECT_EQ(late->CreateWndCalls, 1);

  Window top;
  // Delivering a message to a control without a window creates the window first.
  Application().PostMouseMove(&top, {}, 0, 0);
  Application().ProcessMessages();
  EXPECT_EQ(top.CreateWndCalls, 1);
}

TEST_F(ControlTest, PaintToComposesChildrenClippedToTheirParent) {
  Window host;
  host.SetBounds(0, 0, 20, 10);
  host.SetColor(clBlue);
  auto* child = new Window(&host);
  child->SetParent(&host);
  child->SetBounds(15, 2, 10, 3);  // sticks out on the right
  child->SetColor(clRed);
  Application().ProcessMessages();  // the default paint fills with Color

  TBitmap screen(30, 12);
  // Painting at offset 1,1 puts host pixel 0,0 at 1,1, and the child at 15,2 lands at 16,3. The
  // child's 10-pixel width would reach x 25, but it is cut at the host's right edge, x 20.
  host.PaintTo(screen.Canvas(), 1, 1);
  const TCanvas& c = screen.Canvas();
  EXPECT_EQ(c.Pixels(0, 0), clWhite);
  EXPECT_EQ(c.Pixels(1, 1), clBlue);
  EXPECT_EQ(c.Pixels(16, 3), clRed);   // child's top-left
  EXPECT_EQ(c.Pixels(20, 5), clRed);
  EXPECT_EQ(c.Pixels(21, 5), clWhite);  // beyond the parent: clipped
  // The child is 3 rows tall, covering rows 3 to 5, so row 6 shows the host again.
  EXPECT_EQ(c.Pixels(16, 6), clBlue);   // below the child
  child->SetVisible(false);
  TBitmap again(30, 12);
  host.PaintTo(again.Canvas(), 1, 1);
  // A hidden child is left out of the composition.
  EXPECT_EQ(again.Canvas().Pixels(16, 3), clBlue);
}

TEST_F(ControlTest, CoordinatesAndHitTesting) {
  Window host;
  host.SetBounds(100, 50, 300, 200);
  auto* panel = new Window(&host);
  panel->SetParent(&host);
  panel->SetBounds(10, 20, 100, 50);
  auto* inner = new Window(&host);
  inner->SetParent(panel);
  inner->SetBounds(5, 5, 10, 10);
  // Conversion adds the panel's 10,20 and inner's 5,5 to 1,2, giving 16,27. The host's own 100,50
  // is not added, so these coordinates are relative to the top-level control.
  EXPECT_EQ(inner->ClientToScreen(Point(1, 2)), Point(16, 27));
  EXPECT_EQ(inner->ScreenToClient(Point(16, 27)), Point(1, 2));
  // The point lies in panel, which spans 10 to 110 by 20 to 70. By default only a direct child is
  // returned; the third argument descends to inner, which spans 15 to 25 by 25 to 35 in host
  // coordinates.
  EXPECT_EQ(host.ControlAtPos(Point(16, 26)), panel);
  EXPECT_EQ(host.ControlAtPos(Point(16, 26), false, true), inner);
  // The point 5,5 lies in no child, so the result is nullptr.
  EXPECT_EQ(host.ControlAtPos(Point(5, 5)), nullptr);
  panel->SetEnabled(false);
  // A disabled child is skipped unless the second argument admits disabled controls.
  EXPECT_EQ(host.ControlAtPos(Point(16, 26)), nullptr);
  EXPECT_EQ(host.ControlAtPos(Point(16, 26), true), panel);
}

TEST_F(ControlTest, ActiveCursorFallsBackThroughParents) {
  Window host;
  auto* child = new Window(&host);
  child->SetParent(&host);
  // With no cursor set anywhere in the chain, the result is crArrow.
  EXPECT_EQ(Screen().ActiveCursor(child), crArrow);
  host.SetCursor(crHandPoint);
  EXPECT_EQ(Screen().ActiveCursor(child), crHandPoint);
  child->SetCursor(crCross);
  EXPECT_EQ(Screen().ActiveCursor(child), crCross);
  // A screen-wide cursor overrides every control's own cursor.
  Screen().SetCursor(crHourGlass);
  EXPECT_EQ(Screen().ActiveCursor(child), crHourGlass);
  // Screen is shared, so the override is cleared for later tests.
  Screen().SetCursor(crDefault);
}
